#pragma once
// The widget behind every interactive picture: it shows the last picture presented to it and
// forwards mouse input to plain-function callbacks with its id, so owners keep their
// per-control state in tables indexed by id. It draws nothing of its own. The pressed flag is
// the only state it changes by itself: 1 from a left press to its release or, when the owner
// asked for leave tracking (a left-down callback is set), to the pointer leaving the control.
// UI thread only.

#include <cstdint>

#include <QImage>
#include <QWidget>

namespace benirama {

class COffScreenControl : public QWidget {
public:
    // x and y are pixels relative to the control; id is the control's id.
    using MouseCallback = void (*)(int32_t x, int32_t y, int32_t id);

    explicit COffScreenControl(QWidget* parent = nullptr);
    ~COffScreenControl() override;

    void SetId(int32_t id) { id_ = id; }
    int32_t Id() const { return id_; }
    int32_t Pressed() const { return pressed_; }

    void SetMouseCallbacks(MouseCallback onLeftDown, MouseCallback onLeftUp,
                           MouseCallback onMouseMove, MouseCallback onDoubleClick);
    void SetDoubleClickCallback(MouseCallback callback) { onDoubleClick_ = callback; }
    void SetRightDownCallback(MouseCallback callback) { onRightDown_ = callback; }

    // Keeps image as the control's picture (drawn 1:1 at the top-left, in logical pixels)
    // and schedules a repaint.
    void ShowPicture(const QImage& image);
    const QImage& ShownPicture() const { return shown_; }

    // The control whose callback is running right now, or null. Families use it to make sure
    // a press reaches the table row of the control that was pressed, not a row that another
    // owner has taken over since.
    static const COffScreenControl* Dispatching();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Call(MouseCallback callback, int32_t x, int32_t y);
    void PointerLeft();

    int32_t id_ = -1;
    int32_t pressed_ = 0;
    MouseCallback onLeftDown_ = nullptr;
    MouseCallback onLeftUp_ = nullptr;
    MouseCallback onMouseMove_ = nullptr;
    MouseCallback onDoubleClick_ = nullptr;
    MouseCallback onRightDown_ = nullptr;
    // One leave notification was asked for by the last press and has not come yet.
    bool leaveRequested_ = false;
    QImage shown_;
};

}  // namespace benirama
