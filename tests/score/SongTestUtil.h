#pragma once
// Small helpers shared by the score tests.

#include <memory>
#include <ostream>

#include "score/CKotoSongData.h"

namespace benirama::test {

// A fresh empty song of the given shape in key C, as the main window makes one.
inline std::unique_ptr<CKotoSongData> MakeSong(int32_t measures = 16, int32_t beats = 4) {
    auto song = std::make_unique<CKotoSongData>();
    song->NewSong(measures, beats, 0, 1);
    return song;
}

struct Slots {
    SlotValue s0, s1, s2;
    bool operator==(const Slots&) const = default;
};

inline void PrintTo(const Slots& s, std::ostream* os) {
    *os << "(" << s.s0 << ", " << s.s1 << ", " << s.s2 << ")";
}

inline Slots SlotsOf(const CSongData& song, int32_t cell) {
    const ScoreCell& c = song.Cell(cell);
    return {c.slot[0], c.slot[1], c.slot[2]};
}

inline void SetSlots(CSongData& song, int32_t cell, Slots slots) {
    ScoreCell& c = song.Cell(cell);
    c.slot[0] = slots.s0;
    c.slot[1] = slots.s1;
    c.slot[2] = slots.s2;
}

}  // namespace benirama::test
