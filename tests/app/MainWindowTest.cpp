// The main window driven as a user would: clicks on panels, keys through the keyboard hook,
// the panel menu, the selectors, scrolling, undo and the posted edit messages.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include "app/CInputToolDlg.h"
#include "app/KeyboardHook.h"
#include "picture/CButtonPicture.h"
#include "score/TuningTable.h"
#include "tests/app/MainWindowTestSupport.h"

namespace benirama::test {
namespace {

// Sends a press and then a release straight to the widget, bypassing the event queue. The release
// reports no buttons still held, as a real click would.
void Press(QWidget* target, Qt::MouseButton button, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), target->mapToGlobal(QPointF(at)),
                      button, button, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), target->mapToGlobal(QPointF(at)),
                        button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// Sends press and release synchronously. The text argument carries the typed character for
// number-row keys.
void Key(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
         const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

TEST_F(MainWindowTest, StartsWithSelectorsButtonsAndANewSong) {
    CBeniramaDlg& w = Start();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Benirama"));
    EXPECT_EQ(w.Song().measureCount(), 16);
    EXPECT_EQ(w.Renderer().PanelCount(), 16);
    EXPECT_EQ(w.LayoutSelector()->count(), 2);
    EXPECT_EQ(w.LayoutSelector()->itemText(1), QStringLiteral("縦譜"));
    EXPECT_EQ(w.TuningSelector()->count(), 5);
    EXPECT_EQ(w.FirstStringSelector()->count(), 12);
    EXPECT_EQ(w.FirstStringSelector()->currentText(), QStringLiteral("E"));
    EXPECT_EQ(w.KeySelector()->count(), 30);
    EXPECT_EQ(w.KeySelector()->itemText(29), QStringLiteral("Abm"));
    EXPECT_EQ(w.InstrumentSelector()->itemText(1), QStringLiteral("17絃"));
    EXPECT_EQ(w.PartSelector()->itemText(0), QStringLiteral("Ⅰ箏"));
    EXPECT_EQ(w.FirstStringLabel()->text(), QStringLiteral("一の弦"));
    EXPECT_EQ(w.KeyLabel()->text(), QStringLiteral("調"));
    // The button bar has 12 picture buttons, and their labels are read back from Shift JIS.
    EXPECT_EQ(w.Buttons().ButtonCount(), 12);
    EXPECT_EQ(Label(kButtonPlay), "   再　生");
    EXPECT_EQ(Label(kButtonUndo), "  やり直し");
    // The geometry is fixed in pixels, so any layout change shows up here.
    EXPECT_EQ(w.ButtonControl(kButtonExit)->geometry(), QRect(960, 590, 88, 30));
    EXPECT_EQ(w.PanelControl(5)->geometry(), QRect(266, 154, 256, 144));
    EXPECT_TRUE(w.InputTool()->isHidden());
    // A press on a picture button runs its command.
    Press(w.ButtonControl(kButtonInputTool), Qt::LeftButton, QPoint(10, 10));
    EXPECT_FALSE(w.InputTool()->isHidden());
    // A 16-measure song fits one 16-panel page, so the scroll bar has only position 0.
    EXPECT_EQ(w.ScrollBar()->maximum(), 0);
    EXPECT_TRUE(w.Hook().IsInstalled());
    // The preview output was opened with the koto program.
    ASSERT_FALSE(recording_->Messages().empty());
    // The first MIDI message is program change 107 on channel 0, sent when the preview output
    // opens.
    EXPECT_EQ(recording_->Messages().front(), (std::vector<uint8_t>{0xC0, 107}));
}

TEST_F(MainWindowTest, ClickPlacesTheCursorShowsTheToolAndAStringKeyWritesAndSounds) {
    CBeniramaDlg& w = Start();
    // A left click puts the global cursor on the clicked panel at the step StepAt computes for
    // that point, and shows the input tool.
    Press(w.PanelControl(5), Qt::LeftButton, QPoint(100, 70));
    EXPECT_EQ(cursorPanel, 5);
    EXPECT_EQ(cursorStep, w.Renderer().StepAt(100, 70, 5));
    EXPECT_FALSE(w.InputTool()->isHidden());

    recording_->Clear();
    // Setting step 0 directly makes the target cell known whatever step the click chose.
    PlaceCursor(5, 0);
    // Number key 1 picks string row 0 and key 3 picks row 2, so the row is the digit minus one.
    Key(&w, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
    // The key is turned into posted messages, so they must be delivered before the check.
    Deliver();
    const int32_t pitch = w.Renderer().Panel(5).strings.Row(0).pitch;
    EXPECT_EQ(DecodeNoteWord(SlotAt(5, 0)).note, pitch);
    // The note is sounded exactly once, with the pitch of the string that was written.
    EXPECT_EQ(NoteOns(), std::vector<int>{pitch});

    // Ctrl with the number row adds a second note.
    Key(&w, Qt::Key_3, Qt::ControlModifier, QStringLiteral("3"));
    Deliver();
    EXPECT_EQ(DecodeNoteWord(SlotAt(5, 0)).note2, w.Renderer().Panel(5).strings.Row(2).pitch);

    // Undo brings back the song before the last edit only.
    w.OnCommand(kButtonUndo);
    EXPECT_EQ(DecodeNoteWord(SlotAt(5, 0)).note, pitch);
    EXPECT_EQ(DecodeNoteWord(SlotAt(5, 0)).note2, 0);
}

TEST_F(MainWindowTest, ArrowKeysMoveTheCursorAndWrapAroundThePage) {
    // Each row gives the layout, the starting panel and step, the key, and the expected panel and
    // step. For example, Up from panel 0 step 0 wraps to the last panel of the page at step 21:
    // panel 15 in the 16-panel layout, panel 31 in the 32-panel one.
    struct Case {
        int layout;
        int32_t panel, step;
        int key;
        int32_t wantPanel, wantStep;
    };
    const Case cases[] = {
        {0, 0, 0, Qt::Key_Up, 15, 21},   {1, 0, 0, Qt::Key_Up, 31, 21},
        {0, 0, 9, Qt::Key_Left, 15, 0},  {0, 15, 6, Qt::Key_Right, 0, 0},
        {1, 31, 0, Qt::Key_Right, 0, 0}, {0, 3, 21, Qt::Key_Down, 4, 0},
        {0, 3, 6, Qt::Key_Down, 3, 9},   {0, 3, 6, Qt::Key_A, 3, 6},
    };
    CBeniramaDlg& w = Start();
    // The first key only places the cursor.
    Key(&w, Qt::Key_Down);
    EXPECT_EQ(cursorPanel, 0);
    EXPECT_EQ(cursorStep, 0);
    EXPECT_FALSE(w.InputTool()->isHidden());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << " panel " << c.panel
                                        << " step " << c.step << " key " << c.key);
        // The layout is set for every case because the wrap target depends on the panel count.
        w.LayoutSelector()->setCurrentIndex(c.layout);
        PlaceCursor(c.panel, c.step);
        Key(&w, c.key);
        EXPECT_EQ(cursorPanel, c.wantPanel);
        EXPECT_EQ(cursorStep, c.wantStep);
    }
}

TEST_F(MainWindowTest, EditMessagesAreAppliedInPostingOrder) {
    CBeniramaDlg& w = Start();
    // Without a cursor nothing changes.
    Post(WM_SCORE_STRING, 0, 0);
    EXPECT_EQ(SlotAt(0, 0), SLOT_REST);

    // All three messages are queued before any is handled, so they run in posting order. As these
    // checks read, step 18 addresses cell 6, and step 6 later addresses cell 2.
    PlaceCursor(5, 18);
    PostWindowMessage(&w, WM_SCORE_STRING, 4, 0);
    PostWindowMessage(&w, WM_SCORE_DURATION, 4, 0);
    PostWindowMessage(&w, WM_SCORE_STRING, 6, 0);
    Deliver();
    const int32_t string4 = w.Renderer().Panel(5).strings.Row(4).pitch;
    EXPECT_EQ(DecodeNoteWord(SlotAt(5, 6)).note, string4);
    // Duration 4 sets hold marks that run past the end of measure 5 into cells 0 and 1 of measure
    // 6. The cursor follows to panel 6, step 6.
    EXPECT_EQ(SlotAt(5, 6, 1), SLOT_HOLD);
    EXPECT_EQ(SlotAt(5, 7, 0), SLOT_HOLD);
    EXPECT_EQ(SlotAt(6, 0, 0), SLOT_HOLD);
    EXPECT_EQ(SlotAt(6, 1, 1), SLOT_HOLD);
    EXPECT_EQ(cursorPanel, 6);
    EXPECT_EQ(cursorStep, 6);
    // The third message came after the duration moved the cursor.
    EXPECT_EQ(DecodeNoteWord(SlotAt(6, 2)).note, w.Renderer().Panel(6).strings.Row(6).pitch);
}

TEST_F(MainWindowTest, PushesLyricsAndRepeats) {
    CBeniramaDlg& w = Start();
    PlaceCursor(0, 0);
    Post(WM_SCORE_STRING, 2, 0);
    Post(WM_SCORE_PUSH, 1, 0);
    EXPECT_EQ(DecodeNoteWord(SlotAt(0, 0)).push, 1);
    // Setting a push replaces the earlier value 1 rather than adding to it.
    Post(WM_SCORE_SET_PUSH, 6, 0);
    EXPECT_EQ(DecodeNoteWord(SlotAt(0, 0)).push, 6);

    // ゝ repeats the note before the cursor cell and sounds it.
    PlaceCursor(0, 3);
    recording_->Clear();
    Post(WM_SCORE_REPEAT);
    EXPECT_EQ(SlotAt(0, 1), SlotAt(0, 0));
    EXPECT_EQ(NoteOns(), std::vector<int>{DecodeNoteWord(SlotAt(0, 0)).note});
    PlaceCursor(0, 0);

    // The lyric goes by pointer in wParam. The static array stays valid for however long the
    // message waits in the queue.
    static const char lyric[] = "Pizz";
    Post(WM_SCORE_LYRIC, reinterpret_cast<intptr_t>(lyric), 0);
    EXPECT_EQ(w.Song().Cell(0).Lyric(0), "Pizz");

    // 後ヲ on a note marks the following cell; on a rest it acts like ヲ.
    Post(WM_SCORE_LATE_PUSH, 1, 0);
    EXPECT_EQ(DecodeNoteWord(SlotAt(0, 1)).note, 0);
    EXPECT_EQ(DecodeNoteWord(SlotAt(0, 1)).push, 1);
    PlaceCursor(0, 9);
    Post(WM_SCORE_LATE_PUSH, 2, 0);
    EXPECT_EQ(DecodeNoteWord(SlotAt(0, 3)).push, 2);

}

TEST_F(MainWindowTest, PanelMenuInsertsAndDeletesMeasures) {
    CBeniramaDlg& w = Start();
    PlaceCursor(2, 0);
    // A right click opens the panel menu and leaves the cursor on panel 2.
    Press(w.PanelControl(7), Qt::RightButton, QPoint(20, 20));
    ASSERT_TRUE(w.PanelMenu()->isVisible());
    EXPECT_EQ(cursorPanel, 2);  // the right button does not move the cursor
    const QList<QAction*> top = w.PanelMenu()->actions();
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(top[0]->text(), QStringLiteral("演奏"));
    EXPECT_EQ(top[1]->text(), QStringLiteral("編集"));
    QAction* insert = top[1]->menu()->actions().at(1);
    EXPECT_EQ(insert->text(), QStringLiteral("小節挿入"));
    // Hiding the menu keeps it from staying open over the later steps.
    w.PanelMenu()->hide();

    // In the vertical score panel 20 lies beyond a 16-measure song: it grows to 21.
    w.LayoutSelector()->setCurrentIndex(1);
    // With 32 vertical panels, panel 20 lies past measure 15. Inserting there leaves 21 measures,
    // and one undo returns to 16.
    PlaceCursor(20, 0);
    w.OnMenuCommand(kMenuInsertMeasure);
    EXPECT_EQ(w.Song().measureCount(), 21);
    w.OnCommand(kButtonUndo);
    EXPECT_EQ(w.Song().measureCount(), 16);
    w.LayoutSelector()->setCurrentIndex(0);

    PlaceCursor(15, 0);
    // Triggering the menu action runs the same insert as OnMenuCommand.
    insert->trigger();
    EXPECT_EQ(w.Song().measureCount(), 17);
    // 17 measures need 2 pages, so the scroll maximum is 1. One single step then moves a whole
    // page, to top measure 16.
    EXPECT_EQ(w.ScrollBar()->maximum(), 1);
    w.ScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(w.TopMeasure(), 16);

    // The last measure goes; a panel past the end changes nothing.
    PlaceCursor(0, 0);
    // On the second page, panel 0 is measure 16, the last one, so it is deleted. The next delete
    // finds panel 0 past the end and changes nothing.
    w.OnMenuCommand(kMenuDeleteMeasure);
    EXPECT_EQ(w.Song().measureCount(), 16);
    w.OnMenuCommand(kMenuDeleteMeasure);
    EXPECT_EQ(w.Song().measureCount(), 16);
    w.OnCommand(kButtonUndo);  // undoes the empty delete only
    EXPECT_EQ(w.Song().measureCount(), 16);
}

TEST_F(MainWindowTest, ScrollingAndLayoutSwitchKeepTheTopMeasure) {
    CBeniramaDlg& w = Start();
    // One page of 16 measures: line down stays on page 0.
    w.ScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(w.TopMeasure(), 0);
    w.Song().InsertMeasures(16, 40);
    w.RecomputeScrollRange();
    EXPECT_EQ(w.PageCount(), 3);
    // Three pages give top measures 0, 16 and 32, and a page step back from 32 reaches 16.
    w.ScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(w.TopMeasure(), 32);
    w.ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(w.TopMeasure(), 16);
    // Switching to 32 panels keeps top measure 16 rather than moving it to a page boundary. The
    // page count drops to 2, and panel 31 becomes visible.
    w.LayoutSelector()->setCurrentIndex(1);
    EXPECT_EQ(w.Settings().scoreLayout, 1);
    EXPECT_EQ(w.Renderer().PanelCount(), 32);
    EXPECT_EQ(w.TopMeasure(), 16);
    EXPECT_EQ(w.PageCount(), 2);
    EXPECT_TRUE(w.PanelControl(31)->isVisibleTo(&w));
}

TEST_F(MainWindowTest, SelectorsChangeTuningPitchKeyAndPalette) {
    CBeniramaDlg& w = Start();
    // A tuning index maps to TuningTable's id, which both the settings and the renderer store.
    w.TuningSelector()->setCurrentIndex(2);
    EXPECT_EQ(w.Settings().tuningId, TuningTable[2].id);
    EXPECT_EQ(w.Renderer().TuningId(), TuningTable[2].id);

    w.FirstStringSelector()->setCurrentIndex(7);
    EXPECT_EQ(w.Settings().firstStringPitch, 7);
    EXPECT_EQ(w.Renderer().Panel(0).strings.firstStringPitch(), 7);

    PlaceCursor(0, 0);
    Post(WM_SCORE_STRING, 0, 0);
    const int32_t before = DecodeNoteWord(SlotAt(0, 0)).note;
    // Changing the key alters the stored pitch of an existing note.
    w.KeySelector()->setCurrentIndex(1);  // C to G
    EXPECT_EQ(w.Song().keyIndex(), 1);
    EXPECT_NE(DecodeNoteWord(SlotAt(0, 0)).note, before);

    // Instrument 1 gives a 17-row palette and instrument 0 gives 13 rows.
    w.InstrumentSelector()->setCurrentIndex(1);
    EXPECT_EQ(w.InputTool()->PaletteRows(), 17);
    w.InstrumentSelector()->setCurrentIndex(0);
    EXPECT_EQ(w.InputTool()->PaletteRows(), 13);

    // The part selector takes typing: hook off and tool hidden while it has the focus.
    w.OnCommand(kButtonInputTool);
    EXPECT_FALSE(w.InputTool()->isHidden());
    // The focus events go straight to the part selector: focus-in removes the hook and hides the
    // tool, and focus-out installs the hook again.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(w.PartSelector(), &in);
    EXPECT_FALSE(w.Hook().IsInstalled());
    EXPECT_TRUE(w.InputTool()->isHidden());
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(w.PartSelector(), &out);
    EXPECT_TRUE(w.Hook().IsInstalled());
    // The key index was already 1, and choosing part 1 leaves it there.
    w.PartSelector()->setCurrentIndex(1);
    EXPECT_EQ(w.Song().keyIndex(), 1);

    // Code 6 twice: shown, then hidden.
    w.OnCommand(kButtonInputTool);
    EXPECT_FALSE(w.InputTool()->isHidden());
    w.OnCommand(kButtonInputTool);
    EXPECT_TRUE(w.InputTool()->isHidden());
}

TEST_F(MainWindowTest, WindowMessagesSwitchTheHook) {
    CBeniramaDlg& w = Start();
    // wParam 1 suspends the hook and wParam 0 reinstalls it.
    Post(WM_KEYHOOK_SUSPEND, 1, 0);
    EXPECT_FALSE(w.Hook().IsInstalled());
    Post(WM_KEYHOOK_SUSPEND, 0, 0);
    EXPECT_TRUE(w.Hook().IsInstalled());
}

TEST_F(MainWindowTest, LargeFontArrangementMovesTheSelectors) {
    CBeniramaDlg& w = Start();
    // The display scale starts at 0, so the large-font arrangement is applied by hand here.
    EXPECT_EQ(w.GetDisplayScale(), 0);
    w.ApplyLargeFontArrangement();
    EXPECT_EQ(w.size(), QSize(1100, 700));
    EXPECT_EQ(w.KeySelector()->geometry(), QRect(400, 600, 50, 30));
    EXPECT_EQ(w.ScrollBar()->geometry(), QRect(1050, 10, 20, 550));
    EXPECT_EQ(w.FirstStringLabel()->pos(), QPoint(200, 600));
}

TEST_F(MainWindowTest, AboutBoxOpensFromTheWindow) {
    CBeniramaDlg& w = Start();
    QString title;
    // The about box is modal, so click() blocks. The zero-delay timer runs inside the modal loop,
    // reads the box title and closes it so that click() can return.
    QTimer::singleShot(0, [&title] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) return;
        title = box->windowTitle();
        box->close();
    });
    w.AboutButton()->click();
    EXPECT_EQ(title, QStringLiteral("Beniramaのﾊﾞｰｼﾞｮﾝ情報"));
    // Closing the about box leaves the hook installed.
    EXPECT_TRUE(w.Hook().IsInstalled());
}

}  // namespace
}  // namespace benirama::test
