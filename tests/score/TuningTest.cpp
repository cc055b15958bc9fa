// Tunings, string pitches and the note-to-string map of a panel.

#include <gtest/gtest.h>

#include "score/StringMap.h"
#include "score/TuningTable.h"

namespace benirama {
namespace {

// Checks the tuning table. Index 5 holds the end marker with id -1. FindTuningRow returns the row
// for a known id and row 0 for an unknown id such as 99. StringPitchOf puts string 一 at 60 plus
// the third argument, so 0 gives 60 and 2 gives 62, and it returns -1 for tuning 5, which lies
// past the listed tunings.
TEST(TuningTable, RowsNamesAndPitches) {
    EXPECT_EQ(TuningTable[5].id, -1);
    EXPECT_STREQ(TuningTable[FindTuningRow(1)].name, "雲井調子");
    EXPECT_EQ(FindTuningRow(4), 4);
    EXPECT_EQ(FindTuningRow(99), 0);
    // The loop stops at the first negative id, so the end marker and anything after it go
    // unchecked.
    for (const TuningRow& row : TuningTable) {
        if (row.id < 0) break;
        EXPECT_EQ(row.notes[0], row.notes[4]) << row.name;  // 一 and 五 share a pitch
        // 五 is the only string flagged as an alternative in every listed tuning.
        for (int j = 0; j < kStringCount; ++j) EXPECT_EQ(row.altFlags[j], j == 4 ? 1 : 0);
    }
    EXPECT_EQ(StringPitchOf(0, 0, 2), 62);
    EXPECT_EQ(StringPitchOf(0, 0, 0), 60);  // 一 sounds C4 + f
    EXPECT_EQ(StringPitchOf(2, 12, 11), 90);
    EXPECT_EQ(StringPitchOf(5, 0, 2), -1);
    EXPECT_STREQ(kStringNames13[12], "巾");
    EXPECT_STREQ(kStringNames17[16], "７");
}

// One expected choice for a note: a first and a second string, each with the semitones it must be
// pushed. A string of -1 means that no string reaches the note.
struct MapCase {
    int32_t tuning;
    int32_t note;  // at f = 2
    int32_t first;
    int32_t firstPush;
    int32_t second;
    int32_t secondPush;
};

class NoteMap : public ::testing::TestWithParam<MapCase> {};

// Each case holds at f = 2 and, two semitones higher, at f = 4.
TEST_P(NoteMap, ChoicesAtTwoFirstStringPitches) {
    const MapCase& c = GetParam();
    // Each case is run again at f = 4 with its note raised by 2. This shows that a choice depends
    // only on the note's distance from the first string. For example, {0, 62, ...} checks 62 at f
    // = 2 and 64 at f = 4, both on open 一.
    for (int32_t f : {2, 4}) {
        SCOPED_TRACE(f);
        StringMap map(180, f);
        map.SetTuning(c.tuning);
        const NoteChoice& choice = map.Choice(c.note + f - 2);
        EXPECT_EQ(choice.firstString, c.first);
        EXPECT_EQ(choice.firstPush, c.firstPush);
        EXPECT_EQ(choice.secondString, c.second);
        EXPECT_EQ(choice.secondPush, c.secondPush);
        // A case with no first string has no name to compare.
        if (c.first >= 0) {
            EXPECT_STREQ(choice.firstName, kStringNames13[c.first]);
        }
    }
}

// For 平調子 at f = 2, 62 is open 一 with open 五 as the second choice. 64 needs 六 (5) pushed one
// semitone. 50 lies below every string, and 85 is 巾 (12) pushed four.
INSTANTIATE_TEST_SUITE_P(
    EveryTuning, NoteMap,
    ::testing::Values(
        // 平調子
        MapCase{0, 62, 0, 0, 4, 0}, MapCase{0, 64, 5, 1, -1, 0}, MapCase{0, 57, 2, 0, -1, 0},
        MapCase{0, 50, -1, 0, -1, 0}, MapCase{0, 55, 1, 0, -1, 0}, MapCase{0, 81, 12, 0, -1, 0},
        MapCase{0, 85, 12, 4, -1, 0},
        // 雲井調子
        MapCase{1, 57, 2, 1, -1, 0}, MapCase{1, 61, 3, 1, -1, 0}, MapCase{1, 68, 7, 0, -1, 0},
        // 楽調子
        MapCase{2, 64, 5, 0, -1, 0}, MapCase{2, 65, 5, 1, -1, 0}, MapCase{2, 62, 0, 0, 4, 0},
        // 乃木調子
        MapCase{3, 59, 3, 0, -1, 0}, MapCase{3, 71, 8, 0, -1, 0},
        // 古今調子: 二 lies above 一, so nothing below 一 has a string
        MapCase{4, 60, -1, 0, -1, 0}, MapCase{4, 64, 5, 1, -1, 0}, MapCase{4, 62, 0, 0, 4, 0},
        MapCase{4, 67, 1, 0, 6, 0}));

// For every tuning and note, each chosen string's pitch plus its push must equal the note, and
// first-string pushes must not be negative. Moving f from 2 to 4 must shift the whole map up by
// two notes.
TEST(NoteMap, EveryChoiceReachesItsNoteAndShiftsWithTheFirstString) {
    for (int32_t tuning = 0; tuning < kTuningCount; ++tuning) {
        SCOPED_TRACE(tuning);
        StringMap d(180, 2);
        StringMap e(180, 4);
        d.SetTuning(tuning);
        e.SetTuning(tuning);
        for (int32_t n = 0; n < kNoteCount; ++n) {
            const NoteChoice& c = d.Choice(n);
            if (c.firstString >= 0) {
                EXPECT_EQ(d.Row(c.firstString).pitch + c.firstPush, n);
                EXPECT_GE(c.firstPush, 0);
            }
            if (c.secondString >= 0) {
                EXPECT_EQ(d.Row(c.secondString).pitch + c.secondPush, n);
            }
            // This skips notes whose raised value would run past the last note index.
            if (n + 2 < kNoteCount) {
                const NoteChoice& up = e.Choice(n + 2);
                EXPECT_EQ(up.firstString, c.firstString);
                EXPECT_EQ(up.secondString, c.secondString);
                EXPECT_EQ(up.firstPush, c.firstPush);
            }
        }
        // At f = 4 the lowest string sits two semitones higher, so note 0 has no string in any
        // tuning.
        EXPECT_EQ(e.Choice(0).firstString, -1);
    }
    // A default-built map gives no string for -1 or 128, so an out-of-range note is answered
    // rather than rejected.
    StringMap map;
    EXPECT_EQ(map.Choice(-1).firstString, -1);
    EXPECT_EQ(map.Choice(128).firstString, -1);
}

// With height 190 and f = 2, row 0 sits at 20, row 12 at 140, and the strings span 55 to 81.
// SetFirstStringPitch returns 1 for 4 and moves 一 to 64. It returns 0 for 12 and keeps 4. Tuning
// id 42 falls back to 0.
TEST(StringMap, RowsFollowHeightTuningAndFirstString) {
    StringMap map(190, 2);
    EXPECT_EQ(map.Row(0).position, 20);
    EXPECT_EQ(map.Row(12).position, 140);
    EXPECT_STREQ(map.Row(4).name, "五");
    EXPECT_EQ(map.Row(4).alternative, 1);
    EXPECT_EQ(map.Row(0).alternative, 0);
    EXPECT_EQ(map.LowestPitch(), 55);
    EXPECT_EQ(map.HighestPitch(), 81);
    EXPECT_EQ(map.SetFirstStringPitch(4), 1);
    EXPECT_EQ(map.Row(0).pitch, 64);
    EXPECT_EQ(map.SetFirstStringPitch(12), 0);
    EXPECT_EQ(map.firstStringPitch(), 4);
    map.SetTuning(4);
    EXPECT_EQ(map.tuningId(), 4);
    EXPECT_EQ(map.Row(1).pitch, 69);
    map.SetTuning(42);
    EXPECT_EQ(map.tuningId(), 0);
    int32_t string = 0;
    int32_t push = 0;
    // f is still 4 after both SetTuning calls, so 一 and 五 sound 64 here.
    map.StringOf(64, 1, string, push);  // 一's pitch with the alt bit: 五
    EXPECT_EQ(string, 4);
    EXPECT_EQ(push, 0);
}

// StringForPitch returns 1 and fills string and push when some string reaches the pitch. Otherwise
// it returns 0, with string -1 for 86. An open string wins over a pushed lower one. 85 is 巾 pushed
// four, the highest reachable pitch at f = 2.
TEST(StringMap, StringForPitchPrefersOpenStrings) {
    StringMap hira(180, 2);
    int32_t string = 0;
    int32_t push = 0;
    EXPECT_EQ(hira.StringForPitch(58, string, push), 1);  // 三 + 1 is 四 open
    EXPECT_EQ(string, 3);
    EXPECT_EQ(push, 0);
    EXPECT_EQ(hira.StringForPitch(62, string, push), 1);
    EXPECT_EQ(string, 0);
    EXPECT_EQ(hira.StringForPitch(85, string, push), 1);
    EXPECT_EQ(string, 12);
    EXPECT_EQ(push, 4);
    EXPECT_EQ(hira.StringForPitch(86, string, push), 0);
    EXPECT_EQ(string, -1);
    EXPECT_EQ(hira.StringForPitch(50, string, push), 0);

    StringMap kumoi(180, 2);
    kumoi.SetTuning(1);
    EXPECT_EQ(kumoi.StringForPitch(57, string, push), 1);  // one above 三 (56)
    EXPECT_EQ(string, 2);
    EXPECT_EQ(push, 1);
}

}  // namespace
}  // namespace benirama
