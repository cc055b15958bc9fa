#pragma once
// The buttons of the modal dialog that is open: a picture family of up to 64 buttons that
// behaves like CButtonPicture but has tables of its own, so the main window's buttons stay
// alive beside it. Each dialog constructs it in its initialisation (taking the tables over
// from the previous dialog) and removes its buttons when its window goes. Buttons can be
// disabled: a disabled control gets no mouse input and shows its label in the disabled
// colour. UI thread only.

#include <cstdint>
#include <string>
#include <string_view>

#include "picture/COffScreenControl.h"
#include "picture/Surface.h"

namespace benirama {

class CDialogButtonPicture {
public:
    using ButtonCallback = void (*)(int32_t index);
    static constexpr int32_t kCapacity = 64;

    // Resets the family, keeps the callbacks and adds the first button (see AddButton).
    CDialogButtonPicture(ButtonCallback onPressed, ButtonCallback onReleased,
                   COffScreenControl* control, const PixelRect& placement,
                   std::string_view sjisLabel, int32_t normalPictureNumber,
                   int32_t pressedPictureNumber, int32_t id);

    // Adds the next button: places control, loads both faces by number, sets the control's
    // id to id (callers pass -1 and set the index themselves) and draws it. Returns 0 with a
    // GNLL line when 64 buttons exist already.
    int AddButton(COffScreenControl* control, const PixelRect& placement,
                  std::string_view sjisLabel, int32_t normalPictureNumber,
                  int32_t pressedPictureNumber, int32_t id);

    // Drawing goes to the surfaces only; presenting copies them to the screen.
    void RedrawButton(int32_t index);
    void RedrawAllButtons();
    void PresentButton(int32_t index);
    void PresentAllButtons();

    // Enables or disables the control of the first button whose control has that id and
    // redraws it (the owner presents); returns 0 when no button has it.
    int EnableButton(int32_t id, bool enable);
    // Frees every button's surface, faces and label, first to last; the count stays until
    // the next construction resets it.
    void RemoveAllButtons();

    int32_t ButtonCount() const;
    const Surface* ButtonSurface(int32_t index) const;
    int32_t ButtonPressed(int32_t index) const;
    std::string ButtonLabel(int32_t index) const;
    // Draws button index as it looks now onto any surface.
    void DrawButton(int32_t index, DrawingSurface& target) const;
};

}  // namespace benirama
