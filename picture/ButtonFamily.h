#pragma once
// The table and behaviour shared by the two button families. Each family owns one
// ButtonFamily in its module and forwards to it; the families differ only in which
// operations they offer and in how they remove their buttons. A row's index is the
// button's index; presses find the row through the control's id, which the owner sets to
// that index. UI thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <QPointer>

#include "picture/COffScreenControl.h"
#include "picture/COffScreenPicture.h"
#include "picture/Surface.h"

namespace benirama {

class ButtonFamily {
public:
    using ButtonCallback = void (*)(int32_t index);
    static constexpr int32_t kCapacity = 64;
    static constexpr Rgb kEnabledText{0, 100, 0};
    static constexpr Rgb kDisabledText{100, 100, 50};
    // Where the label goes: wider than any button, the surface clips it.
    static constexpr PixelRect kLabelRect{2, 2, 210, 28};

    // Forgets every row and takes the owner's callbacks.
    void Reset(ButtonCallback onPressed, ButtonCallback onReleased);
    // Attaches control with the family's mouse routines and fills row count. Returns 0 with
    // a GNLL line when the family is full.
    int Add(COffScreenControl* control, const PixelRect& placement, std::string_view sjisLabel,
            int32_t normalPictureNumber, int32_t pressedPictureNumber, int32_t id,
            COffScreenControl::MouseCallback onLeftDown,
            COffScreenControl::MouseCallback onLeftUp);

    void Draw(int32_t index, DrawingSurface& target) const;
    void Redraw(int32_t index);
    void RedrawAll();
    void Present(int32_t index);
    void PresentAll();

    // The control routines; id is the control's id.
    void Press(int32_t id);
    void Release(int32_t id);

    // First row whose control has that id, or -1.
    int32_t FindById(int32_t id) const;
    int SetLabel(int32_t id, std::string_view sjisLabel);
    int Enable(int32_t id, bool enable);
    // Frees a row's surface, pictures and label; the count is the caller's business.
    void ReleaseRow(int32_t index);

    int32_t count = 0;

    const Surface* SurfaceOf(int32_t index) const;
    int32_t PressedOf(int32_t index) const;
    std::string LabelOf(int32_t index) const;

private:
    struct Row {
        QPointer<COffScreenControl> control;
        COffScreenPicture picture;
        std::unique_ptr<Surface> normalPicture;
        std::unique_ptr<Surface> pressedPicture;
        int32_t normalPictureNumber = 0;
        int32_t pressedPictureNumber = 0;
        std::string label;
        int32_t pressed = 0;
    };

    // The row a control routine may act on: in range, and (when the call comes from a
    // control) belonging to that control.
    Row* RowForControl(int32_t id);

    std::array<Row, kCapacity> rows_;
    ButtonCallback onPressed_ = nullptr;
    ButtonCallback onReleased_ = nullptr;
};

}  // namespace benirama
