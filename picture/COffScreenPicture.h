#pragma once
// The small layer between an owner and its control: AttachPicture places the control and
// makes the off-screen surface the owner draws into, PresentPicture copies that surface onto
// the control, ReleasePicture frees it. A picture may also be made without a control (batch
// rendering and tests): it then has a surface only and presenting it does nothing.
// UI thread only.

#include <cstdint>
#include <memory>

#include "picture/COffScreenControl.h"
#include "picture/Surface.h"

namespace benirama {

// An owner's off-screen picture of one control. width and height are the placement size;
// surface has the control's size after the move (the same unless the control refuses it).
struct COffScreenPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::unique_ptr<Surface> surface;
};

// placement is (left, top, right, bottom) in pixels of the parent's client area. Moves and
// sizes control, registers the four callbacks and makes a white surface of the control's
// size. Returns 1; 0 only when the surface could not be made (picture.surface is then an
// empty surface, and drawing into it has no effect).
int AttachPicture(COffScreenControl* control, const PixelRect& placement,
                  COffScreenControl::MouseCallback onLeftDown,
                  COffScreenControl::MouseCallback onLeftUp,
                  COffScreenControl::MouseCallback onMouseMove,
                  COffScreenControl::MouseCallback onDoubleClick, COffScreenPicture& picture);

// Copies the whole surface onto control, 1:1 at the top-left corner.
void PresentPicture(const Surface* surface, COffScreenControl* control);

// Frees the picture's surface; width and height go to 0.
void ReleasePicture(COffScreenPicture& picture);

// Device pixel ratio of the surfaces AttachPicture makes (1.0 unless set). Surfaces at a
// higher ratio draw sharp on dense screens; image export and printing copy them at their
// logical size either way.
void SetPictureDevicePixelRatio(double ratio);
double PictureDevicePixelRatio();

}  // namespace benirama
