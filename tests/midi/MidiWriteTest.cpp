/*
 * Checks what MidiSequence::Save writes. It covers exact bytes for small songs and single events,
 * variable-length deltas, the order of events at one tick, and that save, load and save again
 * gives the same file. It also covers saving from play and raw form, from a track with no end, to
 * an unwritable path and with an oversized track. WriteTest gives each test a temporary folder and
 * a Save helper that expects success, and tests that look only at events cut the file with
 * TrackEvents. The last test hands the written file to python3 with mido as a second reader, when
 * that is available.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "midi/MidiSequence.h"
#include "support/Diagnostics.h"
#include "tests/common/TempFolder.h"
#include "tests/midi/MidiTestUtil.h"

namespace benirama {
namespace {

using test::Brief;
using test::Briefs;
using test::Bytes;
using test::Hex;

// Reads the file as text and copies it byte for byte, so the result can be hexed and compared.
Bytes ReadAll(const std::string& path) {
    const std::string text = test::TempFolder::Read(path);
    return Bytes(text.begin(), text.end());
}

// The events of the track chunk of a written format-0 file.
Bytes TrackEvents(const Bytes& file) {
    // The 22 bytes are the 14-byte header plus the 8-byte MTrk id and length. A file no longer
    // than that yields no events.
    return file.size() > 22 ? Bytes(file.begin() + 22, file.end()) : Bytes{};
}

class WriteTest : public ::testing::Test {
protected:
    std::string Save(MidiSequence& sequence, const char* name = "out.mid") {
        const std::string path = folder.File(name);
        // This is EXPECT rather than ASSERT, so a failed save still returns the path and the test
        // goes on to show what was written.
        EXPECT_EQ(sequence.Save(path), 1);
        return path;
    }
    test::TempFolder folder;
};

TEST_F(WriteTest, TheSmallestSongIsWrittenByteForByte) {
    auto sequence = MidiSequence::CreateEmpty();
    MidiTrack& t = *sequence->Track();
    t.AddTempo(500000);
    t.AddProgramChange(0, 107);
    t.AddNote(0, 0, 60, 64, 480);
    t.AddEndOfTrack(0);
    DiagnosticCapture capture;
    const Bytes file = ReadAll(Save(*sequence));
    // Resolution 03 C0 is 960 and the tempo 500000 is 07 A1 20. The 480-tick note length becomes
    // the two-byte delta 83 60 (3 × 128 + 96), and the note off carries velocity 40. The chunk
    // length 23 counts exactly the event bytes that follow.
    EXPECT_EQ(Hex(file), Hex({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x03, 0xC0, 'M', 'T', 'r', 'k', 0, 0, 0, 23,
                              0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xC0, 0x6B, 0x00, 0x90, 0x3C, 0x40,
                              0x83, 0x60, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00}));
    // A clean write reports no diagnostics at all.
    EXPECT_EQ(capture.Text(), "");
    // The sequence is back in edit form, parsed from what was written.
    EXPECT_EQ(sequence->State(), sequence_state::kEditForm);
    // After the reload there are four events: the tempo, the program change, the note with its
    // duration of 480 restored, and the end of track.
    ASSERT_EQ(sequence->Track()->Count(), 4);
    EXPECT_EQ(sequence->Track()->Event(2)->duration, 480);
}

TEST_F(WriteTest, EventBytesByKind) {
    const struct {
        const char* name;
        MidiKind kind;
        int32_t channel, data1, velocity;
        uint32_t type;
        int32_t value;
        Bytes data;
        Bytes expected;
    } cases[] = {
        {"NoteOffVelocity64", MidiKind::NoteOff, 2, 60, 0, 0, 0, {}, {0x82, 60, 64}},
        {"NoteOn", MidiKind::NoteOn, 15, 61, 100, 0, 0, {}, {0x9F, 61, 100}},
        {"NoteOutOfRange", MidiKind::NoteOn, 0, 200, 100, 0, 0, {}, {0x90, 0, 100}},
        {"PolyPressureFromData", MidiKind::PolyPressure, 1, 60, 0, 0, 5, {0xA1, 60, 5}, {0xA1, 60, 5}},
        {"ControlChange", MidiKind::ControlChange, 3, 0, 0, 7, 99, {}, {0xB3, 7, 99}},
        {"ProgramChange", MidiKind::ProgramChange, 0, 0, 0, 0, 107, {}, {0xC0, 107}},
        {"ChannelPressure", MidiKind::ChannelPressure, 4, 0, 0, 0, 30, {}, {0xD4, 30}},
        {"PitchBend", MidiKind::PitchBend, 0, 0x76, 0, 0, 0x48, {}, {0xE0, 0x76, 0x48}},
        {"SysEx", MidiKind::SysEx, 255, 0, 0, 9, 0, {0xF0, 5, 0x7E, 0x7F, 9, 1, 0xF7}, {0xF0, 5, 0x7E, 0x7F, 9, 1, 0xF7}},
        {"Text", MidiKind::Meta, 255, 0, 0, 1, 0, {'h', 'i'}, {0xFF, 1, 2, 'h', 'i'}},
        {"Tempo", MidiKind::Meta, 255, 0, 0, 0x51, 857000, {}, {0xFF, 0x51, 3, 0x0D, 0x13, 0xA8}},
        {"TimeSignature", MidiKind::Meta, 255, 0, 0, 0x58, 0x0304, {3, 2, 18, 8}, {0xFF, 0x58, 4, 3, 2, 18, 8}},
        {"KeySignature", MidiKind::Meta, 255, 0, 0, 0x59, 0, {0xFD, 0}, {0xFF, 0x59, 2, 0xFD, 0}},
        {"EndOfTrack", MidiKind::Meta, 255, 0, 0, 0x2F, 0, {}, {0xFF, 0x2F, 0}},
    };
    // Each row sets the event fields directly and checks both the count EncodeEvent returns and
    // the bytes it appends. The rows show several rules: a note off with velocity 0 is written
    // with 64, and a note number above the range becomes 0. Poly pressure is taken from the data
    // bytes, and a control change uses type as its controller. Meta events put type and length
    // before their data, and a tempo is written as three big-endian bytes (857000 is 0D 13 A8).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MidiEvent e;
        e.kind = c.kind;
        e.channel = c.channel;
        e.data1 = c.data1;
        e.velocity = c.velocity;
        e.type = c.type;
        e.value = c.value;
        e.SetData(c.data.data(), static_cast<int32_t>(c.data.size()));
        std::vector<uint8_t> out;
        EXPECT_EQ(MidiTrack::EncodeEvent(e, out), static_cast<int32_t>(c.expected.size()));
        EXPECT_EQ(Hex(out), Hex(c.expected));
    }
    // Channel 16 lies outside the four-bit channel field, so encoding it must raise the channel
    // diagnostic. The Note kind must then encode to zero bytes and raise its own diagnostic.
    DiagnosticCapture capture;
    MidiEvent bad;
    bad.kind = MidiKind::ControlChange;
    bad.channel = 16;
    std::vector<uint8_t> out;
    MidiTrack::EncodeEvent(bad, out);
    EXPECT_TRUE(capture.Contains("MDTK0D000003 チャネルに誤りがあります。"));
    bad.kind = MidiKind::Note;
    EXPECT_EQ(MidiTrack::EncodeEvent(bad, out), 0);
    EXPECT_TRUE(capture.Contains("MDTK0D000002"));
}

TEST_F(WriteTest, PlaceholderAndLongDeltas) {
    auto sequence = MidiSequence::CreateEmpty();
    MidiTrack& t = *sequence->Track();
    t.AddNote(0, 0, 0, 0, 3720);  // a rest
    // The rest writes no bytes, yet this delta counts from the rest's start. The note therefore
    // lands at tick 3840, written as 9E 00 (30 × 128).
    t.AddNote(0, 3840, 62, 64, 360);
    // This note starts at tick 16384, and its written delta is measured from the previous note off
    // at 4200.
    t.AddNote(0, 16384 - 3840, 64, 64, 360);
    t.AddEndOfTrack(0);
    const Bytes events = TrackEvents(ReadAll(Save(*sequence)));
    EXPECT_EQ(Hex(events), Hex({0x9E, 0x00, 0x90, 62, 64, 0x82, 0x68, 0x80, 62, 64,  // 3840, then 360
                                0xDF, 0x18, 0x90, 64, 64,                           // 12544 - 360 = 12184
                                0x82, 0x68, 0x80, 64, 64, 0x00, 0xFF, 0x2F, 0x00}));

    auto far = MidiSequence::CreateEmpty();
    // 16384 is 2 to the 14th, the first delta that needs three bytes: 81 80 00.
    far->Track()->AddNote(0, 16384, 60, 64, 10);
    far->Track()->AddEndOfTrack(0);
    const Bytes farEvents = TrackEvents(ReadAll(Save(*far, "far.mid")));
    EXPECT_EQ(Hex(Bytes(farEvents.begin(), farEvents.begin() + 6)), Hex({0x81, 0x80, 0x00, 0x90, 60, 64}));
}

TEST_F(WriteTest, CanonicalOrderAtOneTick) {
    auto sequence = MidiSequence::CreateEmpty();
    MidiTrack& t = *sequence->Track();
    t.AddNote(0, 0, 60, 64, 480);
    t.AddNote(0, 480, 62, 64, 480);  // starts where the first ends
    t.AddProgramChange(0, 5);        // added after the note, at the same tick
    t.AddEndOfTrack(480);
    const Bytes events = TrackEvents(ReadAll(Save(*sequence)));
    // At tick 480 the bytes show the program change first, then the first note's off, then the
    // second note's on, whatever order they were added in. The end of track follows at tick 960,
    // where the second note ends.
    EXPECT_EQ(Hex(events), Hex({0x00, 0x90, 60, 64, 0x83, 0x60, 0xC0, 5, 0x00, 0x80, 60, 64, 0x00, 0x90, 62, 64,
                                0x83, 0x60, 0x80, 62, 64, 0x00, 0xFF, 0x2F, 0x00}));
}

TEST_F(WriteTest, SaveLoadSaveIsTheIdentity) {
    auto sequence = MidiSequence::CreateEmpty();
    MidiTrack& t = *sequence->Track();
    t.AddTempo(857000);
    t.AddProgramChange(0, 107);
    t.AddPitchBendRange(0, 0, 12);
    for (int i = 0; i < 40; ++i) t.AddNote(0, i == 0 ? 0 : 320, 60 + i % 12, i % 7 == 3 ? 0 : 64, 200 + (i % 3) * 60);
    for (int i = 0; i < 20; ++i) t.AddPitchBendAt((i % 4) * 100.0, 12, 0, i * 640 + (i % 2) * 120);
    t.AddNote(0, 100, 67, 64, 500);
    t.AddEndOfTrack(0);
    // Saving the same sequence twice must not depend on any state left by the first save.
    const Bytes first = ReadAll(Save(*sequence, "a.mid"));
    const Bytes again = ReadAll(Save(*sequence, "b.mid"));
    EXPECT_EQ(Hex(first), Hex(again));
    auto loaded = MidiSequence::Load(folder.File("a.mid"));
    // Passing false drops event payloads from the comparison, so the loaded track must match field
    // by field on everything else.
    EXPECT_EQ(test::Views(*loaded->Track(), false), test::Views(*sequence->Track(), false));
    // Saving the reloaded sequence closes the loop: its bytes must equal the first file.
    const Bytes third = ReadAll(Save(*loaded, "c.mid"));
    EXPECT_EQ(Hex(first), Hex(third));
}

TEST_F(WriteTest, PlayFormAndRawSequencesSave) {
    auto sequence = MidiSequence::CreateEmpty();
    sequence->Track()->AddNote(0, 0, 60, 64, 10);
    sequence->Track()->AddEndOfTrack(0);
    // Saving from play form writes the file but leaves the sequence in play form, with its note
    // ons in place.
    ASSERT_EQ(sequence->ToPlayForm(), 1);
    const Bytes fromPlay = ReadAll(Save(*sequence, "play.mid"));
    EXPECT_EQ(sequence->State(), sequence_state::kPlayForm);
    EXPECT_EQ(sequence->Track()->Event(0)->kind, MidiKind::NoteOn);
    // Serialize drops the track, giving kRaw and a null Track(). Saving then writes the same bytes
    // as the save from play form.
    ASSERT_EQ(sequence->Serialize(), 1);
    EXPECT_EQ(sequence->State(), sequence_state::kRaw);
    EXPECT_EQ(sequence->Track(), nullptr);
    EXPECT_EQ(Hex(ReadAll(Save(*sequence, "raw.mid"))), Hex(fromPlay));
}

TEST_F(WriteTest, TrackWithoutEndOfTrackGivesHeaderOnly) {
    DiagnosticCapture capture;
    auto sequence = MidiSequence::CreateEmpty();
    // A track holding only a control change, with no end of track, cannot be written as a chunk.
    auto cc = std::make_unique<MidiEvent>();
    cc->kind = MidiKind::ControlChange;
    cc->channel = 0;
    sequence->Track()->Append(std::move(cc));
    EXPECT_EQ(sequence->Save(folder.File("bad.mid")), 0);
    // Only the 14-byte header reaches the file. Save returns 0 and the sequence stays in edit
    // form.
    EXPECT_EQ(ReadAll(folder.File("bad.mid")).size(), 14u);
    EXPECT_TRUE(capture.Contains("MDTK0D000001"));
    EXPECT_EQ(sequence->State(), sequence_state::kEditForm);
}

TEST_F(WriteTest, UnwritablePathIsReportedAndTheSequenceSurvives) {
    DiagnosticCapture capture;
    auto sequence = MidiSequence::CreateEmpty();
    sequence->Track()->AddNote(0, 0, 60, 64, 10);
    sequence->Track()->AddEndOfTrack(0);
    // The folders do not exist inside the temporary folder, so opening the file fails. The
    // sequence keeps its two events and its edit form.
    EXPECT_EQ(sequence->Save(folder.File("no/such/folder/x.mid")), 0);
    EXPECT_TRUE(capture.Contains("GENE01000007"));
    EXPECT_EQ(sequence->State(), sequence_state::kEditForm);
    EXPECT_EQ(sequence->Track()->Count(), 2);
}

TEST_F(WriteTest, OversizedTrackIsCutAndStillClosed) {
    DiagnosticCapture capture;
    auto sequence = MidiSequence::CreateEmpty();
    MidiTrack& t = *sequence->Track();
    // The test relies on these roughly 540000 bytes of events exceeding kMidiCapacity.
    for (int i = 0; i < 60000; ++i) t.AddNote(0, 1, 60 + i % 20, 100, 1);  // ~9 bytes per note
    t.AddEndOfTrack(0);
    // Save still reports success although the track is cut. The capacity diagnostic is raised, the
    // file fits kMidiCapacity and ends with an end of track, and the track in memory ends with one
    // too.
    EXPECT_EQ(sequence->Save(folder.File("big.mid")), 1);
    EXPECT_TRUE(capture.Contains("MDTK0D00001A データの追加に失敗しました。"));
    const Bytes file = ReadAll(folder.File("big.mid"));
    EXPECT_LE(file.size(), kMidiCapacity);
    EXPECT_EQ(Hex(Bytes(file.end() - 3, file.end())), "FF 2F 00");
    EXPECT_TRUE(sequence->Track()->Last()->IsEndOfTrack());
}

// Another reader must accept what we write: the file goes through python3-mido.
TEST_F(WriteTest, AnotherReaderSeesTheSameMusic) {
    // std::system returns non-zero when python3 is missing or mido cannot be imported, and then
    // the test is skipped rather than failed.
    if (std::system("/usr/bin/python3 -c 'import mido' >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "/usr/bin/python3 cannot import mido (Debian package python3-mido); the check is skipped";
    }
    auto sequence = MidiSequence::CreateEmpty();
    MidiTrack& t = *sequence->Track();
    t.AddTempo(857000);
    t.AddProgramChange(0, 107);
    t.AddPitchBendRange(0, 0, 12);
    t.AddNote(0, 0, 62, 64, 360);
    t.AddNote(0, 480, 67, 64, 360);
    t.AddNote(0, 0, 71, 64, 360);  // second note of a double stop
    t.AddNote(0, 480, 0, 0, 840);  // rest
    t.AddPitchBendAt(200, 12, 0, 480 + 120);
    t.AddPitchBendAt(0, 12, 0, 960);
    t.AddNote(0, 960, 64, 64, 360);
    t.AddEndOfTrack(0);
    const std::string path = Save(*sequence, "mido.mid");

    // The path is wrapped in single quotes for the shell. BENIRAMA_SOURCE_DIR is a string literal
    // joined to its neighbours at compile time.
    const std::string command = "/usr/bin/python3 " BENIRAMA_SOURCE_DIR "/tests/midi/check_smf_with_mido.py '" + path + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> lines;
    char buffer[256];
    // A line of 255 characters or more would arrive as two entries, because fgets stops at the
    // buffer size.
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        lines.push_back(line);
    }
    // A non-zero exit status from the script fails the test even when the lines match.
    EXPECT_EQ(::pclose(pipe), 0);
    // Both lists are sorted, so only the set of reported facts matters, not the order in which the
    // script prints them.
    std::sort(lines.begin(), lines.end());
    // Ticks are absolute at 960 per quarter. The double stop of 67 and 71 spans 480 to 840, and
    // the rest writes nothing. The last note starts 960 after the rest began at 960, so it runs
    // from 1920 to 2280, where the track ends. The bends sit at the absolute ticks 600 and 960
    // given to AddPitchBendAt.
    std::vector<std::string> expected = {
        "header 0 960 1",   "tempo 0 857000",    "program 0 0 107",   "bend 600 0 2284", "bend 960 0 0",
        "note 0 360 0 62 64", "note 480 840 0 67 64", "note 480 840 0 71 64", "note 1920 2280 0 64 64", "end 2280",
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace benirama
