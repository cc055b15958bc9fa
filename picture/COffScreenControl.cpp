#include "picture/COffScreenControl.h"

#include <cmath>

#include <QMouseEvent>
#include <QPainter>

namespace benirama {

namespace {

const COffScreenControl* dispatching = nullptr;

int32_t Coordinate(double value) { return static_cast<int32_t>(std::floor(value)); }

}  // namespace

COffScreenControl::COffScreenControl(QWidget* parent) : QWidget(parent) {
    // Moves arrive without a pressed button too, as the owners' move callbacks expect.
    setMouseTracking(true);
}

COffScreenControl::~COffScreenControl() {
    if (dispatching == this) dispatching = nullptr;
}

const COffScreenControl* COffScreenControl::Dispatching() { return dispatching; }

void COffScreenControl::SetMouseCallbacks(MouseCallback onLeftDown, MouseCallback onLeftUp,
                                          MouseCallback onMouseMove,
                                          MouseCallback onDoubleClick) {
    onLeftDown_ = onLeftDown;
    onLeftUp_ = onLeftUp;
    onMouseMove_ = onMouseMove;
    onDoubleClick_ = onDoubleClick;
}

void COffScreenControl::ShowPicture(const QImage& image) {
    shown_ = image;
    update();
}

void COffScreenControl::Call(MouseCallback callback, int32_t x, int32_t y) {
    if (callback == nullptr) return;
    const COffScreenControl* outer = dispatching;
    dispatching = this;
    callback(x, y, id_);
    dispatching = outer;
}

// Qt keeps sending a pressed pointer's events to the control after the pointer has left it
// and holds the leave event back until the release. The owners expect the contrary (no
// events from outside, the leave at the moment the pointer crosses the edge), so events from
// outside the control are turned into that leave or dropped.
void COffScreenControl::mousePressEvent(QMouseEvent* event) {
    const int32_t x = Coordinate(event->position().x());
    const int32_t y = Coordinate(event->position().y());
    if (event->button() == Qt::LeftButton) {
        pressed_ = 1;
        if (onLeftDown_ != nullptr) {
            leaveRequested_ = true;
            Call(onLeftDown_, x, y);
        }
    } else if (event->button() == Qt::RightButton) {
        Call(onRightDown_, x, y);
    }
    event->accept();
}

void COffScreenControl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int32_t x = Coordinate(event->position().x());
    const int32_t y = Coordinate(event->position().y());
    if (!rect().contains(x, y)) {
        PointerLeft();
        return;
    }
    pressed_ = 0;
    Call(onLeftUp_, x, y);
    event->accept();
}

void COffScreenControl::mouseMoveEvent(QMouseEvent* event) {
    const int32_t x = Coordinate(event->position().x());
    const int32_t y = Coordinate(event->position().y());
    if (!rect().contains(x, y)) {
        PointerLeft();
        return;
    }
    Call(onMouseMove_, x, y);
    event->accept();
}

void COffScreenControl::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click arrives only as the double click.
    if (event->button() != Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    Call(onDoubleClick_, Coordinate(event->position().x()), Coordinate(event->position().y()));
    event->accept();
}

void COffScreenControl::leaveEvent(QEvent* event) {
    PointerLeft();
    QWidget::leaveEvent(event);
}

void COffScreenControl::PointerLeft() {
    if (!leaveRequested_) return;
    leaveRequested_ = false;
    if (pressed_ != 1) return;
    pressed_ = 0;
    Call(onLeftUp_, -1, -1);
}

void COffScreenControl::paintEvent(QPaintEvent*) {
    if (shown_.isNull()) return;
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), shown_);
}

}  // namespace benirama
