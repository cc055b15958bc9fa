#pragma once
// A drawing surface that keeps a list of the primitives called on it, with their arguments,
// instead of pixels. Tests of drawing code compare that list where pixels would depend on
// fonts or rasterisation. It tracks the drawing state so the setters return what a real
// surface would. UI thread only, like every surface.

#include <string>
#include <vector>

#include "picture/Surface.h"

namespace benirama {

enum class DrawOp {
    kMoveTo,
    kLineTo,
    kFillRect,
    kEllipse,
    kSetPixel,
    kSelectFont,
    kSetTextColour,
    kSetBackgroundColour,
    kSetBackgroundMode,
    kDrawText,
    kCopyFrom,
    kStretchFrom,
};

// One recorded call. Only the fields of its operation are meaningful: points in x and y,
// rectangles in rect (the destination of a copy or stretch), colours in colour, the font or
// mode or format in value, texts (Shift-JIS, as drawn) in text, copy sources in source and
// sourceRect.
struct DrawCall {
    DrawOp op = DrawOp::kMoveTo;
    int32_t x = 0;
    int32_t y = 0;
    PixelRect rect;
    Rgb colour;
    int32_t value = 0;
    std::string text;
    const Surface* source = nullptr;
    PixelRect sourceRect;
    SurfaceFont font;
};

class RecordingSurface final : public DrawingSurface {
public:
    RecordingSurface(int32_t width, int32_t height);

    int32_t Width() const override { return width_; }
    int32_t Height() const override { return height_; }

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

    const std::vector<DrawCall>& Calls() const { return calls_; }
    // The calls as readable lines, e.g. "LineTo 10,20", "FillRect 0,0,10,10 #00ff00",
    // "Text 0,0,24,12 f=4 'ゝ'" (texts shown in UTF-8).
    std::vector<std::string> Log() const;
    void Clear() { calls_.clear(); }

    SurfaceFont Font() const { return font_; }
    BackgroundMode Mode() const { return backgroundMode_; }
    Rgb TextColour() const { return textColour_; }

private:
    int32_t width_;
    int32_t height_;
    std::vector<DrawCall> calls_;
    SurfaceFont font_ = kDefaultSurfaceFont;
    Rgb textColour_ = kBlack;
    Rgb backgroundColour_ = kWhite;
    BackgroundMode backgroundMode_ = BackgroundMode::kOpaque;
};

// "x,y" / "l,t,r,b" / "#rrggbb" as used by Log, for tests that build expected lines.
std::string DescribeCall(const DrawCall& call);

}  // namespace benirama
