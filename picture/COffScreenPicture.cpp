/*
 * Implements attaching, presenting and releasing with one module-level device pixel ratio.
 * AttachPicture reads that ratio each time it makes a surface, so changing it affects only
 * surfaces made afterwards.
 */
#include "picture/COffScreenPicture.h"

namespace benirama {

namespace {

double devicePixelRatio = 1.0;

}  // namespace

// Zero, negative and NaN ratios fail the comparison and fall back to 1.0.
void SetPictureDevicePixelRatio(double ratio) { devicePixelRatio = ratio > 0.0 ? ratio : 1.0; }

double PictureDevicePixelRatio() { return devicePixelRatio; }

int AttachPicture(COffScreenControl* control, const PixelRect& placement,
                  COffScreenControl::MouseCallback onLeftDown,
                  COffScreenControl::MouseCallback onLeftUp,
                  COffScreenControl::MouseCallback onMouseMove,
                  COffScreenControl::MouseCallback onDoubleClick, COffScreenPicture& picture) {
    // The size comes from the placement and is negative when right is less than left; the control
    // then gets 0.
    picture.height = placement.bottom - placement.top;
    picture.width = placement.right - placement.left;
    int32_t surfaceWidth = picture.width;
    int32_t surfaceHeight = picture.height;
    if (control != nullptr) {
        control->setGeometry(placement.left, placement.top, picture.width < 0 ? 0 : picture.width,
                             picture.height < 0 ? 0 : picture.height);
        control->SetMouseCallbacks(onLeftDown, onLeftUp, onMouseMove, onDoubleClick);
        // The surface takes the size the control actually has after setGeometry, which may differ
        // from the placement.
        surfaceWidth = control->width();
        surfaceHeight = control->height();
    }
    picture.surface = std::make_unique<Surface>(surfaceWidth, surfaceHeight, devicePixelRatio);
    // An empty size counts as success, so 0 means only that a surface of non-zero size could not
    // be made.
    const bool wanted = surfaceWidth > 0 && surfaceHeight > 0;
    return (!wanted || picture.surface->HasImage()) ? 1 : 0;
}

void PresentPicture(const Surface* surface, COffScreenControl* control) {
    if (surface == nullptr || control == nullptr || !surface->HasImage()) return;
    control->ShowPicture(surface->Image());
}

void ReleasePicture(COffScreenPicture& picture) {
    picture.surface.reset();
    picture.width = 0;
    picture.height = 0;
}

}  // namespace benirama
