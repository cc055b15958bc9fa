#include "picture/TextLayoutCache.h"

#include <memory>
#include <string>
#include <unordered_map>

#include <QCoreApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include "picture/Surface.h"
#include "support/ShiftJis.h"

namespace benirama {

namespace {

// Enough for every text of a score page many times over; lyrics are the only open set, and
// a long editing session simply starts the cache afresh when it is full.
constexpr size_t kMaxEntries = 4096;

// drawText lays out a single line as wide as this, so nothing ever wraps.
constexpr qreal kUnboundedLineWidth = 0x01000000;

struct Entry {
    std::unique_ptr<QTextLayout> layout;  // null: the text is drawn the plain way
    LaidOutText text;
};

struct Cache {
    std::unordered_map<std::string, Entry> entries;
    std::string key;  // reused for every look-up, so a hit allocates nothing
    bool cleanupRegistered = false;
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

// Fonts must not outlive the application object: the cache is emptied as it goes.
void DropCache() {
    Cache& cache = TheCache();
    cache.entries.clear();
    cache.cleanupRegistered = false;
}

// drawText first replaces line breaks and tabs of a single-line text and treats U+009C as
// the separator of length variants; such texts (none of the program's own) keep that path.
bool IsPlainLine(const QString& text) {
    if (text.isEmpty()) return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\r' || u == u'\n' || u == u'\t' || u == 0x9C || u == 0x2028 || u == 0x2029) {
            return false;
        }
    }
    return true;
}

void AppendBytes(std::string& out, int32_t value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// drawText's vertical offset. It is not rounded: the glyph blitter rounds each glyph's
// baseline to whole pixels itself.
qreal VerticalOffset(const LaidOutText& text, const QRectF& box, int flags) {
    if (flags & Qt::AlignBottom) return box.height() - text.height;
    if (flags & Qt::AlignVCenter) return (box.height() - text.height) / 2;
    return 0;
}

}  // namespace

const LaidOutText* LookUpLaidOutText(QPainter& painter, std::string_view sjisText,
                                     const SurfaceFont& font) {
    Cache& cache = TheCache();
    const QPaintDevice* device = painter.device();
    cache.key.clear();
    cache.key.push_back(static_cast<char>(font.face));
    AppendBytes(cache.key, font.pixelHeight);
    AppendBytes(cache.key, device != nullptr ? device->logicalDpiX() : 0);
    AppendBytes(cache.key, device != nullptr ? device->logicalDpiY() : 0);
    cache.key.append(sjisText);
    const auto found = cache.entries.find(cache.key);
    if (found != cache.entries.end()) {
        return found->second.layout ? &found->second.text : nullptr;
    }

    if (cache.entries.size() >= kMaxEntries) cache.entries.clear();
    if (!cache.cleanupRegistered) {
        qAddPostRoutine(DropCache);
        cache.cleanupRegistered = true;
    }
    Entry& entry = cache.entries[cache.key];
    const QString text = QString::fromStdString(SjisToUtf8Lossy(sjisText));
    if (!IsPlainLine(text)) return nullptr;

    // The font as the painter resolves it for its device, which is the font drawText lays
    // out with.
    painter.setFont(ToQFont(font));
    auto layout = std::make_unique<QTextLayout>(text, painter.font());
    QTextOption option;
    option.setTextDirection(painter.layoutDirection());
    option.setAlignment(Qt::AlignLeft);  // drawText aligns the line itself
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) {
        line.setLineWidth(kUnboundedLineWidth);
        line.setPosition(QPointF(0, 0));
    }
    const bool oneLine = line.isValid() && !layout->createLine().isValid();
    layout->endLayout();
    if (!oneLine) return nullptr;

    entry.text.width = line.naturalTextWidth();
    entry.text.advance = line.horizontalAdvance();
    // drawText centres by the line's exact extent, not by QTextLine::height(), which rounds
    // it up to whole pixels.
    entry.text.height = line.ascent() + line.descent();
    entry.text.layout = layout.get();
    entry.layout = std::move(layout);
    return &entry.text;
}

QRect LaidOutTextBounds(const LaidOutText& text, const QRect& box, int flags) {
    const QRectF r(box);
    qreal xOffset = 0;
    if (flags & Qt::AlignRight) {
        xOffset = r.width() - text.width;
    } else if (flags & Qt::AlignHCenter) {
        xOffset = (r.width() - text.width) / 2;
    }
    const qreal yOffset = VerticalOffset(text, r, flags);
    return QRectF(r.x() + xOffset, r.y() + yOffset, text.width, text.height).toAlignedRect();
}

void DrawLaidOutText(QPainter& painter, const LaidOutText& text, const QRect& box, int flags) {
    const QRectF r(box);
    qreal xOffset = 0;
    if (flags & Qt::AlignRight) {
        xOffset = r.width() - text.advance;
    } else if (flags & Qt::AlignHCenter) {
        xOffset = (r.width() - text.advance) / 2;
    }
    const qreal yOffset = VerticalOffset(text, r, flags);
    text.layout->lineAt(0).draw(&painter, QPointF(r.x() + xOffset, r.y() + yOffset));
}

}  // namespace benirama
