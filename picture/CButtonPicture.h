#pragma once
// The command buttons of the main window: one picture family of up to 64 buttons, each an
// 88 x 30 face with a label, swapped for its pressed face while the left button is down. The
// owner acts on the press (onPressed gets the button index, which is the control's id).
// The tables are module-level: constructing the family again takes them over, so only one
// owner at a time (the main window, for its whole life). UI thread only.

#include <cstdint>
#include <string>
#include <string_view>

#include "picture/COffScreenControl.h"
#include "picture/Surface.h"

namespace benirama {

class CButtonPicture {
public:
    using ButtonCallback = void (*)(int32_t index);
    static constexpr int32_t kCapacity = 64;

    // Resets the family, keeps the callbacks and adds the first button (see AddButton).
    CButtonPicture(ButtonCallback onPressed, ButtonCallback onReleased,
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

    // Replaces the label of the first button whose control has that id and redraws it;
    // returns 0 when no button has it.
    int SetButtonLabel(int32_t id, std::string_view sjisLabel);
    // Removes the button at index, which must be the last one; any other index shows
    // "CButtonPicture::ErrorMsg", removes nothing and returns 0.
    int RemoveLastButton(int32_t index);
    // Removes every button, last first.
    void RemoveAllButtons();

    int32_t ButtonCount() const;
    const Surface* ButtonSurface(int32_t index) const;
    int32_t ButtonPressed(int32_t index) const;
    std::string ButtonLabel(int32_t index) const;
    // Draws button index as it looks now onto any surface.
    void DrawButton(int32_t index, DrawingSurface& target) const;
};

}  // namespace benirama
