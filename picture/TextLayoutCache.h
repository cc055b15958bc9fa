#pragma once
// Laid-out texts kept per (text, font), so that drawing a text the program has drawn before
// costs only the glyph blits: converting the Shift-JIS bytes, itemising, shaping and breaking
// the line are done once. A cached text is drawn by the same QTextLine::draw that
// QPainter::drawText ends in, at the position drawText's own alignment arithmetic gives, so
// the pixels are those drawText sets. Texts that drawText would rewrite first (line breaks,
// tabs, length variants) are not cached; the caller draws them the plain way.
// UI thread only. The entries hold fonts, so they are dropped when the application object
// goes (and a later one starts a fresh cache).

#include <string_view>

#include <QRectF>

class QPainter;
class QTextLayout;

namespace benirama {

struct SurfaceFont;

// One cached text: a single laid-out line and the extent drawText measures for it.
struct LaidOutText {
    QTextLayout* layout = nullptr;
    double width = 0.0;    // natural width of the line, as drawText's bounds use it
    double advance = 0.0;  // horizontal advance, as drawText aligns the line by it
    double height = 0.0;   // ascent + descent of the line
};

// The cached layout of sjisText in font as the device of painter resolves it, made on first
// use; null when the text is not one to cache. painter must be active: a miss sets its font.
const LaidOutText* LookUpLaidOutText(QPainter& painter, std::string_view sjisText,
                                     const SurfaceFont& font);

// The rectangle QPainter::boundingRect(box, flags, text) reports (single line, flags of
// Qt::Alignment).
QRect LaidOutTextBounds(const LaidOutText& text, const QRect& box, int flags);

// Draws text into box as QPainter::drawText(box, flags, text) places it, with the pen and
// clip the caller has set.
void DrawLaidOutText(QPainter& painter, const LaidOutText& text, const QRect& box, int flags);

}  // namespace benirama
