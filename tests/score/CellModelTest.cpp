// Notes, pushes, lyrics and measures of the score grid.

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "score/KeyTable.h"
#include "support/Diagnostics.h"
#include "tests/score/SongTestUtil.h"

namespace benirama {
namespace {

using test::MakeSong;
using test::SetSlots;
using test::Slots;
using test::SlotsOf;

// Short names that let a cell's three slots read as a row.
constexpr SlotValue R = SLOT_REST;
constexpr SlotValue H = SLOT_HOLD;
constexpr SlotValue N = SLOT_NONE;

// Snapshot of the whole grid, used to prove that a refused call changed nothing.
std::vector<ScoreCell> GridOf(const CSongData& song) {
    return {song.Cells().begin(), song.Cells().end()};
}

// Compares raw bytes over the snapshot's length, so every field of every cell must match, not only
// the slots.
bool SameGrid(const std::vector<ScoreCell>& a, const CSongData& song) {
    return std::memcmp(a.data(), song.Cells().data(), a.size() * sizeof(ScoreCell)) == 0;
}

TEST(ScoreCell, NoteWordFieldsRoundTrip) {
    // Bit positions: note 0, note2 8, push 16, alt 20, push2 24, alt2 28.
    const NoteWord word{62, 67, 6, 1, 3, 1};
    const int32_t value = EncodeNoteWord(word);
    EXPECT_EQ(value, 62 | (67 << 8) | (6 << 16) | (1 << 20) | (3 << 24) | (1 << 28));
    const NoteWord back = DecodeNoteWord(value);
    EXPECT_EQ(back.note, 62);
    EXPECT_EQ(back.note2, 67);
    EXPECT_EQ(back.push, 6);
    EXPECT_EQ(back.alt, 1);
    EXPECT_EQ(back.push2, 3);
    EXPECT_EQ(back.alt2, 1);
    EXPECT_EQ(DecodeNoteWord(SLOT_REST).note, 0);
}

TEST(ScoreCell, RepairReadsDamagedValuesAsRestAndDuplet) {
    // -7 in the first slot becomes a rest, -100 in the third becomes SLOT_NONE, and 62 stays. The
    // return value reports whether anything changed, so a second pass gives false.
    ScoreCell cell{};
    cell.slot[0] = -7;
    cell.slot[1] = 62;
    cell.slot[2] = -100;
    EXPECT_TRUE(RepairCell(cell));
    EXPECT_EQ(cell.slot[0], SLOT_REST);
    EXPECT_EQ(cell.slot[1], 62);
    EXPECT_EQ(cell.slot[2], SLOT_NONE);
    EXPECT_FALSE(RepairCell(cell));
}

TEST(WriteNote, EighthInLastCellAcceptedQuarterRefused) {
    // A one-measure song has cells 0..7. A quarter from cell 7 would need cell 8, so it is refused
    // with a diagnostic and the grid stays unchanged.
    auto song = MakeSong(1);
    ASSERT_EQ(song->EnterNote(0, 7, 62, 1, 0, 0), 1);
    EXPECT_EQ(SlotsOf(*song, 7), (Slots{62, H, N}));

    const auto before = GridOf(*song);
    DiagnosticCapture capture;
    EXPECT_EQ(song->EnterNote(0, 7, 64, 3, 0, 0), 0);
    EXPECT_TRUE(capture.Contains("SGDT00000000 楽曲情報でエラーがおきました。"));
    EXPECT_TRUE(SameGrid(before, *song));
    // A sixteenth just past the song's last cell does not start inside it either.
    EXPECT_EQ(song->WriteNote(0, 8, 64, 0, 0), 0);
    EXPECT_EQ(song->WriteNote(1, 0, 64, 0, 0), 0);
    EXPECT_TRUE(SameGrid(before, *song));
}

TEST(WriteNote, BadArgumentsChangeNothing) {
    // Indexes -1 and 11, slot 2, and length 5.0 from a cell's second half are each refused.
    auto song = MakeSong(2);
    const auto before = GridOf(*song);
    DiagnosticCapture capture;
    EXPECT_EQ(song->WriteNote(0, 0, 62, -1, 0), 0);
    EXPECT_EQ(song->WriteNote(0, 0, 62, 11, 0), 0);
    EXPECT_EQ(song->WriteNote(0, 0, 62, 1, 2), 0);
    EXPECT_EQ(song->WriteNote(0, 0, 62, 7, 1), 0);  // 5.0 at the second half of a cell
    EXPECT_TRUE(capture.Contains("SGDT00000002 この位置にその音価は設定できません。"));
    EXPECT_TRUE(SameGrid(before, *song));
    EXPECT_EQ(song->WriteNote(0, 0, 62, 7, 0), 1);  // 5.0 is fine at the first half
    song->RestoreUndoImage();                        // no image: nothing happens
    EXPECT_EQ(SlotsOf(*song, 0), (Slots{62, H, N}));
}

// Each row: what the cells 0..3 of an empty 4/4 measure become after one write.
struct WriteCase {
    const char* name;
    int32_t cell;
    int32_t timeIndex;
    int32_t slot;
    Slots expected[4];
};

class WriteNoteRules : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteNoteRules, CellsWritten) {
    const WriteCase& c = GetParam();
    auto song = MakeSong(2);
    ASSERT_EQ(song->WriteNote(0, c.cell, 70, c.timeIndex, c.slot), 1);
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(SlotsOf(*song, i), c.expected[i]);
    }
}

