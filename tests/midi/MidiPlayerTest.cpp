// The sequencer's decisions driven without a clock: what Prepare sends, which events each
// firing takes, and the delay it asks for.
#include <gtest/gtest.h>

#include "midi/MidiPlayer.h"
#include "midi/PlaybackDiagnostics.h"
#include "tests/midi/PlaybackTestUtil.h"

namespace benirama {
namespace {

using test::Bytes;
using test::Channel;
using test::End;
using test::Events;
using test::Off;
using test::On;
using test::Tempo;
using Next = FiringPlan::Next;

// The fixture drives a MidiPlayer by hand, so each test can call the planning and firing steps one
// at a time and check the shared PlaybackState between them.
class MidiPlayerTest : public test::RecordingSystemTest {
protected:
    // Prepares the sequence as a notifying start does, recording the event callback's calls.
    uint32_t Prepare(MidiSequence& sequence, int32_t startPosition = 0) {
        // Prepare writes the tick it starts from into elapsed; the helper copies it into
        // state.currentTick and installs the callback, as a notifying start would.
        int32_t elapsed = 0;
        const uint32_t resolution =
            player.Prepare(&sequence, kMidiMapperId, startPosition, elapsed, Notify());
        state.currentTick = elapsed;
        state.eventCallback = Notify();
        return resolution;
    }

    // Each callback call is recorded as index, tick and kind; a null event is recorded with kind
    // -1.
    PlaybackEventCallback Notify() {
        return [this](int32_t index, int32_t tick, const MidiEvent* event) {
            notified.push_back({index, tick, event ? static_cast<int>(event->kind) : -1});
        };
    }

    // The kind is kept as an int so the expected lists can use raw status values such as 0xF0,
    // 0x90 and 0xFF.
    struct Notified {
        int32_t index;
        int32_t tick;
        int kind;
        bool operator==(const Notified&) const = default;
    };

