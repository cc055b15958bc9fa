/*
 * Forwards every member to one function-local ButtonFamily shared by all CDialogButtonPicture
 * objects, so instances hold no state of their own and a newly constructed one resets the tables
 * the previous dialog used. Each added button gets this file's press and release handlers, which
 * pass only the control's id on to the family.
 */
#include "picture/CDialogButtonPicture.h"

#include "picture/ButtonFamily.h"

namespace benirama {

namespace {

// Built on first use and kept for the rest of the program; every instance and both handlers below
// reach this one object.
ButtonFamily& Family() {
    static ButtonFamily family;
    return family;
}

// The coordinates are dropped; the id set on the control is all the family sees of which button
// was pressed.
void OnLeftDown(int32_t, int32_t, int32_t id) { Family().Press(id); }

void OnLeftUp(int32_t, int32_t, int32_t id) { Family().Release(id); }

}  // namespace

CDialogButtonPicture::CDialogButtonPicture(ButtonCallback onPressed, ButtonCallback onReleased,
                                           COffScreenControl* control,
                                           const PixelRect& placement, std::string_view sjisLabel,
                                           int32_t normalPictureNumber,
                                           int32_t pressedPictureNumber, int32_t id) {
    // Reset runs before the first button is added, so that button lands at the start of fresh
    // tables.
    Family().Reset(onPressed, onReleased);
    AddButton(control, placement, sjisLabel, normalPictureNumber, pressedPictureNumber, id);
}

int CDialogButtonPicture::AddButton(COffScreenControl* control, const PixelRect& placement,
                                    std::string_view sjisLabel, int32_t normalPictureNumber,
                                    int32_t pressedPictureNumber, int32_t id) {
    return Family().Add(control, placement, sjisLabel, normalPictureNumber, pressedPictureNumber,
                        id, OnLeftDown, OnLeftUp);
}

void CDialogButtonPicture::RedrawButton(int32_t index) { Family().Redraw(index); }

void CDialogButtonPicture::RedrawAllButtons() { Family().RedrawAll(); }

void CDialogButtonPicture::PresentButton(int32_t index) { Family().Present(index); }

void CDialogButtonPicture::PresentAllButtons() { Family().PresentAll(); }

int CDialogButtonPicture::EnableButton(int32_t id, bool enable) {
    return Family().Enable(id, enable);
}

void CDialogButtonPicture::RemoveAllButtons() {
    ButtonFamily& family = Family();
    // Walks rows 0 to count-1 through ReleaseRow without touching count.
    for (int32_t i = 0; i < family.count; ++i) family.ReleaseRow(i);
}

// Reads the family's count directly, so rows already freed by RemoveAllButtons are still counted.
int32_t CDialogButtonPicture::ButtonCount() const { return Family().count; }

const Surface* CDialogButtonPicture::ButtonSurface(int32_t index) const {
    return Family().SurfaceOf(index);
}

int32_t CDialogButtonPicture::ButtonPressed(int32_t index) const {
    return Family().PressedOf(index);
}

std::string CDialogButtonPicture::ButtonLabel(int32_t index) const {
    return Family().LabelOf(index);
}

void CDialogButtonPicture::DrawButton(int32_t index, DrawingSurface& target) const {
    Family().Draw(index, target);
}

}  // namespace benirama
