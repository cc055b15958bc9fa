#pragma once
// The string rows and the note-to-string map one score panel keeps: for every MIDI note, the
// string that plays it and how far that string is pushed, rebuilt whenever the tuning or the
// first-string pitch changes. No widget is involved; the renderer owns one map per panel.
// Invariant: rows and map always match the current tuning row, first-string pitch and height.

#include <array>
#include <cstdint>

#include "score/TuningTable.h"

namespace benirama {

struct StringRow {
    int32_t position = 0;     // line of the string: (j + 2) × (panel height ÷ 18)
    int32_t pitch = 0;        // MIDI note of the open string
    const char* name = "";    // UTF-8 name of the string
    int32_t alternative = 0;  // the tuning's alternative-string flag, taken at creation
};

struct NoteChoice {
    int32_t firstString = -1;   // -1: no string can play the note
    int32_t secondString = -1;  // the string for a note word whose alt bit is set
    int32_t firstPush = 0;      // semitones
    int32_t secondPush = 0;
    const char* firstName = "";
    const char* secondName = "";
};

constexpr int kNoteCount = 128;

class StringMap {
public:
    explicit StringMap(int32_t panelHeight = 0,
                       int32_t firstStringPitch = kDefaultFirstStringPitch);

    // Every row of tuning id (row 0 when the id is unknown).
    void SetTuning(int32_t id);
    // f in 0..11; returns 0 and changes nothing for another value.
    int SetFirstStringPitch(int32_t f);
    void SetPanelHeight(int32_t height);

    int tuningRow() const { return tuningRow_; }
    int32_t tuningId() const { return TuningTable[static_cast<size_t>(tuningRow_)].id; }
    int32_t firstStringPitch() const { return firstStringPitch_; }

    // j in 0..12.
    const StringRow& Row(int j) const { return rows_[static_cast<size_t>(j)]; }
    // The choices for a note; a note outside 0..127 has no string.
    const NoteChoice& Choice(int32_t note) const;
    // String and push that show a note: the second choice when alt is set, else the first.
    void StringOf(int32_t note, int32_t alt, int32_t& string, int32_t& push) const;
    // The first string (一 … 巾) whose pitch is the note, else the first reached by a push of
    // 1 to 4 semitones. Returns 1 with string and push, or 0 with string -1.
    int StringForPitch(int32_t note, int32_t& string, int32_t& push) const;
    int32_t LowestPitch() const;
    int32_t HighestPitch() const;

private:
    void Rebuild();

    int tuningRow_ = 0;
    int32_t firstStringPitch_ = kDefaultFirstStringPitch;
    int32_t panelHeight_ = 0;
    std::array<StringRow, kStringCount> rows_{};
    std::array<NoteChoice, kNoteCount> map_{};
};

}  // namespace benirama