// Lengths are in cells. A quarter (2) from cell 0 leaves cell 2 to start the leftover rest. A
// dotted eighth (1.5) from the second half of cell 0 ends at cell 2, which starts R.
INSTANTIATE_TEST_SUITE_P(
    AllFourRules, WriteNoteRules,
    ::testing::Values(
        // Whole length from the first half: holds, and the following hold restarts as a rest.
        WriteCase{"QuarterAtFirstHalf", 0, 3, 0, {{70, H, N}, {H, H, N}, {R, H, N}, {H, H, N}}},
        // Fractional from the first half: the cell where it ends begins a rest in its second half.
        WriteCase{"SixteenthAtFirstHalf", 0, 0, 0, {{70, R, N}, {H, H, N}, {H, H, N}, {H, H, N}}},
        WriteCase{"DottedEighthAtFirstHalf", 0, 2, 0, {{70, H, N}, {H, R, N}, {H, H, N}, {H, H, N}}},
        // Whole length from the second half: it ends in the middle of a later cell.
        WriteCase{"EighthAtSecondHalf", 0, 1, 1, {{R, 70, N}, {H, R, N}, {H, H, N}, {H, H, N}}},
        // Fractional from the second half: it ends at a cell boundary.
        WriteCase{"DottedEighthAtSecondHalf", 0, 2, 1, {{R, 70, N}, {H, H, N}, {R, H, N}, {H, H, N}}},
        WriteCase{"SixteenthAtSecondHalf", 1, 0, 1, {{R, H, N}, {H, 70, N}, {R, H, N}, {H, H, N}}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(WriteNote, NoteLengthFollowsTheHolds) {
    auto song = MakeSong(2);
    struct Case {
        int32_t timeIndex;
        int32_t slot;
    };
    // After each reset and write, following the note's holds gives back the table length. The
    // trace value is index × 10 + slot.
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 0}, Case{3, 0}, Case{5, 0}, Case{10, 0},
                         Case{1, 1}, Case{2, 1}, Case{4, 1}, Case{8, 1}}) {
        SCOPED_TRACE(c.timeIndex * 10 + c.slot);
        song->NewSong(2, 4, 0, 1);
        ASSERT_EQ(song->WriteNote(0, 0, 62, c.timeIndex, c.slot), 1);
        EXPECT_DOUBLE_EQ(song->NoteLength(0, 0, c.slot), TimeValueTable[c.timeIndex].length);
    }
}

