/*
 * Checks how a song grid becomes a MIDI track. Each test builds a song with MakeSong and SetSlots
 * and converts it with BuildSongSequence. It then compares the track, printed by Describe as
 * "<tick> <what>" lines, with the expected text. Body drops the five header events, so most tests
 * compare only notes, bends and End of Track. The last test writes a real file with
 * ConvertSongToMidi and has an outside reader, python3 with mido, report what it finds.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "midi/MidiSequence.h"
#include "score/ScoreToMidi.h"
#include "tests/common/TempFolder.h"
#include "tests/score/SongTestUtil.h"

namespace benirama {
namespace {

using test::MakeSong;
using test::SetSlots;

// The track as one line per event: "<tick> <what>", in table order.
std::vector<std::string> Describe(const MidiSequence& sequence) {
    std::vector<std::string> lines;
    const MidiTrack& track = *sequence.Track();
    // AbsoluteTicks gives one tick per event, in the same order as Event(i), so each line carries
    // its absolute tick rather than a delta.
    const std::vector<int64_t> ticks = track.AbsoluteTicks();
    for (int32_t i = 0; i < track.Count(); ++i) {
        const MidiEvent& e = *track.Event(i);
        std::ostringstream line;
        line << ticks[static_cast<size_t>(i)] << ' ';
        switch (e.kind) {
        case MidiKind::Note:
            line << "note " << e.data1 << " v" << e.velocity << " d" << e.duration;
            break;
        case MidiKind::PitchBend:
            line << "bend " << e.PitchBendAmount();
            break;
        case MidiKind::ProgramChange:
            line << "program " << e.value;
            break;
        case MidiKind::ControlChange:
            line << "cc " << e.type << '=' << e.value;
            break;
        case MidiKind::Meta:
            // End of Track is a meta event, but it prints as plain "end" so the expected lists
            // need not spell out its type and value.
            if (e.IsEndOfTrack()) {
                line << "end";
            } else {
                line << "meta " << e.type << ' ' << e.value;
            }
            break;
        // Any kind not listed prints as its number, so an unexpected event makes the comparison
        // fail instead of vanishing.
        default:
            line << "kind " << static_cast<int>(e.kind);
        }
        lines.push_back(line.str());
    }
    return lines;
}

// The events after tempo, program and bend range.
std::vector<std::string> Body(const CSongData& song, int32_t tempo = 120) {
    // The header is five events, as HeaderEventsAndAnEmptyGrid shows: tempo, program, CC 101, CC
    // 100 and CC 6 (bend range 12 semitones).
    std::vector<std::string> all = Describe(*BuildSongSequence(song, kKotoProgram, 0, tempo));
    EXPECT_GE(all.size(), 5u);
    return {all.begin() + 5, all.end()};
}

// Builds a word whose first three fields are note, second note and push, with the rest zero;
// Note(62, 2) is note 62 with push 2.
constexpr int32_t Note(int32_t note, int32_t push = 0, int32_t note2 = 0) {
    return EncodeNoteWord({note, note2, push, 0, 0, 0});
}

TEST(ScoreToMidi, HeaderEventsAndAnEmptyGrid) {
    auto song = MakeSong(1, 4);
    for (int c = 0; c < 8; ++c) SetSlots(*song, c, {SLOT_HOLD, SLOT_HOLD, SLOT_NONE});
    // A grid without any event: only tempo, program, bend range and End of Track.
    EXPECT_EQ(Describe(*BuildSongSequence(*song, kKotoProgram, 0, 120)),
              (std::vector<std::string>{"0 meta 81 500000", "0 program 107", "0 cc 101=0", "0 cc 100=0",
                                        "0 cc 6=12", "0 end"}));
    // The tempo meta value comes out as (60000 / tempo) * 1000 with integer division: 60000 / 120
    // = 500 gives 500000, and 60000 / 70 = 857 gives 857000, not 857142.
    EXPECT_EQ(Describe(*BuildSongSequence(*song, kKotoProgram, 0, 70))[0], "0 meta 81 857000");
}

// A 4/4 measure has eight cells of 480 ticks. Each eighth note sounds for 480 - 120 = 360 ticks
// and resets the bend to the centre value 8192.
TEST(ScoreToMidi, EightEighthNotes) {
    auto song = MakeSong(1, 4);
    for (int c = 0; c < 8; ++c) SetSlots(*song, c, {Note(62), SLOT_HOLD, SLOT_NONE});
    std::vector<std::string> expected;
    for (int i = 0; i < 8; ++i) {
        expected.push_back(std::to_string(480 * i) + " note 62 v64 d360");
        expected.push_back(std::to_string(480 * i) + " bend 8192");
    }
    // End of Track sits at the tick of the last event (3360), not at the end of the measure
    // (3840).
    expected.push_back("3360 end");
    EXPECT_EQ(Body(*song), expected);
}

TEST(ScoreToMidi, RestsCarryTimeAndDoubleStopsSoundTogether) {
    auto song = MakeSong(2, 4);  // measure 1 is a whole-measure rest
    SetSlots(*song, 8, {Note(62, 0, 67), SLOT_HOLD, SLOT_NONE});
    // A triplet cell: three sixteenth-triplet notes of 160 ticks.
    SetSlots(*song, 9, {Note(64), Note(65), Note(67)});
    // The whole-measure rest becomes a velocity-0 note 0 lasting 3840 - 120 = 3720. The double
    // stop gives two notes at the same tick, and each triplet note lasts 160 - 120 = 40.
    EXPECT_EQ(Body(*song), (std::vector<std::string>{
                               "0 note 0 v0 d3720",
                               "3840 note 62 v64 d360",
                               "3840 note 67 v64 d360",
                               "3840 bend 8192",
                               "4320 note 64 v64 d40",
                               "4320 bend 8192",
                               "4480 note 65 v64 d40",
                               // The last event lasts to the end of the song: 160 + 6 cells, less 120.
                               "4640 note 67 v64 d2920",
                               "4640 end",
                           }));
}

// A bend offset is 8192 * cents / 1200 for the 12-semitone range, truncated: 200 cents gives 1365
// and 100 cents gives 682.67, which becomes 682.
TEST(ScoreToMidi, PushesBendByTheirSemitones) {
    auto song = MakeSong(1, 4);
    SetSlots(*song, 0, {Note(62, 2), SLOT_HOLD, SLOT_NONE});  // push of a whole tone at the pluck
    // Push 6 bends 120 ticks after the pluck (480 to 600), while push 2 bends at the pluck itself.
    SetSlots(*song, 1, {Note(62, 6), SLOT_HOLD, SLOT_NONE});  // delayed whole-tone push
    SetSlots(*song, 2, {Note(62, 1), SLOT_HOLD, SLOT_NONE});  // half tone
    // The last note runs from 1440 to the measure end at 3840, less 120, which gives 2280.
    SetSlots(*song, 3, {Note(62), SLOT_HOLD, SLOT_NONE});
    for (int c = 4; c < 8; ++c) SetSlots(*song, c, {SLOT_HOLD, SLOT_HOLD, SLOT_NONE});
    EXPECT_EQ(Body(*song), (std::vector<std::string>{
                               "0 note 62 v64 d360",
                               "0 bend 9557",  // 8192 + 1365: 200 cents of a 1200-cent range
                               "480 note 62 v64 d360",
                               "480 bend 8192",  // back to the centre at the pluck ...
                               "600 bend 9557",  // ... and the push a thirty-second later
                               "960 note 62 v64 d360",
                               "960 bend 8874",  // 8192 + 682
                               "1440 note 62 v64 d2280",
                               "1440 bend 8192",
                               "1440 end",
                           }));
}

// The push-only event at cell 5 (tick 2400) adds only a bend. Note 64 keeps its tick of 480 and
// lasts 3840 - 120 - 480 = 3240, and End of Track follows the later bend.
TEST(ScoreToMidi, TheLastNoteStaysAtItsTickBehindALaterBend) {
    auto song = MakeSong(1, 4);
    SetSlots(*song, 0, {Note(62), SLOT_HOLD, SLOT_NONE});
    SetSlots(*song, 1, {Note(64), SLOT_HOLD, SLOT_NONE});
    for (int c = 2; c < 8; ++c) SetSlots(*song, c, {SLOT_HOLD, SLOT_HOLD, SLOT_NONE});
    // A push-only event bends the sounding note three cells later.
    SetSlots(*song, 5, {EncodeNoteWord({0, 0, 2, 0, 0, 0}), SLOT_HOLD, SLOT_NONE});
    EXPECT_EQ(Body(*song), (std::vector<std::string>{
                               "0 note 62 v64 d360",
                               "0 bend 8192",
                               "480 note 64 v64 d3240",
                               "480 bend 8192",
                               "2400 bend 9557",
                               "2400 end",
                           }));
}

// Slot values that are negative, or a note number beyond the MIDI range, must not reach the track.
// Every note line must show either 0 (a rest) or the one valid note 62.
TEST(ScoreToMidi, DamagedSlotsPlayAsRests) {
    auto song = MakeSong(1, 2);
    SetSlots(*song, 0, {-7, SLOT_HOLD, -9});       // repaired to a rest in an undivided cell
    SetSlots(*song, 1, {Note(62), SLOT_HOLD, SLOT_NONE});
    SetSlots(*song, 2, {SLOT_NONE, SLOT_HOLD, SLOT_NONE});  // -3 in slot 0: no note number
    SetSlots(*song, 3, {Note(200), SLOT_HOLD, SLOT_NONE});  // no MIDI data byte holds 200
    const std::vector<std::string> body = Body(*song);
    for (const std::string& line : body) {
        const size_t at = line.find("note ");
        if (at == std::string::npos) continue;
        // Reads the number that follows "note " in the line.
        const int note = std::atoi(line.c_str() + at + 5);
        EXPECT_TRUE(note == 0 || note == 62) << line;
    }
}

// What python3-mido reads from the file we write: notes, bends, tempo and program.
TEST(ScoreToMidi, AnotherReaderSeesWhatTheSongHolds) {
    // The comparison needs the system python3 with mido, so the test is skipped rather than failed
    // when it is absent.
    if (std::system("/usr/bin/python3 -c 'import mido' >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "/usr/bin/python3 cannot import mido (Debian package python3-mido)";
    }
    auto song = MakeSong(2, 4);
    SetSlots(*song, 8, {Note(62, 2), SLOT_HOLD, SLOT_NONE});
    SetSlots(*song, 9, {Note(64, 0, 69), SLOT_HOLD, SLOT_NONE});
    test::TempFolder temp;
    const std::string path = temp.File("play.dat");
    // ConvertSongToMidi returns 1 when the file was written; tempo 90 gives the meta value 60000 /
    // 90 = 666, times 1000.
    ASSERT_EQ(ConvertSongToMidi(path, kKotoProgram, 0, 90, *song), 1);

    const std::string command =
        "/usr/bin/python3 " BENIRAMA_SOURCE_DIR "/tests/midi/check_smf_with_mido.py '" + path + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    // pclose gives the script's exit status; when it is nonzero, the output is printed to explain
    // why.
    ASSERT_EQ(::pclose(pipe), 0) << out;
    // mido reports the bend relative to the centre (1365, where our table shows 9557). The double
    // stop ends at 7680 - 120 = 7560, the end of measure two.
    EXPECT_EQ(out,
              "header 0 960 1\n"
              "tempo 0 666000\n"
              "program 0 0 107\n"
              "bend 3840 0 1365\n"
              "note 3840 4200 0 62 64\n"
              "bend 4320 0 0\n"
              "note 4320 7560 0 69 64\n"
              "note 4320 7560 0 64 64\n"
              "end 7560\n");
}

}  // namespace
}  // namespace benirama
