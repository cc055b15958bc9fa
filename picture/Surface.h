#pragma once
// Drawing surfaces. Every picture of the program (score panels, buttons, the palette grid,
// title strips, the export canvas) is drawn through DrawingSurface, so one drawing routine
// serves the screen, image files and printer pages. Coordinates are logical pixels with the
// origin at the top-left corner; rectangles exclude their right and bottom edges. Texts are
// Shift-JIS bytes, converted for drawing. UI thread only (QPainter on images may run on any
// one thread at a time, but the program draws on the UI thread).

#include <cstdint>
#include <memory>
#include <string_view>

#include <QFont>
#include <QImage>

class QPainter;

namespace benirama {

struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

struct PixelRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    constexpr int32_t Width() const { return right - left; }
    constexpr int32_t Height() const { return bottom - top; }
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
    friend constexpr bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Text placement flags for DrawText; they combine one horizontal and one vertical choice.
// The values are those of the classic text-drawing flags, so formats stored by callers keep
// their meaning (0 is top-left).
enum TextFormat : int32_t {
    kTextLeft = 0x0,
    kTextTop = 0x0,
    kTextHCenter = 0x1,
    kTextRight = 0x2,
    kTextVCenter = 0x4,
    kTextBottom = 0x8,
};

enum class BackgroundMode { kTransparent, kOpaque };

// kScore is the fixed-pitch face (a half-width character is half as wide as a full-width
// one), which the byte-counted text rectangles of the score rely on; kDialog is the
// proportional face of dialogs.
enum class FontFace { kScore, kDialog };

struct SurfaceFont {
    FontFace face = FontFace::kScore;
    int32_t pixelHeight = 16;
    friend constexpr bool operator==(const SurfaceFont&, const SurfaceFont&) = default;
};

// The font every surface starts with ("the surface's default font").
constexpr SurfaceFont kDefaultSurfaceFont{FontFace::kScore, 16};

// The Qt font for a surface font: the IPA Gothic faces at the given pixel height (a height of
// 0 or less means the default height of 16, as a zero height asks for the default size).
QFont ToQFont(const SurfaceFont& font);

class ColourIndex;
class Surface;

// The drawing primitives of the pictures. Drawing state (pen position, font, text colour,
// background mode and colour) lives in the surface, as in a device context.
class DrawingSurface {
public:
    virtual ~DrawingSurface() = default;

    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;

    // The pen is 1 pixel black. LineTo draws from the pen position to (x, y), excluding
    // (x, y) itself, and moves the pen there.
    virtual void MoveTo(int32_t x, int32_t y) = 0;
    virtual void LineTo(int32_t x, int32_t y) = 0;
    // Fills left..right-1, top..bottom-1; an empty rectangle fills nothing.
    virtual void FillRect(const PixelRect& rect, Rgb colour) = 0;
    // An ellipse inside bounds (right and bottom excluded) with a 1-pixel black outline and
    // the given solid fill.
    virtual void Ellipse(const PixelRect& bounds, Rgb fill) = 0;
    virtual void SetPixel(int32_t x, int32_t y, Rgb colour) = 0;

    // Each setter returns the previous value, so callers can restore it.
    virtual SurfaceFont SelectFont(const SurfaceFont& font) = 0;
    virtual Rgb SetTextColour(Rgb colour) = 0;
    virtual Rgb SetBackgroundColour(Rgb colour) = 0;
    virtual BackgroundMode SetBackgroundMode(BackgroundMode mode) = 0;

    // Draws sjisText as one line inside rect, placed by format (TextFormat flags) and
    // clipped to rect. An opaque background fills the text's own extent (not the whole
    // rectangle) with the background colour.
    virtual void DrawText(const PixelRect& rect, std::string_view sjisText, int32_t format) = 0;

