/*
 * Checks single MidiEvent objects, MidiTrack editing and building, measure length and the
 * diagnostic reporters. Tracks hold events with relative deltas; AbsoluteTicks sums them, so the
 * track tests state their expectations as absolute ticks and check that inserts, removals and
 * purges leave the other events at their times. Reports are caught with DiagnosticCapture and
 * matched by their code or full text.
 */
#include <gtest/gtest.h>

#include "midi/MidiDiagnostics.h"
#include "midi/MidiSequence.h"
#include "support/Diagnostics.h"
#include "tests/midi/MidiTestUtil.h"

namespace benirama {
namespace {

using test::Bytes;
using test::Briefs;
using test::ChannelEvent;
using test::EndOfTrack;

Bytes DataOf(const MidiEvent& e) {
    // An event without a data block compares as an empty byte list.
    return e.HasData() ? Bytes(e.Data(), e.Data() + e.Length()) : Bytes{};
}

TEST(MidiEventTest, NewEventIsEmptyWithoutChannel) {
    // The constructor argument is the delta.
    MidiEvent e(7);
    EXPECT_EQ(e.kind, MidiKind::Void);
    EXPECT_EQ(e.delta, 7);
    EXPECT_EQ(e.channel, kNoChannel);
    EXPECT_FALSE(e.HasData());
    EXPECT_EQ(e.Length(), 0);
}

TEST(MidiEventTest, TempoAndMasterVolumeCarryTheirBytes) {
    MidiEvent tempo;
    tempo.MakeTempo(500000);
    EXPECT_EQ(tempo.kind, MidiKind::Meta);
    EXPECT_EQ(tempo.type, meta::kTempo);
    EXPECT_EQ(tempo.value, 500000);
    // 500000 is 0x07A120, stored as three big-endian bytes.
    EXPECT_EQ(DataOf(tempo), (Bytes{0x07, 0xA1, 0x20}));

    MidiEvent volume;
    volume.MakeMasterVolume(100);
    EXPECT_EQ(volume.kind, MidiKind::SysEx);
    EXPECT_EQ(volume.type, sysex::kMasterVolume);
    EXPECT_EQ(volume.value, 100);
    // The 0x07 after F0 counts the seven bytes that follow; the volume goes in the byte before F7,
    // after a 00.
    EXPECT_EQ(DataOf(volume), (Bytes{0xF0, 0x07, 0x7F, 0x7F, 0x04, 0x01, 0x00, 100, 0xF7}));
}

TEST(MidiEventTest, PitchBendIsClampedToFourteenBits) {
    const struct {
        int32_t amount;
        int in;
        int32_t value, data1;
    } cases[] = {{8192, 1, 64, 0}, {16383, 1, 127, 127}, {20000, 0, 127, 127}, {-5, 0, 0, 0}, {8192 + 1142, 1, 72, 118}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        MidiEvent e;
        EXPECT_EQ(e.SetPitchBend(c.amount), c.in);
        EXPECT_EQ(e.value, c.value);
        EXPECT_EQ(e.data1, c.data1);
    }
}

TEST(MidiEventTest, DataBlockHasEightZeroSpareBytes) {
    DiagnosticCapture capture;
    MidiEvent e;
    const uint8_t bytes[] = {1, 2, 3};
    e.SetData(bytes, 3);
    // Three data bytes plus eight spare ones: indices 3 to 10 read as zero without a report.
    for (int i = 3; i < 11; ++i) EXPECT_EQ(e.GetByte(i), 0) << i;
    EXPECT_EQ(e.GetByte(1), 2);
    EXPECT_TRUE(capture.Text().empty());
    // Index 11 is past the spare bytes: it reads 0 and is reported.
    EXPECT_EQ(e.GetByte(11), 0);
    EXPECT_TRUE(capture.Contains("MUEV06000002"));

    e.PutByte(20, 9);  // grows the block
    // Growing keeps the earlier bytes, and the eight spare bytes follow the new end, so index 28
    // still reads zero.
    EXPECT_EQ(e.Length(), 21);
    EXPECT_EQ(e.GetByte(0), 1);
    EXPECT_EQ(e.GetByte(20), 9);
    EXPECT_EQ(e.GetByte(28), 0);

    e.SetData(bytes, 0);  // n = 0 changes nothing
    EXPECT_EQ(e.Length(), 21);

    MidiEvent none;
    capture.Clear();
    // Without a data block PutByte reports and creates none.
    none.PutByte(0, 1);
    EXPECT_FALSE(none.HasData());
    EXPECT_TRUE(capture.Contains("MUEV06000002"));
}

TEST(MidiEventTest, LargeDataIsKeptAndReported) {
    DiagnosticCapture capture;
    Bytes big(300, 0x55);
    MidiEvent e;
    e.SetData(big.data(), 300);
    EXPECT_EQ(DataOf(e), big);
    // 300 bytes are reported as large but kept whole.
    EXPECT_TRUE(capture.Contains("MUEV06000001"));
    auto copy = e.Clone();
    EXPECT_EQ(DataOf(*copy), big);
    // The clone owns its own copy of the bytes.
    EXPECT_NE(copy->Data(), e.Data());
    capture.Clear();
    // A null source returns 0 and is reported.
    EXPECT_EQ(e.CopyFrom(nullptr), 0);
    EXPECT_TRUE(capture.Contains("MDEV00000000 MidiEventでエラーが発生しました。"));
}

// Fixture for track editing; each controller's number is its position in Build, so its type tells
// where it started after moves.
class TrackTest : public ::testing::Test {
protected:
    // Events at the given absolute ticks (controllers numbered by position), then End of
    // Track at endTick.
    void Build(std::vector<int32_t> ticks, int32_t endTick) {
        track = std::make_unique<MidiTrack>();
        track->SetState(track_state::kEditForm);
        int32_t previous = 0;
        for (size_t i = 0; i < ticks.size(); ++i) {
            // Absolute ticks turn into deltas from the previous event.
            track->Append(ChannelEvent(MidiKind::ControlChange, ticks[i] - previous, 0, static_cast<int32_t>(i), 0));
            previous = ticks[i];
        }
        track->Append(EndOfTrack(endTick - previous));
    }
    std::vector<int64_t> Ticks() const { return track->AbsoluteTicks(); }
    int PositionOfMarker() const {
        for (int32_t i = 0; i < track->Count(); ++i) {
            if (track->Event(i)->kind == MidiKind::PitchBend) return i;
        }
        return -1;
    }
    // A pitch bend, so PositionOfMarker can find it among the controllers.
    std::unique_ptr<MidiEvent> Marker() { return ChannelEvent(MidiKind::PitchBend, 0, 0, 0, 64); }

