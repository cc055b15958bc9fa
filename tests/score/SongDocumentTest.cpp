// Life cycle of the song document: new songs, keys, chord names and undo.

#include <cstring>

#include <gtest/gtest.h>

#include "score/KeyTable.h"
#include "support/Diagnostics.h"
#include "tests/score/SongTestUtil.h"

namespace benirama {
namespace {

using test::MakeSong;

// A default document has key "C ", tempo 120 and no measures. Its header word at 0xC4 reads 1.
TEST(NewSong, DefaultsAndChordTexts) {
    CKotoSongData empty;
    EXPECT_EQ(empty.keyName(), "C ");
    EXPECT_EQ(empty.Tempo(), 120);
    EXPECT_EQ(empty.HeaderInt32(0xC4), 1);
    EXPECT_EQ(empty.measureCount(), 0);
    EXPECT_EQ(empty.beatsPerMeasure(), 4);
    EXPECT_EQ(empty.songPath(), "");

    // MakeSong(16, 4) gives 16 * 4 = 64 beats, each with chord "C ". Every later beat up to 1024
    // shows "----".
    auto song = MakeSong(16, 4);
    EXPECT_EQ(song->layoutFlag(), 1);
    for (int beat = 0; beat < 1024; ++beat) {
        SCOPED_TRACE(beat);
        EXPECT_EQ(song->ChordText(beat, 0), beat < 64 ? "C " : "----");
        EXPECT_EQ(song->ChordText(beat, 1), "");
    }
    // Every cell of the grid is an empty measure cell, also past the song's end.
    for (int cell = 0; cell < 2048; ++cell) {
        // Eight cells make a measure: its first cell holds a rest and the other seven hold, even
        // beyond the song's length, up to the 2048 cells of the grid.
        EXPECT_EQ(song->Slot(cell, 0), cell % 8 == 0 ? SLOT_REST : SLOT_HOLD);
        EXPECT_EQ(song->Slot(cell, 1), SLOT_HOLD);
        EXPECT_EQ(song->Slot(cell, 2), SLOT_NONE);
    }
}

TEST(NewSong, BadShapesAreReported) {
    CKotoSongData song;
    DiagnosticCapture capture;
    // Zero beats per measure is refused with SGDT00000000 and leaves no cells, so the editing
    // calls below must fail or do nothing.
    EXPECT_EQ(song.NewSong(4, 0, 0, 1), 0);
    EXPECT_TRUE(capture.Contains("SGDT00000000"));
    EXPECT_EQ(song.SongCellCount(), 0);
    // Without a valid shape the editing operations refuse instead of dividing by zero.
    EXPECT_EQ(song.WriteNote(0, 0, 62, 1, 0), 0);
    EXPECT_EQ(song.SetMeasureCount(2), 0);
    song.NormalizeCells();

    // The call still returns 0, but the measure count is held at the 256-measure ceiling and the
    // out-of-range key 45 falls back to 0.
    EXPECT_EQ(song.NewSong(300, 4, 45, 1), 0);
    EXPECT_EQ(song.measureCount(), 256);
    EXPECT_EQ(song.keyIndex(), 0);
}

// Keys 0 to 14 are major and 15 to 29 minor. Flat and sharp spellings share a pitch index, while
// Cb and H are not recognised.
TEST(KeyTable, NamesAndModes) {
    EXPECT_EQ(KeyNameOf(0), "C ");
    EXPECT_EQ(KeyNameOf(9), "Bb ");
    EXPECT_EQ(KeyNameOf(15), "Am");
    EXPECT_EQ(KeyNameOf(18), "F#m");
    EXPECT_EQ(KeyIsMinor(14), 0);
    EXPECT_EQ(KeyIsMinor(29), 1);
    EXPECT_EQ(NoteNameIndex("Bb"), 10);
    EXPECT_EQ(NoteNameIndex("A#"), 10);
    EXPECT_EQ(NoteNameIndex("Cb"), -1);
    EXPECT_EQ(NoteNameIndex("H"), -1);
}

// Here shift is the expected semitone move of both notes, and chord is what the stored "C"
// becomes.
struct KeyChange {
    int32_t from;
    int32_t to;
    int32_t shift;
    const char* keyName;
    const char* chord;  // "C" after the change
};

class ChangeKeyTest : public ::testing::TestWithParam<KeyChange> {};

TEST_P(ChangeKeyTest, MovesNotesAndChordsByTheKeyDistance) {
    const KeyChange& c = GetParam();
    auto song = MakeSong(2);
    ASSERT_EQ(song->NewSong(2, 4, c.from, 1), 1);
    // Push 2 and the fourth field (1) must come through the key change unchanged; only the two
    // notes move.
    song->Cell(0).slot[0] = EncodeNoteWord({60, 64, 2, 1, 0, 0});
    song->SetChordText(1, 0, "C");
    song->SetChordText(1, 1, "Skip");
    ASSERT_EQ(song->ChangeKey(c.from, c.to), 1);
    const NoteWord word = DecodeNoteWord(song->Slot(0, 0));
    EXPECT_EQ(word.note, 60 + c.shift);
    EXPECT_EQ(word.note2, 64 + c.shift);
    EXPECT_EQ(word.push, 2);
    EXPECT_EQ(word.alt, 1);
    EXPECT_EQ(song->keyIndex(), c.to);
    EXPECT_EQ(song->keyName(), c.keyName);
    EXPECT_EQ(song->ChordText(1, 0), c.chord);
    EXPECT_EQ(song->ChordText(1, 1), "Skip");
    // ChangeKey touches chord texts only within the song's length: two measures of four beats, so
    // beats 0 to 7.
    EXPECT_EQ(song->ChordText(8, 0), "----");  // beats past the end are not touched
}

// Moving to a minor key can shift by a whole octave (C to Am is +12), and relative keys shift by
// 0. Transposed roots are spelled with sharps, so C down 2 is "A#".
INSTANTIATE_TEST_SUITE_P(
    MajorAndMinor, ChangeKeyTest,
    ::testing::Values(KeyChange{0, 15, 12, "Am", "C"},    // C to Am: not reduced modulo 12
                      KeyChange{15, 0, -12, "C ", "C"},   // and back
                      KeyChange{2, 0, -2, "C ", "A#"},    // a song in D shown in C
                      KeyChange{0, 1, 7, "G ", "G"},
                      KeyChange{2, 16, 5, "Em", "F"},     // D to Em
                      KeyChange{16, 23, -2, "Dm", "A#"},  // Em to Dm
                      KeyChange{9, 27, 3, "Bbm", "D#"},   // Bb to Bbm
                      KeyChange{29, 14, 0, "Cb ", "C"}));  // Abm to Cb: relative keys

TEST(ChangeKey, RoundTripRestoresTheSong) {
    auto song = MakeSong(2);
    song->Cell(3).slot[1] = 62;
    song->SetChordText(0, 0, "Am7");
    // C to Am raises note 62 to 74, and the way back lowers it again. The chord "Am7" returns to
    // its text after +12 then -12.
    ASSERT_EQ(song->ChangeKey(0, 15), 1);
    EXPECT_EQ(song->Slot(3, 1), 74);
    ASSERT_EQ(song->ChangeKey(15, 0), 1);
    EXPECT_EQ(song->Slot(3, 1), 62);
    EXPECT_EQ(song->ChordText(0, 0), "Am7");
    DiagnosticCapture capture;
    // Key indices outside 0..29 are refused, and the song is left alone.
    EXPECT_EQ(song->ChangeKey(0, 30), 0);
    EXPECT_EQ(song->ChangeKey(-1, 0), 0);
}

struct OctaveCase {
    int32_t key;
    int32_t semitones;
    int32_t newKey;
};

class ShiftOctaveTest : public ::testing::TestWithParam<OctaveCase> {};

// ShiftOctave moves every note by the given semitones and swaps the key index for its enharmonic
// twin, for example 13 to 6, Gb to F#. keyName keeps the old spelling.
TEST_P(ShiftOctaveTest, KeepsTheTonicOnItsFirstRow) {
    const OctaveCase& c = GetParam();
    auto song = std::make_unique<CKotoSongData>();
    ASSERT_EQ(song->NewSong(1, 4, c.key, 1), 1);
    const std::string name(song->keyName());
    song->Cell(0).slot[0] = 62;
    ASSERT_EQ(song->ShiftOctave(c.semitones), 1);
    EXPECT_EQ(song->Slot(0, 0), 62 + c.semitones);
    EXPECT_EQ(song->keyIndex(), c.newKey);
    EXPECT_EQ(song->keyName(), name);  // the name is not rebuilt
}

INSTANTIATE_TEST_SUITE_P(Rows, ShiftOctaveTest,
                         ::testing::Values(OctaveCase{13, 12, 6},    // Gb -> F#
                                           OctaveCase{12, -12, 7},   // Db -> C#
                                           OctaveCase{14, 12, 5},    // Cb -> B
                                           OctaveCase{28, -12, 21},  // Ebm -> D#m
                                           OctaveCase{3, 12, 3}));

TEST(TransposeChordName, RootsSuffixesAndUnknownRoots) {
    auto song = MakeSong(1);
    struct Case {
        int32_t semitones;
        const char* before;
        const char* after;
    };
    // Roots move by the semitones modulo 12 (13 acts as +1, -25 as -1) and are written with
    // sharps. Suffixes and the bass after "/" stay as they are, and empty or "Skip" fields still
    // succeed.
    for (const Case c : {Case{2, "Bb7", "C7"}, Case{-1, "C", "B"}, Case{0, "Skip", "Skip"},
                         Case{5, "", ""}, Case{0, "Ebm", "D#m"}, Case{13, "F#m7", "Gm7"},
                         Case{-25, "G", "F#"}, Case{1, "Cm7b5/G", "C#m7b5/G"}}) {
        SCOPED_TRACE(c.before);
        // The field is 8 bytes and may be filled with no terminator ("C#m7b5/G" is exactly 8), so
        // it is read back with strnlen.
        char field[8] = {};
        std::memcpy(field, c.before, std::strlen(c.before));
        EXPECT_EQ(song->TransposeChordName(c.semitones, field, sizeof field), 1);
        EXPECT_EQ(std::string(field, strnlen(field, sizeof field)), c.after);
    }
    char unknown[8] = "Hm7";
    DiagnosticCapture capture;
    // An unknown root makes the call return 0 and report SGDT00000000, and the field keeps its
    // text.
    EXPECT_EQ(song->TransposeChordName(2, unknown, sizeof unknown), 0);
    EXPECT_STREQ(unknown, "Hm7");
    EXPECT_TRUE(capture.Contains("SGDT00000000 楽曲情報でエラーがおきました。"));
}

TEST(Undo, RestoresEditsButNotHiddenTexts) {
    auto song = MakeSong(2);
    song->SetHiddenText(0, "memo");
    song->SetHeaderText(HeaderText::Title, "before");
    song->beatMarkB()[3] = 9;
    song->reservedBlocks()[600] = 0x5A;
    EXPECT_FALSE(song->HasUndoImage());
    // The undo image covers the cells, measure count, key, header texts, beat marks and reserved
    // blocks. The restore below shows that hidden texts are not part of it.
    song->TakeUndoImage();
    ASSERT_TRUE(song->HasUndoImage());

    ASSERT_EQ(song->EnterNote(0, 0, 62, 1, 0, 0), 1);
    ASSERT_EQ(song->SetMeasureCount(5), 1);
    ASSERT_EQ(song->ChangeKey(0, 4), 1);
    song->SetHeaderText(HeaderText::Title, "after");
    song->SetHiddenText(0, "changed");
    song->beatMarkB()[3] = 0;
    song->reservedBlocks()[600] = 0;

    song->RestoreUndoImage();
    EXPECT_EQ(song->Slot(0, 0), SLOT_REST);
    EXPECT_EQ(song->measureCount(), 2);
    EXPECT_EQ(song->keyIndex(), 0);
    EXPECT_EQ(song->keyName(), "C ");
    EXPECT_EQ(song->HeaderTextOf(HeaderText::Title), "before");
    EXPECT_EQ(song->beatMarkB()[3], 9);
    EXPECT_EQ(song->reservedBlocks()[600], 0x5A);
    EXPECT_EQ(song->HiddenText(0), "changed");
    // After a restore, layoutFlag is 1 whatever it held before, as the next test shows with a song
    // made with layout 2.
    EXPECT_EQ(song->layoutFlag(), 1);
}

TEST(Undo, LayoutFlagBecomesOne) {
    auto song = std::make_unique<CKotoSongData>();
    ASSERT_EQ(song->NewSong(2, 3, 0, 2), 1);
    song->TakeUndoImage();
    song->RestoreUndoImage();
    EXPECT_EQ(song->layoutFlag(), 1);
    EXPECT_EQ(song->beatsPerMeasure(), 3);
}

TEST(HeaderText, FieldsAreCutAtCharacterBoundaries) {
    auto song = MakeSong(1);
    // Title holds at most 32 bytes. The longer text is cut and the call returns 0, while the next
    // field, TitleSecond, stays empty.
    EXPECT_EQ(song->SetHeaderText(HeaderText::Title, std::string(40, 'T')), 0);
    EXPECT_EQ(song->HeaderTextOf(HeaderText::Title), std::string(32, 'T'));
    EXPECT_EQ(song->HeaderTextOf(HeaderText::TitleSecond), "");
    std::string kana;
    // There are 17 two-byte characters, 34 bytes, and they are cut to 32 so that no character is
    // split in half.
    for (int i = 0; i < 17; ++i) kana += "\x82\xA0";
    song->SetHeaderText(HeaderText::Composer, kana);
    EXPECT_EQ(song->HeaderTextOf(HeaderText::Composer).size(), 32u);
    EXPECT_EQ(song->SetHeaderText(HeaderText::LyricistSecond, "second"), 1);
    EXPECT_EQ(song->HeaderTextOf(HeaderText::LyricistSecond), "second");
}

}  // namespace
}  // namespace benirama