TEST(WriteNote, RestOverABarLineStartsAgainAtTheMeasure) {
    auto song = MakeSong(2);
    // Half a cell falls in measure 0. The rest restarts at cell 8 and ends mid cell 9, whose
    // second half starts a new rest.
    ASSERT_EQ(song->WriteNote(0, 7, SLOT_REST, 3, 1), 1);
    EXPECT_EQ(SlotsOf(*song, 7), (Slots{H, R, N}));
    EXPECT_EQ(SlotsOf(*song, 8), (Slots{R, H, N}));
    EXPECT_EQ(SlotsOf(*song, 9), (Slots{H, R, N}));
}

TEST(WriteNote, OverwritingANoteTurnsItsTimeIntoRest) {
    auto song = MakeSong(1);
    // The half note covered cells 0..3, so cells 1..3 become one rest of 3 cells.
    ASSERT_EQ(song->WriteNote(0, 0, 62, 6, 0), 1);  // half note: cells 0..3
    ASSERT_EQ(song->WriteNote(0, 0, 64, 1, 0), 1);  // eighth over its start
    EXPECT_EQ(SlotsOf(*song, 0), (Slots{64, H, N}));
    EXPECT_EQ(SlotsOf(*song, 1), (Slots{R, H, N}));
    EXPECT_DOUBLE_EQ(song->NoteLength(0, 1, 0), 3.0);  // the old note's time is one rest
}

TEST(EnterNote, SetsStringChoiceAndClearsSecondNote) {
    auto song = MakeSong(1);
    // With a last argument of 1, the note is stored with alt set even though the word has alt 0,
    // and the old second-note fields are dropped.
    song->Cell(0).slot[0] = EncodeNoteWord({60, 67, 2, 0, 3, 1});
    ASSERT_EQ(song->EnterNote(0, 0, EncodeNoteWord({62, 67, 1, 0, 3, 1}), 1, 0, 1), 1);
    const NoteWord word = DecodeNoteWord(song->Slot(0, 0));
    EXPECT_EQ(word.note, 62);
    EXPECT_EQ(word.push, 1);
    EXPECT_EQ(word.alt, 1);
    EXPECT_EQ(word.note2, 0);
    EXPECT_EQ(word.push2, 0);
    EXPECT_EQ(word.alt2, 0);
    // A rest keeps its exact value: its bits are not note fields.
    ASSERT_EQ(song->EnterNote(0, 2, SLOT_REST, 1, 0, 0), 1);
    EXPECT_EQ(song->Slot(2, 0), SLOT_REST);
    ASSERT_EQ(song->EnterNote(0, 3, SLOT_REST, 1, 0, 1), 1);
    EXPECT_EQ(song->Slot(3, 0), SLOT_REST);
}

TEST(SetPush, EmptySlotBecomesPushOnlyAndAltStays) {
    auto song = MakeSong(1);
    // An empty slot gets push × 65536 with note 0. On a note, push is replaced and alt is kept;
    // the true flag writes push2 instead.
    ASSERT_EQ(song->SetPush(3, 1, 5, false), 1);
    EXPECT_EQ(song->Slot(3, 1), 5 * 65536);

    ASSERT_EQ(song->EnterNote(0, 0, 62, 1, 0, 1), 1);  // 一's pitch on 五
    ASSERT_EQ(song->SetPush(0, 0, 2, false), 1);
    NoteWord word;
    EXPECT_EQ(song->DecodeSlot(0, 0, &word), 62);
    EXPECT_EQ(word.push, 2);
    EXPECT_EQ(word.alt, 1);
    ASSERT_EQ(song->SetPush(0, 0, 7, true), 1);
    song->DecodeSlot(0, 0, &word);
    EXPECT_EQ(word.push2, 7);
    EXPECT_EQ(word.push, 2);

    DiagnosticCapture capture;
    EXPECT_EQ(song->SetPush(0, 0, 8, false), 0);
    EXPECT_EQ(song->SetPush(2048, 0, 1, false), 0);
    EXPECT_EQ(capture.Lines().size(), 2u);
}

