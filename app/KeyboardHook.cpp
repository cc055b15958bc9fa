#include "app/KeyboardHook.h"

#include <array>
#include <memory>

#include <QCoreApplication>
#include <QKeyEvent>

#include "support/Diagnostics.h"

namespace benirama {

namespace {

constexpr std::string_view kPrefix = "KBHK";
constexpr uint32_t kCannotInstall = 0x00000001;

constexpr std::array<int, 13> kNumberRowKeys = {'1', '2', '3', '4', '5', '6', '7',
                                                '8', '9', '0', VK_OEM_MINUS, VK_OEM_7, VK_OEM_5};

// X keycodes (evdev + 8) of the number row: AE01..AE12 are 10..21, the Japanese ¥ key
// (AE13) is 132. BKSL (51) is handled apart because only its US meaning belongs here.
constexpr uint32_t kFirstRowKeycode = 10;
constexpr uint32_t kLastRowKeycode = 21;
constexpr uint32_t kYenKeycode = 132;
constexpr uint32_t kBackslashKeycode = 51;

int NumberRowByScanCode(const QKeyEvent& event) {
    const uint32_t code = event.nativeScanCode();
    if (code >= kFirstRowKeycode && code <= kLastRowKeycode) {
        return kNumberRowKeys[code - kFirstRowKeycode];
    }
    if (code == kYenKeycode) return VK_OEM_5;
    if (code == kBackslashKeycode && event.key() == Qt::Key_Backslash) return VK_OEM_5;
    return VK_NONE;
}

// The number row read from what the key types, for platforms that give no scan codes.
int NumberRowByKey(const QKeyEvent& event) {
    const int key = event.key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
    switch (key) {
    case Qt::Key_Minus: return VK_OEM_MINUS;
    case Qt::Key_AsciiCircum:
    case Qt::Key_Equal: return VK_OEM_7;
    case Qt::Key_yen:
    case Qt::Key_Backslash: return VK_OEM_5;
    default: break;
    }
    const QString text = event.text();
    if (text == QStringLiteral("¥")) return VK_OEM_5;
    if (text == QStringLiteral("^")) return VK_OEM_7;
    return VK_NONE;
}

int OtherKey(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    default: return VK_NONE;
    }
}

}  // namespace

KeyboardHook::KeyboardHook(QObject* parent) : QObject(parent) {}

KeyboardHook::~KeyboardHook() { Remove(); }

int KeyboardHook::Install(Handler handler) {
    Remove();
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || !handler) {
        ReportCoded(kPrefix, kCannotInstall, "キーボードフックを設定できません。",
                    application == nullptr ? "no application object" : "no handler");
        return 0;
    }
    handler_ = std::move(handler);
    application->installEventFilter(this);
    installed_ = true;
    return 1;
}

int KeyboardHook::Remove() {
    if (!installed_) return 1;
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeEventFilter(this);
    }
    installed_ = false;
    handler_ = nullptr;
    return 1;
}

int KeyboardHook::VirtualKeyOf(const QKeyEvent& event) {
    const int key = event.key();
    if (event.modifiers() & Qt::KeypadModifier) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9) return VK_NUMPAD0 + (key - Qt::Key_0);
        return OtherKey(key);
    }
    if (event.nativeScanCode() != 0) {
        const int row = NumberRowByScanCode(event);
        if (row != VK_NONE) return row;
        // With scan codes the row is known by position alone: a digit or sign typed by
        // another key (a keypad without its modifier, the Japanese "ろ" key) is not a string.
        return OtherKey(key);
    }
    const int row = NumberRowByKey(event);
    return row != VK_NONE ? row : OtherKey(key);
}

uint32_t KeyboardHook::KeyFlagsOf(const QKeyEvent& event) {
    uint32_t flags = 1u | ((event.nativeScanCode() & 0xFFu) << 16);
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if (modifiers & Qt::ControlModifier) flags |= kKeyFlagCtrl;
    if (modifiers & Qt::ShiftModifier) flags |= kKeyFlagShift;
    if (modifiers & Qt::AltModifier) flags |= kKeyFlagAlt;
    if (event.isAutoRepeat()) flags |= kKeyFlagRepeat;
    if (event.type() == QEvent::KeyRelease) flags |= kKeyFlagUp;
    return flags;
}

bool KeyboardHook::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) {
        return false;
    }
    if (!installed_ || redelivering_ > 0) return false;
    if (type == QEvent::ShortcutOverride) {
        // Claiming the override keeps the key from being eaten by a shortcut before the
        // handler has seen it; the key press follows and comes through here.
        event->accept();
        return true;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    // A copy: the handler may remove or install the hook while it runs.
    const Handler handler = handler_;
    const int message = type == QEvent::KeyPress ? WM_KEYDOWN : WM_KEYUP;
    if (handler(message, VirtualKeyOf(*key), KeyFlagsOf(*key)) != 0) {
        event->accept();
        return true;
    }
    // Passed on. Letting the event go on from here would bring it back through this filter
    // at every widget it propagates to, and the handler would see it again; so it is
    // delivered once more, in full, with the filter stepping aside, and the original stops.
    std::unique_ptr<QEvent> copy(event->clone());
    ++redelivering_;
    QCoreApplication::sendEvent(watched, copy.get());
    --redelivering_;
    event->setAccepted(copy->isAccepted());
    return true;
}

}  // namespace benirama
