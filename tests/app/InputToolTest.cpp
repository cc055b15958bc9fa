// The input tool on the offscreen platform: palette presses become the right messages in
// order, the 13- and 17-string palettes, cell marking for a clicked panel, the lyric box's
// eight-byte rule and its focus messages.

#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include "app/CInputToolDlg.h"
#include "support/ShiftJis.h"
#include "support/UserMessage.h"
#include "tests/app/WindowMessageRecorder.h"

namespace benirama {
namespace {

using test::RecordedMessage;

// Converts to Shift JIS so that expected text can be compared with posted or shown bytes. A failed
// conversion fails the test, but its text is still returned.
std::string Sjis(std::string_view utf8) {
    const TextConversion converted = Utf8ToSjis(utf8);
    EXPECT_TRUE(converted.ok) << utf8;
    return converted.text;
}

class InputToolTest : public ::testing::Test {
protected:
    // Presses and releases the left button in the middle of a palette cell.
    void Click(int32_t row, int32_t col, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Grid 0 is the only grid, since GridCount is 1. A negative left edge stops the test
        // before any event is sent.
        const PixelRect cell = tool.Grid()->CellRect(0, row, col);
        ASSERT_GE(cell.left, 0) << row << "," << col;
        // Aims at the centre of the cell: left 4 and right 44 give x 24.0, which keeps the click
        // off the gaps between cells.
        const QPointF local((cell.left + cell.right) / 2.0, (cell.top + cell.bottom) / 2.0);
        COffScreenControl& control = *tool.PaletteControl();
        // The press reports LeftButton as held. The release reports NoButton because nothing is
        // held after it. Both go through sendEvent, so any message is recorded before Click
        // returns.
        QMouseEvent press(QEvent::MouseButtonPress, local, control.mapToGlobal(local), Qt::LeftButton,
                          Qt::LeftButton, modifiers);
        QApplication::sendEvent(&control, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, control.mapToGlobal(local),
                            Qt::LeftButton, Qt::NoButton, modifiers);
        QApplication::sendEvent(&control, &release);
    }

    // Marked cells as "row,col" strings.
    std::vector<std::string> Marks() {
        std::vector<std::string> marks;
        // Scans row by row, so marks come out in ascending row order, e.g. "0,1" before "3,2".
        for (int32_t row = 0; row < tool.PaletteRows(); ++row) {
            for (int32_t col = 0; col < 3; ++col) {
                if (tool.Grid()->CellMark(0, row, col)) marks.push_back(std::to_string(row) + "," + std::to_string(col));
            }
        }
        return marks;
    }

    // Types text into the lyric box at its caret, as one key press would.
    void Type(const QString& text) {
        // Key_unknown with text makes the line edit insert the whole string at once, so several
        // characters are one edit and one lyric message.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(tool.TextBox()->lineEdit(), &key);
    }

