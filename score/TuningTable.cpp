/*
 * Holds five koto tunings as open-string MIDI notes with 一 on D. They are followed by an ending
 * row with id -1, which stops FindTuningRow's scan. StringPitchOf shifts a row's note by the
 * first-string pitch's distance from D.
 */
#include "score/TuningTable.h"

namespace benirama {

namespace {
// Only index 4 (五) carries the flag, and every tuning row shares this array.
constexpr std::array<int32_t, kStringCount> kAltFlags = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
}

const std::array<TuningRow, kTuningCount + 1> TuningTable = {{
    {0, "平調子", {62, 55, 57, 58, 62, 63, 67, 69, 70, 74, 75, 79, 81}, kAltFlags},
    {1, "雲井調子", {62, 55, 56, 60, 62, 63, 67, 68, 72, 74, 75, 79, 81}, kAltFlags},
    {2, "楽調子", {62, 55, 57, 60, 62, 64, 67, 69, 72, 74, 76, 79, 81}, kAltFlags},
    {3, "乃木調子", {62, 55, 57, 59, 62, 64, 67, 69, 71, 74, 76, 79, 81}, kAltFlags},
    {4, "古今調子", {62, 67, 57, 60, 62, 63, 67, 69, 72, 74, 75, 79, 81}, kAltFlags},
    {-1, "", {}, {}},
}};

const std::array<const char*, kStringCount> kStringNames13 = {
    "一", "二", "三", "四", "五", "六", "七", "八", "九", "十", "斗", "為", "巾"};

const std::array<const char*, 17> kStringNames17 = {
    "一", "二", "三", "四", "五", "六", "七", "八", "九", "十", "１", "２", "３", "４", "５", "６", "７"};

int FindTuningRow(int32_t id) {
    // The scan stops at the id -1 row, so an unknown id falls back to row 0.
    for (size_t row = 0; TuningTable[row].id != -1; ++row) {
        if (TuningTable[row].id == id) return static_cast<int>(row);
    }
    return 0;
}

int32_t StringPitchOf(int row, int string, int32_t firstStringPitch) {
    if (row < 0 || row >= kTuningCount || string < 0 || string >= kStringCount) return -1;
    // For row 0, string 0 and f = 0 (C), the result is 62 + 0 - 2 = 60.
    return TuningTable[static_cast<size_t>(row)].notes[static_cast<size_t>(string)] +
           firstStringPitch - kDefaultFirstStringPitch;
}

}  // namespace benirama