TEST(DecodeSlot, SmallValuesAreNotesLargeValuesAreWords) {
    auto song = MakeSong(1);
    // The bare note 100 comes back as it is, while 62 | 69 << 8 is decoded as a word. A hold
    // clears push.
    song->Cell(0).slot[0] = 100;
    song->Cell(1).slot[0] = 62 | (69 << 8);
    NoteWord word;
    EXPECT_EQ(song->DecodeSlot(0, 0, &word), 100);
    EXPECT_EQ(word.note2, 0);
    EXPECT_EQ(song->DecodeSlot(1, 0, &word), 62);
    EXPECT_EQ(word.note2, 69);
    EXPECT_EQ(song->DecodeSlot(2, 0, &word), SLOT_HOLD);
    EXPECT_EQ(word.push, 0);
}

TEST(AddSecondNote, OnNoteAndOnRest) {
    auto song = MakeSong(1);
    // Adding a second note keeps note and push. Inside the rest at cell 2, the call instead writes
    // 62 as the first note with both alt flags set.
    ASSERT_EQ(song->EnterNote(0, 0, 62 | (2 << 16), 1, 0, 0), 1);
    ASSERT_EQ(song->AddSecondNote(0, 0, 67, 1, 0, 1), 1);
    NoteWord word;
    song->DecodeSlot(0, 0, &word);
    EXPECT_EQ(word.note, 62);
    EXPECT_EQ(word.push, 2);
    EXPECT_EQ(word.note2, 67);
    EXPECT_EQ(word.alt2, 1);

    ASSERT_EQ(song->AddSecondNote(0, 2, 62, 1, 0, 1), 1);
    song->DecodeSlot(2, 0, &word);
    EXPECT_EQ(word.note, 62);
    EXPECT_EQ(word.alt, 1);
    EXPECT_EQ(word.alt2, 1);
    EXPECT_EQ(word.note2, 0);
}

TEST(SetLyric, LengthsAndBoundaries) {
    auto song = MakeSong(1);
    ASSERT_EQ(song->SetLyric(0, 0, "ABCDEFGH", 0), 1);  // exactly 8 bytes fill the field
    EXPECT_EQ(song->Cell(0).Lyric(0), "ABCDEFGH");
    EXPECT_EQ(song->Cell(0).Lyric(1), "");

    ASSERT_EQ(song->SetLyric(0, 0, "xy", 1), 1);
    {
        DiagnosticCapture capture;
        ASSERT_EQ(song->SetLyric(0, 0, "123456789", 0), 1);
        EXPECT_TRUE(capture.Contains(
            "SGDT00000003 歌詞は６文字までです。２つの音符に分割して入力してください"));
    }
    EXPECT_EQ(song->Cell(0).Lyric(0), "1234567");
    EXPECT_EQ(song->Cell(0).Lyric(1), "xy");

    // Five double-byte characters: the cut stops before the character that would cross 7.
    const std::string fiveKana = "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8";
    // Three double-byte characters (6 bytes) fit within 7 bytes. With a leading a, a fourth would
    // reach 9 bytes.
    ASSERT_EQ(song->SetLyric(0, 1, fiveKana, 0), 1);
    EXPECT_EQ(song->Cell(1).Lyric(0), fiveKana.substr(0, 6));
    ASSERT_EQ(song->SetLyric(0, 1, "a" + fiveKana.substr(0, 8), 0), 1);
    EXPECT_EQ(song->Cell(1).Lyric(0), "a" + fiveKana.substr(0, 6));

    EXPECT_EQ(song->SetLyric(0, 8, "x", 0), 0);    // outside the measure
    EXPECT_EQ(song->SetLyric(400, 0, "x", 0), 0);  // past the grid: nothing
}