    // target is declared before tool, so it is built first and destroyed last. It therefore exists
    // for every message the tool posts. Take returns the messages recorded since the previous
    // Take.
    test::WindowMessageRecorder target;
    CInputToolDlg tool{nullptr, &target};
};

struct PressCase {
    int32_t row;
    int32_t col;
    bool ctrl;
    std::vector<RecordedMessage> expected;
};

TEST_F(InputToolTest, EachPaletteCellPostsItsMessageAndIsTheOnlyMarkedCell) {
    // String cells post their row as wParam. Ctrl sets lParam to 1 on the string and push cells
    // shown, but not on the late-push, rest or duration cells tested. Empty lists are cells that
    // post nothing: rows 3, 6 and 12 of column 1 and row 2 of column 0.
    const std::vector<PressCase> cases = {
        {0, 2, false, {{WM_SCORE_STRING, 0, 0}}},
        {0, 2, true, {{WM_SCORE_STRING, 0, 1}}},  // "一" with Ctrl: a second note
        {12, 2, false, {{WM_SCORE_STRING, 12, 0}}},
        {0, 1, false, {{WM_SCORE_PUSH, 1, 0}}},
        {1, 1, true, {{WM_SCORE_PUSH, 2, 1}}},
        {2, 1, false, {{WM_SCORE_PUSH, 3, 0}}},
        {3, 1, false, {}},
        {4, 1, true, {{WM_SCORE_LATE_PUSH, 1, 0}}},
        {5, 1, false, {{WM_SCORE_LATE_PUSH, 2, 0}}},
        {6, 1, false, {}},
        {7, 1, false, {{WM_SCORE_SET_PUSH, 5, 0}}},
        {8, 1, false, {{WM_SCORE_SET_PUSH, 6, 0}}},
        {9, 1, false, {{WM_SCORE_SET_PUSH, 7, 0}}},
        {12, 1, false, {}},
        {0, 0, false, {{WM_SCORE_REPEAT, 0, 0}}},
        {1, 0, true, {{WM_SCORE_STRING, -1, 0}}},  // a rest never carries Ctrl
        {2, 0, false, {}},                         // "継" only marks itself
        {9, 0, false, {{WM_SCORE_DURATION, 1, 0}}},
        {10, 0, false, {{WM_SCORE_DURATION, 2, 0}}},
        {11, 0, false, {{WM_SCORE_DURATION, 3, 0}}},
        {12, 0, true, {{WM_SCORE_DURATION, 4, 0}}},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col) + (c.ctrl ? " ctrl" : ""));
        Click(c.row, c.col, c.ctrl ? Qt::ControlModifier : Qt::NoModifier);
        EXPECT_EQ(target.Take(), c.expected);
        // The pressed cell is the only mark, even when it posts nothing, so each press clears the
        // one before.
        EXPECT_EQ(Marks(), std::vector<std::string>{std::to_string(c.row) + "," + std::to_string(c.col)});
    }
}

TEST_F(InputToolTest, PressesArriveInPressOrderAndGapsPostNothing) {
    Click(3, 2);
    Click(1, 1);
    Click(10, 0);
    // x = 50 lies between columns 0 and 1.
    COffScreenControl& control = *tool.PaletteControl();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 15), control.mapToGlobal(QPointF(50, 15)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&control, &press);
    // The three clicks arrive in click order. The press into the gap adds nothing.
    const std::vector<RecordedMessage> expected = {
        {WM_SCORE_STRING, 3, 0}, {WM_SCORE_PUSH, 2, 0}, {WM_SCORE_DURATION, 2, 0}};
    EXPECT_EQ(target.Take(), expected);
}

// Qt delivers a quick second click as a double-click event in place of a second press. The tool
// must count it as another press of the same cell.
TEST_F(InputToolTest, QuickSecondPressOfADoubleClickCountsAsAPress) {
    Click(9, 0);
    const PixelRect cell = tool.Grid()->CellRect(0, 9, 0);
    const QPointF local(cell.left + 5, cell.top + 5);
    COffScreenControl& control = *tool.PaletteControl();
    QMouseEvent second(QEvent::MouseButtonDblClick, local, control.mapToGlobal(local), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&control, &second);
    const std::vector<RecordedMessage> expected = {{WM_SCORE_DURATION, 1, 0}, {WM_SCORE_DURATION, 1, 0}};
    EXPECT_EQ(target.Take(), expected);
}

