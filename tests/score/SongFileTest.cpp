// Song files: the written layout byte for byte, every older layout read by size, repairs of
// damaged values and the header-only reader of the library.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "score/SongErrors.h"
#include "score/SongFileLayout.h"
#include "score/SongInformation.h"
#include "support/Diagnostics.h"
#include "support/Files.h"
#include "support/UserMessage.h"
#include "tests/common/TempFolder.h"
#include "tests/score/SongTestUtil.h"

namespace benirama {
namespace {

using namespace songfile;
using test::MakeSong;
using test::TempFolder;

// A two-byte Shift-JIS character, used as a lyric so that the tests can check multibyte text.
const std::string kKanaA = "\x82\xA0";  // あ in Shift-JIS

// Copies the value in host byte order to a byte offset. The offset must leave 4 bytes inside the
// image.
void PutInt32(std::vector<uint8_t>& image, size_t at, int32_t value) {
    std::memcpy(image.data() + at, &value, 4);
}

void PutInt16(std::vector<uint8_t>& image, size_t at, int16_t value) {
    std::memcpy(image.data() + at, &value, 2);
}

// Writes the text bytes with no terminator. Callers rely on the zeros already in the image, or on
// deliberately missing terminators.
void PutText(std::vector<uint8_t>& image, size_t at, std::string_view text) {
    std::memcpy(image.data() + at, text.data(), text.size());
}

int32_t GetInt32(const std::string& bytes, size_t at) {
    int32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

int16_t GetInt16(const std::string& bytes, size_t at) {
    int16_t value;
    std::memcpy(&value, bytes.data() + at, 2);
    return value;
}

std::string AsString(const std::vector<uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Writes the counts block.
void PutCounts(std::vector<uint8_t>& image, size_t at, int32_t measures, int16_t beats,
               int16_t layout, int32_t key) {
    PutInt32(image, at, measures);
    PutInt16(image, at + 4, beats);
    PutInt16(image, at + 6, layout);
    PutInt32(image, at + 8, key);
}

// A file of the given size built from the layout description: two 4/4 measures in D, a
// note 62 with the lyric あ in the first cell, empty measures elsewhere, a few chords, a
// title, notes text, beat marks and reserved bytes wherever the layout has room for them.
std::vector<uint8_t> LayoutImage(size_t size) {
    std::vector<uint8_t> image(size, 0);
    // Cell 0 holds note 62. The other cells follow a fresh song: a rest at the start of each
    // 8-cell measure and holds elsewhere.
    auto cellSlot0 = [](int32_t c) { return c == 0 ? 62 : (c % 8 == 0 ? SLOT_REST : SLOT_HOLD); };
    // The two oldest sizes have 8-byte chord fields and no song header. Their cells start at
    // kOldChordsSize and are 12 bytes (one slot and one lyric) or 36 bytes (three slots and three
    // 8-byte lyrics).
    if (size == static_cast<size_t>(kOldestSize) || size == static_cast<size_t>(kOldCellsSize)) {
        PutText(image, 0, "ABCDEFGH");  // no terminator: the eighth byte is dropped
        // A stored "G9" is expected to load as "Gadd9", as LoadingCleansChordsAndNotes also shows.
        PutText(image, 8, "G9");
        PutText(image, 5 * 8, "Dm");
        const bool oldest = size == static_cast<size_t>(kOldestSize);
        const size_t cellSize = oldest ? 12 : 36;
        for (int32_t c = 0; c < kCellCount; ++c) {
            const size_t at = static_cast<size_t>(kOldChordsSize) + static_cast<size_t>(c) * cellSize;
            PutInt32(image, at, cellSlot0(c));
            if (oldest) {
                if (c == 0) PutText(image, at + 4, kKanaA);
            } else {
                PutInt32(image, at + 4, SLOT_HOLD);
                PutInt32(image, at + 8, SLOT_NONE);
                if (c == 0) PutText(image, at + 12, kKanaA);
            }
        }
        // Key 2 is D. The stored layout 0 is expected to read as 1.
        PutCounts(image, oldest ? kOldestCountsOffset : kOldCellsCountsOffset, 2, 4, 0, 2);
        return image;
    }
    // The later layouts give each beat 16 bytes, two 8-byte chord fields, and put 36-byte cells at
    // kCellsOffset.
    PutText(image, 0, "ABCDEFGH");
    PutText(image, 16, "G9");
    PutText(image, 5 * 16, "Dm");
    for (int32_t c = 0; c < kCellCount; ++c) {
        const size_t at = static_cast<size_t>(kCellsOffset) + static_cast<size_t>(c) * 36;
        PutInt32(image, at, cellSlot0(c));
        PutInt32(image, at + 4, SLOT_HOLD);
        PutInt32(image, at + 8, SLOT_NONE);
        if (c == 0) PutText(image, at + 12, kKanaA);
    }
    PutText(image, kHeaderOffset + kTitle, "Old song");
    PutInt32(image, kHeaderOffset + kTempo, 90);
    PutCounts(image, kCountsOffset, 2, 4, 0, 2);
    // Each later size adds its parts in turn: notes text from kWithNotesSize and beat marks from
    // kWithMarksSize. Reserved bytes fill whatever lies from kReserved1Offset up to the file's
    // end, capped at kCurrentSize.
    if (size >= static_cast<size_t>(kWithNotesSize)) PutText(image, kNotesTextOffset, "notes");
    if (size >= static_cast<size_t>(kWithMarksSize)) {
        image[kBeatMarkAOffset] = 7;
        image[kBeatMarkBOffset + 1] = 8;
    }
    for (size_t at = kReserved1Offset; at < size && at < static_cast<size_t>(kCurrentSize); ++at) {
        image[at] = 0x33;
    }
    return image;
}

class OldLayouts : public ::testing::TestWithParam<size_t> {};

TEST_P(OldLayouts, ReadBySize) {
    const size_t size = GetParam();
    const bool noHeader = size == static_cast<size_t>(kOldestSize) || size == static_cast<size_t>(kOldCellsSize);
    TempFolder folder;
    const std::string path = folder.Write("old.mwd", AsString(LayoutImage(size)));
    CKotoSongData song;
    int32_t measures = 0;
    int32_t beats = 0;
    int32_t key = 0;
    int32_t layout = 1;
    ASSERT_EQ(song.LoadSong(path, measures, beats, key, &layout), 1);
    EXPECT_EQ(song.songPath(), path);
    EXPECT_EQ(measures, 2);
    EXPECT_EQ(beats, 4);
    EXPECT_EQ(key, 2);
    EXPECT_EQ(song.keyName(), "D ");
    EXPECT_EQ(layout, 1);  // a stored 0 reads as 1
    EXPECT_EQ(song.layoutFlag(), 1);

    // In the no-header layouts an 8-byte chord with no terminator keeps only seven characters.
    EXPECT_EQ(song.ChordText(0, 0), noHeader ? "ABCDEFG" : "ABCDEFGH");
    EXPECT_EQ(song.ChordText(1, 0), "Gadd9");
    EXPECT_EQ(song.ChordText(5, 0), "Dm");
    EXPECT_EQ(song.ChordText(0, 1), "");
    EXPECT_EQ(song.Slot(0, 0), 62);
    EXPECT_EQ(song.Slot(0, 1), SLOT_HOLD);
    EXPECT_EQ(song.Slot(0, 2), SLOT_NONE);
    EXPECT_EQ(song.Slot(8, 0), SLOT_REST);
    EXPECT_EQ(song.Cell(0).Lyric(0), kKanaA);
    EXPECT_EQ(song.Cell(0).Lyric(1), "");

    // Layouts without a header load the default tempo 120 and an empty title.
    EXPECT_EQ(song.Tempo(), noHeader ? 120 : 90);
    EXPECT_EQ(song.HeaderTextOf(HeaderText::Title), noHeader ? "" : "Old song");
    EXPECT_EQ(song.NotesText(), size >= static_cast<size_t>(kWithNotesSize) ? "notes" : "");
    const bool marks = size >= static_cast<size_t>(kWithMarksSize);
    EXPECT_EQ(song.beatMarkA()[0], marks ? 7 : 0);
    EXPECT_EQ(song.beatMarkB()[1], marks ? 8 : 0);
    // Only a file of the full size carries the reserved blocks.
    EXPECT_EQ(song.reservedBlocks()[0], size >= static_cast<size_t>(kCurrentSize) ? 0x33 : 0);
    for (int i = 0; i < CSongData::kHiddenTextCount; ++i) EXPECT_EQ(song.HiddenText(i), "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, OldLayouts,
                         ::testing::Values(32780, 81932, 90444, 92492, 94540, 99000, 121880, 150000));

// A song that uses every field the file holds.
std::unique_ptr<CKotoSongData> FullSong() {
    auto song = std::make_unique<CKotoSongData>();
    // 8 measures of 3 beats in key 4 (E), with layout 2, so that every count differs from a
    // default song.
    song->NewSong(8, 3, 4, 2);
    // Saving trims the trailing full-width space, so the file holds "Title".
    song->SetHeaderText(HeaderText::Title, "Title\x81\x40");  // trailing full-width space
    song->SetHeaderText(HeaderText::TitleSecond, "sub ");
    song->SetHeaderText(HeaderText::Composer, "comp");
    song->SetHeaderText(HeaderText::ComposerSecond, "c2");
    song->SetHeaderText(HeaderText::Lyricist, "lyr");
    song->SetHeaderText(HeaderText::LyricistSecond, "l2");
    song->SetHeaderText(HeaderText::LibraryText, "abcd");
    song->SetTempo(96);
    song->SetHeaderInt32(kProgram, 5);
    song->SetHeaderInt32(kValueA, 7);
    song->SetHeaderInt32(kValueB, 8);
    song->SetHeaderInt32(kValueC, 9);
    // The two bytes are read back as a value of 0x2C + 0x01 * 256 = 300, as ReadsOnlyTheHeader
    // expects.
    song->songHeader()[kLibraryValue] = 0x2C;
    song->songHeader()[kLibraryValue + 1] = 0x01;
    song->songHeader()[kLibraryKind] = 3;
    song->songHeader()[kLibraryGrade] = 80;

    // The written word is expected to hold note 62, second note 67, push 2 and 1 in its fourth
    // field.
    song->EnterNote(0, 0, 62 | (2 << 16), 1, 0, 1);
    song->AddSecondNote(0, 0, 67, 1, 0, 0);
    song->SetLyric(0, 0, kKanaA, 0);
    song->EnterNote(0, 2, 64, 1, 0, 0);
    song->SetLyric(0, 2, "ABCDEFGH", 0);
    ScoreCell& triplet = song->Cell(4);
    triplet.slot[0] = 60;
    triplet.slot[1] = 62;
    triplet.slot[2] = 64;
    std::memcpy(triplet.lyric[2], "tri", 3);
    song->Cell(8).slot[0] = 3 << 16;  // push-only event
    song->SetLyric(1, 1, "lost", 0);  // a lyric on a hold: its field carries hidden texts

    song->SetChordText(0, 0, "Am7");
    song->SetChordText(0, 1, "E7");
    song->SetChordText(5, 0, "F#m");
    song->beatMarkA()[0] = 1;
    song->beatMarkA()[23] = 2;
    song->beatMarkB()[10] = 3;
    const std::string notes = "line one\r\nline two";
    std::memcpy(song->notesText().data(), notes.data(), notes.size());
    auto reserved = song->reservedBlocks();
    // Filling with i * 7 + 1 makes every reserved byte's position tell it apart, so a misplaced
    // block shows up in the checks.
    for (size_t i = 0; i < reserved.size(); ++i) reserved[i] = static_cast<uint8_t>(i * 7 + 1);
    song->SetHiddenText(0, "h1");
    // Saving trims "trail  " to "trail" but keeps "keep  " as it is, because trimming spares
    // hidden text 6. The text of 2047 'z' is the longest a hidden text can be.
    song->SetHiddenText(2, "trail  ");
    song->SetHiddenText(6, "keep  ");
    song->SetHiddenText(11, std::string(2047, 'z'));
    return song;
}

TEST(SongFile, WriteLaysOutEveryBlock) {
    TempFolder folder;
    auto song = FullSong();
    const std::string path = folder.File("song.kcn");
    ASSERT_EQ(song->SaveSong(path), 1);
    const std::string bytes = TempFolder::Read(path);
    ASSERT_EQ(bytes.size(), 121880u);

    // Each beat has two 8-byte chord fields, so chord (0, 1) starts at byte 8.
    EXPECT_EQ(bytes.substr(0, 4), std::string("Am7\0", 4));
    EXPECT_EQ(bytes.substr(8, 3), std::string("E7\0", 3));
    EXPECT_EQ(GetInt32(bytes, kCellsOffset), EncodeNoteWord({62, 67, 2, 1, 0, 0}));
    EXPECT_EQ(bytes.substr(kCellsOffset + 12, 3), kKanaA + '\0');
    // The first note-less slot (slot 1 of cell 0) starts the hidden texts.
    EXPECT_EQ(bytes.substr(kCellsOffset + 20, 8), std::string("h1\0\0trai", 8));
    EXPECT_EQ(bytes.substr(kHeaderOffset + kTitle, 6), std::string("Title\0", 6));
    EXPECT_EQ(bytes.substr(kHeaderOffset + kTitleSecond, 4), std::string("sub\0", 4));
    EXPECT_EQ(GetInt32(bytes, kHeaderOffset + kTempo), 96);
    EXPECT_EQ(GetInt32(bytes, kCountsOffset), 8);
    EXPECT_EQ(GetInt16(bytes, kCountsOffset + 4), 3);
    EXPECT_EQ(GetInt16(bytes, kCountsOffset + 6), 2);
    EXPECT_EQ(GetInt32(bytes, kCountsOffset + 8), 4);
    EXPECT_EQ(bytes.substr(kNotesTextOffset, 8), "line one");
    EXPECT_EQ(bytes[kBeatMarkAOffset + 23], 2);
    EXPECT_EQ(bytes[kBeatMarkBOffset + 10], 3);
    const auto reserved = song->reservedBlocks();
    const std::string r(reinterpret_cast<const char*>(reserved.data()), reserved.size());
    // Reserved bytes 0 to 511 and 512 to 1535 go to their own fields. Bytes from 1536 on are
    // written twice: their first 3072 right after the second field, and all of them at
    // kReserved3Offset.
    EXPECT_EQ(bytes.substr(kReserved1Offset, 512), r.substr(0, 512));
    EXPECT_EQ(bytes.substr(kReserved2FieldOffset, 1024), r.substr(512, 1024));
    EXPECT_EQ(bytes.substr(kReserved2FieldOffset + 1024, 3072), r.substr(1536, 3072));
    EXPECT_EQ(bytes.substr(kReserved3Offset, 22732), r.substr(1536));

    // After writing, note-less slots hold no text in memory.
    EXPECT_EQ(song->Cell(0).Lyric(1), "");
    EXPECT_EQ(song->Cell(7).Lyric(0), "");
    EXPECT_EQ(song->Cell(0).Lyric(0), kKanaA);
}

// Saving cleans the document in memory, so the loaded cells and the 320 header bytes must equal
// the saved song byte for byte.
TEST(SongFile, RoundTripKeepsTheCleanedDocument) {
    TempFolder folder;
    auto song = FullSong();
    const std::string path = folder.File("song.kcn");
    ASSERT_EQ(song->SaveSong(path), 1);

    CKotoSongData loaded;
    int32_t measures = 0;
    int32_t beats = 0;
    int32_t key = 0;
    int32_t layout = 1;
    ASSERT_EQ(loaded.LoadSong(path, measures, beats, key, &layout), 1);
    EXPECT_EQ(measures, 8);
    EXPECT_EQ(beats, 3);
    EXPECT_EQ(key, 4);
    EXPECT_EQ(layout, 2);
    EXPECT_EQ(loaded.keyName(), "E ");
    EXPECT_EQ(std::memcmp(loaded.Cells().data(), song->Cells().data(), sizeof(ScoreCell) * 2048), 0);
    EXPECT_EQ(std::memcmp(loaded.songHeader().data(), song->songHeader().data(), 320), 0);
    EXPECT_EQ(loaded.HeaderTextOf(HeaderText::Title), "Title");
    EXPECT_EQ(loaded.HeaderTextOf(HeaderText::TitleSecond), "sub");
    for (int beat = 0; beat < 1024; ++beat) {
        EXPECT_EQ(loaded.ChordText(beat, 0), song->ChordText(beat, 0));
        EXPECT_EQ(loaded.ChordText(beat, 1), song->ChordText(beat, 1));
    }
    EXPECT_EQ(loaded.NotesText(), "line one\r\nline two");
    EXPECT_EQ(std::memcmp(loaded.beatMarkA().data(), song->beatMarkA().data(), 1024), 0);
    EXPECT_EQ(std::memcmp(loaded.beatMarkB().data(), song->beatMarkB().data(), 1024), 0);
    EXPECT_EQ(std::memcmp(loaded.reservedBlocks().data(), song->reservedBlocks().data(),
                          CSongData::kReservedSize),
              0);
    // Only hidden text 2 loses its trailing spaces; text 6 keeps them, and unset texts read as
    // empty.
    const char* expectedHidden[] = {"h1", "", "trail", "", "", "", "keep  ", "", "", "", ""};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(loaded.HiddenText(i), expectedHidden[i]) << i;
    EXPECT_EQ(loaded.HiddenText(11), std::string(2047, 'z'));

    // Saving the loaded song again gives the same bytes.
    std::vector<uint8_t> again;
    // Writing the loaded song again gives the same image, so a load followed by a save changes
    // nothing.
    loaded.SaveSongToMemory(again);
    EXPECT_EQ(AsString(again), TempFolder::Read(path));
}

TEST(SongFile, SaveWithoutPathFailsAndUsesSongPathOtherwise) {
    TempFolder folder;
    auto song = MakeSong(2);
    DiagnosticCapture capture;
    // With no path given, and none remembered, saving fails with SGDT00000000. A path inside a
    // folder that does not exist fails with GENE01000007.
    EXPECT_EQ(song->SaveSong(), 0);
    EXPECT_TRUE(capture.Contains("SGDT00000000"));
    EXPECT_EQ(song->SaveSong(folder.File("missing/x.kcn")), 0);
    EXPECT_TRUE(capture.Contains("GENE01000007"));

    const std::string path = folder.File("a.kcn");
    ASSERT_EQ(song->SaveSong(path), 1);
    CKotoSongData loaded;
    int32_t m = 0, b = 0, k = 0;
    ASSERT_EQ(loaded.LoadSong(path, m, b, k), 1);
    ASSERT_EQ(loaded.EnterNote(0, 0, 62, 1, 0, 0), 1);
    // A loaded song remembers its path, so SaveSong() with no argument writes back to that file.
    ASSERT_EQ(loaded.SaveSong(), 1);
    CKotoSongData again;
    ASSERT_EQ(again.LoadSong(path, m, b, k), 1);
    EXPECT_EQ(again.Slot(0, 0), 62);
}

TEST(SongFile, HiddenTextsThatDoNotFitAreReported) {
    auto song = MakeSong(256, 4);
    for (int32_t c = 0; c < 2048; ++c) {
        // With a note in every slot there is no note-less lyric field left to carry the hidden
        // text. This is reported as SGDT00000007, yet the image still has its full size.
        for (SlotValue& v : song->Cell(c).slot) v = 62;
    }
    song->SetHiddenText(0, "memo");
    DiagnosticCapture capture;
    std::vector<uint8_t> image;
    song->SaveSongToMemory(image);
    EXPECT_TRUE(capture.Contains("SGDT00000007"));
    EXPECT_EQ(image.size(), 121880u);
}

// A saved two-measure 4/4 song, used as the base that the repair tests damage.
std::vector<uint8_t> CurrentImage() {
    auto song = MakeSong(2, 4);
    std::vector<uint8_t> image;
    song->SaveSongToMemory(image);
    return image;
}

int Load(CSongData& song, const std::vector<uint8_t>& image, int32_t& measures, int32_t& beats,
         int32_t& key, int32_t* layout = nullptr) {
    return song.LoadSongFromMemory(image.data(), image.size(), "mem.kcn", measures, beats, key, layout);
}

TEST(SongFile, HeaderRepairs) {
    auto image = CurrentImage();
    PutInt32(image, kHeaderOffset + kValueA, static_cast<int32_t>(0xFEEEFEEE));
    PutInt32(image, kHeaderOffset + kValueB, static_cast<int32_t>(0xFEEEFEEE));
    PutText(image, kHeaderOffset + kLyricist, "\xDD\xDD\xDD");
    PutInt32(image, kHeaderOffset + kProgram, 200);
    struct Case {
        int32_t stored;
        int32_t loaded;
    };
    // A stored tempo from 40 to 240 is kept, and any other value loads as 80. The damaged header
    // values are replaced on every load: ValueA with 0, ValueB with 1, program with 0 and the
    // lyricist text with an empty one.
    for (const Case c : {Case{300, 80}, Case{39, 80}, Case{40, 40}, Case{240, 240}, Case{241, 80}}) {
        SCOPED_TRACE(c.stored);
        PutInt32(image, kHeaderOffset + kTempo, c.stored);
        CKotoSongData song;
        int32_t m = 0, b = 0, k = 0;
        ASSERT_EQ(Load(song, image, m, b, k), 1);
        EXPECT_EQ(song.Tempo(), c.loaded);
        EXPECT_EQ(song.HeaderInt32(kValueA), 0);
        EXPECT_EQ(song.HeaderInt32(kValueB), 1);
        EXPECT_EQ(song.HeaderInt32(kProgram), 0);
        EXPECT_EQ(song.HeaderTextOf(HeaderText::Lyricist), "");
    }
}

TEST(SongFile, CountsFromTheHeaderWhenTheMeasureCountIsMissing) {
    auto image = CurrentImage();
    // When the counts block stores 0 measures, the measures, beats and key come from the first
    // three int32 values of the header: 3, 3 and 5, where key 5 is "B ".
    PutCounts(image, kCountsOffset, 0, 4, 1, 0);
    PutInt32(image, kHeaderOffset + 0, 3);
    PutInt32(image, kHeaderOffset + 4, 3);
    PutInt32(image, kHeaderOffset + 8, 5);
    CKotoSongData song;
    int32_t m = 0, b = 0, k = 0;
    ASSERT_EQ(Load(song, image, m, b, k), 1);
    EXPECT_EQ(m, 3);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(k, 5);
    EXPECT_EQ(song.keyName(), "B ");

    // Values from there are checked like any others.
    PutCounts(image, kCountsOffset, -1, 4, 1, 0);
    PutInt32(image, kHeaderOffset + 0, -5);
    PutInt32(image, kHeaderOffset + 4, 4);
    DiagnosticCapture capture;
    ASSERT_EQ(Load(song, image, m, b, k), 1);
    EXPECT_EQ(m, 0);
    EXPECT_TRUE(capture.Contains("SGDT00000005"));
}

TEST(SongFile, BadBeatsGiveAnEmptyFourFourSong) {
    // A beat count of 70000 does not fit the int16 field, so it is put in the header path. Any bad
    // beat count makes the load return 0 and show two messages, and the outputs and song become an
    // empty 4-measure 4/4 song in C with layout 0.
    for (int32_t beats : {0, 9, -1, 70000}) {
        SCOPED_TRACE(beats);
        auto image = CurrentImage();
        if (beats == 70000) {
            PutCounts(image, kCountsOffset, 0, 4, 1, 0);
            PutInt32(image, kHeaderOffset + 0, 2);
            PutInt32(image, kHeaderOffset + 4, beats);
        } else {
            PutCounts(image, kCountsOffset, 2, static_cast<int16_t>(beats), 1, 0);
        }
        CKotoSongData song;
        int32_t m = 0, b = 0, k = 7;
        int32_t layout = 2;
        UserMessageCapture messages;
        EXPECT_EQ(Load(song, image, m, b, k, &layout), 0);
        ASSERT_EQ(messages.Messages().size(), 2u);
        EXPECT_EQ(messages.Messages()[0], "[" + std::to_string(beats) + "]");
        EXPECT_EQ(messages.Messages()[1], "time sign 0");
        EXPECT_EQ(m, 4);
        EXPECT_EQ(b, 4);
        EXPECT_EQ(k, 0);
        EXPECT_EQ(layout, 0);
        EXPECT_EQ(song.measureCount(), 4);
        EXPECT_EQ(song.ChordText(15, 0), "C ");
    }
}

TEST(SongFile, MeasureCountAndKeyAreKeptInsideTheGrid) {
    auto image = CurrentImage();
    // 300 measures are held at 256, the 2048-cell grid divided by 8, with SGDT00000005 and a
    // message that names the file. Key 45 becomes 0 with SGDT00000006.
    PutCounts(image, kCountsOffset, 300, 4, 1, 45);
    CKotoSongData song;
    int32_t m = 0, b = 0, k = 0;
    DiagnosticCapture capture;
    ASSERT_EQ(Load(song, image, m, b, k), 1);
    EXPECT_EQ(m, 256);
    EXPECT_EQ(k, 0);
    EXPECT_TRUE(capture.Contains("SGDT00000005"));
    EXPECT_TRUE(capture.Contains("mem.kcn: 300 measures read as 256"));
    EXPECT_TRUE(capture.Contains("SGDT00000006"));
    EXPECT_EQ(song.SongCellCount(), 2048);
}

TEST(SongFile, WrongSizesAreRefusedLikeMissingFiles) {
    TempFolder folder;
    // These sizes sit just next to, or between, the accepted ones (32780, 81932, 90444). Each is
    // refused with SGDT00000004, and the song keeps its old measures and has no path.
    for (size_t size : {0, 12, 32779, 32781, 50000, 81931, 90443}) {
        SCOPED_TRACE(size);
        const std::string path = folder.Write("bad.kcn", std::string(size, '\x01'));
        CKotoSongData song;
        int32_t m = 16, b = 4, k = 0;
        DiagnosticCapture capture;
        EXPECT_EQ(song.LoadSong(path, m, b, k), 0);
        EXPECT_TRUE(capture.Contains("SGDT00000004"));
        EXPECT_TRUE(capture.Contains(path + ": " + std::to_string(size) + " bytes"));
        EXPECT_EQ(song.measureCount(), 16);
        EXPECT_EQ(song.songPath(), "");
    }
}

TEST(SongFile, MissingFileWithZeroValues) {
    TempFolder folder;
    CKotoSongData song;
    int32_t m = 0, b = 0, k = 0;
    int32_t layout = 1;
    DiagnosticCapture capture;
    UserMessageCapture messages;
    // A missing file with zero counts gives SGDT00000000, the message "[0]" and a 4-measure 4/4
    // song with layout 0.
    EXPECT_EQ(song.LoadSong(folder.File("none.kcn"), m, b, k, &layout), 0);
    EXPECT_TRUE(capture.Contains("SGDT00000000"));
    ASSERT_EQ(messages.Messages().size(), 2u);
    EXPECT_EQ(messages.Messages()[0], "[0]");
    EXPECT_EQ(m, 4);
    EXPECT_EQ(b, 4);
    EXPECT_EQ(layout, 0);

    // With the values of a new song it simply becomes that song.
    m = 16;
    b = 4;
    // With valid counts, a missing file still returns 0 but gives no further message, and the song
    // gets those 16 measures.
    EXPECT_EQ(song.LoadSong(folder.File("none.kcn"), m, b, k), 0);
    EXPECT_EQ(song.measureCount(), 16);
    EXPECT_EQ(messages.Messages().size(), 2u);
}

TEST(SongFile, HiddenTextsWithoutTerminatorsStopAtTheirSize) {
    auto image = CurrentImage();
    // Every lyric field is filled with 'x' and no NUL. The hidden-text stream therefore has no
    // terminator, and text 0 stops at its 2047-character limit.
    for (int32_t c = 0; c < 2048; ++c) {
        for (int s = 0; s < 3; ++s) {
            PutText(image, kCellsOffset + c * 36 + 12 + s * 8, "xxxxxxxx");
        }
    }
    CKotoSongData song;
    int32_t m = 0, b = 0, k = 0;
    ASSERT_EQ(Load(song, image, m, b, k), 1);
    EXPECT_EQ(song.HiddenText(0), std::string(2047, 'x'));
    EXPECT_EQ(song.HiddenText(1), "");
    // These cells hold no notes, so after loading their lyric fields are empty even though the
    // bytes were 'x'.
    EXPECT_EQ(song.Cell(2047).Lyric(2), "");
}

TEST(SongFile, HiddenTextOfFillBytesIsEmpty) {
    auto image = CurrentImage();
    // A text of the 0xCC and 0xCD fill bytes loads as empty, while "abc" between them is kept as
    // hidden text 1.
    const std::string stream("\xCC\xCC\xCC\0abc\0\xCD\0", 10);
    PutText(image, kCellsOffset + 12, stream.substr(0, 8));  // cell 0 slot 0 (a rest)
    PutText(image, kCellsOffset + 20, stream.substr(8));     // cell 0 slot 1
    CKotoSongData song;
    int32_t m = 0, b = 0, k = 0;
    ASSERT_EQ(Load(song, image, m, b, k), 1);
    EXPECT_EQ(song.HiddenText(0), "");
    EXPECT_EQ(song.HiddenText(1), "abc");
    EXPECT_EQ(song.HiddenText(2), "");
}

TEST(SongFile, TextsWithoutTerminatorsAreReadToTheirFieldSize) {
    auto image = CurrentImage();
    // With no terminator the title reads as all 33 bytes and stops where the TitleSecond text
    // begins. The notes text keeps all 2048 of its bytes.
    PutText(image, kHeaderOffset + kTitle, std::string(33, 'T'));
    PutText(image, kHeaderOffset + kTitleSecond, std::string(31, 'U'));
    PutText(image, kNotesTextOffset, std::string(2048, 'n'));
    CKotoSongData song;
    int32_t m = 0, b = 0, k = 0;
    ASSERT_EQ(Load(song, image, m, b, k), 1);
    EXPECT_EQ(song.HeaderTextOf(HeaderText::Title), std::string(33, 'T'));
    EXPECT_EQ(song.NotesText(), std::string(2048, 'n'));
}

TEST(SongFile, LoadingCleansChordsAndNotes) {
    auto image = CurrentImage();
    // On load a chord ending in "9" after a root, optionally with "#" or "m", is rewritten as
    // "add9", but only within the song's 2 * 4 beats. Beat 8 keeps "G9".
    PutText(image, 0 * 16, std::string("G9\0\0\0\0\0\0", 8));
    PutText(image, 1 * 16, "C#9");
    PutText(image, 2 * 16, "Gadd9");
    PutText(image, 3 * 16, "Cm9");
    PutText(image, 8 * 16, std::string("G9\0", 3));  // past the song's two measures
    // Spaces and full-width spaces are trimmed at both ends of each line, and a run of them inside
    // a line becomes one space, as the expected "abc def\r\nxyz end" shows.
    PutText(image, kNotesTextOffset, "  abc   def  \r\nxyz\x81\x40\x81\x40 end\x81\x40");
    CKotoSongData song;
    int32_t m = 0, b = 0, k = 0;
    ASSERT_EQ(Load(song, image, m, b, k), 1);
    EXPECT_EQ(song.ChordText(0, 0), "Gadd9");
    EXPECT_EQ(song.ChordText(1, 0), "C#add9");
    EXPECT_EQ(song.ChordText(2, 0), "Gadd9");
    EXPECT_EQ(song.ChordText(3, 0), "Cmadd9");
    EXPECT_EQ(song.ChordText(8, 0), "G9");
    EXPECT_EQ(song.NotesText(), "abc def\r\nxyz end");
}

// PrepareForSave trims the header texts and hidden texts, including the full-width space after
// "x", but leaves hidden text 6 as it is.
TEST(SongFile, PreSaveTrimsTextsAndKeepsTheSeventhHiddenText) {
    auto song = MakeSong(2);
    song->SetHeaderText(HeaderText::Composer, "   ");
    song->SetHeaderText(HeaderText::Lyricist, "a b \x81\x40 ");
    song->SetHiddenText(0, "x\x81\x40");
    song->SetHiddenText(6, "x  ");
    song->PrepareForSave();
    EXPECT_EQ(song->HeaderTextOf(HeaderText::Composer), "");
    EXPECT_EQ(song->HeaderTextOf(HeaderText::Lyricist), "a b");
    EXPECT_EQ(song->HiddenText(0), "x");
    EXPECT_EQ(song->HiddenText(6), "x  ");
}

TEST(SongInformation, ReadsOnlyTheHeader) {
    TempFolder folder;
    auto song = FullSong();
    // ReadSongInformation takes notesTail1 from byte 1536 of the notes text and notesTail2 from
    // byte 1792.
    std::memcpy(song->notesText().data() + 1536, "first", 5);
    std::memcpy(song->notesText().data() + 1792, "second", 6);
    const std::string path = JoinPath(folder.path(), "Archive");
    ASSERT_EQ(CreateFolderPath(path), 1);
    ASSERT_EQ(song->SaveSong(JoinPath(path, "a.mwd")), 1);

    SongInformation info;
    ASSERT_EQ(ReadSongInformation(folder.path(), "Archive", "a.mwd", info, true), 1);
    EXPECT_EQ(info.title, "Title");
    EXPECT_EQ(info.composer, "comp");
    EXPECT_EQ(info.titleSecond, "sub");
    EXPECT_EQ(info.composerSecond, "c2");
    EXPECT_EQ(info.libraryGrade, 80);
    EXPECT_EQ(info.libraryKind, 3);
    EXPECT_EQ(info.libraryValue, 300);
    EXPECT_EQ(info.notesTail1, "first");
    EXPECT_EQ(info.notesTail2, "second");

    // A file that is only a header's worth long still gives its header.
    std::string headerOnly(kHeaderOffset, '\xFF');
    headerOnly += std::string("Tune\0", 5);
    const std::string shortPath = folder.Write("short.kcn", headerOnly);
    SongInformation brief;
    ASSERT_EQ(ReadSongInformationAt(shortPath, brief), 1);
    EXPECT_EQ(brief.composer, "Tune");
    EXPECT_EQ(brief.title, "");

    // Failed reads, of a missing file or of a folder given as the file name, return 0 and leave
    // the structure as it was.
    SongInformation untouched;
    untouched.title = "keep";
    EXPECT_EQ(ReadSongInformation(folder.path(), "Archive", "none.mwd", untouched), 0);
    EXPECT_EQ(ReadSongInformation(folder.path(), "", "Archive", untouched), 0);  // a folder
    EXPECT_EQ(untouched.title, "keep");
}

}  // namespace
}  // namespace benirama
