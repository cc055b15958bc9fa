#include "picture/Surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QPainter>
#include <QString>

#include "picture/ColourIndex.h"
#include "picture/ImageBuffer.h"
#include "picture/TextLayoutCache.h"
#include "support/ShiftJis.h"

namespace benirama {

namespace {

QColor ToQColor(Rgb colour) { return QColor(colour.red, colour.green, colour.blue); }

Rgb FromQRgb(QRgb value) {
    return Rgb{static_cast<uint8_t>(qRed(value)), static_cast<uint8_t>(qGreen(value)),
               static_cast<uint8_t>(qBlue(value))};
}

int32_t NonNegative(int32_t value) { return value < 0 ? 0 : value; }

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
    return PixelRect{std::max(a.left, b.left), std::max(a.top, b.top),
                     std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

QRect ToQRect(const PixelRect& rect) {
    return QRect(rect.left, rect.top, rect.Width(), rect.Height());
}

// Rounds the quotient towards plus infinity; divisor > 0.
int64_t CeilDiv(int64_t dividend, int64_t divisor) {
    int64_t quotient = dividend / divisor;
    if (dividend % divisor != 0 && dividend > 0) ++quotient;
    return quotient;
}

}  // namespace

QFont ToQFont(const SurfaceFont& font) {
    QFont result(font.face == FontFace::kScore ? QStringLiteral("IPAGothic")
                                               : QStringLiteral("IPAPGothic"));
    result.setStyleHint(QFont::SansSerif);
    result.setFixedPitch(font.face == FontFace::kScore);
    result.setPixelSize(font.pixelHeight > 0 ? font.pixelHeight : kDefaultSurfaceFont.pixelHeight);
    return result;
}

Surface::Surface(int32_t width, int32_t height, double devicePixelRatio)
    : width_(NonNegative(width)),
      height_(NonNegative(height)),
      devicePixelRatio_(devicePixelRatio > 0.0 ? devicePixelRatio : 1.0) {
    if (width_ == 0 || height_ == 0) return;
    image_ = AllocateImage(static_cast<int>(std::ceil(width_ * devicePixelRatio_)),
                           static_cast<int>(std::ceil(height_ * devicePixelRatio_)),
                           QImage::Format_RGB32);
    if (image_.isNull()) return;
    image_.setDevicePixelRatio(devicePixelRatio_);
    image_.fill(Qt::white);
}

Surface::Surface(const QImage& image)
    : image_(image.convertToFormat(QImage::Format_RGB32)),
      devicePixelRatio_(image.devicePixelRatio() > 0.0 ? image.devicePixelRatio() : 1.0) {
    width_ = static_cast<int32_t>(image_.width() / devicePixelRatio_);
    height_ = static_cast<int32_t>(image_.height() / devicePixelRatio_);
}

Surface::Surface(QPainter& painter, int32_t width, int32_t height)
    : painter_(&painter), width_(NonNegative(width)), height_(NonNegative(height)) {}

Surface::Surface(QImage image, AdoptImage)
    : image_(std::move(image)), width_(image_.width()), height_(image_.height()) {}

Surface::~Surface() { EndDrawing(); }

std::unique_ptr<Surface> Surface::MakeExportCanvas(int32_t width, int32_t height, Rgb colour) {
    QImage image = AllocateImage(width, height, QImage::Format_Indexed8);
    if (image.isNull()) return nullptr;
    auto surface = std::unique_ptr<Surface>(new Surface(std::move(image), AdoptImage{}));
    surface->palette_ = std::make_unique<ColourIndex>();
    const int index = surface->palette_->IndexOf(qRgb(colour.red, colour.green, colour.blue));
    surface->SyncColourTable();
    // The fill is the first touch of every byte, padding included, so none stays unset.
    std::memset(surface->Bits(), index,
                static_cast<size_t>(surface->image_.bytesPerLine()) * surface->height_);
    return surface;
}

void Surface::SyncColourTable() {
    const QList<QRgb>& table = palette_->Table();
    const int known = image_.colorCount();
    if (table.size() == known) return;
    image_.setColorCount(static_cast<int>(table.size()));
    for (int i = known; i < table.size(); ++i) image_.setColor(i, table[i]);
}

// The 257th colour: the canvas becomes 24-bit blue-green-red, the layout of the bitmap file's
// rows, with the same pixels. Returns false (the canvas unchanged) when memory runs out.
bool Surface::LeavePalette() {
    if (!palette_) return true;
    QImage full = AllocateImage(image_.width(), image_.height(), QImage::Format_BGR888);
    if (full.isNull()) return false;
    const QList<QRgb>& table = palette_->Table();
    const qsizetype used = 3 * static_cast<qsizetype>(image_.width());
    for (int y = 0; y < image_.height(); ++y) {
        const uchar* in = image_.constScanLine(y);
        uchar* out = full.scanLine(y);
        for (int x = 0; x < image_.width(); ++x, out += 3) {
            const QRgb c = table[in[x]];
            out[0] = static_cast<uchar>(qBlue(c));
            out[1] = static_cast<uchar>(qGreen(c));
            out[2] = static_cast<uchar>(qRed(c));
        }
        std::memset(full.scanLine(y) + used, 0, static_cast<size_t>(full.bytesPerLine() - used));
    }
    EndDrawing();
    image_ = std::move(full);
    palette_.reset();
    return true;
}

const QImage& Surface::Image() const {
    EndDrawing();
    return image_;
}

bool Surface::WritesDirectly() const {
    return painter_ == nullptr && !image_.isNull() && devicePixelRatio_ == 1.0 &&
           (image_.format() == QImage::Format_RGB32 || image_.format() == QImage::Format_BGR888 ||
            palette_ != nullptr);
}

bool Surface::DrawsDirectly() const {
    return WritesDirectly() && (image_.format() == QImage::Format_RGB32 ||
                                image_.format() == QImage::Format_BGR888);
}

void Surface::Plot(int64_t x, int64_t y, Rgb colour) {
    uchar* const line = Bits() + y * image_.bytesPerLine();
    if (image_.format() == QImage::Format_RGB32) {
        reinterpret_cast<QRgb*>(line)[x] = qRgb(colour.red, colour.green, colour.blue);
        return;
    }
    uchar* const pixel = line + 3 * x;
    pixel[0] = colour.blue;
    pixel[1] = colour.green;
    pixel[2] = colour.red;
}

// bits() detaches a shared image, so the pointer is taken once and kept until the image may
// be shared again (Image() hands it out).
uchar* Surface::Bits() {
    if (bits_ == nullptr) bits_ = image_.bits();
    return bits_;
}

void Surface::EndDrawing() const {
    imagePainter_.reset();
    bits_ = nullptr;
}

QPainter* Surface::ImagePainter() {
    if (image_.isNull()) return nullptr;
    // Painters cannot draw on indexed pixels.
    if (palette_ && !LeavePalette()) return nullptr;
    if (!imagePainter_) {
        imagePainter_ = std::make_unique<QPainter>();
        if (!imagePainter_->begin(&image_)) {
            imagePainter_.reset();
            return nullptr;
        }
        // Beginning detaches a shared image: the bits are taken anew.
        bits_ = nullptr;
    }
    return imagePainter_.get();
}

// Every primitive sets the painter state it draws with (pen, brush, clip) and leaves no clip
// behind, so one painter serves all calls as a fresh one per call would.
template <typename Paint>
void Surface::WithPainter(Paint&& paint) {
    if (painter_ != nullptr) {
        painter_->save();
        painter_->setRenderHint(QPainter::Antialiasing, false);
        paint(*painter_);
        painter_->restore();
        return;
    }
    if (QPainter* painter = ImagePainter()) paint(*painter);
}

void Surface::PutPixel(int32_t x, int32_t y, Rgb colour) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // Single pixels and lines are set on full-colour pixels, the same on every image.
    if (palette_ && !LeavePalette()) return;
    if (DrawsDirectly()) {
        Plot(x, y, colour);
        return;
    }
    WithPainter([&](QPainter& painter) { painter.fillRect(QRect(x, y, 1, 1), ToQColor(colour)); });
}

Rgb Surface::PixelAt(int32_t x, int32_t y) const {
    if (!HasImage() || x < 0 || y < 0 || x >= width_ || y >= height_) return kWhite;
    const int deviceX = static_cast<int>(x * devicePixelRatio_);
    const int deviceY = static_cast<int>(y * devicePixelRatio_);
    return FromQRgb(image_.pixel(deviceX, deviceY));
}

void Surface::MoveTo(int32_t x, int32_t y) {
    penX_ = x;
    penY_ = y;
}

// Bresenham along the major axis, the last point left out so that joined segments set each
// corner pixel once. The minor coordinate of step i is ceil(i * minor / major - 1/2) (ties
// go back towards the start), computed in closed form so that only the steps inside the
// surface are visited, however far outside the end points lie.
void Surface::LineTo(int32_t x, int32_t y) {
    const int64_t x0 = penX_;
    const int64_t y0 = penY_;
    penX_ = x;
    penY_ = y;
    const int64_t dx = x - x0;
    const int64_t dy = y - y0;
    if (dx == 0 && dy == 0) return;
    if (palette_ && !LeavePalette()) return;
    if (!DrawsDirectly()) {
        WithPainter([&](QPainter& painter) {
            QPen pen(Qt::black, 1.0);
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(QPointF(x0 + 0.5, y0 + 0.5), QPointF(x + 0.5, y + 0.5));
        });
        return;
    }
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const int64_t major = xMajor ? std::llabs(dx) : std::llabs(dy);
    const int64_t minor = xMajor ? std::llabs(dy) : std::llabs(dx);
    const int64_t majorStart = xMajor ? x0 : y0;
    const int64_t minorStart = xMajor ? y0 : x0;
    const int64_t majorSign = (xMajor ? dx : dy) > 0 ? 1 : -1;
    const int64_t minorSign = (xMajor ? dy : dx) > 0 ? 1 : -1;
    const int64_t majorLimit = xMajor ? width_ : height_;
    // Steps whose major coordinate lies in [0, majorLimit).
    int64_t first = 0;
    int64_t last = major - 1;
    if (majorSign > 0) {
        first = std::max<int64_t>(first, -majorStart);
        last = std::min<int64_t>(last, majorLimit - 1 - majorStart);
    } else {
        first = std::max<int64_t>(first, majorStart - (majorLimit - 1));
        last = std::min<int64_t>(last, majorStart);
    }
    if (first > last) return;
    const int64_t minorLimit = xMajor ? height_ : width_;
    if (minor == 0 && (minorStart < 0 || minorStart >= minorLimit)) return;
    uchar* const bits = Bits();
    const int64_t bytesPerLine = image_.bytesPerLine();
    const bool wide = image_.format() == QImage::Format_RGB32;
    auto plot = [&](int64_t px, int64_t py) {
        uchar* const line = bits + py * bytesPerLine;
        if (wide) {
            reinterpret_cast<QRgb*>(line)[px] = qRgb(0, 0, 0);
        } else {
            std::memset(line + 3 * px, 0, 3);
        }
    };
    for (int64_t i = first; i <= last; ++i) {
        const int64_t along = majorStart + majorSign * i;
        // Along an axis every step keeps the minor coordinate of the start.
        const int64_t across =
            minor == 0 ? minorStart
                       : minorStart + minorSign * CeilDiv(2 * i * minor - major, 2 * major);
        if (across < 0 || across >= minorLimit) continue;
        plot(xMajor ? along : across, xMajor ? across : along);
    }
}

void Surface::FillRect(const PixelRect& rect, Rgb colour) {
    if (rect.IsEmpty()) return;
    if (WritesDirectly()) {
        FillDirect(rect, colour);
        return;
    }
    WithPainter([&](QPainter& painter) { painter.fillRect(ToQRect(rect), ToQColor(colour)); });
}

// An opaque solid fill without antialiasing sets exactly the pixels of the rectangle that lie
// on the surface, which is what the painter would do, only without its set-up.
void Surface::FillDirect(const PixelRect& rect, Rgb colour) {
    const PixelRect inside = Intersect(rect, PixelRect{0, 0, width_, height_});
    if (inside.IsEmpty()) return;
    int index = -1;
    if (palette_) {
        index = palette_->IndexOf(qRgb(colour.red, colour.green, colour.blue));
        if (index < 0 && !LeavePalette()) return;
        if (index >= 0) SyncColourTable();
    }
    uchar* const bits = Bits();
    const qsizetype bytesPerLine = image_.bytesPerLine();
    const size_t count = static_cast<size_t>(inside.Width());
    const bool wide = image_.format() == QImage::Format_RGB32;
    for (int32_t y = inside.top; y < inside.bottom; ++y) {
        uchar* const line = bits + y * bytesPerLine;
        if (palette_) {
            std::memset(line + inside.left, index, count);
        } else if (wide) {
            std::fill_n(reinterpret_cast<QRgb*>(line) + inside.left, count,
                        qRgb(colour.red, colour.green, colour.blue));
        } else {
            uchar* out = line + 3 * static_cast<qsizetype>(inside.left);
            for (size_t i = 0; i < count; ++i, out += 3) {
                out[0] = colour.blue;
                out[1] = colour.green;
                out[2] = colour.red;
            }
        }
    }
}

// The outline is stroked on the pixel centres of the box shrunk by one pixel, so the
// ellipse's leftmost and rightmost pixels are left and right - 1, as its box says.
void Surface::Ellipse(const PixelRect& bounds, Rgb fill) {
    if (bounds.IsEmpty()) return;
    WithPainter([&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(Qt::black, 1.0));
        painter.setBrush(ToQColor(fill));
        painter.drawEllipse(QRectF(bounds.left, bounds.top, bounds.Width() - 1.0,
                                   bounds.Height() - 1.0));
    });
}