// Each row is 30 pixels, so 17 rows make the window 4 × 30 = 120 pixels taller than 13 rows (580
// against 460). The text box moves down by the same 120.
TEST_F(InputToolTest, ThirteenAndSeventeenStringPalettes) {
    struct Layout {
        int32_t rows;
        int height;
        int textBoxTop;
        std::vector<std::pair<int32_t, const char*>> strings;
    };
    // The palette starts at 10, and 10 + 13 × 30 = 400. The text box sits 5 pixels lower at 405,
    // and the window ends 55 pixels below the box top at 460.
    const std::vector<Layout> layouts = {
        {13, 460, 405, {{0, "一"}, {9, "十"}, {10, "斗"}, {11, "為"}, {12, "巾"}}},
        {17, 580, 525, {{0, "一"}, {9, "十"}, {10, "１"}, {12, "３"}, {16, "７"}}},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.rows);
        tool.move(40, 30);
        ASSERT_EQ(tool.BuildPalette(layout.rows), 1);
        EXPECT_EQ(tool.PaletteRows(), layout.rows);
        EXPECT_EQ(tool.Grid()->Rows(0), layout.rows);
        EXPECT_EQ(tool.Grid()->Cols(0), 3);
        EXPECT_EQ(tool.Grid()->GridCount(), 1);
        EXPECT_EQ(tool.size(), QSize(175, layout.height));
        EXPECT_EQ(tool.pos(), QPoint(40, 30));  // resized without moving
        EXPECT_EQ(tool.TextBox()->pos(), QPoint(10, layout.textBoxTop));
        EXPECT_EQ(tool.PaletteControl()->geometry(), QRect(10, 10, 150, layout.rows * 30));
        // Column 2 holds the string names, which differ between 13 and 17 strings from row 10 on.
        // The push and duration cells checked next are the same in both layouts.
        for (const auto& [row, name] : layout.strings) EXPECT_EQ(tool.Grid()->CellText(0, row, 2), Sjis(name)) << row;
        EXPECT_EQ(tool.Grid()->CellText(0, 2, 1), Sjis("ﾉオ"));
        EXPECT_EQ(tool.Grid()->CellText(0, 11, 0), Sjis("１拍半"));
        EXPECT_EQ(tool.Grid()->CellText(0, 3, 0), "");
        Click(layout.rows - 1, 2);
        EXPECT_EQ(target.Take(), (std::vector<RecordedMessage>{{WM_SCORE_STRING, layout.rows - 1, 0}}));
    }
    // Going back to 13 rows restores the smaller size and drops the mark left by the last click in
    // the loop.
    EXPECT_EQ(tool.BuildPalette(13), 1);
    EXPECT_EQ(tool.size(), QSize(175, 460));
    EXPECT_TRUE(Marks().empty());
}

// MarkCell replaces every mark, so the duration mark from Click(9, 0) is gone after the first
// case. The preview carries the string and push as wParam and lParam.
TEST_F(InputToolTest, MarkingACellForAClickedPanel) {
    struct MarkCase {
        int32_t string;
        int32_t push;
        std::vector<std::string> marks;
        std::vector<RecordedMessage> posted;
    };
    // String -1 marks the rest cell and posts nothing. Push 0 marks only the string cell. Pushes
    // 1, 2 and 4 also mark rows 0, 1 and 2 of column 1.
    const std::vector<MarkCase> cases = {
        {-1, 0, {"1,0"}, {}},
        {0, 0, {"0,2"}, {{WM_PREVIEW_STRING, 0, 0}}},
        {3, 1, {"0,1", "3,2"}, {{WM_PREVIEW_STRING, 3, 1}}},
        {12, 2, {"1,1", "12,2"}, {{WM_PREVIEW_STRING, 12, 2}}},
        {5, 4, {"2,1", "5,2"}, {{WM_PREVIEW_STRING, 5, 4}}},
    };
    // Take discards the click's message, so each case sees only what MarkCell posts.
    Click(9, 0);
    target.Take();
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.string) + " push " + std::to_string(c.push));
        tool.MarkCell(c.string, c.push);
        EXPECT_EQ(Marks(), c.marks);
        EXPECT_EQ(target.Take(), c.posted);
    }
    // What the palette control shows is the marked picture.
    const QImage shown = tool.PaletteControl()->ShownPicture();
    const PixelRect cell = tool.Grid()->CellRect(0, 5, 2);
    EXPECT_EQ(shown.pixelColor(cell.left + 1, cell.bottom - 1), QColor(150, 255, 150));
    const PixelRect other = tool.Grid()->CellRect(0, 6, 2);
    EXPECT_EQ(shown.pixelColor(other.left + 1, other.bottom - 1), QColor(200, 255, 200));
}

