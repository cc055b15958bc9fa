// Whole playbacks on the timer service with a recording output: what goes out, in which
// order, never before it is due, and how playbacks end, stop and follow each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "midi/MidiPlayer.h"
#include "midi/PlaybackControl.h"
#include "tests/midi/PlaybackTestUtil.h"

namespace benirama {
namespace {

using test::Bytes;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// 480 beats per minute: a sixteenth (24 ticks at 96 per quarter) lasts 31 ms.
constexpr int32_t kFastTempo = 125000;
constexpr uint32_t kSixteenthMs = 31;

class PlaybackTest : public test::RecordingSystemTest {
protected:
    // The waits live in the shared PlaybackControl, so each test starts and ends with the defaults
    // and no test sees a value another test set.
    PlaybackTest() { PlaybackControl::Shared().SetWaits(PlaybackWaits{}); }
    ~PlaybackTest() override { PlaybackControl::Shared().SetWaits(PlaybackWaits{}); }

    // The callback records the thread it runs on, so tests can check that the end is reported away
    // from the test thread.
    PlaybackEndCallback CountEnds(std::atomic<int>& ends) {
        return [&ends, this] {
            endThread = std::this_thread::get_id();
            ++ends;
        };
    }

    // This is a non-null callback that ignores every event. Passing nullptr instead selects the
    // plain mode tested below.
    static PlaybackEventCallback Quiet() {
        return [](int32_t, int32_t, const MidiEvent*) {};
    }

    // Four sixteenths: 60, 62, 64, 65.
    static std::unique_ptr<MidiSequence> ShortSong() {
        return test::EditSong(kFastTempo, {{0, 60, 240}, {240, 62, 240}, {240, 64, 240}, {240, 65, 240}});
    }

    // A note, then half a minute of rest before the next one.
    static std::unique_ptr<MidiSequence> SongWithLongRest() {
        // 960 × 240 ticks are 240 quarters, which at 125 ms each make the half minute of rest.
        return test::EditSong(kFastTempo, {{0, 60, 240}, {960 * 240, 62, 240}});
    }

    bool WaitForMessages(size_t n) { return recording->WaitForMessages(n, std::chrono::seconds(10)); }

    std::vector<RecordedMidi> NoteOns() const {
        std::vector<RecordedMidi> out;
        for (RecordedMidi& e : recording->Entries()) {
            // Keeps short messages whose status nibble is 9, that is, note ons on any channel.
            if (e.kind == RecordedMidi::Kind::kShort && (e.bytes[0] & 0xF0) == 0x90) out.push_back(std::move(e));
        }
        return out;
    }

    // The sixteen All Notes Off messages come just before the output is reset and closed.
    void ExpectAllNotesOffThenClose() {
        const auto entries = recording->Entries();
        // Sixteen controller 123 messages, one per channel, followed by the reset and the close
        // make at least 18 entries.
        ASSERT_GE(entries.size(), 18u);
        const size_t n = entries.size();
        EXPECT_EQ(entries[n - 2].kind, RecordedMidi::Kind::kReset);
        EXPECT_EQ(entries[n - 1].kind, RecordedMidi::Kind::kClose);
        for (size_t channel = 0; channel < 16; ++channel) {
            EXPECT_EQ(entries[n - 18 + channel].bytes, (Bytes{uint8_t(0xB0 + channel), 123, 0}));
        }
    }

