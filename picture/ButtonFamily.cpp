/*
 * Keeps a fixed table of up to kCapacity buttons, each row holding its control, an off-screen
 * picture, both face pictures, a label and a pressed flag. Add fills the row at count and draws
 * it. Press and Release, reached from the controls' mouse routines, flip the flag, redraw the
 * row's surface, present it to the screen and then call the owner's callback. Redraw paints only
 * the row's surface and Present copies it out, so every change needs both calls before it shows.
 * Rows are found either by using the id directly as the index (RowForControl) or by searching the
 * controls' ids (FindById).
 */
#include "picture/ButtonFamily.h"

#include "picture/PictureErrors.h"
#include "picture/PictureResources.h"

namespace benirama {

void ButtonFamily::Reset(ButtonCallback onPressed, ButtonCallback onReleased) {
    // Releases all kCapacity rows, not only the first count, so rows left beyond a count that a
    // caller lowered are freed too.
    for (int32_t i = 0; i < kCapacity; ++i) ReleaseRow(i);
    count = 0;
    onPressed_ = onPressed;
    onReleased_ = onReleased;
}

int ButtonFamily::Add(COffScreenControl* control, const PixelRect& placement,
                      std::string_view sjisLabel, int32_t normalPictureNumber,
                      int32_t pressedPictureNumber, int32_t id,
                      COffScreenControl::MouseCallback onLeftDown,
                      COffScreenControl::MouseCallback onLeftUp) {
    // Rows are filled in order, so once the family is full nothing is attached and the control
    // stays unplaced.
    if (count >= kCapacity) {
        ReportPictureError(gnll::kCapacity);
        return 0;
    }
    Row& row = rows_[count];
    // The picture is attached first, but the row is drawn only after the faces and label below are
    // set, because Draw reads them.
    AttachPicture(control, placement, onLeftDown, onLeftUp, nullptr, nullptr, row.picture);
    row.control = control;
    row.normalPictureNumber = normalPictureNumber;
    row.pressedPictureNumber = pressedPictureNumber;
    row.normalPicture = LoadPictureResource(normalPictureNumber);
    row.pressedPicture = LoadPictureResource(pressedPictureNumber);
    row.label = std::string(sjisLabel);
    row.pressed = 0;
    // This id is what the mouse routines pass to Press and Release. A null control leaves the row
    // without an id, so FindById never matches it.
    if (control != nullptr) control->SetId(id);
    Redraw(count);
    ++count;
    return 1;
}

void ButtonFamily::Draw(int32_t index, DrawingSurface& target) const {
    if (index < 0 || index >= kCapacity) return;
    const Row& row = rows_[index];
    target.FillRect(PixelRect{0, 0, target.Width(), target.Height()}, kWhite);
    // A missing face picture leaves the white fill showing under the label.
    const Surface* face = row.pressed ? row.pressedPicture.get() : row.normalPicture.get();
    if (face != nullptr) {
        target.CopyFrom(*face, PixelRect{0, 0, target.Width(), target.Height()}, 0, 0);
    }
    target.SetBackgroundMode(BackgroundMode::kTransparent);
    // A row whose control has been destroyed is drawn in the enabled colour.
    const bool enabled = row.control.isNull() || row.control->isEnabled();
    target.SetTextColour(enabled ? kEnabledText : kDisabledText);
    target.DrawText(kLabelRect, row.label, kTextLeft | kTextVCenter);
}

void ButtonFamily::Redraw(int32_t index) {
    if (index < 0 || index >= kCapacity || !rows_[index].picture.surface) return;
    Draw(index, *rows_[index].picture.surface);
}

void ButtonFamily::RedrawAll() {
    for (int32_t i = 0; i < count; ++i) Redraw(i);
}

void ButtonFamily::Present(int32_t index) {
    if (index < 0 || index >= kCapacity) return;
    PresentPicture(rows_[index].picture.surface.get(), rows_[index].control.data());
}

void ButtonFamily::PresentAll() {
    for (int32_t i = 0; i < count; ++i) Present(i);
}

ButtonFamily::Row* ButtonFamily::RowForControl(int32_t id) {
    // The id is used as the row index, so anything outside 0..count-1 is ignored. For example,
    // with count 3 an id of 3 returns null.
    if (id < 0 || id >= count) return nullptr;
    Row& row = rows_[id];
    const COffScreenControl* caller = COffScreenControl::Dispatching();
    // While a control's routine is being dispatched, it may act only on its own row, so a control
    // whose id points at another row cannot press that row.
    if (caller != nullptr && caller != row.control.data()) return nullptr;
    return &row;
}

// The owner acts on the press: the pressed face is on the screen before onPressed runs,
// which may take a while (loading a song, starting playback).
void ButtonFamily::Press(int32_t id) {
    Row* row = RowForControl(id);
    if (row == nullptr) return;
    row->pressed = 1;
    Redraw(id);
    Present(id);
    if (onPressed_ != nullptr) onPressed_(id);
}

void ButtonFamily::Release(int32_t id) {
    Row* row = RowForControl(id);
    if (row == nullptr) return;
    row->pressed = 0;
    Redraw(id);
    Present(id);
    if (onReleased_ != nullptr) onReleased_(id);
}

int32_t ButtonFamily::FindById(int32_t id) const {
    for (int32_t i = 0; i < count; ++i) {
        // Searches in row order, so when two rows share an id the lower index wins.
        if (!rows_[i].control.isNull() && rows_[i].control->Id() == id) return i;
    }
    return -1;
}

int ButtonFamily::SetLabel(int32_t id, std::string_view sjisLabel) {
    const int32_t index = FindById(id);
    if (index < 0) return 0;
    rows_[index].label = std::string(sjisLabel);
    Redraw(index);
    return 1;
}

int ButtonFamily::Enable(int32_t id, bool enable) {
    const int32_t index = FindById(id);
    if (index < 0) return 0;
    // FindById returns only rows with a live control, so this dereference always has a control to
    // act on.
    rows_[index].control->setEnabled(enable);
    Redraw(index);
    return 1;
}

void ButtonFamily::ReleaseRow(int32_t index) {
    if (index < 0 || index >= kCapacity) return;
    Row& row = rows_[index];
    // The control pointer and picture numbers stay in the row; the next Add on this row overwrites
    // them.
    ReleasePicture(row.picture);
    row.normalPicture.reset();
    row.pressedPicture.reset();
    row.label.clear();
    row.pressed = 0;
}

const Surface* ButtonFamily::SurfaceOf(int32_t index) const {
    // The readers check against count rather than kCapacity, so rows past the count read as null,
    // 0 or empty.
    if (index < 0 || index >= count) return nullptr;
    return rows_[index].picture.surface.get();
}

int32_t ButtonFamily::PressedOf(int32_t index) const {
    if (index < 0 || index >= count) return 0;
    return rows_[index].pressed;
}

std::string ButtonFamily::LabelOf(int32_t index) const {
    if (index < 0 || index >= count) return {};
    return rows_[index].label;
}

}  // namespace benirama