void Surface::SetPixel(int32_t x, int32_t y, Rgb colour) { PutPixel(x, y, colour); }

SurfaceFont Surface::SelectFont(const SurfaceFont& font) {
    const SurfaceFont previous = font_;
    font_ = font;
    return previous;
}

Rgb Surface::SetTextColour(Rgb colour) {
    const Rgb previous = textColour_;
    textColour_ = colour;
    return previous;
}

Rgb Surface::SetBackgroundColour(Rgb colour) {
    const Rgb previous = backgroundColour_;
    backgroundColour_ = colour;
    return previous;
}

BackgroundMode Surface::SetBackgroundMode(BackgroundMode mode) {
    const BackgroundMode previous = backgroundMode_;
    backgroundMode_ = mode;
    return previous;
}

void Surface::DrawText(const PixelRect& rect, std::string_view sjisText, int32_t format) {
    if (rect.IsEmpty() || sjisText.empty()) return;
    int flags = Qt::TextSingleLine;
    if (format & kTextHCenter) {
        flags |= Qt::AlignHCenter;
    } else if (format & kTextRight) {
        flags |= Qt::AlignRight;
    } else {
        flags |= Qt::AlignLeft;
    }
    if (format & kTextVCenter) {
        flags |= Qt::AlignVCenter;
    } else if (format & kTextBottom) {
        flags |= Qt::AlignBottom;
    } else {
        flags |= Qt::AlignTop;
    }
    const QRect box = ToQRect(rect);
    const bool opaque = backgroundMode_ == BackgroundMode::kOpaque;
    if (painter_ == nullptr) {
        QPainter* painter = ImagePainter();
        if (painter == nullptr) return;
        if (const LaidOutText* text = LookUpLaidOutText(*painter, sjisText, font_)) {
            painter->setClipRect(box);
            if (opaque) {
                painter->fillRect(LaidOutTextBounds(*text, box, flags) & box,
                                  ToQColor(backgroundColour_));
            }
            painter->setPen(ToQColor(textColour_));
            DrawLaidOutText(*painter, *text, box, flags);
            painter->setClipping(false);
            return;
        }
    }
    const QString text = QString::fromStdString(SjisToUtf8Lossy(sjisText));
    WithPainter([&](QPainter& painter) {
        painter.setClipRect(box, painter_ != nullptr ? Qt::IntersectClip : Qt::ReplaceClip);
        painter.setFont(ToQFont(font_));
        if (opaque) {
            const QRect extent = painter.boundingRect(box, flags, text) & box;
            painter.fillRect(extent, ToQColor(backgroundColour_));
        }
        painter.setPen(ToQColor(textColour_));
        painter.drawText(box, flags, text);
        if (painter_ == nullptr) painter.setClipping(false);
    });
}