    std::unique_ptr<MidiTrack> track;
};

TEST_F(TrackTest, InsertAtTimeModeOneGoesAfterEventsAtTheTick) {
    Build({0, 100, 100, 100, 200}, 300);
    // Events at tick 100 sit at indices 1 to 3; mode 1 puts the marker after them at 4, and the
    // return value is that index.
    ASSERT_EQ(track->InsertAtTime(100, Marker(), 1), 4);
    EXPECT_EQ(PositionOfMarker(), 4);
    EXPECT_EQ(Ticks(), (std::vector<int64_t>{0, 100, 100, 100, 100, 200, 300}));
}

TEST_F(TrackTest, InsertAtTimeModeTwoGoesBeforeEventsAtTheTick) {
    Build({0, 100, 100, 100, 200}, 300);
    // Mode 2 puts it before them, at index 1.
    ASSERT_EQ(track->InsertAtTime(100, Marker(), 2), 1);
    EXPECT_EQ(Ticks(), (std::vector<int64_t>{0, 100, 100, 100, 100, 200, 300}));
}

TEST_F(TrackTest, InsertAtTimeBetweenEventsSplitsTheDelta) {
    Build({0, 100, 200}, 300);
    // The marker takes 50 from tick 100 and the next event keeps the remaining 50, so 200 stays.
    ASSERT_EQ(track->InsertAtTime(150, Marker(), 1), 2);
    EXPECT_EQ(track->Event(2)->delta, 50);
    EXPECT_EQ(track->Event(3)->delta, 50);
    EXPECT_EQ(Ticks(), (std::vector<int64_t>{0, 100, 150, 200, 300}));
}

TEST_F(TrackTest, InsertAtTimeBeyondTheEndStaysBeforeEndOfTrack) {
    Build({0, 100}, 300);
    ASSERT_EQ(track->InsertAtTime(250, Marker(), 1), 2);
    EXPECT_EQ(Ticks(), (std::vector<int64_t>{0, 100, 250, 300}));
    // Past the End of Track, which then moves to the tick.
    ASSERT_EQ(track->InsertAtTime(500, Marker(), 1), 3);
    // The End of Track delta becomes 0 so it sits at 500 too, still last.
    EXPECT_EQ(Ticks(), (std::vector<int64_t>{0, 100, 250, 500, 500}));
    EXPECT_TRUE(track->Last()->IsEndOfTrack());
}

TEST_F(TrackTest, InsertAtTimeModeOneStopsBeforeEndOfTrackAtTheTick) {
    Build({0, 100}, 100);
    // Mode 1 passes the controller at 100 but still stops before End of Track at that tick.
    ASSERT_EQ(track->InsertAtTime(100, Marker(), 1), 2);
    EXPECT_TRUE(track->Last()->IsEndOfTrack());
    EXPECT_EQ(Ticks(), (std::vector<int64_t>{0, 100, 100, 100}));
}

TEST_F(TrackTest, InsertAtTimeIntoEmptyTrack) {
    track = std::make_unique<MidiTrack>();
    ASSERT_EQ(track->InsertAtTime(77, Marker(), 1), 0);
    // In an empty track the delta is the tick itself.
    EXPECT_EQ(track->Event(0)->delta, 77);
}

TEST_F(TrackTest, RemoveAtKeepsTheTimesOfTheOthers) {
    Build({10, 30, 60}, 100);
    // The removed event's delta 20 is added to the next one, so it stays at 60.
    ASSERT_EQ(track->RemoveAt(1), 1);
    EXPECT_EQ(Ticks(), (std::vector<int64_t>{10, 60, 100}));
    ASSERT_EQ(track->RemoveAt(track->Count() - 1), 1);  // the last one drops its delta
    EXPECT_EQ(Ticks(), (std::vector<int64_t>{10, 60}));
}

TEST_F(TrackTest, SwapKeepsDeltasAtTheirPositions) {
    Build({10, 30}, 100);
    // Events change places but each position keeps its delta: type 1 now has delta 10, type 0 has
    // 20.
    ASSERT_EQ(track->Swap(0, 1), 1);
    EXPECT_EQ(track->Event(0)->delta, 10);
    EXPECT_EQ(track->Event(0)->type, 1u);
    EXPECT_EQ(track->Event(1)->delta, 20);
    EXPECT_EQ(track->Event(1)->type, 0u);
}

TEST_F(TrackTest, PurgeCarriesDeltasOfVoidEvents) {
    Build({10, 30, 60, 90}, 100);
    track->Event(1)->kind = MidiKind::Void;
    track->Event(2)->kind = MidiKind::Void;
    track->Event(4)->kind = MidiKind::Void;  // trailing: its delta goes with it
    // Void events 1 and 2 pass deltas 20 and 30 on to event 3, keeping it at 90.
    track->Purge();
    EXPECT_EQ(Ticks(), (std::vector<int64_t>{10, 90}));
}

TEST_F(TrackTest, AppendToFullTableIsRefused) {
    DiagnosticCapture capture;
    track = std::make_unique<MidiTrack>();
    const int32_t slots = track->EventCapacity();
    // The table holds 131072 events.
    ASSERT_EQ(slots, 131072);
    for (int32_t i = 0; i < slots; ++i) track->Append(std::make_unique<MidiEvent>(1));
    EXPECT_TRUE(capture.Text().empty());
    EXPECT_EQ(track->Append(std::make_unique<MidiEvent>(1)), -1);
    EXPECT_EQ(track->Count(), slots);
    EXPECT_TRUE(capture.Contains("MDTK0D000006 データの量が多すぎます。"));
    capture.Clear();
    track->SetState(track_state::kEditForm);
    track->AddNote(0, 0, 60, 64, 10);  // silently ignored when full
    EXPECT_EQ(track->Count(), slots);
    EXPECT_TRUE(capture.Text().empty());
    // Insertions into a full table also return -1.
    EXPECT_EQ(track->InsertAt(0, 2, std::make_unique<MidiEvent>()), -1);
    EXPECT_EQ(track->InsertAtTime(5, std::make_unique<MidiEvent>(), 1), -1);
}

TEST(TrackBuildingTest, BuildingOperations) {
    DiagnosticCapture capture;
    auto sequence = MidiSequence::CreateEmpty();
    MidiTrack& t = *sequence->Track();
    // Tempo 0 is reported and 500000 is stored instead.
    t.AddTempo(0);
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{
                                   "MDTK0D000015 Midiのトラックデータでテンポデータの異常が検出されました。"}));
    EXPECT_EQ(t.Event(0)->value, 500000);
    t.AddProgramChange(0, 107);
    EXPECT_EQ(t.Event(1)->kind, MidiKind::ProgramChange);
    EXPECT_EQ(t.Event(1)->value, 107);
    // Adds three controllers, 101 and 100 then 6, the RPN select and data entry pair; only the
    // first gets the delta of 5.
    t.AddPitchBendRange(5, 0, 12);
    ASSERT_EQ(t.Count(), 5);
    EXPECT_EQ(t.Event(2)->type, 101u);
    EXPECT_EQ(t.Event(2)->delta, 5);
    EXPECT_EQ(t.Event(3)->type, 100u);
    EXPECT_EQ(t.Event(4)->type, 6u);
    EXPECT_EQ(t.Event(4)->value, 12);
    t.AddNote(0, 0, 60, 64, 480);
    t.AddNote(0, 480, 62, 64, 480);
    t.AddEndOfTrack(480);
    t.AddEndOfTrack(0);
    // Two notes stay single events here; the second AddEndOfTrack adds nothing, as one End of
    // Track is already last.
    EXPECT_EQ(t.Count(), 8);
    EXPECT_TRUE(t.Last()->IsEndOfTrack());