// boxAfter is the box's UTF-8 text after the key. message is empty when the text is posted.
struct LyricCase {
    const char* typed;
    bool posted;
    const char* boxAfter;
    const char* message;  // the message box's text when the text is refused
};

TEST_F(InputToolTest, LyricBoxTakesAtMostEightShiftJisBytes) {
    const char* kTooLong = "半角８文字までです。";
    const char* kRefused = "この文字は歌詞に使えません（曲ファイルに保存できない文字です）。";
    // In Shift JIS, full-width kana take 2 bytes, and half-width kana or ASCII take 1. "abcdefgさ"
    // would be 7 + 2 = 9 bytes, so the box keeps "abcdefg" rather than split the kana. The emoji
    // has no Shift JIS form, so the box keeps only what came before it.
    const std::vector<LyricCase> cases = {
        {"さくら", true, "さくら", ""},            // 6 bytes
        {"さくらさ", true, "さくらさ", ""},        // 8 bytes
        {"ｱｲｳｴｵｶｷｸ", true, "ｱｲｳｴｵｶｷｸ", ""},  // half-width kana are one byte each
        {"さくらさa", false, "さくらさ", kTooLong},     // 9 bytes
        {"abcdefghi", false, "abcdefgh", kTooLong},
        {"abcdefgさ", false, "abcdefg", kTooLong},      // "さ" would straddle the eighth byte
        {"😀", false, "", kRefused},
        {"ab😀cd", false, "ab", kRefused},
    };
    for (const LyricCase& c : cases) {
        SCOPED_TRACE(c.typed);
        // Setting the box this way posts nothing, so each case's messages come from its one key
        // alone.
        tool.TextBox()->setEditText(QString());
        UserMessageCapture boxes;
        Type(QString::fromUtf8(c.typed));
        const std::vector<RecordedMessage> messages = target.Take();
        if (c.posted) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].message, WM_SCORE_LYRIC);
            // wParam holds a pointer to NUL-terminated Shift JIS text.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(messages[0].wParam)), Sjis(c.typed));
            EXPECT_TRUE(boxes.Messages().empty());
        } else {
            EXPECT_TRUE(messages.empty());
            ASSERT_EQ(boxes.Messages().size(), 1u);
            EXPECT_EQ(boxes.Messages()[0], c.message);
        }
        EXPECT_EQ(tool.TextBox()->currentText().toStdString(), c.boxAfter);
    }
}

// The first post's pointer is kept across a refused edit, so the refused text must not overwrite
// the bytes it points to.
TEST_F(InputToolTest, RefusedTextLeavesTheLastPostedLyricIntact) {
    Type(QStringLiteral("さくら"));
    const std::vector<RecordedMessage> first = target.Take();
    ASSERT_EQ(first.size(), 1u);
    const char* lyric = reinterpret_cast<const char*>(first[0].wParam);
    UserMessageCapture boxes;
    Type(QStringLiteral("さくら"));  // now 12 bytes
    EXPECT_TRUE(target.Take().empty());
    EXPECT_EQ(std::string(lyric), Sjis("さくら"));
    EXPECT_EQ(boxes.Messages().size(), 1u);

    // Emptying the box is an edit too: it clears the lyric.
    tool.TextBox()->setEditText(QStringLiteral("a"));
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(tool.TextBox()->lineEdit(), &backspace);
    const std::vector<RecordedMessage> cleared = target.Take();
    ASSERT_EQ(cleared.size(), 1u);
    EXPECT_STREQ(reinterpret_cast<const char*>(cleared[0].wParam), "");
}

