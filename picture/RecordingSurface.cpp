/*
 * Appends a DrawCall to calls_ for each drawing call, in call order, and draws no pixels; Log
 * turns the list into text through DescribeCall. The setters also keep the surface's own font,
 * colours and background mode and return the previous value. DrawText copies the current font and
 * text colour into its record, so a test can check what a text was drawn with without replaying
 * the setters. Width and height only answer the size queries.
 */
#include "picture/RecordingSurface.h"

#include <cstdio>

#include "support/ShiftJis.h"

namespace benirama {

namespace {

// Comma-separated decimals with no spaces: (10, 20) gives "10,20", and a negative value keeps its
// minus sign.
std::string Point(int32_t x, int32_t y) { return std::to_string(x) + "," + std::to_string(y); }

std::string Rect(const PixelRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

std::string Colour(Rgb c) {
    // "#rrggbb" is seven characters plus the terminator, so the buffer holds it exactly when each
    // component prints as two hex digits; snprintf cuts a longer result short.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.red, c.green, c.blue);
    return text;
}

}  // namespace

std::string DescribeCall(const DrawCall& call) {
    switch (call.op) {
        case DrawOp::kMoveTo:
            return "MoveTo " + Point(call.x, call.y);
        case DrawOp::kLineTo:
            return "LineTo " + Point(call.x, call.y);
        case DrawOp::kFillRect:
            return "FillRect " + Rect(call.rect) + " " + Colour(call.colour);
        case DrawOp::kEllipse:
            return "Ellipse " + Rect(call.rect) + " " + Colour(call.colour);
        case DrawOp::kSetPixel:
            return "SetPixel " + Point(call.x, call.y) + " " + Colour(call.colour);
        // Any face other than FontFace::kScore prints as "dialog"; a score font of height 24 gives
        // "Font score 24".
        case DrawOp::kSelectFont:
            return std::string("Font ") + (call.font.face == FontFace::kScore ? "score " : "dialog ") +
                   std::to_string(call.font.pixelHeight);
        case DrawOp::kSetTextColour:
            return "TextColour " + Colour(call.colour);
        case DrawOp::kSetBackgroundColour:
            return "BackgroundColour " + Colour(call.colour);
        case DrawOp::kSetBackgroundMode:
            // Only 0 reads as transparent, matching SetBackgroundMode, which records 1 for opaque
            // and 0 otherwise.
            return std::string("BackgroundMode ") + (call.value == 0 ? "transparent" : "opaque");
        case DrawOp::kDrawText:
            // The text is converted for the log only; call.text keeps the Shift-JIS bytes as
            // drawn.
            return "Text " + Rect(call.rect) + " f=" + std::to_string(call.value) + " '" +
                   SjisToUtf8Lossy(call.text) + "'";
        case DrawOp::kCopyFrom:
            return "Copy " + Rect(call.sourceRect) + " to " + Point(call.x, call.y);
        case DrawOp::kStretchFrom:
            return "Stretch " + Rect(call.sourceRect) + " to " + Rect(call.rect);
    }
    // Reached only for a value outside the enumerators, since each DrawOp case returns.
    return "?";
}

// Negative sizes are clamped to 0, so Width and Height never report below zero.
RecordingSurface::RecordingSurface(int32_t width, int32_t height)
    : width_(width < 0 ? 0 : width), height_(height < 0 ? 0 : height) {}

void RecordingSurface::MoveTo(int32_t x, int32_t y) {
    DrawCall call;
    call.op = DrawOp::kMoveTo;
    call.x = x;
    call.y = y;
    calls_.push_back(call);
}

void RecordingSurface::LineTo(int32_t x, int32_t y) {
    DrawCall call;
    call.op = DrawOp::kLineTo;
    call.x = x;
    call.y = y;
    calls_.push_back(call);
}

void RecordingSurface::FillRect(const PixelRect& rect, Rgb colour) {
    DrawCall call;
    call.op = DrawOp::kFillRect;
    call.rect = rect;
    call.colour = colour;
    calls_.push_back(call);
}

void RecordingSurface::Ellipse(const PixelRect& bounds, Rgb fill) {
    DrawCall call;
    call.op = DrawOp::kEllipse;
    call.rect = bounds;
    call.colour = fill;
    calls_.push_back(call);
}

void RecordingSurface::SetPixel(int32_t x, int32_t y, Rgb colour) {
    DrawCall call;
    call.op = DrawOp::kSetPixel;
    call.x = x;
    call.y = y;
    call.colour = colour;
    calls_.push_back(call);
}

SurfaceFont RecordingSurface::SelectFont(const SurfaceFont& font) {
    DrawCall call;
    call.op = DrawOp::kSelectFont;
    call.font = font;
    // value also carries the pixel height, next to the whole font in call.font.
    call.value = font.pixelHeight;
    calls_.push_back(call);
    // The previous font is returned so a caller can restore it; the first call returns
    // kDefaultSurfaceFont.
    const SurfaceFont previous = font_;
    font_ = font;
    return previous;
}

Rgb RecordingSurface::SetTextColour(Rgb colour) {
    DrawCall call;
    call.op = DrawOp::kSetTextColour;
    call.colour = colour;
    calls_.push_back(call);
    const Rgb previous = textColour_;
    textColour_ = colour;
    return previous;
}

Rgb RecordingSurface::SetBackgroundColour(Rgb colour) {
    DrawCall call;
    call.op = DrawOp::kSetBackgroundColour;
    call.colour = colour;
    calls_.push_back(call);
    const Rgb previous = backgroundColour_;
    backgroundColour_ = colour;
    return previous;
}

BackgroundMode RecordingSurface::SetBackgroundMode(BackgroundMode mode) {
    DrawCall call;
    call.op = DrawOp::kSetBackgroundMode;
    call.value = mode == BackgroundMode::kOpaque ? 1 : 0;
    calls_.push_back(call);
    const BackgroundMode previous = backgroundMode_;
    backgroundMode_ = mode;
    return previous;
}

void RecordingSurface::DrawText(const PixelRect& rect, std::string_view sjisText, int32_t format) {
    DrawCall call;
    call.op = DrawOp::kDrawText;
    call.rect = rect;
    call.value = format;
    call.text = std::string(sjisText);
    // Font and colour are copied at the time of drawing, so later setter calls leave this record
    // as it is.
    call.font = font_;
    call.colour = textColour_;
    calls_.push_back(call);
}

void RecordingSurface::CopyFrom(const Surface& source, const PixelRect& sourceRect, int32_t x,
                                int32_t y) {
    DrawCall call;
    call.op = DrawOp::kCopyFrom;
    // Only the address is kept, not the surface; the source must outlive any use of this field
    // from Calls().
    call.source = &source;
    call.sourceRect = sourceRect;
    call.x = x;
    call.y = y;
    calls_.push_back(call);
}

void RecordingSurface::StretchFrom(const Surface& source, const PixelRect& sourceRect,
                                   const PixelRect& destination) {
    DrawCall call;
    call.op = DrawOp::kStretchFrom;
    call.source = &source;
    call.sourceRect = sourceRect;
    call.rect = destination;
    calls_.push_back(call);
}

std::vector<std::string> RecordingSurface::Log() const {
    std::vector<std::string> lines;
    // One line per recorded call, in recording order.
    lines.reserve(calls_.size());
    for (const DrawCall& call : calls_) lines.push_back(DescribeCall(call));
    return lines;
}

}  // namespace benirama