void Surface::CopyFrom(const Surface& source, const PixelRect& sourceRect, int32_t x, int32_t y) {
    if (!source.HasImage()) return;
    const PixelRect inside =
        Intersect(sourceRect, PixelRect{0, 0, source.Width(), source.Height()});
    if (inside.IsEmpty()) return;
    const int64_t destX = static_cast<int64_t>(x) + (inside.left - sourceRect.left);
    const int64_t destY = static_cast<int64_t>(y) + (inside.top - sourceRect.top);
    if (CopyDirect(source, inside, destX, destY)) return;
    // Copying within one surface reads from a snapshot, so overlapping areas copy correctly.
    const QImage snapshot = (&source == this) ? source.image_.copy() : QImage();
    const QImage& pixels = (&source == this) ? snapshot : source.image_;
    const double ratio = source.devicePixelRatio_;
    WithPainter([&](QPainter& painter) {
        painter.drawImage(QRectF(destX, destY, inside.Width(), inside.Height()), pixels,
                          QRectF(inside.left * ratio, inside.top * ratio,
                                 inside.Width() * ratio, inside.Height() * ratio));
    });
}

// A plain copy between two images at ratio 1 moves the pixels as they are (32-bit source;
// 32-bit, 24-bit or indexed target), clipped to the target; the painter would do the same with
// more set-up per tile. Returns false when the surfaces are not of that kind.
bool Surface::CopyDirect(const Surface& source, const PixelRect& inside, int64_t x, int64_t y) {
    if (&source == this || !WritesDirectly() || source.devicePixelRatio_ != 1.0 ||
        source.image_.format() != QImage::Format_RGB32) {
        return false;
    }
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(x + inside.Width(), width_);
    const int64_t bottom = std::min<int64_t>(y + inside.Height(), height_);
    if (left >= right || top >= bottom) return true;
    const int32_t sourceLeft = static_cast<int32_t>(inside.left + (left - x));
    const int32_t sourceTop = static_cast<int32_t>(inside.top + (top - y));
    const size_t count = static_cast<size_t>(right - left);
    uchar* const bits = Bits();
    const qsizetype bytesPerLine = image_.bytesPerLine();
    for (int64_t row = 0; row < bottom - top; ++row) {
        const QRgb* in = reinterpret_cast<const QRgb*>(
                             source.image_.constScanLine(static_cast<int>(sourceTop + row))) +
                         sourceLeft;
        uchar* const line = bits + (top + row) * bytesPerLine;
        if (palette_) {
            uchar* out = line + left;
            for (size_t i = 0; i < count;) {
                const int index = palette_->IndexOf(in[i]);
                if (index < 0) {
                    // Rows copied so far are copied again, identically, in full colour.
                    if (!LeavePalette()) return true;
                    return CopyDirect(source, inside, x, y);
                }
                // Runs of one colour take one look-up; they are measured four pixels at a
                // time, as most of a score is blank paper.
                const QRgb colour = in[i];
                const uint64_t pair = static_cast<uint64_t>(colour) << 32 | colour;
                size_t end = i + 1;
                for (uint64_t a = 0, b = 0; end + 4 <= count; end += 4) {
                    std::memcpy(&a, in + end, sizeof a);
                    std::memcpy(&b, in + end + 2, sizeof b);
                    if (a != pair || b != pair) break;
                }
                while (end < count && in[end] == colour) ++end;
                std::memset(out + i, index, end - i);
                i = end;
            }
            continue;
        }
        if (image_.format() == QImage::Format_RGB32) {
            // The painter's blit of an opaque 32-bit image onto another is this row copy.
            std::memcpy(reinterpret_cast<QRgb*>(line) + left, in, count * sizeof(QRgb));
            continue;
        }
        uchar* out = line + 3 * left;
        for (size_t i = 0; i < count; ++i, out += 3) {
            out[0] = static_cast<uchar>(qBlue(in[i]));
            out[1] = static_cast<uchar>(qGreen(in[i]));
            out[2] = static_cast<uchar>(qRed(in[i]));
        }
    }
    if (palette_) SyncColourTable();
    return true;
}

void Surface::StretchFrom(const Surface& source, const PixelRect& sourceRect,
                          const PixelRect& destination) {
    if (!source.HasImage() || destination.IsEmpty() || sourceRect.IsEmpty()) return;
    const QImage snapshot = (&source == this) ? source.image_.copy() : QImage();
    const QImage& pixels = (&source == this) ? snapshot : source.image_;
    const double ratio = source.devicePixelRatio_;
    WithPainter([&](QPainter& painter) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QRectF(ToQRect(destination)), pixels,
                          QRectF(sourceRect.left * ratio, sourceRect.top * ratio,
                                 sourceRect.Width() * ratio, sourceRect.Height() * ratio));
    });
}

}  // namespace benirama