    // Plain copy of sourceRect of source to (x, y); parts outside either surface are clipped.
    virtual void CopyFrom(const Surface& source, const PixelRect& sourceRect, int32_t x,
                          int32_t y) = 0;
    // Plain stretched copy of sourceRect onto destination (nearest pixel, no smoothing).
    virtual void StretchFrom(const Surface& source, const PixelRect& sourceRect,
                             const PixelRect& destination) = 0;
};

// The surface the program draws on: a QImage of its own (32 bits per pixel, white when
// created), or an outside QPainter such as a printer page's. With a device pixel ratio above
// 1 the image holds that many device pixels per logical pixel and drawing stays in logical
// coordinates; at ratio 1 lines, single pixels, fills and copies are set directly, pixel-exact.
// An image surface keeps one QPainter open on its image between calls (opening one per call
// cost more than most primitives); Image() closes it, so an image handed out is never
// changed behind its holder's back.
class Surface final : public DrawingSurface {
public:
    // A surface of width x height logical pixels; sizes below 0 count as 0.
    Surface(int32_t width, int32_t height, double devicePixelRatio = 1.0);
    // A surface over a copy of image (converted to 32 bits per pixel).
    explicit Surface(const QImage& image);
    // Draws onto painter, whose device is taken to be width x height logical pixels. Such a
    // surface has no pixels of its own: PixelAt reads white and copies from it copy nothing.
    Surface(QPainter& painter, int32_t width, int32_t height);
    ~Surface() override;

    // The whole-score canvas: width x height filled with colour, for plain fills and copies
    // of 32-bit surfaces (other drawing works too). It keeps its pixels as indexes into a
    // table of the colours put on it, a third of the memory of 24-bit pixels, which matters
    // at the size of a whole score; a 257th colour turns it into 24-bit blue-green-red rows,
    // the rows of a 24-bit bitmap file. Null when there is no memory for it or a size is
    // below 1.
    static std::unique_ptr<Surface> MakeExportCanvas(int32_t width, int32_t height, Rgb colour);

    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int32_t Width() const override { return width_; }
    int32_t Height() const override { return height_; }
    double DevicePixelRatio() const { return devicePixelRatio_; }
    bool HasImage() const { return painter_ == nullptr && !image_.isNull(); }
    // The pixels; ends the drawing in progress (the next primitive starts a new one).
    const QImage& Image() const;

    // The logical pixel at (x, y) (its top-left device pixel); white outside the surface.
    Rgb PixelAt(int32_t x, int32_t y) const;

    void MoveTo(int32_t x, int32_t y) override;
    void LineTo(int32_t x, int32_t y) override;
    void FillRect(const PixelRect& rect, Rgb colour) override;
    void Ellipse(const PixelRect& bounds, Rgb fill) override;
    void SetPixel(int32_t x, int32_t y, Rgb colour) override;
    SurfaceFont SelectFont(const SurfaceFont& font) override;
    Rgb SetTextColour(Rgb colour) override;
    Rgb SetBackgroundColour(Rgb colour) override;
    BackgroundMode SetBackgroundMode(BackgroundMode mode) override;
    void DrawText(const PixelRect& rect, std::string_view sjisText, int32_t format) override;
    void CopyFrom(const Surface& source, const PixelRect& sourceRect, int32_t x,
                  int32_t y) override;
    void StretchFrom(const Surface& source, const PixelRect& sourceRect,
                     const PixelRect& destination) override;

    SurfaceFont Font() const { return font_; }

private:
    struct AdoptImage {};
    Surface(QImage image, AdoptImage);

    // Pixels may be written straight into the image: no outside painter, ratio 1, and a
    // format whose bytes the direct paths know (32-bit RGB, the canvas's indexes or 24-bit
    // BGR).
    bool WritesDirectly() const;
    // Lines and single pixels are set directly on full-colour images (32-bit or 24-bit).
    bool DrawsDirectly() const;
    // Sets one pixel of such an image, inside it.
    void Plot(int64_t x, int64_t y, Rgb colour);
    uchar* Bits();
    void EndDrawing() const;
    void SyncColourTable();
    bool LeavePalette();
    QPainter* ImagePainter();
    void PutPixel(int32_t x, int32_t y, Rgb colour);
    void FillDirect(const PixelRect& rect, Rgb colour);
    bool CopyDirect(const Surface& source, const PixelRect& inside, int64_t x, int64_t y);
    template <typename Paint>
    void WithPainter(Paint&& paint);

    QImage image_;
    QPainter* painter_ = nullptr;
    // The painter open on image_, and image_'s bits while they are known to be unshared.
    mutable std::unique_ptr<QPainter> imagePainter_;
    mutable uchar* bits_ = nullptr;
    // The colours of an indexed canvas; null for every other surface.
    std::unique_ptr<ColourIndex> palette_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    double devicePixelRatio_ = 1.0;
    int32_t penX_ = 0;
    int32_t penY_ = 0;
    SurfaceFont font_ = kDefaultSurfaceFont;
    Rgb textColour_ = kBlack;
    Rgb backgroundColour_ = kWhite;
    BackgroundMode backgroundMode_ = BackgroundMode::kOpaque;
};

}  // namespace benirama
