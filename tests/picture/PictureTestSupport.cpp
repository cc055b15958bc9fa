/*
 * Implements the picture tests' helpers. It registers a QApplication environment with googletest
 * during static initialization and converts literals to Shift-JIS. It scans surfaces pixel by
 * pixel for ink boxes and colour counts. It builds Qt mouse and leave events that reach a control
 * synchronously through QApplication::sendEvent, and it can write surfaces out as enlarged PNG
 * files.
 */
#include "tests/picture/PictureTestSupport.h"

#include <algorithm>
#include <cstdlib>

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include "tests/common/QtTestEnvironment.h"

#include "support/ShiftJis.h"

namespace benirama::test {

namespace {

// Initialising this constant registers the environment before main runs any test; googletest takes
// ownership of the object created here.
const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new QtTestEnvironment<QApplication>("picture_tests"));

}  // namespace

std::string Sjis(std::string_view utf8) {
    const TextConversion converted = Utf8ToSjis(utf8);
    // A failed conversion marks the calling test as failed and names the literal, but the
    // converted text is still returned.
    EXPECT_TRUE(converted.ok) << utf8;
    return converted.text;
}

PixelRect InkBox(const Surface& surface, Rgb background, const PixelRect& area) {
    // Starts inverted so the first ink pixel sets all four edges; a single ink pixel at 3,4 yields
    // 3,4,4,5.
    PixelRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    // Both loops clamp area to the surface, so parts of area outside it are never read.
    for (int32_t y = std::max(0, area.top); y < std::min(surface.Height(), area.bottom); ++y) {
        for (int32_t x = std::max(0, area.left); x < std::min(surface.Width(), area.right); ++x) {
            if (surface.PixelAt(x, y) == background) continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x + 1);
            box.bottom = std::max(box.bottom, y + 1);
        }
    }
    // If left is still INT32_MAX, no ink was found.
    if (box.left == INT32_MAX) return PixelRect{};
    return box;
}

PixelRect InkBox(const Surface& surface, Rgb background) {
    return InkBox(surface, background, PixelRect{0, 0, surface.Width(), surface.Height()});
}

int CountPixels(const Surface& surface, Rgb colour) {
    int count = 0;
    for (int32_t y = 0; y < surface.Height(); ++y) {
        // Each match adds 1 through the bool-to-int conversion.
        for (int32_t x = 0; x < surface.Width(); ++x) count += surface.PixelAt(x, y) == colour;
    }
    return count;
}

void SendMouse(COffScreenControl& control, Mouse what, QPoint position) {
    const QPointF local(position);
    const QPointF global = control.mapToGlobal(local);
    QEvent::Type type = QEvent::MouseButtonPress;
    // The defaults describe a left press; each case changes only what differs from it.
    Qt::MouseButton button = Qt::LeftButton;
    Qt::MouseButtons buttons = Qt::LeftButton;
    switch (what) {
        case Mouse::kLeftDown: break;
        case Mouse::kLeftUp:
            type = QEvent::MouseButtonRelease;
            buttons = Qt::NoButton;
            break;
        case Mouse::kMove:
            type = QEvent::MouseMove;
            button = Qt::NoButton;
            buttons = Qt::NoButton;
            break;
        case Mouse::kDragMove:
            // Unlike kMove, the left button stays in buttons, so the move reads as a drag.
            type = QEvent::MouseMove;
            button = Qt::NoButton;
            break;
        case Mouse::kDoubleClick: type = QEvent::MouseButtonDblClick; break;
        case Mouse::kRightDown:
            button = Qt::RightButton;
            buttons = Qt::RightButton;
            break;
    }
    QMouseEvent event(type, local, global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&control, &event);
}

void SendLeave(COffScreenControl& control) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&control, &event);
}

void DumpForViewing(const Surface& surface, const std::string& name, int factor) {
    const char* folder = std::getenv("BENIRAMA_PICTURE_DUMP");
    // Surfaces that paint through an outside painter have no image and are skipped.
    if (folder == nullptr || !surface.HasImage()) return;
    const QImage& image = surface.Image();
    // Scaled with Qt's default fast transformation, so each pixel becomes a factor × factor block.
    image.scaled(image.width() * factor, image.height() * factor)
        .save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

}  // namespace benirama::test
