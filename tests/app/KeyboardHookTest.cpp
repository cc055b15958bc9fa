// The keyboard hook as an application event filter: keys reach the handler before any
// widget, consumed keys stop there, passed keys arrive once, a removed hook is out of the
// way; and the virtual-key codes of the number row by position and by key.

#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include "app/KeyboardHook.h"
#include "support/Diagnostics.h"

namespace benirama {
namespace {

// A widget that records the keys it is given; it may decline them, so that they travel on
// to its parent.
class KeyRecorder : public QWidget {
public:
    explicit KeyRecorder(QWidget* parent = nullptr, bool accepts = true) : QWidget(parent), accepts_(accepts) {}
    std::vector<int> presses;
    std::vector<int> releases;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        presses.push_back(event->key());
        if (!accepts_) event->ignore();
    }
    void keyReleaseEvent(QKeyEvent* event) override {
        releases.push_back(event->key());
        if (!accepts_) event->ignore();
    }

private:
    bool accepts_;
};

struct HandlerCall {
    int message;
    int key;
    uint32_t flags;
    size_t widgetPressesBefore;
};

class KeyboardHookTest : public ::testing::Test {
protected:
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&child, &event);
    }
    void Release(int key) {
        QKeyEvent event(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(&child, &event);
    }
    KeyboardHook::Handler Recording(int result) {
        return [this, result](int message, int key, uint32_t flags) {
            calls.push_back({message, key, flags, child.presses.size()});
            return result;
        };
    }

    KeyRecorder window;
    KeyRecorder child{&window, false};  // declines keys: they travel on to window
    std::vector<HandlerCall> calls;
    KeyboardHook hook;
};

TEST_F(KeyboardHookTest, ConsumedKeysReachTheHandlerFirstAndGoNoFurther) {
    ASSERT_EQ(hook.Install(Recording(1)), 1);
    EXPECT_TRUE(hook.IsInstalled());
    Press(Qt::Key_Left);
    Release(Qt::Key_Left);
    Press(Qt::Key_1, Qt::ControlModifier);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].message, WM_KEYDOWN);
    EXPECT_EQ(calls[0].key, VK_LEFT);
    EXPECT_EQ(calls[0].flags & (kKeyFlagUp | kKeyFlagCtrl), 0u);
    EXPECT_EQ(calls[1].message, WM_KEYUP);
    EXPECT_NE(calls[1].flags & kKeyFlagUp, 0u);
    EXPECT_EQ(calls[2].key, '1');
    EXPECT_NE(calls[2].flags & kKeyFlagCtrl, 0u);
    EXPECT_TRUE(child.presses.empty());
    EXPECT_TRUE(child.releases.empty());
    EXPECT_TRUE(window.presses.empty());
}

TEST_F(KeyboardHookTest, PassedKeysArriveOnceAfterTheHandlerSawThem) {
    ASSERT_EQ(hook.Install(Recording(0)), 1);
    Press(Qt::Key_A);
    Press(Qt::Key_A);  // the same event again: a second key, not a propagation
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].key, 'A');
    EXPECT_EQ(calls[0].widgetPressesBefore, 0u);
    EXPECT_EQ(calls[1].widgetPressesBefore, 1u);
    // The child declined each key, so it went on to the parent; the handler still saw each
    // key only once.
    EXPECT_EQ(child.presses, (std::vector<int>{Qt::Key_A, Qt::Key_A}));
    EXPECT_EQ(window.presses, (std::vector<int>{Qt::Key_A, Qt::Key_A}));
}

// Keys from the window system arrive at the top-level window first and are handed on to the
// focus widget from there; the handler sees each of them once, at that first stop.
TEST_F(KeyboardHookTest, KeysArrivingThroughTheWindowReachTheFocusWidgetOnce) {
    window.show();
    child.setFocusPolicy(Qt::StrongFocus);
    child.setFocus();
    QWindow* topLevel = window.windowHandle();
    ASSERT_NE(topLevel, nullptr);
    ASSERT_EQ(hook.Install(Recording(0)), 1);
    QKeyEvent passed(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier);
    QApplication::sendEvent(topLevel, &passed);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(child.presses, std::vector<int>{Qt::Key_B});
    EXPECT_EQ(window.presses, std::vector<int>{Qt::Key_B});

    ASSERT_EQ(hook.Install(Recording(1)), 1);
    QKeyEvent consumed(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier);
    QApplication::sendEvent(topLevel, &consumed);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(child.presses.size(), 1u);
}

TEST_F(KeyboardHookTest, RemovedHookLetsKeysThroughAndRemovingTwiceIsFine) {
    ASSERT_EQ(hook.Install(Recording(1)), 1);
    EXPECT_EQ(hook.Remove(), 1);
    EXPECT_FALSE(hook.IsInstalled());
    EXPECT_EQ(hook.Remove(), 1);
    Press(Qt::Key_2);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(child.presses, std::vector<int>{Qt::Key_2});
}

TEST_F(KeyboardHookTest, InstallingAgainLeavesOneHookWithTheNewHandler) {
    int firstCalls = 0;
    ASSERT_EQ(hook.Install([&firstCalls](int, int, uint32_t) { return ++firstCalls, 1; }), 1);
    ASSERT_EQ(hook.Install(Recording(1)), 1);
    ASSERT_EQ(hook.Install(Recording(1)), 1);
    Press(Qt::Key_3);
    EXPECT_EQ(firstCalls, 0);
    EXPECT_EQ(calls.size(), 1u);
    hook.Remove();
    Press(Qt::Key_3);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(child.presses.size(), 1u);
}