    const struct {
        double cents;
        int32_t amount;
    } bends[] = {{0, 8192}, {100, 8192 + 1142}, {200, 8192 + 2284}, {300, 8192 + 3427}, {-100, 8192 - 1142}, {5000, 16383}};
    for (const auto& b : bends) {
        SCOPED_TRACE(b.cents);
        auto one = MidiSequence::CreateEmpty();
        one->Track()->AddEndOfTrack(960);
        // Inserted at tick 480 into a track whose End of Track is at 960, so the deltas split 480
        // and 480.
        one->Track()->AddPitchBendAt(b.cents, 12, 0, 480);
        ASSERT_EQ(one->Track()->Count(), 2);
        EXPECT_EQ(one->Track()->Event(0)->PitchBendAmount(), b.amount);
        EXPECT_EQ(one->Track()->Event(0)->delta, 480);
        EXPECT_EQ(one->Track()->Event(1)->delta, 480);
    }

    capture.Clear();
    // 128 is refused with a report and the count stays 8; 100 is accepted and goes in at the
    // front.
    t.AddMasterVolume(128, 0);
    EXPECT_TRUE(capture.Contains("MDTK0D000001"));
    EXPECT_EQ(t.Count(), 8);
    t.AddMasterVolume(100, 0);
    EXPECT_EQ(t.Event(0)->type, sysex::kMasterVolume);
}

