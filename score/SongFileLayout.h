#pragma once
// Byte offsets of the song file layouts. Song files are byte images of the document: fixed
// blocks one after another, no magic number and no version field, so the file size alone
// tells the layouts apart. All integers are little-endian; texts are Shift-JIS.

#include <cstdint>

namespace benirama::songfile {

constexpr int32_t kBeatCount = 1024;
constexpr int32_t kCellCount = 2048;
constexpr int32_t kChordTextSize = 8;

// Current layout (the only one written).
constexpr int32_t kChordsOffset = 0;
constexpr int32_t kCellsOffset = 16384;
constexpr int32_t kHeaderOffset = 90112;
constexpr int32_t kHeaderSize = 320;
constexpr int32_t kCountsOffset = 90432;  // measure count, beats, layout flag, key index
constexpr int32_t kCountsSize = 12;
constexpr int32_t kNotesTextOffset = 90444;
constexpr int32_t kNotesTextSize = 2048;
constexpr int32_t kBeatMarkAOffset = 92492;
constexpr int32_t kBeatMarkBOffset = 93516;
constexpr int32_t kReserved1Offset = 94540;
constexpr int32_t kReserved1Size = 512;
// A 4096-byte field: reserved block 2, then a copy of the first 3072 bytes of block 3 that
// is written so and skipped on reading.
constexpr int32_t kReserved2FieldOffset = 95052;
constexpr int32_t kReserved2FieldSize = 4096;
constexpr int32_t kReserved2Size = 1024;
constexpr int32_t kReserved3Offset = 99148;
constexpr int32_t kReserved3Size = 22732;
constexpr int32_t kCurrentSize = 121880;

// Sizes at which older layouts stop; a file holds the blocks up to its size.
constexpr int32_t kOldestSize = 32780;      // 8-byte chords, 12-byte cells, counts block
constexpr int32_t kOldCellsSize = 81932;    // 8-byte chords, 36-byte cells, counts block
constexpr int32_t kWithHeaderSize = 90444;  // current blocks up to the counts block
constexpr int32_t kWithNotesSize = 92492;
constexpr int32_t kWithMarksSize = 94540;

// Oldest layouts: 1024 chords of 8 bytes, then the cells, then the counts block.
constexpr int32_t kOldChordsSize = 8192;
constexpr int32_t kOldestCellSize = 12;  // int32 slot 0 and an 8-byte lyric
constexpr int32_t kOldestCountsOffset = 32768;
constexpr int32_t kOldCellsCountsOffset = 81920;

// Header-only reading of the library: the last 512 bytes of the notes text.
constexpr int32_t kNotesTailOffset = 91980;
constexpr int32_t kNotesTailSize = 256;

// songHeader fields (offsets within the 320-byte block).
constexpr int32_t kComposer = 0x00;
constexpr int32_t kComposerSecond = 0x21;
constexpr int32_t kLyricist = 0x40;
constexpr int32_t kLyricistSecond = 0x61;
constexpr int32_t kValueA = 0xC0;
constexpr int32_t kValueB = 0xC4;
constexpr int32_t kTempo = 0xC8;
constexpr int32_t kProgram = 0xCC;
constexpr int32_t kValueC = 0xD4;
constexpr int32_t kLibraryValue = 0xE0;
constexpr int32_t kLibraryKind = 0xE2;
constexpr int32_t kLibraryText = 0xE8;
constexpr int32_t kLibraryGrade = 0xED;
constexpr int32_t kTitle = 0x100;
constexpr int32_t kTitleSecond = 0x121;
constexpr int32_t kMainTextSize = 33;    // title, composer, lyricist
constexpr int32_t kSecondTextSize = 31;  // their second texts
constexpr int32_t kLibraryTextSize = 5;

}  // namespace benirama::songfile
