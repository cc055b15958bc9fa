/*
 * Checks ChannelState, which keeps the last program, pitch bend and controller values per channel,
 * plus tempo and time signature, and turns them into restore events. Events reach it through
 * ScanTo, which walks a play-form sequence up to a tick, or one at a time through Record.
 * BuildRestoreEvents is called afterwards and reads what was kept.
 */
#include <gtest/gtest.h>

#include "midi/ChannelState.h"
#include "midi/MidiSequence.h"
#include "support/Diagnostics.h"
#include "tests/midi/MidiTestUtil.h"

namespace benirama {
namespace {

using test::ChannelEvent;

// A play-form sequence: program, bend and controllers before tick 100, notes around it.
std::unique_ptr<MidiSequence> Song() {
    auto sequence = MidiSequence::CreateEmpty();
    MidiTrack& t = *sequence->Track();
    t.AddTempo(600000);
    t.AddProgramChange(2, 107);
    t.Append(ChannelEvent(MidiKind::ControlChange, 0, 2, 7, 90));
    t.AddNote(2, 0, 60, 64, 50);
    t.Append(ChannelEvent(MidiKind::ControlChange, 20, 2, 7, 100));  // the second value wins
    t.Append(ChannelEvent(MidiKind::ControlChange, 0, 2, 10, 30));
    // Ticks add up from the deltas: both controller changes sit at tick 20 and this bend at 30.
    auto bend = ChannelEvent(MidiKind::PitchBend, 10, 2, 0, 0);
    // 8192 is the centre; 1142 above it is what the bend table in the event tests gives for 100
    // cents.
    bend->SetPitchBend(8192 + 1142);
    t.Append(std::move(bend));
    t.AddNote(2, 70, 62, 64, 50);  // tick 100
    t.AddEndOfTrack(0);
    // ScanTo reads the play form, so the notes become note-on and note-off pairs here; the first
    // note's off lands at tick 50.
    sequence->ToPlayForm();
    return sequence;
}

TEST(ChannelStateTest, ScanRestoresWhatLiesBeforeThePosition) {
    auto sequence = Song();
    ChannelState state;
    int32_t elapsed = -1;
    // The returned index is the first event not before tick 100; everything ahead of it is
    // recorded.
    const int32_t index = state.ScanTo(*sequence, 100, elapsed);
    const MidiEvent* first = sequence->Track()->Event(index);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->kind, MidiKind::NoteOn);
    EXPECT_EQ(first->data1, 62);
    EXPECT_EQ(elapsed, 50);  // the note-off at 50 is the last event before 100

    std::vector<std::unique_ptr<MidiEvent>> restore;
    // Five events: the two changes on controller 7 collapse into one, and the order is program,
    // bend, controllers by number, tempo last.
    ASSERT_EQ(state.BuildRestoreEvents(restore), 5);
    EXPECT_EQ(restore[0]->kind, MidiKind::ProgramChange);
    EXPECT_EQ(restore[0]->channel, 2);
    EXPECT_EQ(restore[0]->value, 107);
    EXPECT_EQ(restore[1]->kind, MidiKind::PitchBend);
    EXPECT_EQ(restore[1]->PitchBendAmount(), 8192 + 1142);
    EXPECT_EQ(restore[2]->type, 7u);
    EXPECT_EQ(restore[2]->value, 100);
    EXPECT_EQ(restore[3]->type, 10u);
    EXPECT_TRUE(restore[4]->IsMeta(meta::kTempo));
    EXPECT_EQ(restore[4]->value, 600000);
}

TEST(ChannelStateTest, NothingBeforeThePositionRestoresNothing) {
    auto sequence = Song();
    ChannelState state;
    int32_t elapsed = -1;
    // Events at tick 0 are not before position 0, so nothing is recorded.
    EXPECT_EQ(state.ScanTo(*sequence, 0, elapsed), 0);
    EXPECT_EQ(elapsed, 0);
    std::vector<std::unique_ptr<MidiEvent>> restore;
    EXPECT_EQ(state.BuildRestoreEvents(restore), 0);
    // Everything before the position: the event count comes back.
    EXPECT_EQ(state.ScanTo(*sequence, 100000, elapsed), sequence->Track()->Count());
}

TEST(ChannelStateTest, TimeSignatureRestoreAndItsFaults) {
    const struct {
        int32_t value;
        int events;
        const char* report;
    } cases[] = {{0x0608, 1, ""}, {0x0304, 1, ""}, {0, 0, "MDSS37000002 拍子が異常です。"}, {0x0306, 0, "MDSS37000002"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        DiagnosticCapture capture;
        ChannelState state;
        MidiEvent ts;
        ts.kind = MidiKind::Meta;
        ts.type = meta::kTimeSignature;
        ts.value = c.value;
        state.Record(ts);
        std::vector<std::unique_ptr<MidiEvent>> restore;
        EXPECT_EQ(state.BuildRestoreEvents(restore), c.events);
        if (c.events) {
            const uint8_t* d = restore[0]->Data();
            EXPECT_EQ(restore[0]->Length(), 4);
            EXPECT_EQ(d[0], c.value >> 8);
            // Bytes 2 and 3 come out as 18 and 8 whatever the signature.
            EXPECT_EQ(d[2], 18);
            EXPECT_EQ(d[3], 8);
            EXPECT_EQ(capture.Text(), "");
        } else {
            EXPECT_TRUE(capture.Contains(c.report));
        }
    }
}

TEST(ChannelStateTest, EventsOutsideTheChannelsAreIgnored) {
    ChannelState state;
    // Channel 16 lies past MIDI channels 0 to 15, and kNoChannel marks an event without one;
    // neither is kept.
    state.Record(*ChannelEvent(MidiKind::ControlChange, 0, 16, 7, 1));
    state.Record(*ChannelEvent(MidiKind::ProgramChange, 0, kNoChannel, 0, 1));
    std::vector<std::unique_ptr<MidiEvent>> restore;
    EXPECT_EQ(state.BuildRestoreEvents(restore), 0);
}

}  // namespace
}  // namespace benirama
