#pragma once
// The thirty keys a song can be written in and the note names used for chord roots. A key's
// code is the key-signature pair of a Standard MIDI File: sharps (positive) or flats (negative
// as a signed byte) in the high byte, 0 major or 1 minor in the low byte.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace benirama {

struct KeyRow {
    uint16_t code;
    const char* name;
    int32_t tonic;  // semitones above C
};
constexpr int kKeyCount = 30;
extern const std::array<KeyRow, kKeyCount> KeyTable;

// "C", "C#", ... "B": index = semitones above C.
extern const std::array<const char*, 12> kNoteNames;

bool IsValidKeyRow(int32_t row);
// 1 for the minor rows (low code byte 1), else 0; 0 for a row outside the table.
int32_t KeyIsMinor(int32_t row);
// The row's name followed by one space unless it ends in "m" ("C ", "Bb ", "Am"); row 0's
// name for a row outside the table.
std::string KeyNameOf(int32_t row);

// Index of a chord root among the twelve note names, flat spellings Db Eb Gb Ab Bb accepted;
// -1 when the text is not a note name.
int32_t NoteNameIndex(std::string_view root);

}  // namespace benirama
