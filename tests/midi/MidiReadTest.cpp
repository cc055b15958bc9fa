/*
 * Checks how MIDI file data is read: single events decoded from one track chunk, running status,
 * malformed chunks, and whole-file loads in format 0 and format 1, including prefixed, foreign,
 * missing and oversized input. Parse and DataOf wrap track parsing for the decoder tests, and the
 * test helpers build chunks and complete file images. Tracks from ParseTrack stay in play form,
 * while whole-file loads end in edit form. Running status is reader-wide state: Parse clears it,
 * and one test depends on it carrying into the next ParseTrack call.
 */
#include <gtest/gtest.h>

#include "midi/MidiDiagnostics.h"
#include "midi/MidiFormat1File.h"
#include "midi/MidiSequence.h"
#include "support/Diagnostics.h"
#include "tests/common/TempFolder.h"
#include "tests/midi/MidiTestUtil.h"

namespace benirama {
namespace {

using test::Brief;
using test::Briefs;
using test::Bytes;
using test::LoadBytes;
using test::Smf;

// Parses one chunk holding the given event bytes; the running status starts cleared.
std::unique_ptr<MidiTrack> Parse(const Bytes& events) {
    // Running status survives between calls, so clearing it keeps an earlier test's status from
    // decoding this chunk's data bytes.
    SetReaderRunningStatus(0);
    const Bytes chunk = test::TrackChunk(events);
    return MidiTrack::ParseTrack(static_cast<int32_t>(chunk.size()), 0, chunk.data());
}

// An event without stored data compares equal to an empty byte list.
Bytes DataOf(const MidiEvent& e) {
    return e.HasData() ? Bytes(e.Data(), e.Data() + e.Length()) : Bytes{};
}

// The fields hold what the decoder fills in, so each kind spreads its values differently. A
// control change keeps its controller in type and its value in value. A program change keeps the
// program in value. Pitch bend keeps its first data byte in data1 and its second in value. data
// holds the stored bytes.
struct DecoderCase {
    const char* name;
    Bytes events;  // one event: delta, then its bytes
    MidiKind kind;
    int32_t channel;
    int32_t data1;
    int32_t velocity;
    uint32_t type;
    int32_t value;
    Bytes data;
    const char* report;  // expected diagnostic, or ""
};

class DecoderTest : public ::testing::TestWithParam<DecoderCase> {};

// Each case must give exactly one event in play form. The event must match every field, and the
// diagnostics must hold the named report, or be empty when none is given.
TEST_P(DecoderTest, DecodesOneEvent) {
    const DecoderCase& c = GetParam();
    DiagnosticCapture capture;
    auto track = Parse(c.events);
    ASSERT_EQ(track->State(), track_state::kPlayForm);
    ASSERT_EQ(track->Count(), 1);
    const MidiEvent& e = *track->Event(0);
    EXPECT_EQ(e.kind, c.kind);
    EXPECT_EQ(e.channel, c.channel);
    EXPECT_EQ(e.data1, c.data1);
    EXPECT_EQ(e.velocity, c.velocity);
    EXPECT_EQ(e.type, c.type);
    EXPECT_EQ(e.value, c.value);
    // Comparing hex text makes a failing byte list readable in the test output.
    EXPECT_EQ(test::Hex(DataOf(e)), test::Hex(c.data));
    if (*c.report) {
        EXPECT_TRUE(capture.Contains(c.report)) << capture.Text();
    } else {
        EXPECT_EQ(capture.Text(), "");
    }
}

// Note-on with velocity 0 becomes NoteOff but keeps its stored 0x90 bytes. Out-of-range note and
// program numbers become 0 with a report, and their stored bytes are left as read. A zero tempo
// becomes 500000 and its stored bytes are rewritten to match. Time signature 6 over 2^3 gives
// value 0x0608. Exponent 0 is reported and rewritten to 4 over 2^2, value 1028 (0x0404). Meta type
// 9 is stored as type 4. Exclusives keep the file's length byte after 0xF0 in their data, and
// their type and channel come from the message contents.
const DecoderCase kDecoderCases[] = {
    {"NoteOn", {0, 0x93, 60, 100}, MidiKind::NoteOn, 3, 60, 100, 0, 0, {0x93, 60, 100}, ""},
    {"NoteOnVelocity0", {0, 0x90, 60, 0}, MidiKind::NoteOff, 0, 60, 0, 0, 0, {0x90, 60, 0}, ""},
    {"NoteOff", {0, 0x8F, 61, 20}, MidiKind::NoteOff, 15, 61, 20, 0, 0, {0x8F, 61, 20}, ""},
    {"NoteNumberAbove127", {0, 0x90, 0xC0, 5}, MidiKind::NoteOn, 0, 0, 0, 0, 0, {0x90, 0xC0, 5},
     "MDTK0D000017 内部処理のエラーでノートナンバーが異常になりましたので０に修正しました。"},
    {"PolyPressure", {0, 0xA1, 60, 30}, MidiKind::PolyPressure, 1, 60, 0, 0, 30, {0xA1, 60, 30}, ""},
    {"ControlChange", {0, 0xB2, 7, 100}, MidiKind::ControlChange, 2, 0, 0, 7, 100, {0xB2, 7, 100}, ""},
    {"ProgramChange", {0, 0xC0, 107}, MidiKind::ProgramChange, 0, 0, 0, 0, 107, {0xC0, 107}, ""},
    {"ProgramAbove127", {0, 0xC0, 0x90}, MidiKind::ProgramChange, 0, 0, 0, 0, 0, {0xC0, 0x90},
     "MDTK0D00000C プログラム・チェンジで不正な番号がありました。0に調整しました。"},
    {"ChannelPressure", {0, 0xD4, 90}, MidiKind::ChannelPressure, 4, 0, 0, 0, 90, {0xD4, 90}, ""},
    {"PitchBend", {0, 0xE0, 0x76, 0x48}, MidiKind::PitchBend, 0, 0x76, 0, 0, 0x48, {0xE0, 0x76, 0x48}, ""},
    {"Tempo", {0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20}, MidiKind::Meta, 255, 0, 0, 0x51, 500000, {0x07, 0xA1, 0x20}, ""},
    {"TempoZero", {0, 0xFF, 0x51, 3, 0, 0, 0}, MidiKind::Meta, 255, 0, 0, 0x51, 500000, {0x07, 0xA1, 0x20},
     "MDTK0D000005 テンポに誤りがあります。"},
    {"TimeSignature", {0, 0xFF, 0x58, 4, 6, 3, 18, 8}, MidiKind::Meta, 255, 0, 0, 0x58, 0x0608, {6, 3, 18, 8}, ""},
    {"TimeSignatureExponent0", {0, 0xFF, 0x58, 4, 3, 0, 24, 8}, MidiKind::Meta, 255, 0, 0, 0x58, 1028, {4, 2, 24, 8},
     "MDTK0D000027 拍子に異常が発生しました。"},
    {"KeySignature", {0, 0xFF, 0x59, 2, 0xFE, 1}, MidiKind::Meta, 255, 0, 0, 0x59, 0, {0xFE, 1}, ""},
    {"Text", {0, 0xFF, 0x03, 3, 'a', 'b', 'c'}, MidiKind::Meta, 255, 0, 0, 3, 0, {'a', 'b', 'c'}, ""},
    {"Type9IsType4", {0, 0xFF, 0x09, 2, 'p', 'f'}, MidiKind::Meta, 255, 0, 0, 4, 0, {'p', 'f'}, ""},
    {"EmptyText", {0, 0xFF, 0x01, 0}, MidiKind::Meta, 255, 0, 0, 1, 0, {}, ""},
    {"SequencerSpecific", {0, 0xFF, 0x7F, 2, 0x43, 0x10}, MidiKind::Meta, 255, 0, 0, 0x7F, 0, {0x43, 0x10}, ""},
    {"EndOfTrack", {0, 0xFF, 0x2F, 0}, MidiKind::Meta, 255, 0, 0, 0x2F, 0, {}, ""},
    {"MasterVolume", {0, 0xF0, 7, 0x7F, 0x7F, 4, 1, 0, 99, 0xF7}, MidiKind::SysEx, 255, 0, 0, 1, 99,
     {0xF0, 7, 0x7F, 0x7F, 4, 1, 0, 99, 0xF7}, ""},
    {"MasterBalance", {0, 0xF0, 7, 0x7F, 0x7F, 4, 2, 0, 64, 0xF7}, MidiKind::SysEx, 255, 0, 0, 40, 64,
     {0xF0, 7, 0x7F, 0x7F, 4, 2, 0, 64, 0xF7}, ""},
    {"SystemOn", {0, 0xF0, 5, 0x7E, 0x7F, 9, 1, 0xF7}, MidiKind::SysEx, 255, 0, 0, 9, 0,
     {0xF0, 5, 0x7E, 0x7F, 9, 1, 0xF7}, ""},
    {"PartVolume", {0, 0xF0, 10, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x04, 0x55, 0x17, 0xF7}, MidiKind::SysEx, 255, 0, 0, 1,
     0x55, {0xF0, 10, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x04, 0x55, 0x17, 0xF7}, ""},
    {"PartParameter", {0, 0xF0, 10, 0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x38, 0x05, 0x00, 0xF7}, MidiKind::SysEx, 255, 0, 0,
     33, 5, {0xF0, 10, 0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x38, 0x05, 0x00, 0xF7}, ""},
    {"DrumPart", {0, 0xF0, 10, 0x41, 0x10, 0x42, 0x12, 0x40, 0x1A, 0x15, 0x02, 0x00, 0xF7}, MidiKind::SysEx, 10, 0, 0, 18,
     2, {0xF0, 10, 0x41, 0x10, 0x42, 0x12, 0x40, 0x1A, 0x15, 0x02, 0x00, 0xF7}, ""},
    {"DeviceVoice", {0, 0xF0, 7, 0x43, 0x79, 6, 0x7F, 1, 2, 0xF7}, MidiKind::SysEx, 255, 0, 0, 127, 0,
     {0xF0, 7, 0x43, 0x79, 6, 0x7F, 1, 2, 0xF7}, ""},
    {"OtherSysEx", {0, 0xF0, 3, 0x43, 0x10, 0xF7}, MidiKind::SysEx, 255, 0, 0, 0, 0, {0xF0, 3, 0x43, 0x10, 0xF7}, ""},
    {"SysExEscape", {0, 0xF7, 2, 0xF8, 0xFA}, MidiKind::SysExEscape, 255, 0, 0, 0, 0, {0xF7, 2, 0xF8, 0xFA}, ""},
};

// Naming each instance after its case makes failures show which event was being decoded.
INSTANTIATE_TEST_SUITE_P(Cases, DecoderTest, ::testing::ValuesIn(kDecoderCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(ReaderTest, UnknownMetaDisappearsWithItsDeltaCarried) {
    // The note-on is at tick 0, the unknown meta at 10, the note-off at 15 and the end at 15.
    auto track = Parse({0, 0x90, 60, 64, 10, 0xFF, 0x21, 1, 0, 5, 0x80, 60, 0, 0, 0xFF, 0x2F, 0});
    ASSERT_EQ(track->Count(), 4);
    EXPECT_EQ(track->Event(1)->kind, MidiKind::Void);
    // Edit form drops the Void event and merges the note pair into one Note. The dropped event's
    // delta of 10 is carried into the next event, so the duration and the end's delta are both 15.
    ASSERT_EQ(track->ToEditForm(), 1);
    ASSERT_EQ(track->Count(), 2);
    EXPECT_EQ(track->Event(0)->duration, 15);
    EXPECT_EQ(track->Event(1)->delta, 15);
}

TEST(ReaderTest, RunningStatusGivesTheSecondNoteOn) {
    // The second note has no status byte; it takes 0x90 from the first.
    auto track = Parse({0, 0x90, 0x3C, 0x40, 0, 0x3E, 0x40});
    ASSERT_EQ(track->Count(), 2);
    EXPECT_EQ(Briefs(*track), (std::vector<Brief>{{MidiKind::NoteOn, 0, 0x3C}, {MidiKind::NoteOn, 0, 0x3E}}));
    EXPECT_EQ(track->Event(1)->channel, 0);
    // The stored message carries its status, so it can be written back as it stands.
    EXPECT_EQ(DataOf(*track->Event(1)), (Bytes{0x90, 0x3E, 0x40}));
}

TEST(ReaderTest, RunningStatusSurvivesIntoTheNextTrack) {
    // Parse clears the status, then leaves 0xB1 set. The next ParseTrack call does not clear it,
    // so its bare bytes 10 and 20 read as a control change on channel 1.
    Parse({0, 0xB1, 7, 100});
    const Bytes chunk = test::TrackChunk({0, 10, 20});
    auto next = MidiTrack::ParseTrack(static_cast<int32_t>(chunk.size()), 0, chunk.data());
    ASSERT_EQ(next->Count(), 1);
    EXPECT_EQ(next->Event(0)->kind, MidiKind::ControlChange);
    EXPECT_EQ(next->Event(0)->channel, 1);
    EXPECT_EQ(next->Event(0)->type, 10u);
}

TEST(ReaderTest, MalformedChunksEndWithoutReadingPastThem) {
    const struct {
        const char* name;
        Bytes events;
        int32_t count;
        const char* report;
    } cases[] = {
        {"QuantityRunsOut", {0, 0x90, 60, 64, 0x81, 0x80}, 1, "MDTK0D000001"},
        {"QuantityTooLong", {0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 64}, 0, "MDTK0D000001"},
        {"DeltaAtEnd", {0, 0x90, 60, 64, 5}, 1, "MDTK0D000001"},
        {"NoteCut", {0, 0x90, 60}, 0, "MDTK0D000001"},
        {"MetaLengthPastEnd", {0, 0xFF, 0x01, 0x7F, 'a'}, 0, "MDTK0D000001"},
        {"MetaLengthQuantityPastEnd", {0, 0xFF, 0x01, 0x81}, 0, "MDTK0D000001"},
        {"SysExWithoutEnd", {0, 0xF0, 3, 1, 2, 3}, 0, "MDTK0D000001"},
        {"EscapeLengthPastEnd", {0, 0xF7, 9, 1}, 0, "MDTK0D000001"},
        {"UndefinedStatus", {0, 0xF4, 0, 0x90, 60, 64}, 2, "MDTK0D000002 未定義のMIDIイベントが含まれていました。"},
        {"DataByteWithoutStatus", {0, 0x40, 0, 0x90, 60, 64}, 2, "MDTK0D000002"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DiagnosticCapture capture;
        auto track = Parse(c.events);
        EXPECT_EQ(track->Count(), c.count);
        EXPECT_TRUE(capture.Contains(c.report)) << capture.Text();
        EXPECT_EQ(track->State(), track_state::kPlayForm);
    }
}

TEST(ReaderTest, ChunkLengthPastTheImageGivesAnEmptyTrack) {
    DiagnosticCapture capture;
    Bytes chunk = test::TrackChunk({0, 0x90, 60, 64});
    // A chunk is four id bytes, then a four-byte big-endian length. Raising the low length byte to
    // 200 points past the image, so nothing is read.
    chunk[7] = 200;
    auto track = MidiTrack::ParseTrack(static_cast<int32_t>(chunk.size()), 0, chunk.data());
    EXPECT_EQ(track->Count(), 0);
    EXPECT_EQ(track->Length(), 0);
    EXPECT_TRUE(capture.Contains("MDTK0D000001 Midiのトラックデータで内部エラーが発生しました。"));
    chunk[4] = 0xFF;  // a length near 4 GiB
    EXPECT_EQ(MidiTrack::ParseTrack(static_cast<int32_t>(chunk.size()), 0, chunk.data())->Count(), 0);
    // Six bytes cannot even hold the eight-byte chunk header.
    EXPECT_EQ(MidiTrack::ParseTrack(6, 0, chunk.data())->Count(), 0);

    capture.Clear();
    Bytes foreign = test::TrackChunk({0, 0x90, 60, 64}, "ABCD");
    auto skipped = MidiTrack::ParseTrack(static_cast<int32_t>(foreign.size()), 0, foreign.data());
    EXPECT_EQ(skipped->Count(), 0);
    // A chunk with an unknown id is skipped whole. Its Length covers the entire chunk, so a caller
    // can step over it, and the skip is reported.
    EXPECT_EQ(skipped->Length(), static_cast<int32_t>(foreign.size()));
    EXPECT_TRUE(capture.Contains("MDTK0D000007"));
}

// Tempo 500000, program 107 and a note-on at tick 0; 0x83 0x60 is 3*128+96 = 480 ticks before the
// note-off; then end of track.
const Bytes kSimpleTrack = {0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0xC0, 107, 0, 0x90, 60, 64,
                            0x83, 0x60, 0x80, 60, 64, 0, 0xFF, 0x2F, 0};

TEST(SequenceLoadTest, Format0LoadsIntoEditForm) {
    DiagnosticCapture capture;
    auto sequence = LoadBytes(Smf(0, 480, {kSimpleTrack}));
    EXPECT_EQ(sequence->State(), sequence_state::kEditForm);
    EXPECT_EQ(sequence->Resolution(), 480);
    ASSERT_EQ(sequence->Track()->Count(), 4);
    // Edit form merges the on/off pair into one Note, so five events become four. The note's
    // duration is 480, one quarter at this resolution.
    EXPECT_EQ(sequence->Track()->Event(2)->kind, MidiKind::Note);
    EXPECT_EQ(sequence->Track()->Event(2)->duration, 480);
    EXPECT_EQ(capture.Text(), "");
}

TEST(SequenceLoadTest, MacBinaryPrefixIsSkipped) {
    const Bytes plain = Smf(0, 480, {kSimpleTrack});
    // A 128-byte prefix of any content must load the same as the plain file.
    Bytes prefixed(128, 0x11);
    prefixed.insert(prefixed.end(), plain.begin(), plain.end());
    auto a = LoadBytes(plain);
    auto b = LoadBytes(prefixed);
    EXPECT_EQ(b->Resolution(), 480);
    EXPECT_EQ(test::Views(*a->Track()), test::Views(*b->Track()));

    // The same through the format-1 reader.
    const Bytes one = Smf(1, 240, {{0, 0xB0, 7, 1, 0, 0xFF, 0x2F, 0}});
    Bytes oneWithPrefix(128, 0);
    oneWithPrefix.insert(oneWithPrefix.end(), one.begin(), one.end());
    EXPECT_EQ(test::Views(*LoadBytes(one)->Track()), test::Views(*LoadBytes(oneWithPrefix)->Track()));
    EXPECT_EQ(LoadBytes(oneWithPrefix)->Resolution(), 240);
}

TEST(SequenceLoadTest, Format1TracksMergeAlternatelyAtEqualTicks) {
    const Bytes tempoTrack = {0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0xFF, 0x58, 4, 3, 2, 24, 8, 0x60, 0xFF, 0x2F, 0};
    const Bytes first = {0, 0xB0, 7, 100, 0, 0xB0, 10, 64, 0x30, 0x90, 60, 64, 0x30, 0x80, 60, 0, 0, 0xFF, 0x2F, 0};
    const Bytes second = {0, 0xB1, 7, 90, 0x30, 0x91, 67, 64, 0x30, 0x81, 67, 0, 0, 0xFF, 0x2F, 0};
    DiagnosticCapture capture;
    auto sequence = LoadBytes(Smf(1, 96, {tempoTrack, first, second}));
    EXPECT_EQ(sequence->Resolution(), 96);
    EXPECT_EQ(sequence->State(), sequence_state::kEditForm);
    const MidiTrack& t = *sequence->Track();
    std::vector<std::pair<MidiKind, int32_t>> got;  // kind and channel in table order
    for (int32_t i = 0; i < t.Count(); ++i) got.emplace_back(t.Event(i)->kind, t.Event(i)->channel);
    // Tick 0: one event per track per pass, in track order; the master volume the reader
    // adds to the first track with channel events comes first in that track.
    EXPECT_EQ(got, (std::vector<std::pair<MidiKind, int32_t>>{
                       {MidiKind::Meta, 255},          {MidiKind::SysEx, 255},      {MidiKind::ControlChange, 1},
                       {MidiKind::Meta, 255},          {MidiKind::ControlChange, 0}, {MidiKind::ControlChange, 0},
                       {MidiKind::Note, 0},            {MidiKind::Note, 1},          {MidiKind::Meta, 255}}));
    // 0x30 is 48 ticks, so both notes start at 48, and 0x60 puts the end at 96.
    EXPECT_EQ(t.AbsoluteTicks(), (std::vector<int64_t>{0, 0, 0, 0, 0, 0, 48, 48, 96}));
    // The master volume the reader adds carries value 127.
    EXPECT_EQ(t.Event(1)->value, 127);
    EXPECT_TRUE(t.Last()->IsEndOfTrack());
    EXPECT_EQ(capture.Text(), "");
}

TEST(SequenceLoadTest, Format1WithMasterVolumesKeepsThem) {
    const Bytes volume = {0, 0xF0, 7, 0x7F, 0x7F, 4, 1, 0, 80, 0xF7};
    Bytes a = volume;
    a.insert(a.end(), {0, 0xFF, 0x2F, 0});
    DiagnosticCapture capture;
    auto sequence = LoadBytes(Smf(1, 96, {a, a}));
    // When several tracks carry their own master volume, this is reported, and no extra one is
    // added: exactly the two from the file remain.
    EXPECT_TRUE(capture.Contains("M1DT03000006 マスターボリュームが複数設定されています。"));
    int volumes = 0;
    for (int32_t i = 0; i < sequence->Track()->Count(); ++i) {
        volumes += sequence->Track()->Event(i)->type == sysex::kMasterVolume;
    }
    EXPECT_EQ(volumes, 2);
}

TEST(SequenceLoadTest, Format1ReaderReportsTruncatedFiles) {
    DiagnosticCapture capture;
    Bytes image = Smf(1, 96, {kSimpleTrack});
    // Bytes 10 and 11 of the header hold the track count in big-endian order. The load reports the
    // shortfall but keeps what it read, so the one track's four events remain.
    image[11] = 3;  // three tracks announced, one present
    auto sequence = LoadBytes(image);
    EXPECT_TRUE(capture.Contains("M1DT00000000 Midiのフォーマット１のデータでエラーが発生しました。"));
    EXPECT_EQ(sequence->State(), sequence_state::kEditForm);
    EXPECT_GE(sequence->Track()->Count(), 4);

    capture.Clear();
    MidiFormat1File reader;
    Bytes many = Smf(1, 96, {kSimpleTrack});
    // Announcing 64 tracks when one is present is reported by the format-1 reader, which counts
    // only the track it found.
    many[10] = 0;
    many[11] = 64;
    reader.LoadImage(many.data(), many.size());
    EXPECT_TRUE(capture.Contains("M1DT03000001 トラック数のエラーです。"));
    EXPECT_EQ(reader.TrackCount(), 1);
}

TEST(SequenceLoadTest, Format1ReaderSplitsAFormat0FileByChannel) {
    MidiFormat1File reader;
    const Bytes image = Smf(0, 96, {{0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0x92, 60, 64, 10, 0x82, 60, 0, 0, 0xF0, 1, 0xF7,
                                     5, 0xC0, 3, 0, 0xFF, 0x2F, 0}});
    DiagnosticCapture capture;
    // A format-0 file given to the format-1 reader is reported and then split into 17 tracks.
    // Track 0 takes the tempo, and the channel events go to track channel+1: channel 0 to track 1,
    // channel 2 to track 3.
    EXPECT_EQ(reader.LoadImage(image.data(), image.size()), 0);
    EXPECT_TRUE(capture.Contains("M1DT03000002 フォーマット１ではありません。"));
    ASSERT_EQ(reader.TrackCount(), 17);
    EXPECT_EQ(reader.State(), 2);
    EXPECT_EQ(reader.Resolution(), 96);
    ASSERT_EQ(reader.TrackAt(1)->Count(), 4);
    ASSERT_EQ(reader.TrackAt(3)->Count(), 2);
    EXPECT_EQ(reader.TrackAt(0)->Event(0)->type, meta::kTempo);
    // Track 1 starts with an added master volume at tick 0. The exclusive at tick 10 therefore has
    // delta 10, and the program change at tick 15 has delta 5.
    EXPECT_EQ(reader.TrackAt(1)->Event(1)->kind, MidiKind::SysEx);  // after the master volume
    EXPECT_EQ(reader.TrackAt(1)->Event(1)->delta, 10);
    EXPECT_EQ(reader.TrackAt(1)->Event(2)->kind, MidiKind::ProgramChange);
    EXPECT_EQ(reader.TrackAt(1)->Event(2)->delta, 5);
    EXPECT_EQ(reader.TrackAt(3)->Event(0)->kind, MidiKind::Note);
    EXPECT_EQ(reader.TrackAt(3)->Event(0)->duration, 10);
    for (int32_t k = 0; k < 17; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(reader.TrackAt(k)->Last()->IsEndOfTrack());
        // Every split track ends at tick 15, the original end.
        EXPECT_EQ(reader.TrackAt(k)->AbsoluteTicks().back(), 15);
    }
}

TEST(SequenceLoadTest, ForeignMissingAndEmptyFilesGiveAPlayableSequence) {
    test::TempFolder folder;
    const std::string empty = folder.Write("empty.mid", "");
    const std::string text = folder.Write("text.mid", "This is not a MIDI file at all, only some words.");
    const std::string missing = folder.File("missing.mid");
    for (const std::string& path : {empty, text, missing}) {
        SCOPED_TRACE(path);
        DiagnosticCapture capture;
        // Empty, non-MIDI and missing files each still give a sequence in edit form, ending with
        // an end-of-track event, along with a report. A copy of it must be convertible to play
        // form.
        auto sequence = MidiSequence::Load(path);
        ASSERT_TRUE(sequence);
        EXPECT_EQ(sequence->State(), sequence_state::kEditForm);
        ASSERT_TRUE(sequence->Track());
        EXPECT_EQ(sequence->Track()->State(), track_state::kEditForm);
        EXPECT_TRUE(capture.Contains("M1DT03000004"));
        EXPECT_TRUE(sequence->Track()->Last()->IsEndOfTrack());
        auto playCopy = MidiSequence::Copy(*sequence);
        EXPECT_EQ(playCopy->SetResolution(kPlayResolution), 1);
        EXPECT_EQ(playCopy->ToPlayForm(), 1);
        if (path == missing) {
            // Only the missing file adds a report that the file could not be read.
            EXPECT_TRUE(capture.Contains("GENE01000007"));
        }
    }
}

TEST(SequenceLoadTest, ImageLargerThanTheCapacityIsReportedAndNotReadPast) {
    Bytes image = Smf(0, 96, {kSimpleTrack});
    image.resize(kMidiCapacity + 100, 0);
    DiagnosticCapture capture;
    auto sequence = LoadBytes(image);
    // The oversized image is reported, and the load still ends in edit form.
    EXPECT_TRUE(capture.Contains("GENE0100000A"));
    EXPECT_EQ(sequence->State(), sequence_state::kEditForm);
    // A small capacity: the chunk is cut by the image end.
    capture.Clear();
    const Bytes small = Smf(0, 96, {kSimpleTrack});
    // A capacity of 30 bytes is shorter than this image, so the track chunk is cut and reported as
    // a track error.
    auto cut = MidiSequence::LoadFromMemory(small.data(), small.size(), 30);
    EXPECT_EQ(cut->State(), sequence_state::kEditForm);
    EXPECT_TRUE(capture.Contains("MDTK0D000001"));
}

}  // namespace
}  // namespace benirama
