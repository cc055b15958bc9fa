#include "score/StringMap.h"

#include <algorithm>

namespace benirama {

StringMap::StringMap(int32_t panelHeight, int32_t firstStringPitch)
    : tuningRow_(FindTuningRow(0)),
      firstStringPitch_(firstStringPitch >= 0 && firstStringPitch < 12 ? firstStringPitch
                                                                         : kDefaultFirstStringPitch),
      panelHeight_(panelHeight) {
    for (int j = 0; j < kStringCount; ++j) {
        rows_[static_cast<size_t>(j)].alternative =
            TuningTable[static_cast<size_t>(tuningRow_)].altFlags[static_cast<size_t>(j)];
    }
    Rebuild();
}

void StringMap::SetTuning(int32_t id) {
    tuningRow_ = FindTuningRow(id);
    Rebuild();
}

int StringMap::SetFirstStringPitch(int32_t f) {
    if (f < 0 || f >= 12) return 0;
    firstStringPitch_ = f;
    Rebuild();
    return 1;
}

void StringMap::SetPanelHeight(int32_t height) {
    panelHeight_ = height;
    Rebuild();
}

void StringMap::Rebuild() {
    const int32_t step = panelHeight_ / 18;
    for (int j = 0; j < kStringCount; ++j) {
        StringRow& row = rows_[static_cast<size_t>(j)];
        row.position = (j + 2) * step;
        row.pitch = StringPitchOf(tuningRow_, j, firstStringPitch_);
        row.name = kStringNames13[static_cast<size_t>(j)];
    }
    // Scan the strings in order. The strings mostly rise, but 二 lies below 一 (and in some
    // tunings 三 below 二), so a string above the note only ends the scan when the next one
    // is not lower. The last string at or below the note wins, except that an open string
    // found first stays first and later candidates become the second choice (一 then 五).
    for (int32_t n = 0; n < kNoteCount; ++n) {
        NoteChoice choice;
        for (int j = 0; j < kStringCount; ++j) {
            const int32_t pitch = rows_[static_cast<size_t>(j)].pitch;
            if (pitch <= n) {
                if (choice.firstString >= 0 && choice.firstPush == 0) {
                    choice.secondString = j;
                    choice.secondPush = n - pitch;
                } else {
                    choice.firstString = j;
                    choice.firstPush = n - pitch;
                }
                continue;
            }
            if (j == kStringCount - 1 || pitch <= rows_[static_cast<size_t>(j + 1)].pitch) break;
        }
        if (choice.firstString >= 0) choice.firstName = kStringNames13[static_cast<size_t>(choice.firstString)];
        if (choice.secondString >= 0) choice.secondName = kStringNames13[static_cast<size_t>(choice.secondString)];
        map_[static_cast<size_t>(n)] = choice;
    }
}

const NoteChoice& StringMap::Choice(int32_t note) const {
    static const NoteChoice kNone;
    if (note < 0 || note >= kNoteCount) return kNone;
    return map_[static_cast<size_t>(note)];
}

void StringMap::StringOf(int32_t note, int32_t alt, int32_t& string, int32_t& push) const {
    const NoteChoice& choice = Choice(note);
    string = alt ? choice.secondString : choice.firstString;
    push = alt ? choice.secondPush : choice.firstPush;
}

int StringMap::StringForPitch(int32_t note, int32_t& string, int32_t& push) const {
    for (int32_t p = 0; p <= 4; ++p) {
        for (int j = 0; j < kStringCount; ++j) {
            if (rows_[static_cast<size_t>(j)].pitch + p == note) {
                string = j;
                push = p;
                return 1;
            }
        }
    }
    string = -1;
    push = 0;
    return 0;
}

int32_t StringMap::LowestPitch() const {
    int32_t lowest = rows_[0].pitch;
    for (const StringRow& row : rows_) lowest = std::min(lowest, row.pitch);
    return lowest;
}

int32_t StringMap::HighestPitch() const {
    int32_t highest = rows_[0].pitch;
    for (const StringRow& row : rows_) highest = std::max(highest, row.pitch);
    return highest;
}

}  // namespace benirama
