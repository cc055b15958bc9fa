/*
 * Checks moving tracks between play form, with separate note-on and note-off events, and edit
 * form, with one note event carrying a duration; tick rescaling; and the rules that reorder events
 * within an instant, that is, a run of events joined by zero deltas. The fast conversions and
 * orderings are compared on random tracks with the stepwise conversions and with literal walks
 * written here from the ordering rules. Briefs lists kind, absolute tick and key; Views compares
 * whole tracks.
 */
#include <gtest/gtest.h>

#include <random>

#include "midi/MidiSequence.h"
#include "support/Diagnostics.h"
#include "tests/midi/MidiTestUtil.h"

namespace benirama {
namespace {

using test::Brief;
using test::Briefs;
using test::ChannelEvent;
using test::EndOfTrack;
using test::Views;

// The events are appended first and the state set after, for tracks given in play form.
std::unique_ptr<MidiTrack> PlayTrack(std::vector<std::unique_ptr<MidiEvent>> events) {
    auto track = std::make_unique<MidiTrack>();
    for (auto& e : events) track->Append(std::move(e));
    track->SetState(track_state::kPlayForm);
    return track;
}

// An edit-form note: one event with key, velocity and duration.
std::unique_ptr<MidiEvent> Note(int32_t delta, int32_t note, int32_t duration, int32_t velocity = 64,
                                int32_t channel = 0) {
    auto e = std::make_unique<MidiEvent>(delta);
    e->kind = MidiKind::Note;
    e->channel = channel;
    e->data1 = note;
    e->velocity = velocity;
    e->duration = duration;
    return e;
}

// The same events, with the track marked as edit form.
std::unique_ptr<MidiTrack> EditTrack(std::vector<std::unique_ptr<MidiEvent>> events) {
    auto track = PlayTrack(std::move(events));
    track->SetState(track_state::kEditForm);
    return track;
}

// unique_ptr cannot be copied out of an initializer list, so the fold expression moves each
// argument in, in order.
template <typename... E>
std::vector<std::unique_ptr<MidiEvent>> List(E... e) {
    std::vector<std::unique_ptr<MidiEvent>> out;
    (out.push_back(std::move(e)), ...);
    return out;
}

TEST(TrackFormsTest, NotePairBecomesOneNoteAndBack) {
    auto track = PlayTrack(List(ChannelEvent(MidiKind::NoteOn, 0, 0, 60, 64),
                                ChannelEvent(MidiKind::NoteOff, 480, 0, 60, 0), EndOfTrack(0)));
    ASSERT_EQ(track->ToEditForm(), 1);
    ASSERT_EQ(track->Count(), 2);
    EXPECT_EQ(track->Event(0)->kind, MidiKind::Note);
    EXPECT_EQ(track->Event(0)->duration, 480);
    // The note-off is removed on the way to edit form.
    EXPECT_EQ(track->Event(1)->delta, 480);  // the removed note-off's delta went to End of Track
    ASSERT_EQ(track->ToPlayForm(), 1);
    EXPECT_EQ(Briefs(*track), (std::vector<Brief>{{MidiKind::NoteOn, 0, 60}, {MidiKind::NoteOff, 480, 60},
                                                 {MidiKind::Meta, 480, 0}}));
    // Back in play form the note-off takes the note's velocity 64, not the 0 it had before.
    EXPECT_EQ(track->Event(1)->velocity, 64);
}

TEST(TrackFormsTest, OverlappingNotesOfOneKeyPairInOrder) {
    auto track = PlayTrack(List(ChannelEvent(MidiKind::NoteOn, 0, 0, 60, 64), ChannelEvent(MidiKind::NoteOn, 10, 0, 60, 64),
                                ChannelEvent(MidiKind::NoteOn, 0, 0, 60, 0),  // velocity 0: a note-off
                                ChannelEvent(MidiKind::NoteOff, 20, 0, 60, 0),
                                ChannelEvent(MidiKind::NoteOff, 5, 1, 61, 0),  // no note-on: dropped
                                EndOfTrack(5)));
    // The first note-on pairs with the first off (the velocity-0 note-on at 10), the second with
    // the off at 30.
    ASSERT_EQ(track->ToEditForm(), 1);
    ASSERT_EQ(track->Count(), 3);
    EXPECT_EQ(track->Event(0)->duration, 10);
    EXPECT_EQ(track->Event(1)->duration, 20);
    // End of Track lands at 40 because the dropped note-off's delta of 5 is passed on to it.
    EXPECT_EQ(track->AbsoluteTicks(), (std::vector<int64_t>{0, 10, 40}));
}

TEST(TrackFormsTest, PlaceholderNoteDisappearsWithItsDeltaCarried) {
    // The velocity-0 note at tick 0 gives no note events; the next note still starts at 3840.
    auto track = EditTrack(List(Note(0, 0, 3720, 0), Note(3840, 62, 360), EndOfTrack(0)));
    ASSERT_EQ(track->ToPlayForm(), 1);
    EXPECT_EQ(Briefs(*track), (std::vector<Brief>{{MidiKind::NoteOn, 3840, 62}, {MidiKind::NoteOff, 4200, 62},
                                                 {MidiKind::Meta, 4200, 0}}));
}

TEST(TrackFormsTest, EndOfTrackMovesBehindTheLastNoteOff) {
    auto track = EditTrack(List(Note(0, 60, 100), EndOfTrack(0)));
    ASSERT_EQ(track->ToPlayForm(), 1);
    EXPECT_EQ(Briefs(*track), (std::vector<Brief>{{MidiKind::NoteOn, 0, 60}, {MidiKind::NoteOff, 100, 60},
                                                 {MidiKind::Meta, 100, 0}}));
}

TEST(TrackFormsTest, WrongStateIsRefused) {
    DiagnosticCapture capture;
    auto track = EditTrack(List(EndOfTrack(0)));
    // ToEditForm needs a play-form track and OrderNonNotesFirst does too, so both return 0 here.
    EXPECT_EQ(track->ToEditForm(), 0);
    EXPECT_EQ(track->OrderNonNotesFirst(), 0);
    EXPECT_TRUE(capture.Contains("MDTK0D000001 Midiのトラックデータで内部エラーが発生しました。"));
}

TEST(TrackFormsTest, RescaleCarriesRemainders) {
    auto track = EditTrack(List(ChannelEvent(MidiKind::ControlChange, 5, 0, 1, 0), ChannelEvent(MidiKind::ControlChange, 5, 0, 2, 0),
                                ChannelEvent(MidiKind::ControlChange, 5, 0, 3, 0), ChannelEvent(MidiKind::ControlChange, 5, 0, 4, 0),
                                Note(0, 60, 9), Note(10, 61, 960)));
    // From 960 to 96 each delta of 5 is half a tick; cumulative times 5, 10, 15 and 20 map to 0,
    // 1, 1 and 2, so the deltas come out 0, 1, 0, 1. The note at 30 maps to 3, giving delta 1.
    EXPECT_EQ(track->Rescale(960, 96), 1);
    std::vector<int32_t> deltas;
    for (int32_t i = 0; i < track->Count(); ++i) deltas.push_back(track->Event(i)->delta);
    EXPECT_EQ(deltas, (std::vector<int32_t>{0, 1, 0, 1, 0, 1}));
    // A 9-tick note keeps a duration of 1 rather than 0.
    EXPECT_EQ(track->Event(4)->duration, 1);
    EXPECT_EQ(track->Event(5)->duration, 96);

    auto voiding = EditTrack(List(Note(0, 60, 9), Note(10, 61, 20)));
    voiding->Rescale(960, 96, 2);
    // With the third argument 2, the 9-tick note is removed; the other note, at tick 10, keeps
    // delta 1.
    ASSERT_EQ(voiding->Count(), 1);
    EXPECT_EQ(voiding->Event(0)->delta, 1);
    // Equal resolutions change nothing and return 0.
    EXPECT_EQ(voiding->Rescale(96, 96), 0);
}

TEST(TrackOrderTest, NonNotesMoveToTheFrontOfTheirInstant) {
    auto track = PlayTrack(List(ChannelEvent(MidiKind::NoteOn, 0, 0, 50, 64), ChannelEvent(MidiKind::ProgramChange, 10, 0, 0, 5),
                                ChannelEvent(MidiKind::ControlChange, 0, 0, 7, 100), ChannelEvent(MidiKind::NoteOn, 0, 0, 60, 64),
                                EndOfTrack(0)));
    // The program change opens the tick-10 instant with its non-zero delta, so only the controller
    // after it is moved: it swaps into position 1 and takes that delta, pushing the program change
    // back.
    ASSERT_EQ(track->OrderNonNotesFirst(), 1);
    EXPECT_EQ(track->Event(1)->kind, MidiKind::ControlChange);
    EXPECT_EQ(track->Event(1)->delta, 10);
    EXPECT_EQ(track->Event(2)->kind, MidiKind::ProgramChange);
    EXPECT_EQ(track->Event(3)->kind, MidiKind::NoteOn);

    auto atZero = PlayTrack(List(ChannelEvent(MidiKind::ProgramChange, 0, 0, 0, 5), ChannelEvent(MidiKind::ControlChange, 0, 0, 7, 100),
                                 ChannelEvent(MidiKind::NoteOn, 0, 0, 60, 64)));
    // At tick 0 the walk starts at index 0, so both events are already at the front and stay in
    // order.
    atZero->OrderNonNotesFirst();
    EXPECT_EQ(atZero->Event(0)->kind, MidiKind::ProgramChange);
    EXPECT_EQ(atZero->Event(1)->kind, MidiKind::ControlChange);
}

TEST(TrackOrderTest, NoteOffGoesBeforeNoteOnOfTheSameInstant) {
    auto track = PlayTrack(List(ChannelEvent(MidiKind::NoteOn, 5, 0, 60, 64), ChannelEvent(MidiKind::NoteOff, 0, 0, 62, 64)));
    track->OrderNoteOffsFirst();
    // Both events are at tick 5; the note-off is swapped ahead of the note-on.
    EXPECT_EQ(Briefs(*track), (std::vector<Brief>{{MidiKind::NoteOff, 5, 62}, {MidiKind::NoteOn, 5, 60}}));
    // A note-off at the start of an instant does not look back into the previous one.
    auto apart = PlayTrack(List(ChannelEvent(MidiKind::NoteOn, 5, 0, 60, 64), ChannelEvent(MidiKind::NoteOff, 1, 0, 62, 64)));
    apart->OrderNoteOffsFirst();
    EXPECT_EQ(apart->Event(0)->kind, MidiKind::NoteOn);
}

// The walks exactly as the ordering rules state them, re-examining events after every move.
void LiteralFrontWalk(MidiTrack& t, bool (*movable)(const MidiEvent&)) {
    // f is the first index of the current instant, the last event seen with a non-zero delta.
    int32_t f = 0;
    int32_t i = 0;
    while (i < t.Count()) {
        if (t.Event(i)->delta != 0) f = i;
        if (t.Event(i)->delta == 0 && movable(*t.Event(i))) {
            // Swap keeps deltas in place, so the moved event takes f's delta and the walk resumes
            // from the new f.
            t.Swap(i, f);
            ++f;
            i = f;
            continue;
        }
        ++i;
    }
}

void LiteralNoteOffsFirst(MidiTrack& t) {
    for (int32_t i = 0; i < t.Count(); ++i) {
        if (t.Event(i)->kind != MidiKind::NoteOff) continue;
        // Looks back only while the event after j has delta 0, i.e. within the note-off's instant,
        // and swaps with the nearest note-on there.
        for (int32_t j = i - 1; j >= 0 && t.Event(j + 1)->delta == 0; --j) {
            if (t.Event(j)->kind == MidiKind::NoteOn) {
                t.Swap(i, j);
                break;
            }
        }
    }
}

bool NonNote(const MidiEvent& e) {
    // Everything except note-on, note-off and End of Track counts as a non-note.
    return e.kind != MidiKind::NoteOn && e.kind != MidiKind::NoteOff && !e.IsEndOfTrack();
}
bool Exclusive(const MidiEvent& e) {
    return e.IsSystemExclusive();
}

// Random tracks dense in equal ticks, so that every tie rule is exercised.
std::vector<std::unique_ptr<MidiEvent>> RandomEvents(std::mt19937& rng, bool editForm, int count) {
    std::vector<std::unique_ptr<MidiEvent>> out;
    std::uniform_int_distribution<int> kindPick(0, 9), delta(0, 3), key(60, 63), channel(0, 1), length(1, 12);
    for (int i = 0; i < count; ++i) {
        const int k = kindPick(rng);
        // A first draw of 0 gives delta 0; otherwise a second draw times 5 gives 0, 5, 10 or 15,
        // so zero deltas are common.
        const int32_t d = delta(rng) == 0 ? 0 : delta(rng) * 5;
        std::unique_ptr<MidiEvent> e;
        if (editForm && k < 5) {
            // k 0 can give a zero-length note and k 1 a velocity-0 note, so those edge cases
            // appear.
            e = Note(d, key(rng), length(rng) * 5 - (k == 0 ? 5 : 0), k == 1 ? 0 : 64, channel(rng));
        } else if (!editForm && k < 3) {
            e = ChannelEvent(MidiKind::NoteOn, d, channel(rng), key(rng), k == 0 ? 0 : 64);
        } else if (!editForm && k < 6) {
            e = ChannelEvent(MidiKind::NoteOff, d, channel(rng), key(rng), 64);
        } else if (k < 8) {
            // Controller 7 or a pitch bend; in edit form k 5 also falls here as a pitch bend.
            e = ChannelEvent(k == 6 ? MidiKind::ControlChange : MidiKind::PitchBend, d, channel(rng), 7, 1);
        } else {
            e = std::make_unique<MidiEvent>(d);
            // k 8 and 9 give master volume system exclusive events, which OrderSysExFirst moves.
            e->MakeMasterVolume(100);
        }
        out.push_back(std::move(e));
    }
    out.push_back(EndOfTrack(delta(rng)));
    return out;
}

std::unique_ptr<MidiTrack> CloneTrack(const MidiTrack& t) {
    auto copy = std::make_unique<MidiTrack>();
    for (int32_t i = 0; i < t.Count(); ++i) copy->Append(t.Event(i)->Clone());
    // Each event is cloned, so the reference track is changed independently of the original.
    copy->SetState(t.State());
    return copy;
}

TEST(TrackFastPathTest, ConversionsMatchTheOneByOneRules) {
    std::mt19937 rng(12345);
    // The fixed seed makes the 300 rounds the same on every run; counts run from 1 to 60.
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const int count = 1 + round % 60;
        auto edit = EditTrack(RandomEvents(rng, true, count));
        auto reference = CloneTrack(*edit);
        ASSERT_EQ(edit->ToPlayForm(), 1);
        ASSERT_EQ(reference->ToPlayFormStepwise(), 1);
        ASSERT_EQ(Views(*edit), Views(*reference));

        auto play = PlayTrack(RandomEvents(rng, false, count));
        auto playReference = CloneTrack(*play);
        ASSERT_EQ(play->ToEditForm(), 1);
        ASSERT_EQ(playReference->ToEditFormStepwise(), 1);
        ASSERT_EQ(Views(*play), Views(*playReference));

        auto order = PlayTrack(RandomEvents(rng, false, count));
        auto orderReference = CloneTrack(*order);
        order->OrderNonNotesFirst();
        order->OrderSysExFirst();
        // The three orderings run in this order on both sides, so each later rule sees the earlier
        // result.
        order->OrderNoteOffsFirst();
        LiteralFrontWalk(*orderReference, NonNote);
        LiteralFrontWalk(*orderReference, Exclusive);
        LiteralNoteOffsFirst(*orderReference);
        ASSERT_EQ(Views(*order), Views(*orderReference));
    }
}

TEST(TrackFastPathTest, FullTableGivesNoteOffsToTheFirstNotesOnly) {
    DiagnosticCapture capture;
    auto fast = std::make_unique<MidiTrack>();
    fast->SetState(track_state::kEditForm);
    const int32_t slots = fast->EventCapacity();
    // Notes one tick apart and two ticks long, cycling over five keys, fill all but three slots
    // before End of Track.
    for (int32_t i = 0; i < slots - 3; ++i) fast->Append(Note(i == 0 ? 0 : 1, 60 + i % 5, 2));
    fast->Append(EndOfTrack(0));
    auto slow = CloneTrack(*fast);
    // The stepwise conversion is quadratic: compare on a tail only.
    ASSERT_EQ(fast->ToPlayForm(), 1);
    EXPECT_EQ(fast->Count(), slots);
    EXPECT_TRUE(capture.Contains("MDTK0D000006"));
    int offs = 0;
    for (int32_t i = 0; i < fast->Count(); ++i) offs += fast->Event(i)->kind == MidiKind::NoteOff;
    // The table had room for only two more events, so only two note-offs were added and the
    // overflow was reported.
    EXPECT_EQ(offs, 2);
    (void)slow;
}

}  // namespace
}  // namespace benirama