TEST(PreviousNoteValue, StepsBackThroughSlots) {
    // Walks back from the slot before the given one, through all three slots, to the first value
    // of 0 or more. Rests and holds are skipped, and -1 means nothing was found.
    auto song = MakeSong(1);
    EXPECT_EQ(song->PreviousNoteValue(5, 0), -1);
    song->Cell(0).slot[0] = 62;
    EXPECT_EQ(song->PreviousNoteValue(5, 0), 62);
    EXPECT_EQ(song->PreviousNoteValue(0, 0), -1);
    EXPECT_EQ(song->PreviousNoteValue(0, 1), 62);
    song->Cell(2).slot[2] = 70;  // last third of a triplet
    EXPECT_EQ(song->PreviousNoteValue(3, 0), 70);
    song->Cell(3).slot[0] = 0;  // push-only event counts as a value >= 0
    EXPECT_EQ(song->PreviousNoteValue(3, 1), 0);
}

TEST(Measures, ShrinkMarksChordsGrowMakesEmptyMeasures) {
    // Shrinking marks chord beats from 8 on as "----" but keeps the cells. Regrowing rewrites
    // measure 2 as a rest with no lyric and refills its chords.
    auto song = MakeSong(4);
    song->Cell(20).slot[0] = 62;
    ASSERT_EQ(song->SetMeasureCount(2), 1);
    EXPECT_EQ(song->measureCount(), 2);
    EXPECT_EQ(song->ChordText(8, 0), "----");
    EXPECT_EQ(song->ChordText(7, 0), "C ");
    EXPECT_EQ(song->Slot(20, 0), 62);  // cells are left as they are

    song->Cell(20).lyric[0][0] = 'x';
    ASSERT_EQ(song->SetMeasureCount(3), 1);
    EXPECT_EQ(SlotsOf(*song, 16), (Slots{R, H, N}));
    EXPECT_EQ(SlotsOf(*song, 20), (Slots{H, H, N}));
    EXPECT_EQ(song->Cell(20).Lyric(0), "");
    EXPECT_EQ(song->ChordText(8, 0), "C ");
}

TEST(Measures, GridCapacityIsChecked) {
    auto song = MakeSong(250);
    DiagnosticCapture capture;
    EXPECT_EQ(song->SetMeasureCount(257), 0);
    EXPECT_EQ(song->InsertMeasures(0, 6), 0);
    EXPECT_EQ(song->measureCount(), 250);
    EXPECT_EQ(song->SetMeasureCount(256), 1);
    EXPECT_EQ(song->SetMeasureCount(-1), 0);
    EXPECT_EQ(song->measureCount(), 256);
}

struct FillCase {
    const char* name;
    std::vector<const char*> chords;  // one chord per measure, on every beat
    const char* lastSecond;           // chord text 2 of the last beat
    const char* expected;
};

class ChordFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(ChordFill, NewBeatsContinueTheProgression) {
    const FillCase& c = GetParam();
    auto song = MakeSong(static_cast<int32_t>(c.chords.size()));
    for (size_t m = 0; m < c.chords.size(); ++m) {
        for (int b = 0; b < 4; ++b) song->SetChordText(static_cast<int32_t>(m * 4 + b), 0, c.chords[m]);
    }
    // Growing by two measures fills the first chord text of the 8 new beats, and their second
    // chord text stays empty.
    const int32_t last = static_cast<int32_t>(c.chords.size()) * 4 - 1;
    song->SetChordText(last, 1, c.lastSecond);
    ASSERT_EQ(song->SetMeasureCount(song->measureCount() + 2), 1);
    for (int32_t beat = last + 1; beat <= last + 8; ++beat) {
        SCOPED_TRACE(beat);
        EXPECT_EQ(song->ChordText(beat, 0), c.expected);
        EXPECT_EQ(song->ChordText(beat, 1), "");
    }
}

