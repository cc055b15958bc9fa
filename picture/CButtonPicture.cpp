/*
 * Keeps one module-wide ButtonFamily and forwards every CButtonPicture call to it, so all
 * instances share the same buttons. Each control is given OnLeftDown and OnLeftUp, which pass the
 * control's id to Press and Release. Constructing resets the family with the owner's callbacks
 * before adding the first button, and buttons can only be removed from the end.
 */
#include "picture/CButtonPicture.h"

#include "picture/ButtonFamily.h"
#include "support/UserMessage.h"

namespace benirama {

namespace {

ButtonFamily& Family() {
    // Constructed on first use, it lives until the program ends, independent of any
    // CButtonPicture.
    static ButtonFamily family;
    return family;
}

// The two coordinates are ignored; only the id chooses the row.
void OnLeftDown(int32_t, int32_t, int32_t id) { Family().Press(id); }

void OnLeftUp(int32_t, int32_t, int32_t id) { Family().Release(id); }

}  // namespace

CButtonPicture::CButtonPicture(ButtonCallback onPressed, ButtonCallback onReleased,
                               COffScreenControl* control, const PixelRect& placement,
                               std::string_view sjisLabel, int32_t normalPictureNumber,
                               int32_t pressedPictureNumber, int32_t id) {
    // The reset drops an earlier owner's buttons and callbacks before the first button is added.
    Family().Reset(onPressed, onReleased);
    AddButton(control, placement, sjisLabel, normalPictureNumber, pressedPictureNumber, id);
}

int CButtonPicture::AddButton(COffScreenControl* control, const PixelRect& placement,
                              std::string_view sjisLabel, int32_t normalPictureNumber,
                              int32_t pressedPictureNumber, int32_t id) {
    return Family().Add(control, placement, sjisLabel, normalPictureNumber, pressedPictureNumber,
                        id, OnLeftDown, OnLeftUp);
}

void CButtonPicture::RedrawButton(int32_t index) { Family().Redraw(index); }

void CButtonPicture::RedrawAllButtons() { Family().RedrawAll(); }

void CButtonPicture::PresentButton(int32_t index) { Family().Present(index); }

void CButtonPicture::PresentAllButtons() { Family().PresentAll(); }

int CButtonPicture::SetButtonLabel(int32_t id, std::string_view sjisLabel) {
    return Family().SetLabel(id, sjisLabel);
}

int CButtonPicture::RemoveLastButton(int32_t index) {
    ButtonFamily& family = Family();
    // Only the last row may go, which keeps rows 0..count-1 filled. For example, with count 3 an
    // index of 1 is refused.
    if (family.count == 0 || index != family.count - 1) {
        ShowUserMessage("CButtonPicture::ErrorMsg");
        return 0;
    }
    family.ReleaseRow(index);
    --family.count;
    return 1;
}

// Each pass asks for row count-1, which the check always accepts, so count drops by one every time
// and the loop ends at zero.
void CButtonPicture::RemoveAllButtons() {
    while (Family().count > 0) RemoveLastButton(Family().count - 1);
}

int32_t CButtonPicture::ButtonCount() const { return Family().count; }

const Surface* CButtonPicture::ButtonSurface(int32_t index) const {
    return Family().SurfaceOf(index);
}

int32_t CButtonPicture::ButtonPressed(int32_t index) const { return Family().PressedOf(index); }

std::string CButtonPicture::ButtonLabel(int32_t index) const { return Family().LabelOf(index); }

void CButtonPicture::DrawButton(int32_t index, DrawingSurface& target) const {
    Family().Draw(index, target);
}

}  // namespace benirama
