/*
 * Defines the table of the thirty keys and the twelve sharp-spelled note names, plus lookups over
 * them. The lookups check that a key row is in range, read the minor flag from the low byte of a
 * row's code, give the key name with a trailing space for non-minor names, and turn a chord root
 * in sharp or flat spelling into its semitone index.
 */
#include "score/KeyTable.h"

namespace benirama {

// Rows 0-14 are the majors and rows 15-29 the minors. Enharmonic keys share a tonic (F# and Gb are
// both 6), so a forward search by tonic and mode finds the sharp spelling first.
const std::array<KeyRow, kKeyCount> KeyTable = {{
    {0x0000, "C", 0},    {0x0100, "G", 7},    {0x0200, "D", 2},    {0x0300, "A", 9},
    {0x0400, "E", 4},    {0x0500, "B", 11},   {0x0600, "F#", 6},   {0x0700, "C#", 1},
    {0xFF00, "F", 5},    {0xFE00, "Bb", 10},  {0xFD00, "Eb", 3},   {0xFC00, "Ab", 8},
    {0xFB00, "Db", 1},   {0xFA00, "Gb", 6},   {0xF900, "Cb", 11},  {0x0001, "Am", 9},
    {0x0101, "Em", 4},   {0x0201, "Bm", 11},  {0x0301, "F#m", 6},  {0x0401, "C#m", 1},
    {0x0501, "G#m", 8},  {0x0601, "D#m", 3},  {0x0701, "A#m", 10}, {0xFF01, "Dm", 2},
    {0xFE01, "Gm", 7},   {0xFD01, "Cm", 0},   {0xFC01, "Fm", 5},   {0xFB01, "Bbm", 10},
    {0xFA01, "Ebm", 3},  {0xF901, "Abm", 8},
}};

const std::array<const char*, 12> kNoteNames = {"C",  "C#", "D",  "D#", "E",  "F",
                                                "F#", "G",  "G#", "A",  "A#", "B"};

namespace {

struct FlatName {
    const char* name;
    int32_t index;
};
constexpr FlatName kFlatNames[] = {{"Db", 1}, {"Eb", 3}, {"Gb", 6}, {"Ab", 8}, {"Bb", 10}};

}  // namespace

bool IsValidKeyRow(int32_t row) {
    return row >= 0 && row < kKeyCount;
}

int32_t KeyIsMinor(int32_t row) {
    return IsValidKeyRow(row) ? (KeyTable[static_cast<size_t>(row)].code & 0xFF) : 0;
}

std::string KeyNameOf(int32_t row) {
    std::string name = KeyTable[IsValidKeyRow(row) ? static_cast<size_t>(row) : 0].name;
    if (name.back() != 'm') name += ' ';
    return name;
}

int32_t NoteNameIndex(std::string_view root) {
    // A two-byte root ending in 'b' is looked up only among the five flat names. So "Cb" or "Fb"
    // returns -1, and so does "Db" written in any other case.
    if (root.size() == 2 && root[1] == 'b') {
        for (const FlatName& flat : kFlatNames) {
            if (root == flat.name) return flat.index;
        }
        return -1;
    }
    // The comparison is exact and case-sensitive: "F#" gives 6, while "f#" or "H" gives -1.
    for (size_t i = 0; i < kNoteNames.size(); ++i) {
        if (root == kNoteNames[i]) return static_cast<int32_t>(i);
    }
    return -1;
}

}  // namespace benirama