TEST(TrackBuildingTest, QueriesAndMasterVolumeWarning) {
    DiagnosticCapture capture;
    MidiTrack t;
    // An empty track has no time signature, no channel and master volume -1.
    EXPECT_FALSE(t.TimeSignature().has_value());
    EXPECT_EQ(t.FirstChannel(), kNoChannel);
    EXPECT_EQ(t.MasterVolume(), -1);
    auto volume = std::make_unique<MidiEvent>();
    volume->MakeMasterVolume(90);
    t.Append(std::move(volume));
    t.Append(ChannelEvent(MidiKind::ControlChange, 0, 3, 7, 100));
    volume = std::make_unique<MidiEvent>();
    volume->MakeMasterVolume(80);
    t.Append(std::move(volume));
    volume = std::make_unique<MidiEvent>();
    volume->MakeMasterVolume(70);
    t.Append(std::move(volume));
    EXPECT_EQ(t.FirstChannel(), 3);
    // FirstChannel skips the system exclusive events; MasterVolume returns the last of the three,
    // 70, and warns that there are several.
    EXPECT_EQ(t.MasterVolume(), 70);
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"MDTK0D000011 複数のマスターボリュームが設定されています。"}));
    EXPECT_EQ(t.MasterVolume(), 70);  // once until reset
    EXPECT_EQ(capture.Lines().size(), 1u);
    ResetMidiTrackWarnings();
    t.MasterVolume();
    EXPECT_EQ(capture.Lines().size(), 2u);
    // Removes only the first master volume (90), returning 1; 0 when no event of that type exists.
    EXPECT_EQ(t.RemoveFirstSysEx(sysex::kMasterVolume), 1);
    EXPECT_EQ(t.Event(0)->kind, MidiKind::ControlChange);
    EXPECT_EQ(t.RemoveFirstSysEx(sysex::kSystemOn), 0);
}

