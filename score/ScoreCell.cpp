/*
 * Implements reading a cell's lyric within its bounds, repairing damaged slot values, and the
 * table of note lengths, given in cells, with their display names.
 */
#include "score/ScoreCell.h"

#include "support/ShiftJis.h"

namespace benirama {

std::string_view ScoreCell::Lyric(int which) const {
    // An index outside 0-2 yields an empty view instead of reading beyond the lyric array.
    if (which < 0 || which >= kSlotsPerCell) return {};
    return {lyric[which], SjisFieldLength(lyric[which], kLyricSize)};
}

bool RepairCell(ScoreCell& cell) {
    bool changed = false;
    for (int s = 0; s < 2; ++s) {
        if (cell.slot[s] < SLOT_NONE) {
            cell.slot[s] = SLOT_REST;
            changed = true;
        }
    }
    // Example: slot 2 holding -7 becomes SLOT_NONE, so the cell is read as two sixteenths again.
    if (cell.slot[2] < SLOT_NONE) {
        cell.slot[2] = SLOT_NONE;
        changed = true;
    }
    return changed;
}

const std::array<TimeValue, kTimeValueCount> TimeValueTable = {{
    {0.5, "16分音符"},
    {1.0, "8分音符"},
    {1.5, "付点8分音符"},
    {2.0, "4分音符"},
    {3.0, "付点4分音符"},
    {3.5, "複付点4分音符"},
    {4.0, "2分音符"},
    {5.0, "2分音符と8分音符"},
    {6.0, "付点2分音符"},
    {7.0, "複付点2分音符"},
    {8.0, "全音符"},
}};

}  // namespace benirama
