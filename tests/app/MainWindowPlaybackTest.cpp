// Playing from the main window on recording MIDI ports: play and stop, the end of a
// playback with its pause before the preview output comes back, silent previews while
// playing, and the one-measure play of the panel menu.
#include <chrono>
#include <functional>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "tests/app/MainWindowTestSupport.h"

namespace benirama::test {
namespace {

// Runs the event loop until done() or the time is up; true when done.
bool RunUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents();
    }
    return true;
}

class MainWindowPlaybackTest : public MainWindowTest {
protected:
    // A fast song: measure m holds string strings[m] in its first cell.
    CBeniramaDlg& StartWithSong(std::initializer_list<int32_t> strings) {
        CBeniramaDlg& w = Start();
        w.Song().NewSong(static_cast<int32_t>(strings.size()), 4, 0, 1);
        w.Song().SetTempo(480);
        int32_t m = 0;
        for (int32_t s : strings) {
            pitches_.push_back(w.Renderer().Panel(0).strings.Row(s).pitch);
            w.Song().EnterNote(m++, 0, pitches_.back(), 1, 0, 0);
        }
        w.Refresh();
        recording_->Clear();
        return w;
    }

    std::vector<int32_t> pitches_;
};

TEST_F(MainWindowPlaybackTest, PlayAndStopSwapTheOutputsAndTheLabel) {
    CBeniramaDlg& w = StartWithSong({0, 4, 8, 12, 0, 4, 8, 12});
    w.OnCommand(kButtonPlay);
    EXPECT_EQ(w.Playing(), 1);
    EXPECT_EQ(Label(kButtonPlay), "   停　止");
    EXPECT_FALSE(w.Preview().IsOpen());
    EXPECT_EQ(GetFileSizeOf(w.PlayFilePath()) > 0, true);
    ASSERT_TRUE(recording_->WaitForMessages(4, std::chrono::milliseconds(3000)));

    // A preview while playing sounds nothing.
    const size_t before = NoteOns().size();
    Post(WM_PREVIEW_NOTE, 30, 0);
    for (int note : NoteOns()) EXPECT_NE(note, 30);
    EXPECT_GE(NoteOns().size(), before);

    // Stopping changes the label at once and does not wait on this thread.
    w.OnCommand(kButtonPlay);
    EXPECT_EQ(Label(kButtonPlay), "   再　生");
    ASSERT_TRUE(RunUntil([&w] { return !w.Stopping(); }));
    EXPECT_EQ(w.Playing(), 0);
    EXPECT_TRUE(w.Preview().IsOpen());
    recording_->Clear();
    Post(WM_PREVIEW_NOTE, 300, 0);
    EXPECT_EQ(NoteOns(), std::vector<int>{44});
}

TEST_F(MainWindowPlaybackTest, TheEndOfAPlaybackReopensThePreviewAfterThePause) {
    CBeniramaDlg& w = StartWithSong({2});
    w.SetEndPauseMs(200);
    w.OnCommand(kButtonPlay);
    ASSERT_TRUE(RunUntil([&w] { return w.EndPauseActive(); }));
    EXPECT_EQ(w.Playing(), 0);
    EXPECT_EQ(Label(kButtonPlay), "   再　生");
    EXPECT_FALSE(w.Preview().IsOpen());
    // A click on a note right after the end: no sound during the pause.
    const size_t notes = NoteOns().size();
    Post(WM_PREVIEW_NOTE, 61, 0);
    EXPECT_EQ(NoteOns().size(), notes);
    ASSERT_TRUE(RunUntil([&w] { return w.Preview().IsOpen(); }));
    Post(WM_PREVIEW_NOTE, 61, 0);
    EXPECT_EQ(NoteOns().back(), 61);
}

TEST_F(MainWindowPlaybackTest, OneMeasurePlaysTheCursorsMeasureOnly) {
    CBeniramaDlg& w = StartWithSong({0, 7, 12});
    w.SetEndPauseMs(1);
    PlaceCursor(1, 0);
    w.OnMenuCommand(kMenuPlayMeasure);
    EXPECT_EQ(w.Playing(), 1);
    EXPECT_TRUE(w.isEnabled());
    ASSERT_TRUE(RunUntil([&w] { return w.Playing() == 0 && w.Preview().IsOpen(); }));
    const std::vector<int> played = NoteOns();
    ASSERT_FALSE(played.empty());
    for (int note : played) EXPECT_EQ(note, pitches_[1]);
    // The program is restored before the measure plays.
    bool program = false;
    for (const auto& m : recording_->Messages()) program = program || (m.size() == 2 && m[0] == 0xC0 && m[1] == 107);
    EXPECT_TRUE(program);
}

TEST_F(MainWindowPlaybackTest, ClosingTheWindowWhilePlayingStopsThePlayback) {
    CBeniramaDlg& w = StartWithSong({0, 4, 8, 12, 0, 4, 8, 12});
    w.OnCommand(kButtonPlay);
    ASSERT_TRUE(recording_->WaitForMessages(3, std::chrono::milliseconds(3000)));
    window_.reset();
    const size_t count = recording_->MessageCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(recording_->MessageCount(), count);
}

}  // namespace
}  // namespace benirama::test