TEST_F(KeyboardHookTest, AHandlerMayRemoveTheHookWhileItRuns) {
    ASSERT_EQ(hook.Install([this](int, int, uint32_t) { return hook.Remove(), 1; }), 1);
    Press(Qt::Key_4);
    EXPECT_FALSE(hook.IsInstalled());
    EXPECT_TRUE(child.presses.empty());
    Press(Qt::Key_4);
    EXPECT_EQ(child.presses.size(), 1u);
}

TEST_F(KeyboardHookTest, ShortcutsWaitForTheHandler) {
    ASSERT_EQ(hook.Install(Recording(1)), 1);
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_S, Qt::ControlModifier);
    QApplication::sendEvent(&child, &override);
    EXPECT_TRUE(override.isAccepted());
    EXPECT_TRUE(calls.empty());
}

TEST_F(KeyboardHookTest, InstallWithoutHandlerFailsWithADiagnostic) {
    DiagnosticCapture capture;
    EXPECT_EQ(hook.Install(nullptr), 0);
    EXPECT_FALSE(hook.IsInstalled());
    EXPECT_TRUE(capture.Contains("KBHK00000001"));
}

TEST(KeyboardHookDestruction, DestroyingTheHookRemovesIt) {
    int count = 0;
    KeyRecorder widget;
    {
        KeyboardHook hook;
        ASSERT_EQ(hook.Install([&count](int, int, uint32_t) { return ++count, 1; }), 1);
    }
    QKeyEvent event(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(widget.presses.size(), 1u);
}

struct KeyCase {
    uint32_t scanCode;  // X keycode; 0 for none
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
    int expected;
};

TEST(KeyboardHookKeys, VirtualKeysOfTheNumberRowAndOthers) {
    const std::vector<KeyCase> cases = {
        // By position (X keycodes), whatever the layout types.
        {10, Qt::Key_1, Qt::NoModifier, "1", '1'},
        {10, Qt::Key_Exclam, Qt::ShiftModifier, "!", '1'},
        {10, Qt::Key_Ampersand, Qt::NoModifier, "&", '1'},  // French layout
        {18, Qt::Key_9, Qt::NoModifier, "9", '9'},
        {19, Qt::Key_0, Qt::NoModifier, "0", '0'},
        {20, Qt::Key_Minus, Qt::NoModifier, "-", VK_OEM_MINUS},
        {21, Qt::Key_AsciiCircum, Qt::NoModifier, "^", VK_OEM_7},  // Japanese
        {21, Qt::Key_Equal, Qt::NoModifier, "=", VK_OEM_7},        // US
        {132, Qt::Key_yen, Qt::NoModifier, "¥", VK_OEM_5},         // Japanese, left of Backspace
        {51, Qt::Key_Backslash, Qt::NoModifier, "\\", VK_OEM_5},   // US backslash
        {51, Qt::Key_BracketRight, Qt::NoModifier, "]", VK_NONE},  // the same key on Japanese
        {97, Qt::Key_Backslash, Qt::NoModifier, "\\", VK_NONE},    // Japanese "ろ" key
        {22, Qt::Key_Backspace, Qt::NoModifier, "", VK_BACK},
        {113, Qt::Key_Left, Qt::NoModifier, "", VK_LEFT},
        {87, Qt::Key_1, Qt::KeypadModifier, "1", VK_NUMPAD0 + 1},
        // Without scan codes, by key and text.
        {0, Qt::Key_1, Qt::NoModifier, "1", '1'},
        {0, Qt::Key_1, Qt::ControlModifier, "", '1'},
        {0, Qt::Key_0, Qt::NoModifier, "0", '0'},
        {0, Qt::Key_Minus, Qt::NoModifier, "-", VK_OEM_MINUS},
        {0, Qt::Key_AsciiCircum, Qt::NoModifier, "^", VK_OEM_7},
        {0, Qt::Key_Equal, Qt::NoModifier, "=", VK_OEM_7},
        {0, Qt::Key_yen, Qt::NoModifier, "¥", VK_OEM_5},
        {0, Qt::Key_unknown, Qt::NoModifier, "¥", VK_OEM_5},
        {0, Qt::Key_Backslash, Qt::NoModifier, "\\", VK_OEM_5},
        {0, Qt::Key_5, Qt::KeypadModifier, "5", VK_NUMPAD0 + 5},
        {0, Qt::Key_Up, Qt::NoModifier, "", VK_UP},
        {0, Qt::Key_Right, Qt::NoModifier, "", VK_RIGHT},
        {0, Qt::Key_Down, Qt::NoModifier, "", VK_DOWN},
        {0, Qt::Key_Q, Qt::NoModifier, "q", 'Q'},
        {0, Qt::Key_F2, Qt::NoModifier, "", VK_F1 + 1},
        {0, Qt::Key_Exclam, Qt::ShiftModifier, "!", VK_NONE},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.scanCode) + " " + c.text + " key " + std::to_string(c.key));
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.scanCode, 0, 0, QString::fromUtf8(c.text));
        EXPECT_EQ(KeyboardHook::VirtualKeyOf(event), c.expected);
        EXPECT_EQ(KeyboardHook::KeyFlagsOf(event) >> 16 & 0xFFu, c.scanCode & 0xFFu);
    }
}

}  // namespace
}  // namespace benirama