TEST_F(InputToolTest, ListChoicesPostTheirTextAndSettingTheBoxPostsNothing) {
    QComboBox* box = tool.TextBox();
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(0), QStringLiteral("Pizz"));
    EXPECT_EQ(box->itemText(1), QStringLiteral("Gliss"));
    // Emitting activated directly stands for choosing the item from the list.
    emit box->activated(1);
    std::vector<RecordedMessage> messages = target.Take();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, WM_SCORE_LYRIC);
    EXPECT_STREQ(reinterpret_cast<const char*>(messages[0].wParam), "Gliss");

    // An eight-byte lyric field: four Shift JIS bytes for the two kana, then four NULs. The box
    // shows only the kana, and setting it posts nothing.
    const std::string field = Sjis("はる") + std::string(4, '\0');
    tool.SetLyricText(field);
    EXPECT_EQ(box->currentText(), QStringLiteral("はる"));
    EXPECT_TRUE(target.Take().empty());
}

// Giving the box focus posts WM_KEYHOOK_SUSPEND with 1, and losing focus posts it with 0. Focus
// needs an active window, which a platform may refuse, so the test is skipped then.
TEST_F(InputToolTest, LyricBoxFocusSwitchesTheKeyboardHook) {
    tool.show();
    tool.activateWindow();
    QApplication::processEvents();
    if (QApplication::activeWindow() != &tool) GTEST_SKIP() << "the platform did not activate the window";
    target.Take();

    tool.TextBox()->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(target.Take(), (std::vector<RecordedMessage>{{WM_KEYHOOK_SUSPEND, 1, 0}}));
    // Typing in the box does not repeat it.
    Type(QStringLiteral("a"));
    ASSERT_EQ(target.Take().size(), 1u);

    // A palette press takes the focus first, so the hook is back before the edit arrives.
    Click(0, 2);
    const std::vector<RecordedMessage> expected = {{WM_KEYHOOK_SUSPEND, 0, 0}, {WM_SCORE_STRING, 0, 0}};
    EXPECT_EQ(target.Take(), expected);
    EXPECT_FALSE(tool.TextBox()->hasFocus());

    // Another window taking the focus away is a loss of focus too.
    tool.TextBox()->setFocus(Qt::MouseFocusReason);
    QWidget other;
    other.show();
    other.activateWindow();
    QApplication::processEvents();
    // Setting the focus posts 1, and the other window's activation then posts 0.
    const std::vector<RecordedMessage> away = {{WM_KEYHOOK_SUSPEND, 1, 0}, {WM_KEYHOOK_SUSPEND, 0, 0}};
    EXPECT_EQ(target.Take(), away);
}

TEST_F(InputToolTest, ShowingTheToolLeavesTheFocusAlone) {
    tool.show();
    QApplication::processEvents();
    // Showing the tool does not put focus in the text box, so no hook message is posted.
    EXPECT_TRUE(target.Take().empty());
    EXPECT_TRUE(tool.isVisible());
    tool.hide();
    EXPECT_TRUE(tool.isHidden());
}

TEST_F(InputToolTest, OneInputToolPerProcess) {
    // Instance points at the live tool. Once that tool is destroyed it returns nullptr, as the
    // lifetime test checks.
    EXPECT_EQ(CInputToolDlg::Instance(), &tool);
    EXPECT_EQ(tool.windowTitle(), QStringLiteral("入力ツール"));
}

// The posted pointer is read after the tool is destroyed, so the lyric bytes must stay readable
// once the window is gone.
TEST(InputToolLifetime, PostedLyricOutlivesTheWindow) {
    test::WindowMessageRecorder target;
    const char* lyric = nullptr;
    {
        CInputToolDlg tool(nullptr, &target);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("ゆき"));
        QApplication::sendEvent(tool.TextBox()->lineEdit(), &key);
        const std::vector<RecordedMessage> messages = target.Take();
        ASSERT_EQ(messages.size(), 1u);
        lyric = reinterpret_cast<const char*>(messages[0].wParam);
    }
    EXPECT_EQ(CInputToolDlg::Instance(), nullptr);
    EXPECT_EQ(std::string(lyric), Sjis("ゆき"));
}

}  // namespace
}  // namespace benirama
