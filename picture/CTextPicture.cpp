/*
 * Keeps every text picture in one function-local table; each row holds its control, its off-screen
 * surface, a list of text items, and its own character size and transparency. AddTextItem only
 * stores items. They reach the surface when the picture is redrawn: once by AddPicture, for every
 * picture by a left release on any text control, and on the owner's request. Constructing a
 * CTextPicture releases every row.
 */
#include "picture/CTextPicture.h"

#include <vector>

#include <QPointer>

#include "picture/COffScreenPicture.h"
#include "picture/PictureErrors.h"
#include "support/ShiftJis.h"

namespace benirama {

namespace {

struct TextPictureRow {
    QPointer<COffScreenControl> control;
    COffScreenPicture picture;
    std::vector<TextItem> items;
    // The character size sets both each item's height and its width per byte.
    int32_t characterSize = CTextPicture::kDefaultCharacterSize;
    // Only the value 1 selects transparent mode; any other value draws opaque.
    int32_t transparentText = 0;
};

struct TextPictureTable {
    TextPictureRow rows[CTextPicture::kCapacity];
    int32_t count = 0;
};

TextPictureTable& Table() {
    static TextPictureTable table;
    return table;
}

bool ValidPicture(int32_t t) { return t >= 0 && t < Table().count; }

void DrawOn(const TextPictureRow& row, DrawingSurface& target) {
    target.SetBackgroundMode(row.transparentText == 1 ? BackgroundMode::kTransparent
                                                      : BackgroundMode::kOpaque);
    target.FillRect(PixelRect{0, 0, target.Width(), target.Height()}, kWhite);
    for (const TextItem& item : row.items) {
        // The width counts bytes, so a double-byte character gets two character widths; size 16
        // and a 4-byte text at x = 10 give a rectangle from 10 to 74, 16 pixels high.
        const int32_t bytes = static_cast<int32_t>(item.text.size());
        const PixelRect rect{item.x, item.y, item.x + row.characterSize * bytes,
                             item.y + row.characterSize};
        target.DrawText(rect, item.text, item.format);
    }
}

void Redraw(int32_t t) {
    if (!ValidPicture(t) || !Table().rows[t].picture.surface) return;
    DrawOn(Table().rows[t], *Table().rows[t].picture.surface);
}

void RedrawAll() {
    for (int32_t t = 0; t < Table().count; ++t) Redraw(t);
}

// Does nothing, but because it is not null the control asks for leave tracking, so leaving while
// pressed calls OnLeftUp with (-1, -1).
void OnLeftDown(int32_t, int32_t, int32_t) {}

// Redraws every text picture but presents none; the owner presents.
void OnLeftUp(int32_t, int32_t, int32_t) { RedrawAll(); }

void ReleaseRow(TextPictureRow& row) {
    ReleasePicture(row.picture);
    row.control = nullptr;
    row.items.clear();
    row.characterSize = CTextPicture::kDefaultCharacterSize;
    row.transparentText = 0;
}

}  // namespace

CTextPicture::CTextPicture(COffScreenControl* control, const PixelRect& placement,
                           int32_t reserved) {
    for (TextPictureRow& row : Table().rows) ReleaseRow(row);
    Table().count = 0;
    AddPicture(control, placement, reserved);
}

int CTextPicture::AddPicture(COffScreenControl* control, const PixelRect& placement, int32_t) {
    TextPictureTable& table = Table();
    if (table.count >= kCapacity) {
        ReportPictureError(gnll::kCapacity);
        return 0;
    }
    TextPictureRow& row = table.rows[table.count];
    // The row is released again before reuse, so items or settings left from a previous owner are
    // dropped.
    ReleaseRow(row);
    AttachPicture(control, placement, OnLeftDown, OnLeftUp, nullptr, nullptr, row.picture);
    row.control = control;
    ++table.count;
    // count is incremented first so that ValidPicture accepts the new index.
    Redraw(table.count - 1);
    return 1;
}

int CTextPicture::AddTextItem(int32_t t, int32_t x, int32_t y, std::string_view sjisText,
                              int32_t reserved, int32_t format) {
    // An invalid t is reported with the same capacity error as a full item list.
    if (!ValidPicture(t) || Table().rows[t].items.size() >= static_cast<size_t>(kMaxItems)) {
        ReportPictureError(gnll::kCapacity);
        return 0;
    }
    // reserved is stored with the item; the drawing code here does not read it.
    Table().rows[t].items.push_back(TextItem{std::string(sjisText), x, y, reserved, format});
    return 1;
}

int CTextPicture::AddVerticalText(int32_t t, int32_t x, int32_t y, std::string_view sjisText,
                                  int32_t reserved, int32_t format) {
    if (!ValidPicture(t)) {
        ReportPictureError(gnll::kCapacity);
        return 0;
    }
    const int32_t size = Table().rows[t].characterSize;
    // The step is fixed when the text is added: size 24 gives 16, size 40 gives 34.
    const int32_t step = size <= 30 ? 16 : size - 6;
    size_t at = 0;
    // The walk runs at least once, so an empty text still leaves one (empty) item.
    do {
        size_t length = 0;
        if (at < sjisText.size()) {
            // A lead byte in the last position is taken alone, so the slice never runs past the
            // end.
            const bool doubleByte = IsSjisLeadByte(static_cast<unsigned char>(sjisText[at])) &&
                                    at + 1 < sjisText.size();
            length = doubleByte ? 2 : 1;
        }
        // On failure the characters already added stay, and the column is left partial.
        if (!AddTextItem(t, x, y, sjisText.substr(at, length), reserved, format)) return 0;
        at += length;
        y += step;
    } while (at < sjisText.size());
    return 1;
}

void CTextPicture::RedrawTextPicture(int32_t t) { Redraw(t); }

void CTextPicture::RedrawAllTextPictures() { RedrawAll(); }

void CTextPicture::PresentTextPicture(int32_t t) {
    if (!ValidPicture(t)) return;
    PresentPicture(Table().rows[t].picture.surface.get(), Table().rows[t].control.data());
}

void CTextPicture::ReleaseTextPictures() {
    // Items, surfaces and controls are freed but count stays, so indices remain valid; redraws
    // skip these rows and presenting does nothing.
    for (int32_t t = 0; t < Table().count; ++t) ReleaseRow(Table().rows[t]);
}

void CTextPicture::SetCharacterSize(int32_t t, int32_t characterSize) {
    // The new size shows only at the next redraw, and vertical text keeps the step computed when
    // it was added.
    if (ValidPicture(t)) Table().rows[t].characterSize = characterSize;
}

void CTextPicture::SetTransparentText(int32_t t, int32_t transparent) {
    if (ValidPicture(t)) Table().rows[t].transparentText = transparent;
}

int32_t CTextPicture::PictureCount() const { return Table().count; }

int32_t CTextPicture::ItemCount(int32_t t) const {
    return ValidPicture(t) ? static_cast<int32_t>(Table().rows[t].items.size()) : 0;
}

TextItem CTextPicture::Item(int32_t t, int32_t i) const {
    // An index out of range returns a default-constructed TextItem.
    if (!ValidPicture(t) || i < 0 || i >= ItemCount(t)) return {};
    return Table().rows[t].items[static_cast<size_t>(i)];
}

const Surface* CTextPicture::TextSurface(int32_t t) const {
    return ValidPicture(t) ? Table().rows[t].picture.surface.get() : nullptr;
}

void CTextPicture::DrawTextPicture(int32_t t, DrawingSurface& target) const {
    if (ValidPicture(t)) DrawOn(Table().rows[t], target);
}

}  // namespace benirama