    // state is declared before player, so it already exists when player is built from it; tests
    // read and set its fields to steer and observe the player.
    PlaybackState state;
    MidiPlayer player{state};
    std::vector<Notified> notified;
};

TEST_F(MidiPlayerTest, PrepareSendsSystemOnThenEverythingBeforeTheFirstNote) {
    auto systemOn = std::make_unique<MidiEvent>();
    systemOn->kind = MidiKind::SysEx;
    systemOn->type = sysex::kSystemOn;
    const uint8_t stored[] = {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    systemOn->SetData(stored, 7);
    auto sequence = test::PlaySequence(
        96, Events(std::move(systemOn), Tempo(0, 500000), Channel(MidiKind::ProgramChange, 0, 0, 0, 107),
                   Channel(MidiKind::ControlChange, 5, 0, 7, 100), On(10, 60), Off(20, 60), End(0)));

    // Prepare returns the timer's minimum period. It has sent System On, then the program and
    // control events that come before the first note, and nothing else.
    EXPECT_EQ(Prepare(*sequence), TimerService::MinimumPeriodMs());
    EXPECT_EQ(recording->Messages(), (std::vector<Bytes>{test::kSystemOnWire, {0xC0, 107}, {0xB0, 7, 100}}));
    EXPECT_EQ(sequence->Track()->Count(), 6);  // the song's own System On is dropped
    // Index 3 is the first note: with the song's own System On dropped, events 0 to 2 are tempo,
    // program and control.
    EXPECT_EQ(state.index, 3);
    EXPECT_EQ(sequence->Track()->Event(state.index)->kind, MidiKind::NoteOn);
    EXPECT_EQ(state.tempo, 120u);
    // 60000 / 11520 is 5.2; the period is truncated to 5 ms. The tempo of 500000 microseconds per
    // quarter gives 120 beats per minute.
    EXPECT_EQ(state.period, 5u);  // 60000 / (96 * 120)
    EXPECT_EQ(state.playing.load(), 1);
    // System On, then each pre-roll step names the event it moved on to.
    EXPECT_EQ(notified, (std::vector<Notified>{{0, 0, 0xF0}, {1, 0, 0xC0}, {2, 0, 0xB0}, {3, 0, 0x90}}));
}

TEST_F(MidiPlayerTest, TempoEventsSetTheBeatsPerMinute) {
    // 999 is reported and gives 60 beats per minute. 7000000 would give 8.57, so it is held at 10
    // and reported as too slow. 1000 gives 60000 with no report.
    const struct {
        int32_t usPerQuarter;
        uint32_t bpm;
        const char* report;
    } cases[] = {{500000, 120, nullptr},
                 {999, 60, "MDPL08000006 テンポに誤りがあります。"},
                 {7000000, 10, "MDPL08000003 設定されているテンポが遅すぎます。"},
                 {1000, 60000, nullptr}};
    auto sequence = test::PlaySequence(96, Events(End(0)));
    ASSERT_TRUE(Prepare(*sequence));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.usPerQuarter);
        // Clearing per case makes each case count only its own report line.
        diagnostics.Clear();
        MidiEvent tempo;
        tempo.MakeTempo(c.usPerQuarter);
        player.SendEvent(tempo);
        EXPECT_EQ(state.tempo, c.bpm);
        EXPECT_EQ(CountLines("MDPL"), c.report ? 1 : 0);
        if (c.report) {
            EXPECT_EQ(CountLines(c.report), 1);
        }
    }
}

// At 96 ticks per quarter and the initial 240 beats per minute a tick lasts 60000 / 23040 ms:
// one tick apart gives 2 ms and a firing of its own, no ticks apart the same firing.
TEST_F(MidiPlayerTest, EachFiringTakesTheEventsWhoseDelayTruncatesToZero) {
    auto sequence = test::PlaySequence(
        96, Events(On(0, 60), On(1, 62), On(0, 64), Off(48, 60), Off(0, 62), Off(0, 64), On(3, 65),
                   Off(96, 65), End(0)));
    ASSERT_TRUE(Prepare(*sequence));
    // 60000 / (96 * 240) is 2.6 ms, truncated to 2.
    EXPECT_EQ(state.period, 2u);
    struct Step {
        Next next;
        uint32_t delayMs;
        int32_t first, last;
        int32_t tick;
    };
    // first and last bound each batch as a half-open range: 0 to 1 takes event 0 alone, and 7 to 9
    // takes events 7 and 8. Each delay counts only the gap to the next batch: 48 ticks is 48 *
    // 60000 / 23040 = 125 ms, and 96 ticks is 250 ms.
    const Step expected[] = {
        {Next::kArm, 2, 0, 1, 0},
        {Next::kArm, 125, 1, 3, 1},  // 48 ticks
        {Next::kArm, 7, 3, 6, 49},   // 3 ticks: 7.8 ms, truncated without carry
        {Next::kArm, 250, 6, 7, 52},
        {Next::kEnd, 0, 7, 9, 148},
    };
    for (const Step& step : expected) {
        SCOPED_TRACE(step.first);
        // Planning moves currentTick to the batch's tick before anything is sent, and SendBatch
        // then sends the planned events.
        const FiringPlan plan = player.PlanNotifyingFiring();
        EXPECT_EQ(plan.next, step.next);
        EXPECT_EQ(plan.delayMs, step.delayMs);
        EXPECT_EQ(plan.first, step.first);
        EXPECT_EQ(plan.last, step.last);
        EXPECT_EQ(state.currentTick, step.tick);
        player.SendBatch(plan);
    }
    EXPECT_EQ(recording->Messages(),
              (std::vector<Bytes>{test::kSystemOnWire, {0x90, 60, 100}, {0x90, 62, 100}, {0x90, 64, 100},
                                  {0x80, 60, 0}, {0x80, 62, 0}, {0x80, 64, 0}, {0x90, 65, 100}, {0x80, 65, 0}}));
    // Every event of a batch is reported with the tick the firing reached.
    EXPECT_EQ(notified.back(), (Notified{8, 148, 0xFF}));
}

TEST_F(MidiPlayerTest, AStopRequestEndsTheNextFiringWithoutSending) {
    auto sequence = test::PlaySequence(96, Events(On(0, 60), Off(10, 60), End(0)));
    ASSERT_TRUE(Prepare(*sequence));
    state.stopRequested.store(1);
    // Both kinds of firing see the stop request first, so they send nothing and leave the index at
    // 0.
    EXPECT_EQ(player.PlanNotifyingFiring().next, Next::kStop);
    EXPECT_EQ(player.RunPlainFiring().next, Next::kStop);
    EXPECT_EQ(state.index, 0);
}

// The notes sit at ticks 0, 10, 10 and 20. An end tick of 10 stops the batch before the first
// event at tick 10, so only event 0 is taken (last is 1).
TEST_F(MidiPlayerTest, TheEndTickEndsBeforeTheFirstEventAtOrAfterIt) {
    auto sequence = test::PlaySequence(96, Events(On(0, 60), Off(10, 60), On(0, 62), Off(10, 62), End(0)));
    ASSERT_TRUE(Prepare(*sequence));
    state.endTick = 10;
    FiringPlan plan = player.PlanNotifyingFiring();
    EXPECT_EQ(plan.next, Next::kEndTick);
    EXPECT_EQ(plan.last, 1);
}

TEST_F(MidiPlayerTest, LoopGoesBackToTheFirstEventAfterOneTick) {
    auto sequence = test::PlaySequence(96, Events(On(0, 60), Off(0, 60), End(0)));
    ASSERT_TRUE(Prepare(*sequence));
    state.loop.store(1);
    // All three events are at tick 0, so the batch runs through the end (last 3). The plan then
    // waits one period and puts the index back at 0.
    const FiringPlan plan = player.PlanNotifyingFiring();
    EXPECT_EQ(plan.next, Next::kLoop);
    EXPECT_EQ(plan.delayMs, state.period);
    EXPECT_EQ(plan.last, 3);
    EXPECT_EQ(state.index, 0);
}

TEST_F(MidiPlayerTest, PlainFiringsSendWhileTheyWalk) {
    auto sequence = test::PlaySequence(96, Events(On(0, 60), On(0, 62), Off(24, 60), Off(0, 62), End(0)));
    ASSERT_TRUE(Prepare(*sequence));
    // The first plain firing sends both note-ons, making 3 messages with System On. It asks for 24
    // ticks, which is 24 * 60000 / 23040 = 62.5 ms truncated to 62. The second firing sends the
    // two note-offs and ends.
    FiringPlan plan = player.RunPlainFiring();
    EXPECT_EQ(plan.next, Next::kArm);
    EXPECT_EQ(plan.delayMs, 62u);
    EXPECT_EQ(recording->MessageCount(), 3u);
    plan = player.RunPlainFiring();
    EXPECT_EQ(plan.next, Next::kEnd);
    EXPECT_EQ(recording->MessageCount(), 5u);
}

TEST_F(MidiPlayerTest, ASongWithoutNotesLeavesNothingForTheTimer) {
    auto sequence = test::PlaySequence(96, Events(Channel(MidiKind::ProgramChange, 0, 0, 0, 5), End(10)));
    ASSERT_TRUE(Prepare(*sequence));
    // Prepare sends the program change and moves past every event, so the index equals the event
    // count and no firing has anything left to send.
    EXPECT_EQ(state.index, 2);
    EXPECT_EQ(player.RunPlainFiring().next, Next::kEnd);
    EXPECT_EQ(CountLines("MDPL08000005 再生位置に誤りがあります。"), 1);
    EXPECT_EQ(player.PlanNotifyingFiring().next, Next::kEnd);
}

TEST_F(MidiPlayerTest, ANegativeDeltaIsReportedAndTakenAsZero) {
    auto sequence = test::PlaySequence(96, Events(On(0, 60), Off(-5, 60), End(0)));
    ASSERT_TRUE(Prepare(*sequence));
    // The -5 delta is reported and taken as no wait, so Advance returns 0.
    EXPECT_EQ(player.Advance(*sequence->Track()->Event(0), 0, 1), 0);
    EXPECT_EQ(CountLines("MDPL08000007 演奏情報に誤りがあります。"), 1);
}

TEST_F(MidiPlayerTest, AStartPositionRestoresTheChannelStateFirst) {
    // Ticks: program 0, control 0, notes at 10 and 20, control at 25, pitch bend at 30, then a
    // note at 40 (index 6).
    auto sequence = test::PlaySequence(
        96, Events(Channel(MidiKind::ProgramChange, 0, 0, 0, 5), Channel(MidiKind::ControlChange, 0, 0, 7, 100),
                   On(10, 60), Off(10, 60), Channel(MidiKind::ControlChange, 5, 0, 7, 90),
                   Channel(MidiKind::PitchBend, 5, 0, 0, 0x40), On(10, 62), Off(10, 62), End(0)));
    ASSERT_TRUE(Prepare(*sequence, 35));
    // Notes before position 35 are skipped. The latest control value (90, not 100) is restored,
    // and the sent order is program, pitch bend, then controls rather than file order.
    EXPECT_EQ(recording->Messages(),
              (std::vector<Bytes>{test::kSystemOnWire, {0xC0, 5}, {0xE0, 0, 0x40}, {0xB0, 7, 90}}));
    EXPECT_EQ(state.index, 6);
    EXPECT_EQ(state.currentTick, 30);  // the tick of the last event before the position
    const FiringPlan plan = player.PlanNotifyingFiring();
    EXPECT_EQ(plan.first, 6);
    EXPECT_EQ(state.currentTick, 40);
}

TEST_F(MidiPlayerTest, PrepareFailsWithoutAnOutputOrOutsidePlayForm) {
    // An empty sequence is not in play form, so Prepare refuses it with an internal error and
    // returns 0.
    auto edit = MidiSequence::CreateEmpty();
    int32_t elapsed = 0;
    EXPECT_EQ(player.Prepare(edit.get(), kMidiMapperId, 0, elapsed, nullptr), 0u);
    EXPECT_EQ(CountLines("MDPL08000004 Midiの演奏機能で内部エラーが起きました。"), 1);

    recording->SetOpenFailure(MidiPortError::kNoDevice, "nothing here");
    auto sequence = test::PlaySequence(96, Events(On(0, 60), Off(10, 60), End(0)));
    // When the open fails, Prepare returns 0, leaves no device in the state and does not mark it
    // playing.
    EXPECT_EQ(player.Prepare(sequence.get(), kMidiMapperId, 0, elapsed, nullptr), 0u);
    EXPECT_EQ(state.device, nullptr);
    EXPECT_EQ(state.playing.load(), 0);
    EXPECT_EQ(CountLines("MDCT07000001"), 1);
}

TEST(MidiPlayerDelay, TruncatesEveryGapOnItsOwn) {
    // 96 ticks per quarter at 120 beats per minute gives 11520 ticks per minute. One tick is then
    // 60000 / 11520 = 5.2 ms, truncated to 5, and 48 ticks is exactly 250 ms.
    const int64_t m = MidiPlayer::TicksPerMinute(96, 120, 100);
    EXPECT_EQ(m, 11520);
    EXPECT_EQ(MidiPlayer::DelayMs(1, m), 5u);
    EXPECT_EQ(MidiPlayer::DelayMs(48, m), 250u);
    EXPECT_EQ(MidiPlayer::DelayMs(0, m), 0u);
    // Negative gaps and a zero resolution give no delay rather than a negative or divided-by-zero
    // one.
    EXPECT_EQ(MidiPlayer::DelayMs(-3, m), 0u);
    EXPECT_EQ(MidiPlayer::TicksPerMinute(0, 120, 100), 0);
    EXPECT_EQ(MidiPlayer::DelayMs(2000000000, 1), 4294967295u);  // held at the longest delay
}

}  // namespace
}  // namespace benirama