// The fill chord is the one that followed an earlier appearance of the last chord, with Skip
// passed over. A differing second chord on the last beat takes precedence. If the last chord was
// never followed by a different one, the key name is used.
INSTANTIATE_TEST_SUITE_P(
    Progressions, ChordFill,
    ::testing::Values(FillCase{"RepeatCGC", {"C", "G", "C"}, "", "G"},
                      FillCase{"LongerCycle", {"Am", "Dm", "E7", "Am", "Dm"}, "", "E7"},
                      FillCase{"SecondChordOfLastBeat", {"C", "G", "C"}, "F", "F"},
                      FillCase{"SameSecondChordIsNotNew", {"C", "G", "C"}, "C", "G"},
                      FillCase{"SkipIsPassedOver", {"C", "Skip", "G", "C"}, "", "G"},
                      FillCase{"NothingFollowsUsesKey", {"C", "C"}, "", "C "}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(Measures, GrowingAnEmptySongFillsTheKeyName) {
    // Key 15 is named Am, so it fills all 6 beats. In 3/4 a measure has 6 cells.
    auto song = std::make_unique<CKotoSongData>();
    ASSERT_EQ(song->NewSong(0, 3, 15, 1), 1);
    ASSERT_EQ(song->SetMeasureCount(2), 1);
    for (int beat = 0; beat < 6; ++beat) EXPECT_EQ(song->ChordText(beat, 0), "Am");
    EXPECT_EQ(SlotsOf(*song, 6), (Slots{R, H, N}));
}

TEST(Measures, InsertMovesMeasuresAndClearsTheNewOnes) {
    // Inserting 2 measures at measure 1 shifts the later measures by 16 cells and 8 beats: G7
    // moves to beat 12 and mark 11 moves from index 5 to 13.
    auto song = MakeSong(3);
    for (int32_t m = 0; m < 3; ++m) {
        ASSERT_EQ(song->EnterNote(m, 0, 60 + 2 * m, 1, 0, 0), 1);
        ASSERT_EQ(song->SetLyric(m, 0, "ly", 0), 1);
        song->SetChordText(m * 4, 0, m == 1 ? "G7" : "C");
        song->beatMarkA()[m * 4 + 1] = static_cast<uint8_t>(10 + m);
    }
    ASSERT_EQ(song->InsertMeasures(1, 2), 1);
    EXPECT_EQ(song->measureCount(), 5);
    EXPECT_EQ(song->Slot(0, 0), 60);
    for (int32_t m : {1, 2}) {
        SCOPED_TRACE(m);
        EXPECT_EQ(SlotsOf(*song, m * 8), (Slots{R, H, N}));
        EXPECT_EQ(song->Cell(m * 8).Lyric(0), "");
        EXPECT_EQ(song->ChordText(m * 4, 0), "C ");
    }
    EXPECT_EQ(song->Slot(24, 0), 62);
    EXPECT_EQ(song->Cell(24).Lyric(0), "ly");
    EXPECT_EQ(song->ChordText(12, 0), "G7");
    EXPECT_EQ(song->beatMarkA()[13], 11);
    EXPECT_EQ(song->Slot(32, 0), 64);

    DiagnosticCapture capture;
    EXPECT_EQ(song->InsertMeasures(3, 2), 0);
    EXPECT_EQ(song->InsertMeasures(9, 9), 0);
    EXPECT_EQ(capture.Lines().size(), 2u);
}

TEST(Measures, DeleteBeyondTheEndDeletesToTheLastMeasure) {
    // The range is first to last, inclusive, and a last past the end stops at the final measure.
    // Deleting (0, 0) moves note 61 to cell 0.
    auto song = MakeSong(4);
    for (int32_t m = 0; m < 4; ++m) ASSERT_EQ(song->EnterNote(m, 0, 60 + m, 1, 0, 0), 1);
    ASSERT_EQ(song->DeleteMeasures(2, 99), 1);
    EXPECT_EQ(song->measureCount(), 2);
    EXPECT_EQ(song->ChordText(8, 0), "----");

    ASSERT_EQ(song->DeleteMeasures(0, 0), 1);
    EXPECT_EQ(song->measureCount(), 1);
    EXPECT_EQ(song->Slot(0, 0), 61);

    EXPECT_EQ(song->DeleteMeasures(5, 6), 0);  // nothing there
    DiagnosticCapture capture;
    EXPECT_EQ(song->DeleteMeasures(0, -1), 0);
    EXPECT_TRUE(capture.Contains("SGDT00000000"));
}

TEST(Measures, ClearRestrikesANoteHeldOverTheBarLine) {
    // Clearing measure 0 would leave cell 8's hold without a start, so cell 8 gets note 62.
    auto song = MakeSong(2);
    ASSERT_EQ(song->WriteNote(0, 7, 62, 3, 0), 1);  // quarter from the last cell over the bar
    ASSERT_EQ(song->Slot(8, 0), SLOT_HOLD);
    song->SetChordText(0, 1, "G");
    ASSERT_EQ(song->ClearMeasure(0), 1);
    EXPECT_EQ(song->Slot(8, 0), 62);
    EXPECT_EQ(SlotsOf(*song, 0), (Slots{R, H, N}));
    EXPECT_EQ(SlotsOf(*song, 7), (Slots{H, H, N}));
    EXPECT_EQ(song->ChordText(0, 1), "");
}

TEST(Measures, ClearAfterANoteThenARestRestartsTheRest) {
    // The rest from cell 6 covers cells 6..9. After the clear, cell 8 begins its own rest.
    auto song = MakeSong(2);
    ASSERT_EQ(song->WriteNote(0, 0, 62, 1, 0), 1);
    ASSERT_EQ(song->WriteNote(0, 6, SLOT_REST, 6, 0), 1);  // half-note rest over the bar
    ASSERT_EQ(song->Slot(8, 0), SLOT_HOLD);
    ASSERT_EQ(song->ClearMeasure(0), 1);
    EXPECT_EQ(song->Slot(8, 0), SLOT_REST);
}

TEST(TransposeNotes, MovesNotesKeepsEverythingElse) {
    // Push-only words and holds stay, while the plain note in the third slot moves by 12 as well.
    auto song = MakeSong(1);
    song->Cell(0).slot[0] = EncodeNoteWord({62, 67, 2, 1, 5, 1});
    song->Cell(1).slot[0] = 3 << 16;  // push-only event
    song->Cell(2).slot[2] = 55;       // triplet third, a plain note number
    ASSERT_EQ(song->TransposeNotes(12), 1);
    const NoteWord word = DecodeNoteWord(song->Slot(0, 0));
    EXPECT_EQ(word.note, 74);
    EXPECT_EQ(word.note2, 79);
    EXPECT_EQ(word.push, 2);
    EXPECT_EQ(word.alt, 1);
    EXPECT_EQ(word.push2, 5);
    EXPECT_EQ(word.alt2, 1);
    EXPECT_EQ(song->Slot(1, 0), 3 << 16);
    EXPECT_EQ(song->Slot(2, 2), 67);
    EXPECT_EQ(song->Slot(3, 0), SLOT_HOLD);
}

TEST(TransposeNotes, NotesStayMidiNotesAndFieldsStayApart) {
    // 132 and 137 clamp to 127, and 5 − 24 stops at 1, with push and alt kept.
    auto song = MakeSong(1);
    song->Cell(0).slot[0] = EncodeNoteWord({120, 125, 1, 0, 0, 0});
    song->Cell(1).slot[0] = EncodeNoteWord({5, 0, 0, 1, 0, 0});
    DiagnosticCapture capture;
    ASSERT_EQ(song->TransposeNotes(12), 1);
    EXPECT_TRUE(capture.Contains("SGDT00000008"));
    NoteWord word = DecodeNoteWord(song->Slot(0, 0));
    EXPECT_EQ(word.note, 127);
    EXPECT_EQ(word.note2, 127);
    EXPECT_EQ(word.push, 1);
    ASSERT_EQ(song->TransposeNotes(-24), 1);
    word = DecodeNoteWord(song->Slot(1, 0));
    EXPECT_EQ(word.note, 1);
    EXPECT_EQ(word.alt, 1);
}

TEST(NoteRange, OverMeasuresWithNotes) {
    // 128 and -1 lie outside any note. Note2 80 and the push-only note 0 are not counted. The end
    // measure is excluded, so (1, 2) misses the 50 in measure 2.
    auto song = MakeSong(3);
    int32_t lo = 0;
    int32_t hi = 0;
    song->NoteRange(-1, -1, lo, hi);
    EXPECT_EQ(lo, 128);
    EXPECT_EQ(hi, -1);
    song->Cell(0).slot[0] = 60;
    song->Cell(3).slot[1] = EncodeNoteWord({70, 80, 0, 0, 0, 0});
    song->Cell(4).slot[0] = 1 << 16;  // push-only: note 0 is not counted
    song->Cell(17).slot[2] = 50;
    song->NoteRange(-1, -1, lo, hi);
    EXPECT_EQ(lo, 50);
    EXPECT_EQ(hi, 70);
    song->NoteRange(0, 1, lo, hi);
    EXPECT_EQ(lo, 60);
    EXPECT_EQ(hi, 70);
    song->NoteRange(1, 2, lo, hi);
    EXPECT_EQ(lo, 128);
}

TEST(Normalize, RestsMergeButNotOverBarLines) {
    // A rest that follows rest time becomes a hold. Cells 4..6 hold the opening rest, so cell 7
    // merges too.
    auto song = MakeSong(2);
    SetSlots(*song, 1, {R, R, N});
    SetSlots(*song, 2, {62, R, N});
    SetSlots(*song, 3, {R, H, N});
    SetSlots(*song, 7, {R, H, N});
    SetSlots(*song, 8, {R, H, N});  // a measure's first slot keeps its rest
    song->NormalizeRests(0, -1);
    EXPECT_EQ(SlotsOf(*song, 0), (Slots{R, H, N}));
    EXPECT_EQ(SlotsOf(*song, 1), (Slots{H, H, N}));
    EXPECT_EQ(SlotsOf(*song, 2), (Slots{62, R, N}));
    EXPECT_EQ(SlotsOf(*song, 3), (Slots{H, H, N}));
    EXPECT_EQ(SlotsOf(*song, 7), (Slots{H, H, N}));
    EXPECT_EQ(SlotsOf(*song, 8), (Slots{R, H, N}));
}

TEST(Normalize, CellsTidyTripletsAndRests) {
    // The triplet after note 62 stays as it is. Cells 4 and 5 continue its rest and become plain
    // holds. Cell 8 starts measure 1.
    auto song = MakeSong(2);
    SetSlots(*song, 1, {62, H, N});
    SetSlots(*song, 2, {H, R, H});  // triplet: note held, rest, rest held
    SetSlots(*song, 3, {H, H, N});  // continues the rest: written out as one
    SetSlots(*song, 4, {R, R, R});  // three rests
    SetSlots(*song, 5, {R, H, H});
    SetSlots(*song, 8, {H, R, H});  // the same triplet after a rest becomes one rest cell
    song->NormalizeCells();
    EXPECT_EQ(SlotsOf(*song, 2), (Slots{H, R, H}));
    EXPECT_EQ(SlotsOf(*song, 3), (Slots{H, H, N}));
    EXPECT_EQ(SlotsOf(*song, 4), (Slots{H, H, N}));
    EXPECT_EQ(SlotsOf(*song, 5), (Slots{H, H, N}));
    EXPECT_EQ(SlotsOf(*song, 8), (Slots{R, H, N}));
}

TEST(Normalize, DamagedValuesAreKept) {
    // Unlike RepairCell, normalizing leaves unknown negative values as they are.
    auto song = MakeSong(1);
    SetSlots(*song, 1, {-9, -20, -5});
    song->NormalizeCells();
    EXPECT_EQ(SlotsOf(*song, 1), (Slots{-9, -20, -5}));
}

}  // namespace
}  // namespace benirama
