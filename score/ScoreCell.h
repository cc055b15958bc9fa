#pragma once
// One eighth-note cell of the score grid and the encoding of its slots. A cell is stored in
// song files exactly as laid out here (36 bytes, little-endian), so the struct must stay a
// plain standard-layout record without padding.

#include <array>
#include <cstdint>
#include <string_view>

namespace benirama {

// Values a slot can hold besides a note word.
using SlotValue = int32_t;
constexpr SlotValue SLOT_REST = -1;  // a rest begins here
constexpr SlotValue SLOT_HOLD = -2;  // what began earlier goes on through this slot
constexpr SlotValue SLOT_NONE = -3;  // only in slot 2: the cell is divided in two
constexpr SlotValue SLOT_PUSH_ONLY = 0;

constexpr int kLyricSize = 8;
constexpr int kSlotsPerCell = 3;

struct ScoreCell {
    SlotValue slot[kSlotsPerCell];
    char lyric[kSlotsPerCell][kLyricSize];

    // Two sixteenths when slot 2 is SLOT_NONE, otherwise a sixteenth-note triplet.
    bool IsTriplet() const { return slot[2] != SLOT_NONE; }
    // The lyric of a slot, at most its 8 bytes (a full field has no terminator).
    std::string_view Lyric(int which) const;
};
static_assert(sizeof(ScoreCell) == 36, "ScoreCell is stored byte for byte in song files");

// Fields of a note word (a positive slot value). Bits 21-23 and 29-31 are zero.
struct NoteWord {
    int32_t note = 0;   // bits 0-7: MIDI note of the plucked open string
    int32_t note2 = 0;  // bits 8-15: second string sounded with it, 0 = none
    int32_t push = 0;   // bits 16-19: push code of the first note
    int32_t alt = 0;    // bit 20: first note on the alternative string (五 for 一's pitch)
    int32_t push2 = 0;  // bits 24-27: push code of the second note
    int32_t alt2 = 0;   // bit 28: second note on the alternative string
};

constexpr int32_t kNoteMask = 0xFF;
constexpr int32_t kNote2Shift = 8;
constexpr int32_t kPushShift = 16;
constexpr int32_t kAltBit = 1 << 20;
constexpr int32_t kPush2Shift = 24;
constexpr int32_t kAlt2Bit = 1 << 28;
constexpr int32_t kMaxPushCode = 7;

// Splits a slot value into its fields; every field is 0 for a negative value.
constexpr NoteWord DecodeNoteWord(int32_t value) {
    NoteWord word;
    if (value < 0) return word;
    word.note = value & kNoteMask;
    word.note2 = (value >> kNote2Shift) & kNoteMask;
    word.push = (value >> kPushShift) & 0xF;
    word.alt = (value & kAltBit) ? 1 : 0;
    word.push2 = (value >> kPush2Shift) & 0xF;
    word.alt2 = (value & kAlt2Bit) ? 1 : 0;
    return word;
}

constexpr int32_t EncodeNoteWord(const NoteWord& word) {
    return (word.note & kNoteMask) | ((word.note2 & kNoteMask) << kNote2Shift) |
           ((word.push & 0xF) << kPushShift) | (word.alt ? kAltBit : 0) |
           ((word.push2 & 0xF) << kPush2Shift) | (word.alt2 ? kAlt2Bit : 0);
}

// Values below -3 can come from damaged files; they are kept in the document and read as a
// rest in slots 0 and 1 and as "divided in two" in slot 2 wherever the grid is played or
// drawn. Returns true when something was changed.
bool RepairCell(ScoreCell& cell);

// One row of the time values offered for notes; lengths are in cells (eighth notes).
struct TimeValue {
    double length;
    const char* name;
};
constexpr int kTimeValueCount = 11;
extern const std::array<TimeValue, kTimeValueCount> TimeValueTable;

}  // namespace benirama