    std::atomic<std::thread::id> endThread{};
};

TEST_F(PlaybackTest, PlaysToTheEndOnScheduleAndCallsTheEndCallbackOnce) {
    auto song = ShortSong();
    std::atomic<int> ends{0};
    ASSERT_EQ(song->Play(CountEnds(ends), Quiet(), 1, 0), 1);
    ASSERT_TRUE(test::WaitUntil([&] { return ends.load() == 1; }));
    EXPECT_EQ(song->Stop(), 1);
    EXPECT_EQ(ends.load(), 1);
    // The end callback must run on a playback thread, not on the caller's.
    EXPECT_NE(endThread.load(), std::this_thread::get_id());
    // After the end and Stop, the sequence keeps no play copy.
    EXPECT_EQ(song->PlayCopy(), nullptr);

    // System On goes out first, then the program change. Notes go out at velocity 100 from
    // EditSong and stop with note offs of velocity 0.
    EXPECT_EQ(recording->Messages(),
              (std::vector<Bytes>{test::kSystemOnWire, {0xC0, 107}, {0x90, 60, 100}, {0x80, 60, 0},
                                  {0x90, 62, 100}, {0x80, 62, 0}, {0x90, 64, 100}, {0x80, 64, 0},
                                  {0x90, 65, 100}, {0x80, 65, 0}}));
    const auto entries = recording->Entries();
    EXPECT_EQ(entries.back().kind, RecordedMidi::Kind::kClose);

    // The pre-roll goes out before the first timer; each note not before its firing is due
    // (the chain counts every delay from the due time of the firing before).
    const TimerTime firstDue = PlaybackState::Shared().firstDue;
    // entries[0] is the open and entries[1] is System On, so entries[2] is the program change.
    EXPECT_LT(entries[2].time, firstDue);  // the program change
    const auto ons = NoteOns();
    ASSERT_EQ(ons.size(), 4u);
    for (size_t k = 0; k < ons.size(); ++k) {
        SCOPED_TRACE(k);
        // Note k must not start earlier than k sixteenths of 31 ms after firstDue; for k = 3 that
        // is 93 ms.
        EXPECT_GE(ons[k].time, firstDue + milliseconds(kSixteenthMs * k));
    }
}

TEST_F(PlaybackTest, StopWakesTheTimerInsteadOfWaitingOutARest) {
    auto song = SongWithLongRest();
    std::atomic<int> ends{0};
    ASSERT_EQ(song->Play(CountEnds(ends), Quiet(), 1, 0), 1);
    ASSERT_TRUE(WaitForMessages(4));  // System On, program, note on, note off: the rest begins
    const auto before = Clock::now();
    EXPECT_EQ(song->Stop(), 1);
    // 1.5 s bounds how long Stop may take, where waiting out the rest would take about 30 s.
    EXPECT_LT(Clock::now() - before, milliseconds(1500));  // not the rest's half minute
    // Stopping is not an end: the callback stays uncalled, and only the first note was played.
    EXPECT_EQ(ends.load(), 0);
    ExpectAllNotesOffThenClose();
    EXPECT_EQ(NoteOns().size(), 1u);
}

TEST_F(PlaybackTest, TheEndCallbackMayStopTheSequence) {
    auto song = ShortSong();
    std::atomic<int> ends{0};
    // The end callback calls Stop from the playback thread. The wait checks that this completes
    // and that the control becomes idle.
    ASSERT_EQ(song->Play([&] { song->Stop(); ++ends; }, Quiet(), 1, 0), 1);
    ASSERT_TRUE(test::WaitUntil([&] { return ends.load() == 1 && PlaybackControl::Shared().Idle(); },
                                std::chrono::seconds(3)));
    EXPECT_EQ(song->PlayCopy(), nullptr);
    EXPECT_EQ(recording->Entries().back().kind, RecordedMidi::Kind::kClose);
}

TEST_F(PlaybackTest, PlayWaitsForTheSongThatStillPlays) {
    auto first = ShortSong();
    auto second = ShortSong();
    std::atomic<int> firstEnds{0}, secondEnds{0};
    ASSERT_EQ(first->Play(CountEnds(firstEnds), Quiet(), 1, 0), 1);
    ASSERT_EQ(second->Play(CountEnds(secondEnds), Quiet(), 1, 0), 1);
    // The second Play returned only after the first song had ended, so the first end count is
    // already 1.
    EXPECT_EQ(firstEnds.load(), 1);  // over before the second began
    ASSERT_TRUE(test::WaitUntil([&] { return secondEnds.load() == 1; }));
    second->Stop();
    const auto entries = recording->Entries();
    const auto firstClose = std::find_if(entries.begin(), entries.end(),
                                         [](const RecordedMidi& e) { return e.kind == RecordedMidi::Kind::kClose; });
    // The search starts after the first entry, which is the first song's own open, so it finds the
    // second song's open.
    const auto secondOpen = std::find_if(entries.begin() + 1, entries.end(),
                                         [](const RecordedMidi& e) { return e.kind == RecordedMidi::Kind::kOpen; });
    EXPECT_LT(firstClose, secondOpen);
    EXPECT_EQ(NoteOns().size(), 8u);
}

TEST_F(PlaybackTest, PlayAsksALongSongToStopAfterItsWait) {
    PlaybackWaits waits;
    // With this wait set, a new Play stops the song that is still playing once 150 ms have passed,
    // rather than waiting out its rest.
    waits.startStopAfterMs = 150;
    PlaybackControl::Shared().SetWaits(waits);
    auto longSong = SongWithLongRest();
    auto next = ShortSong();
    std::atomic<int> longEnds{0}, nextEnds{0};
    ASSERT_EQ(longSong->Play(CountEnds(longEnds), Quiet(), 1, 0), 1);
    ASSERT_TRUE(WaitForMessages(4));
    ASSERT_EQ(next->Play(CountEnds(nextEnds), Quiet(), 1, 0), 1);
    ASSERT_TRUE(test::WaitUntil([&] { return nextEnds.load() == 1; }));
    next->Stop();
    // The stopped song never reports an end. Its single note plus the next song's four make five
    // note ons, and no diagnostic is raised.
    EXPECT_EQ(longEnds.load(), 0);
    EXPECT_EQ(NoteOns().size(), 5u);
    EXPECT_EQ(diagnostics.Text(), "");
}

TEST_F(PlaybackTest, WithoutAnyOutputPlayEndsAtOnceAndReportsOnce) {
    recording->SetOpenFailure(MidiPortError::kNoDevice, "No audio output is reachable.");
    auto song = ShortSong();
    std::atomic<int> ends{0};
    for (int attempt = 1; attempt <= 2; ++attempt) {
        // Each Play must end at once through the end callback, because no output opens.
        song->Play(CountEnds(ends), Quiet(), 1, 0);
        ASSERT_TRUE(test::WaitUntil([&] { return ends.load() == attempt; }, std::chrono::seconds(3)));
    }
    const auto before = Clock::now();
    EXPECT_EQ(song->Stop(), 1);
    EXPECT_LT(Clock::now() - before, milliseconds(1000));
    EXPECT_EQ(ends.load(), 2);
    // Over both attempts the open failure is logged once and shown to the user once, and nothing
    // reaches the recording.
    EXPECT_EQ(CountLines("MDCT07000001"), 1);
    EXPECT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(recording->Entries().empty());
}

TEST_F(PlaybackTest, StartsFromTheMeasureOfTheFirstNote) {
    // 4/4 without a time signature: the first note lies in measure 3, a sixteenth in.
    auto song = test::EditSong(kFastTempo, {{960 * 8 + 240, 60, 240}});
    std::mutex mutex;
    std::vector<std::tuple<int32_t, int32_t, int, bool>> calls;  // index, tick, kind, on this thread
    const auto self = std::this_thread::get_id();
    std::atomic<int> ends{0};
    ASSERT_EQ(song->Play(CountEnds(ends),
                         [&](int32_t index, int32_t tick, const MidiEvent* e) {
                             std::lock_guard lock(mutex);
                             calls.emplace_back(index, tick, e ? static_cast<int>(e->kind) : -1,
                                                std::this_thread::get_id() == self);
                         },
                         1, 0),
              1);
    ASSERT_TRUE(test::WaitUntil([&] { return ends.load() == 1; }));
    song->Stop();
    std::lock_guard lock(mutex);
    ASSERT_FALSE(calls.empty());
    // The first notification carries no event and comes on the calling thread. It has index 0 and
    // tick 768, the start of the third measure at 96 per quarter (2 × 384).
    EXPECT_EQ(calls.front(), std::make_tuple(0, 2 * 384, -1, true));
    const auto firstOn = std::find_if(calls.begin(), calls.end(),
                                      [](const auto& c) { return std::get<2>(c) == 0x90 && std::get<1>(c) != 0; });
    ASSERT_NE(firstOn, calls.end());
    // The note on follows 24 ticks (a sixteenth) later and is reported from the playback thread.
    EXPECT_EQ(std::get<1>(*firstOn), 2 * 384 + 24);
    EXPECT_FALSE(std::get<3>(*firstOn));
}

TEST(TrimToFirstNote, MovesTheWholeMeasuresBeforeTheFirstNoteToTickZero) {
    auto sequence = test::PlaySequence(96, test::Events(test::Tempo(0, 500000), test::Channel(MidiKind::ProgramChange, 400, 0, 0, 5),
                                                        test::On(400, 60), test::Off(24, 60), test::End(0)));
    // The tempo lies at tick 0, the program change at 400 and the note on at 800. At 96 per
    // quarter a 4/4 measure is 384 ticks, so tick 800 lies in the measure that starts at 768, and
    // 768 ticks are removed.
    EXPECT_EQ(sequence->TrimToFirstNote(), 768);
    std::vector<int32_t> deltas;
    for (int32_t i = 0; i < sequence->Track()->Count(); ++i) deltas.push_back(sequence->Track()->Event(i)->delta);
    // Events before the cut move to tick 0 with delta 0. The note on keeps its place within its
    // measure, 800 − 768 = 32, and later deltas are unchanged.
    EXPECT_EQ(deltas, (std::vector<int32_t>{0, 0, 32, 24, 0}));
}

TEST_F(PlaybackTest, AStartPositionRestoresTheStateAndTheEndTickEndsEarly) {
    auto song = MidiSequence::CreateEmpty();
    MidiTrack& track = *song->Track();
    track.AddTempo(kFastTempo);
    track.AddProgramChange(0, 107);
    for (int32_t k = 0; k < 4; ++k) track.AddNote(0, k == 0 ? 0 : 960, 60 + 2 * k, 100, 480);
    track.AddEndOfTrack(480);
    track.AddPitchBendAt(100, 12, 0, 1000);  // between the second and the third note
    auto copy = MidiSequence::Copy(*song);
    copy->SetResolution(96);
    copy->ToPlayForm();
    song->SetPlayCopy(std::move(copy));

    std::atomic<int> ends{0};
    // The playback starts partway into the copy and ends before the fourth note. Only the third
    // note (64) plays, preceded by System On, the program change and the bend in effect at the
    // start position.
    ASSERT_EQ(song->PlayCopy()->StartThread(CountEnds(ends), Quiet(), 0, 0, 150, 288, 0), 1);
    ASSERT_TRUE(test::WaitUntil([&] { return ends.load() == 1; }));
    song->Stop();
    // The expected bend is the centre 8192 plus the offset for 100 at a range of 12. It is sent as
    // a low 7-bit byte, then a high one.
    const int32_t bend = 8192 + 1142;
    const auto messages = recording->Messages();
    ASSERT_GE(messages.size(), 5u);
    EXPECT_EQ(std::vector<Bytes>(messages.begin(), messages.begin() + 5),
              (std::vector<Bytes>{test::kSystemOnWire, {0xC0, 107}, {0xE0, uint8_t(bend & 0x7F), uint8_t(bend >> 7)},
                                  {0x90, 64, 100}, {0x80, 64, 0}}));
    EXPECT_EQ(NoteOns().size(), 1u);
    ExpectAllNotesOffThenClose();
}

TEST_F(PlaybackTest, PlainModePlaysWithoutNotificationsAndStopsWithoutAllNotesOff) {
    auto song = ShortSong();
    std::atomic<int> ends{0};
    // A null event callback selects the plain mode, and the song still plays all four notes.
    ASSERT_EQ(song->Play(CountEnds(ends), nullptr, 1, 0), 1);
    ASSERT_TRUE(test::WaitUntil([&] { return ends.load() == 1; }));
    song->Stop();
    EXPECT_EQ(NoteOns().size(), 4u);

    recording->Clear();
    auto longSong = SongWithLongRest();
    ASSERT_EQ(longSong->Play(CountEnds(ends), nullptr, 1, 0), 1);
    ASSERT_TRUE(WaitForMessages(4));
    longSong->Stop();
    // The end count stays at 1 from the first song, because stopping does not call the callback.
    EXPECT_EQ(ends.load(), 1);
    const auto messages = recording->Messages();
    // Stopping in plain mode sends no All Notes Off. The last message is the note off of 60 before
    // the rest, and then the output closes.
    EXPECT_EQ(messages.back(), (Bytes{0x80, 60, 0}));
    EXPECT_EQ(recording->Entries().back().kind, RecordedMidi::Kind::kClose);
}

TEST_F(PlaybackTest, DestroyingAPlayingSequenceStopsItFirst) {
    auto song = SongWithLongRest();
    std::atomic<int> ends{0};
    ASSERT_EQ(song->Play(CountEnds(ends), Quiet(), 1, 0), 1);
    ASSERT_TRUE(WaitForMessages(4));
    // Destroying the sequence must stop it: the control is idle at once, no end is reported, and
    // the output gets All Notes Off before it closes.
    song.reset();
    EXPECT_TRUE(PlaybackControl::Shared().Idle());
    EXPECT_EQ(ends.load(), 0);
    ExpectAllNotesOffThenClose();
}

}  // namespace
}  // namespace benirama