TEST(MeasureLengthTest, FromFirstTimeSignature) {
    const struct {
        int32_t signature;  // 0: none
        int32_t resolution;
        int32_t expected;
    } cases[] = {{0, 96, 384}, {0, 960, 384}, {0x0304, 96, 288}, {0x0608, 96, 288},
                 {0x0404, 960, 3840}, {0x0404, 0, 384}, {0x0400, 96, 384}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signature);
        auto sequence = MidiSequence::CreateEmpty();
        sequence->SetResolutionValue(c.resolution);
        if (c.signature) {
            auto ts = std::make_unique<MidiEvent>();
            ts->kind = MidiKind::Meta;
            ts->type = meta::kTimeSignature;
            ts->value = c.signature;
            sequence->Track()->Append(std::move(ts));
        }
        EXPECT_EQ(sequence->MeasureLength(), c.expected);
    }
}

TEST(DiagnosticsTest, OnceReportersAndTables) {
    DiagnosticCapture capture;
    ResetMidiTrackWarnings();
    WarnMidiTrackOnce(mdtk::kEventTooLarge);
    WarnMidiTrackOnce(mdtk::kEventTooLarge);
    WarnMidiTrackOnce(mdtk::kSeveralVolumes);
    // Already warned through kSeveralVolumes, so this one prints nothing; kInternal, by contrast,
    // prints both times.
    WarnMidiTrackOnce(mdtk::kSeveralMasterVolumes);  // shares the volume flag
    WarnMidiTrackOnce(mdtk::kInternal);
    WarnMidiTrackOnce(mdtk::kInternal);
    // The direct reporter has no text for this code and prints the general track error.
    ReportMidiTrackError(mdtk::kEventTooLarge);  // unknown to the direct reporter
    ReportMidiTrackError(mdtk::kUndefinedEvent);
    ReportFormat0Error(0x04000006);
    WarnFormat0Once(m0dt::kTimeSignaturePosition);
    WarnFormat0Once(m0dt::kTimeSignaturePosition);
    WarnFormat1Once(0x0300000D);
    WarnFormat1Once(0x03000001);
    WarnFormat1TrackOnce(0x2E00001A);
    WarnFormat1TrackOnce(0x2E00001A);
    ReportChannelStateError(mdss::kTimeSignature);
    ReportChannelStateError(0x37000001);
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{
        "MDTK0D00000B サイズが大きすぎるイベントが含まれています。",
        "MDTK0D000009 複数のボリュームが設定されています。",
        "MDTK0D000001 Midiのトラックデータでエラーが発生しました。",
        "MDTK0D000001 Midiのトラックデータでエラーが発生しました。",
        "MDTK0D00000B Midiのトラックデータでエラーが発生しました。",
        "MDTK0D000002 未定義のMIDIイベントが含まれていました。",
        "M0DT04000006 Midiのフォーマット0のデータでエラーが発生しました。",
        "M0DT04000007 拍子記号の位置が異常です。",
        "M1DT0300000D 拍子記号の位置が異常です。",
        "M1DT03000001 ",
        "M1TK2E00001A 拍子記号の位置が異常です。",
        "MDSS37000002 拍子が異常です。",
        "MDSS37000001 Midiの状態把握処理でエラーが発生しました。",
    }));
    // The captured text starts with a line break, ahead of the first message.
    EXPECT_EQ(capture.Text().substr(0, 1), "\n");
    // The once flags set here would otherwise silence these warnings in later tests.
    ResetFormat1Warnings();
    ResetFormat1TrackWarnings();
    ResetFormat0Warnings();
}

}  // namespace
}  // namespace benirama
