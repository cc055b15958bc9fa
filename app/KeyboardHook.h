#pragma once
// The keyboard hook: an event filter on the QApplication that hands every key press and
// release of the application to a key handler before any widget sees it. A key the handler
// consumes goes no further; any other key is delivered to its widget as if there were no
// hook. At most one hook is installed at a time (installing again replaces the handler).
// UI thread only: Install, Remove and the handler all run there.
//
// Keys reach the handler as Windows virtual-key codes, so the score's key table reads the
// same on every keyboard. The thirteen keys of the number row are taken by physical
// position, whatever the layout prints on them:
//
//   position   X keycode (xcb)   Japanese key   US key    virtual key
//   0..8       10..18            1..9           1..9      '1'..'9' (0x31..0x39)
//   9          19                0              0         '0' (0x30)
//   10         20                -              -         VK_OEM_MINUS (0xBD)
//   11         21                ^              =         VK_OEM_7 (0xDE)
//   12         132 (AE13)        ¥              -         VK_OEM_5 (0xDC)
//   12         51 (BKSL)         (not taken)    \         VK_OEM_5 (0xDC)
//
// The Japanese ¥ key sits left of Backspace; a US keyboard has no thirteenth key there, so
// its backslash key (the one key that gave VK_OEM_5 on US keyboards) takes that place. The
// Japanese key with the same X keycode 51 types "]" and is left alone. Without native scan
// codes (the offscreen platform, some Wayland set-ups) the number row falls back to the
// key's Qt code and text: 1..0, "-", "^" or "=", "¥" or "\". Keypad digits never count as
// the number row.

#include <cstdint>
#include <functional>

#include <QObject>

class QKeyEvent;

namespace benirama {

// Key messages, as the handler receives them.
inline constexpr int WM_KEYDOWN = 0x100;
inline constexpr int WM_KEYUP = 0x101;

// Virtual-key codes the program gives names to. Letters and the number row use their ASCII
// upper-case code ('A'..'Z', '0'..'9').
inline constexpr int VK_NONE = 0x00;  // a key with no virtual-key code of its own
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;  // Alt
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21;  // Page Up
inline constexpr int VK_NEXT = 0x22;   // Page Down
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_INSERT = 0x2D;
inline constexpr int VK_DELETE = 0x2E;
inline constexpr int VK_NUMPAD0 = 0x60;  // .. VK_NUMPAD0 + 9
inline constexpr int VK_F1 = 0x70;       // .. VK_F1 + 11
inline constexpr int VK_OEM_MINUS = 0xBD;
inline constexpr int VK_OEM_5 = 0xDC;  // ¥ on Japanese keyboards, \ on US keyboards
inline constexpr int VK_OEM_7 = 0xDE;  // ^ on Japanese keyboards (= on US keyboards here)

// Keystroke flags passed with each key. Bits 0..15 hold the repeat count (always 1) and bits
// 16..23 the low byte of the native scan code, as Windows packs them; bit 30 is set for an
// auto-repeated press and bit 31 for a release. The modifier state at the time of the key is
// given in bits 25..27 (unused by Windows), so handlers need not ask the system.
inline constexpr uint32_t kKeyFlagCtrl = 1u << 25;
inline constexpr uint32_t kKeyFlagShift = 1u << 26;
inline constexpr uint32_t kKeyFlagAlt = 1u << 27;
inline constexpr uint32_t kKeyFlagRepeat = 1u << 30;
inline constexpr uint32_t kKeyFlagUp = 1u << 31;

class KeyboardHook : public QObject {
    Q_OBJECT
public:
    // Gets (message WM_KEYDOWN or WM_KEYUP, virtual-key code, keystroke flags); returns
    // non-zero when it consumed the key.
    using Handler = std::function<int(int message, int virtualKey, uint32_t flags)>;

    explicit KeyboardHook(QObject* parent = nullptr);
    ~KeyboardHook() override;  // removes the hook
    KeyboardHook(const KeyboardHook&) = delete;
    KeyboardHook& operator=(const KeyboardHook&) = delete;

    // Stores handler, then installs the hook on the running QApplication (an installed hook
    // is removed first, so exactly one is left). Returns 0 when there is no application
    // object or handler is empty; the program then goes on without score keys.
    int Install(Handler handler);
    // Removes the hook if one is installed. Returns 1, also when none was installed.
    int Remove();
    bool IsInstalled() const { return installed_; }

    // The virtual-key code of a key event (see the table above); VK_NONE when the key has
    // none. Public for tests and for code that reads keys without the hook.
    static int VirtualKeyOf(const QKeyEvent& event);
    // The keystroke flags of a key event.
    static uint32_t KeyFlagsOf(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handler handler_;
    bool installed_ = false;
    // Non-zero while a key the handler passed on is being delivered again; such a delivery
    // goes through this filter too and must not reach the handler a second time.
    int redelivering_ = 0;
};

}  // namespace benirama
