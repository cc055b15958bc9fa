#pragma once
// The five built-in koto tunings, the names of strings and notes, and the pitch of a string
// under a first-string pitch setting. Plain data: any thread.

#include <array>
#include <cstddef>
#include <cstdint>

namespace benirama {

constexpr int kStringCount = 13;
constexpr int kTuningCount = 5;

struct TuningRow {
    int32_t id;  // -1 ends the table
    const char* name;
    std::array<int32_t, kStringCount> notes;     // MIDI notes of 一 … 巾 with 一 on D (f = 2)
    std::array<int32_t, kStringCount> altFlags;  // 1 for 五, which shares 一's pitch
};
// Five rows and the ending row.
extern const std::array<TuningRow, kTuningCount + 1> TuningTable;

// 一 … 十, 斗, 為, 巾 (UTF-8).
extern const std::array<const char*, kStringCount> kStringNames13;
// The seventeen-string koto: 一 … 十 followed by １ … ７.
extern const std::array<const char*, 17> kStringNames17;

// First-string pitch: an index f into the note names (0 = C … 11 = B); D (2) leaves the
// table's notes as they are, and string 一 sounds MIDI 60 + f.
constexpr int32_t kDefaultFirstStringPitch = 2;

// Index of the row with that id; 0 when there is none.
int FindTuningRow(int32_t id);
// TuningTable[row].notes[string] + f - 2; -1 for a row or string outside the table.
int32_t StringPitchOf(int row, int string, int32_t firstStringPitch);

}  // namespace benirama
