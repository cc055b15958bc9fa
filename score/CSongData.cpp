/*
 * Holds a song in fixed arrays: a byte header with text and integer fields, two chord fields and
 * two marks per beat, hidden texts, a key, and cells of half a beat, each with three slots and two
 * lyric fields. A slot holds either a note word (not negative, with fields packed by
 * EncodeNoteWord) or a negative marker: rest, hold (the previous event goes on), none, or a push
 * mark alone. WriteNote lays out an event with the holds of its length and cuts off whatever it
 * overwrites. Measure edits copy whole beats and keep a rest at each measure's first cell. Bad
 * input calls ReportSongError and returns 0, and texts are stored in Shift-JIS, cut at character
 * boundaries.
 */
#include "score/CSongData.h"

#include <algorithm>
#include <cstring>

#include "score/KeyTable.h"
#include "score/SongErrors.h"
#include "support/ShiftJis.h"

namespace benirama {
namespace {

struct HeaderField {
    int32_t offset;
    int32_t size;
};

// The return after the switch gives the title field for any value outside the enumeration.
HeaderField FieldOf(HeaderText field) {
    using namespace songfile;
    switch (field) {
        case HeaderText::Composer: return {kComposer, kMainTextSize};
        case HeaderText::ComposerSecond: return {kComposerSecond, kSecondTextSize};
        case HeaderText::Lyricist: return {kLyricist, kMainTextSize};
        case HeaderText::LyricistSecond: return {kLyricistSecond, kSecondTextSize};
        case HeaderText::Title: return {kTitle, kMainTextSize};
        case HeaderText::TitleSecond: return {kTitleSecond, kSecondTextSize};
        case HeaderText::LibraryText: return {kLibraryText, kLibraryTextSize};
    }
    return {kTitle, kMainTextSize};
}

// Stores text in a fixed field; a text that fills the whole field keeps no terminator, as
// lyric and chord fields allow. Returns true when nothing was cut.
bool StoreFieldText(char* field, size_t fieldSize, std::string_view text) {
    const std::string_view kept = SjisCutAtBoundary(text, fieldSize);
    // The whole field is zeroed first, so a shorter text leaves no bytes of the older one behind.
    std::memset(field, 0, fieldSize);
    std::memcpy(field, kept.data(), kept.size());
    return kept.size() == text.size();
}

// The general diagnostic for a bad argument; specific cases report their own codes.
void SongError() {
    ReportSongError(sgdt::kSongError);
}

}  // namespace

CSongData::CSongData() {
    // Reset leaves layoutFlag_ alone, so only construction sets it.
    Reset();
    layoutFlag_ = 1;
}

CSongData::~CSongData() = default;

// --- Shape and accessors ----------------------------------------------------------------

std::string_view CSongData::keyName() const {
    // The length is found within the fixed field, so a name that fills the field is read without a
    // terminator.
    return {keyName_, SjisFieldLength(keyName_, sizeof keyName_)};
}

bool CSongData::HasValidShape() const {
    // The beats test comes first, so the division below never runs with zero beats. The measure
    // count is bounded by the store's capacity in beats.
    return beatsPerMeasure_ >= 1 && beatsPerMeasure_ <= kMaxBeatsPerMeasure && measureCount_ >= 0 &&
           measureCount_ <= kBeatCount / beatsPerMeasure_;
}

int32_t CSongData::SongBeatCount() const {
    return HasValidShape() ? measureCount_ * beatsPerMeasure_ : 0;
}

int32_t CSongData::CellIndex(int32_t measure, int32_t cellInMeasure) const {
    // The measure bound is the store's capacity, not measureCount_, so cells after the song's last
    // measure still get an index. Example with 4 beats: measure 2, cell 3 gives 2 × 8 + 3 = 19.
    if (!HasValidShape() || measure < 0 || cellInMeasure < 0 ||
        cellInMeasure >= 2 * beatsPerMeasure_ || measure >= kBeatCount / beatsPerMeasure_) {
        return -1;
    }
    return measure * beatsPerMeasure_ * 2 + cellInMeasure;
}

bool CSongData::IsMeasureStart(int32_t cell) const {
    if (beatsPerMeasure_ < 1 || beatsPerMeasure_ > kMaxBeatsPerMeasure || cell < 0) return false;
    // With 4 beats a measure spans 8 cells, so cells 0, 8 and 16 start measures.
    return cell % (2 * beatsPerMeasure_) == 0;
}

SlotValue CSongData::Slot(int32_t cell, int32_t slot) const {
    // Out-of-range positions read as an empty slot.
    if (cell < 0 || cell >= kCellCount || slot < 0 || slot >= kSlotsPerCell) return SLOT_NONE;
    return cells_[cell].slot[slot];
}

char* CSongData::ChordField(int32_t beat, int which) {
    // No check is made here; ChordText, SetChordText and the measure methods check beat and which
    // before calling.
    return beatChords_[beat][which];
}

const char* CSongData::ChordField(int32_t beat, int which) const {
    return beatChords_[beat][which];
}

std::string_view CSongData::ChordText(int32_t beat, int which) const {
    if (beat < 0 || beat >= kBeatCount || which < 0 || which > 1) return {};
    const char* field = ChordField(beat, which);
    return {field, SjisFieldLength(field, kChordTextSize)};
}

int CSongData::SetChordText(int32_t beat, int which, std::string_view text) {
    if (beat < 0 || beat >= kBeatCount || which < 0 || which > 1) return 0;
    // The field is stored even when the text was cut, and the call still returns 1.
    StoreFieldText(ChordField(beat, which), kChordTextSize, text);
    return 1;
}

std::string_view CSongData::HeaderTextOf(HeaderText field) const {
    const HeaderField f = FieldOf(field);
    const char* text = reinterpret_cast<const char*>(songHeader_ + f.offset);
    return {text, SjisFieldLength(text, static_cast<size_t>(f.size))};
}

int CSongData::SetHeaderText(HeaderText field, std::string_view text) {
    const HeaderField f = FieldOf(field);
    // Returns 1 only when SjisCopyToField reports success.
    return SjisCopyToField(reinterpret_cast<char*>(songHeader_ + f.offset),
                           static_cast<size_t>(f.size), text)
               ? 1
               : 0;
}

int32_t CSongData::HeaderInt32(int32_t offset) const {
    // All four bytes must lie inside the header. memcpy reads them in host byte order at any
    // alignment. An out-of-range read gives 0, and an out-of-range write is ignored.
    if (offset < 0 || offset > kHeaderSize - 4) return 0;
    int32_t value;
    std::memcpy(&value, songHeader_ + offset, sizeof value);
    return value;
}

void CSongData::SetHeaderInt32(int32_t offset, int32_t value) {
    if (offset < 0 || offset > kHeaderSize - 4) return;
    std::memcpy(songHeader_ + offset, &value, sizeof value);
}

std::string_view CSongData::NotesText() const {
    return {notesText_, SjisFieldLength(notesText_, kNotesTextSize)};
}

std::string_view CSongData::HiddenText(int index) const {
    if (index < 0 || index >= kHiddenTextCount) return {};
    // Reading stops one byte short of the field, while SetHiddenText writes into the whole field.
    return {hiddenTexts_[index], SjisFieldLength(hiddenTexts_[index], kHiddenTextSize - 1)};
}

int CSongData::SetHiddenText(int index, std::string_view text) {
    if (index < 0 || index >= kHiddenTextCount) return 0;
    return SjisCopyToField(hiddenTexts_[index], kHiddenTextSize, text) ? 1 : 0;
}

// --- Life cycle pieces ----------------------------------------------------------------------

void CSongData::Reset() {
    // The header is zeroed before its integer defaults are set. measureCount_ 0 leaves the song
    // without cells until SetMeasureCount grows it.
    std::memset(songHeader_, 0, sizeof songHeader_);
    SetHeaderInt32(songfile::kValueA, 0);
    SetHeaderInt32(songfile::kValueB, 1);
    SetHeaderInt32(songfile::kTempo, 120);
    SetHeaderInt32(songfile::kProgram, 0);
    SetHeaderInt32(songfile::kValueC, 0);
    std::memset(notesText_, 0, sizeof notesText_);
    std::memset(beatMarkA_, 0, sizeof beatMarkA_);
    std::memset(beatMarkB_, 0, sizeof beatMarkB_);
    std::memset(reservedBlocks_, 0, sizeof reservedBlocks_);
    std::memset(beatChords_, 0, sizeof beatChords_);
    std::memset(cells_, 0, sizeof cells_);
    beatsPerMeasure_ = 4;
    measureCount_ = 0;
    SetKey(0);
    std::memset(hiddenTexts_, 0, sizeof hiddenTexts_);
}

void CSongData::SetKey(int32_t row) {
    // An invalid row falls back to row 0, and the name is cut to one byte less than the field so
    // that a terminator remains.
    keyIndex_ = IsValidKeyRow(row) ? row : 0;
    std::memset(keyName_, 0, sizeof keyName_);
    const std::string name = KeyNameOf(keyIndex_);
    std::memcpy(keyName_, name.data(), std::min(name.size(), sizeof keyName_ - 1));
}

// --- Notes ------------------------------------------------------------------------------

int32_t CSongData::DecodeSlot(int32_t cell, int32_t slot, NoteWord* fields) const {
    // Values below 128, markers and plain notes alike, are returned as stored; a larger value is a
    // packed word and yields its decoded note. fields is filled either way.
    const SlotValue value = Slot(cell, slot);
    const NoteWord word = DecodeNoteWord(value);
    if (fields) *fields = word;
    return value < 128 ? value : word.note;
}

int CSongData::SetPush(int32_t cell, int32_t slot, int32_t code, bool second) {
    if (cell < 0 || cell >= kCellCount || slot < 0 || slot >= kSlotsPerCell || code < 0 ||
        code > kMaxPushCode) {
        SongError();
        return 0;
    }
    SlotValue& value = cells_[cell].slot[slot];
    // A slot with no note becomes a push-only mark first, so a push can stand without a note.
    if (value < 0) value = SLOT_PUSH_ONLY;
    NoteWord word = DecodeNoteWord(value);
    (second ? word.push2 : word.push) = code;
    value = EncodeNoteWord(word);
    return 1;
}

void CSongData::ClearCellsAfterWrite(int32_t start, int32_t slot) {
    // What the old event held on through later cells now continues the rest written here;
    // from the second half of a cell the first held cell restarts as a rest of its own.
    cells_[start].slot[slot] = SLOT_REST;
    // Only the cell right after start can change, and only for a write at slot 1: its held first
    // half becomes a rest. Example: a write at cell 4, slot 1 over a note held through cell 5
    // leaves rests in cell 4's second half and cell 5's first half before the new event is laid
    // over them.
    for (int32_t k = start + 1; k < kCellCount && cells_[k].slot[0] == SLOT_HOLD; ++k) {
        if (slot == 1 && k == start + 1) cells_[k].slot[0] = SLOT_REST;
        if (cells_[k].slot[1] != SLOT_HOLD) break;
    }
}

int CSongData::WriteNote(int32_t measure, int32_t cellInMeasure, SlotValue value,
                         int32_t timeIndex, int32_t slot) {
    if (timeIndex < 0 || timeIndex >= kTimeValueCount || (slot != 0 && slot != 1)) {
        SongError();
        return 0;
    }
    const double length = TimeValueTable[static_cast<size_t>(timeIndex)].length;
    // A length of 5.0 cannot start from the second half of a cell.
    if (slot == 1 && length == 5.0) {
        ReportSongError(sgdt::kTimeValueAtSlot);
        return 0;
    }
    const int32_t h = CellIndex(measure, cellInMeasure);
    // n is the whole cells of the length, and fractional marks a half left over: 1.5 gives n = 1.
    const int32_t n = static_cast<int32_t>(length);
    const bool fractional = length != static_cast<double>(n);
    const int32_t total = SongCellCount();
    // A sixteenth (n = 0) must still start inside the song.
    if (h < 0 || h >= total || h + n > total) {
        SongError();
        return 0;
    }
    // Clearing first cuts off whatever the old event held on through.
    ClearCellsAfterWrite(h, slot);

    // Example: length 2 at cell 4, slot 0. Cell 4 gets the value and a held second half, and cell
    // 5 holds both halves. A hold in cell 6's first half then becomes a rest, so the old event
    // does not continue after the new one.
    if (slot == 0 && !fractional) {
        for (int32_t k = 0; k < n; ++k) {
            ScoreCell& cell = cells_[h + k];
            cell.slot[0] = k == 0 ? value : SLOT_HOLD;
            cell.slot[1] = SLOT_HOLD;
            cell.slot[2] = SLOT_NONE;
        }
        if (h + n < kCellCount && cells_[h + n].slot[0] == SLOT_HOLD) {
            cells_[h + n].slot[0] = SLOT_REST;
        }
    } else if (slot == 0) {
        // Example: length 1.5 at cell 4, slot 0. Cell 4 is written as above and cell 5 holds its
        // first half; a held second half in cell 5 becomes a rest.
        for (int32_t k = 0; k <= n && h + k < kCellCount; ++k) {
            ScoreCell& cell = cells_[h + k];
            cell.slot[0] = k == 0 ? value : SLOT_HOLD;
            if (k < n) {
                cell.slot[1] = SLOT_HOLD;
                cell.slot[2] = SLOT_NONE;
            } else if (cell.slot[1] == SLOT_HOLD) {
                cell.slot[1] = SLOT_REST;
                cell.slot[2] = SLOT_NONE;
            }
        }
    } else {
        // Example: length 1 at cell 4, slot 1 fills cell 4's second half and cell 5's first half.
        // A held second half in cell 5 then becomes a rest.
        cells_[h].slot[1] = value;
        cells_[h].slot[2] = SLOT_NONE;
        // A rest that crosses a bar line is written again at the measure's first cell.
        auto heldStart = [&](int32_t cell) {
            return (value == SLOT_REST && IsMeasureStart(cell)) ? SLOT_REST : SLOT_HOLD;
        };
        if (!fractional) {
            for (int32_t k = 1; k <= n && h + k < kCellCount; ++k) {
                ScoreCell& cell = cells_[h + k];
                cell.slot[0] = heldStart(h + k);
                if (k < n) {
                    cell.slot[1] = SLOT_HOLD;
                    cell.slot[2] = SLOT_NONE;
                } else if (cell.slot[1] == SLOT_HOLD) {
                    cell.slot[1] = SLOT_REST;
                    cell.slot[2] = SLOT_NONE;
                }
            }
        } else {
            // Example: length 1.5 from cell 4, slot 1. Cell 5 holds both halves, and a held first
            // half in cell 6 becomes a rest. The write stops with 1 at the end of the store.
            for (int32_t k = 1; k <= n; ++k) {
                if (h + k >= kCellCount) return 1;
                ScoreCell& cell = cells_[h + k];
                cell.slot[0] = heldStart(h + k);
                cell.slot[1] = SLOT_HOLD;
                cell.slot[2] = SLOT_NONE;
            }
            if (h + n + 1 < kCellCount && cells_[h + n + 1].slot[0] == SLOT_HOLD) {
                cells_[h + n + 1].slot[0] = SLOT_REST;
            }
        }
    }
    return 1;
}

int CSongData::EnterNote(int32_t measure, int32_t cellInMeasure, SlotValue value,
                         int32_t timeIndex, int32_t slot, int32_t altFlag) {
    if (!WriteNote(measure, cellInMeasure, value, timeIndex, slot)) return 0;
    // The string choice and the cleared second note only apply to a note word: a rest keeps
    // its value exactly, since its bits are not fields.
    SlotValue& written = cells_[CellIndex(measure, cellInMeasure)].slot[slot];
    if (written >= 0) {
        NoteWord word = DecodeNoteWord(written);
        word.alt = altFlag ? 1 : 0;
        word.note2 = 0;
        word.push2 = 0;
        word.alt2 = 0;
        written = EncodeNoteWord(word);
    }
    return 1;
}

int CSongData::AddSecondNote(int32_t measure, int32_t cellInMeasure, int32_t note,
                             int32_t timeIndex, int32_t slot, int32_t altFlag) {
    const int32_t h = CellIndex(measure, cellInMeasure);
    if (h < 0 || (slot != 0 && slot != 1) || note < 1 || note > 127) {
        SongError();
        return 0;
    }
    // A slot without a note takes the second note as its first note, entered with timeIndex.
    // Otherwise only note2 changes and the existing length stays.
    if (cells_[h].slot[slot] < 0) {
        if (!EnterNote(measure, cellInMeasure, note, timeIndex, slot, altFlag)) return 0;
    } else {
        NoteWord word = DecodeNoteWord(cells_[h].slot[slot]);
        word.note2 = note;
        cells_[h].slot[slot] = EncodeNoteWord(word);
    }
    // alt2 is set afterwards in both cases; in the first case EnterNote has also set alt from the
    // same flag.
    NoteWord word = DecodeNoteWord(cells_[h].slot[slot]);
    word.alt2 = altFlag ? 1 : 0;
    cells_[h].slot[slot] = EncodeNoteWord(word);
    return 1;
}

int CSongData::SetLyric(int32_t measure, int32_t cellInMeasure, std::string_view text,
                        int32_t which) {
    const int32_t h = CellIndex(measure, cellInMeasure);
    if (h < 0) return 0;
    if (which != 0 && which != 1) {
        SongError();
        return 0;
    }
    // which picks one of the cell's two lyric fields; MakeSong passes the slot.
    char* field = cells_[h].lyric[which];
    // A text of up to kLyricSize bytes fills the field, possibly with no terminator.
    if (text.size() <= static_cast<size_t>(kLyricSize)) {
        StoreFieldText(field, kLyricSize, text);
        return 1;
    }
    // Cut within 7 bytes so the stored lyric keeps a terminator and no half character.
    ReportSongError(sgdt::kLyricTooLong);
    StoreFieldText(field, kLyricSize, SjisCutAtBoundary(text, kLyricSize - 1));
    return 1;
}

double CSongData::NoteLength(int32_t measure, int32_t cellInMeasure, int32_t slot) const {
    const int32_t h = CellIndex(measure, cellInMeasure);
    if (h < 0 || (slot != 0 && slot != 1)) return 0.0;
    // Counts half cells: from slot 0 the walk starts at the cell's second half, from slot 1 at the
    // next cell's first half. Example at cell 4, slot 0, with cell 4's second half held and cell 5
    // holding then resting: 0.5 + 0.5 + 0.5 = 1.5.
    int32_t cell = slot == 0 ? h : h + 1;
    int32_t half = slot == 0 ? 1 : 0;
    double length = 0.5;
    while (cell < kCellCount && cells_[cell].slot[half] == SLOT_HOLD) {
        length += 0.5;
        if (half == 0) {
            half = 1;
        } else {
            half = 0;
            ++cell;
        }
    }
    return length;
}

SlotValue CSongData::PreviousNoteValue(int32_t cell, int32_t slot) const {
    // Scans backward slot by slot, third slots included, starting just before (cell, slot); the
    // starting slot itself is not read. A start past the store searches from its very end. Returns
    // the first value that is not negative, or -1.
    if (cell < 0 || slot < 0 || slot >= kSlotsPerCell) return -1;
    if (cell >= kCellCount) {
        cell = kCellCount;
        slot = 0;
    }
    while (cell > 0 || slot > 0) {
        if (slot > 0) {
            --slot;
        } else {
            --cell;
            slot = 2;
        }
        if (cells_[cell].slot[slot] >= 0) return cells_[cell].slot[slot];
    }
    return -1;
}

// --- Measures -------------------------------------------------------------------------------

int CSongData::SetMeasureCount(int32_t count) {
    if (!HasValidShape() || count < 0 || count > kBeatCount / beatsPerMeasure_) {
        SongError();
        return 0;
    }
    const int32_t b = beatsPerMeasure_;
    // Shrinking marks the first chord field of each dropped beat "----" and clears the second; the
    // cells of those beats stay as they were.
    if (count < measureCount_) {
        for (int32_t beat = count * b; beat < measureCount_ * b; ++beat) {
            StoreFieldText(ChordField(beat, 0), kChordTextSize, "----");
            std::memset(ChordField(beat, 1), 0, kChordTextSize);
        }
    } else if (count > measureCount_) {
        // Growing fills chord names for the new beats. Each new measure gets a rest at its first
        // cell and holds elsewhere, with empty lyrics.
        FillChordNames(measureCount_ * b, count * b);
        for (int32_t c = measureCount_ * b * 2; c < count * b * 2; ++c) {
            ScoreCell& cell = cells_[c];
            for (auto& lyric : cell.lyric) lyric[0] = 0;
            cell.slot[0] = IsMeasureStart(c) ? SLOT_REST : SLOT_HOLD;
            cell.slot[1] = SLOT_HOLD;
            cell.slot[2] = SLOT_NONE;
        }
    }
    measureCount_ = count;
    return 1;
}

int CSongData::InsertMeasures(int32_t first, int32_t last) {
    // first may equal measureCount_, which appends the new measures.
    if (last < first || first < 0 || first > measureCount_) {
        SongError();
        return 0;
    }
    const int32_t k = last - first + 1;
    const int32_t oldLast = measureCount_ - 1;
    if (!SetMeasureCount(measureCount_ + k)) return 0;
    // Copying from the last measure down keeps each source intact until it has been copied.
    // Example: 5 measures, insert 1..2 gives k = 2 and copies 4→6, 3→5, 2→4 and 1→3; then measures
    // 1 and 2 are cleared.
    for (int32_t i = oldLast; i >= first; --i) CopyMeasure(i, i + k);
    for (int32_t m = first; m <= last; ++m) ClearMeasure(m);
    return 1;
}

int CSongData::DeleteMeasures(int32_t first, int32_t last) {
    // A last past the end is cut to the final measure. A first past the end returns 0 without a
    // diagnostic.
    last = std::min(last, measureCount_ - 1);
    if (first >= measureCount_) return 0;
    if (last < first || first < 0) {
        SongError();
        return 0;
    }
    const int32_t count = last - first + 1;
    // Example: 6 measures, delete 1..2 copies 3→1, 4→2 and 5→3, then the count drops to 4. Copying
    // upward keeps each target below its source.
    for (int32_t from = last + 1; from < measureCount_; ++from) {
        CopyMeasure(from, first + (from - last - 1));
    }
    return SetMeasureCount(measureCount_ - count);
}

int CSongData::ClearMeasure(int32_t measure) {
    if (!HasValidShape() || measure < 0 || measure >= measureCount_) {
        SongError();
        return 0;
    }
    const int32_t b = beatsPerMeasure_;
    // The event sounding at the end of the measure: the next measure restarts it when its
    // first cell only holds on. A rest counts too, so a note followed by a rest within the
    // measure does not come back as a note after the bar line.
    SlotValue remembered = SLOT_REST;
    for (int32_t i = 0; i < b; ++i) {
        const int32_t beat = measure * b + i;
        // The first chord field of each beat takes the key name, and the second is cleared.
        StoreFieldText(ChordField(beat, 0), kChordTextSize, keyName());
        std::memset(ChordField(beat, 1), 0, kChordTextSize);
        for (int32_t half = 0; half < 2; ++half) {
            const int32_t c = beat * 2 + half;
            ScoreCell& cell = cells_[c];
            for (SlotValue value : cell.slot) {
                // Notes (1 and up) and rests are remembered; any other value leaves remembered
                // unchanged.
                if (value >= 1 || value == SLOT_REST) remembered = value;
            }
            cell.slot[0] = IsMeasureStart(c) ? SLOT_REST : SLOT_HOLD;
            cell.slot[1] = SLOT_HOLD;
            cell.slot[2] = SLOT_NONE;
            std::memset(cell.lyric, 0, sizeof cell.lyric);
        }
    }
    const int32_t next = (measure + 1) * b * 2;
    // The next measure's first cell takes the remembered event only when that cell merely held on.
    if (next < kCellCount && cells_[next].slot[0] == SLOT_HOLD) cells_[next].slot[0] = remembered;
    return 1;
}

int CSongData::CopyMeasure(int32_t from, int32_t to) {
    // The bounds are the store's capacity, not measureCount_, so InsertMeasures can copy into
    // measures it has just made.
    if (!HasValidShape() || from < 0 || to < 0 || from >= kBeatCount / beatsPerMeasure_ ||
        to >= kBeatCount / beatsPerMeasure_) {
        SongError();
        return 0;
    }
    const int32_t b = beatsPerMeasure_;
    for (int32_t i = 0; i < b; ++i) {
        const int32_t src = from * b + i;
        const int32_t dst = to * b + i;
        std::memcpy(beatChords_[dst], beatChords_[src], sizeof beatChords_[dst]);
        beatMarkA_[dst] = beatMarkA_[src];
        beatMarkB_[dst] = beatMarkB_[src];
        // Struct assignment copies both cells of the beat, with their slots and lyrics.
        cells_[dst * 2] = cells_[src * 2];
        cells_[dst * 2 + 1] = cells_[src * 2 + 1];
    }
    return 1;
}

int CSongData::TransposeNotes(int32_t semitones) {
    // Notes are kept within 1..127 so that a word never spills into its neighbouring fields
    // and every note stays a MIDI note; a note pushed past the range stops at its end.
    bool clamped = false;
    // Example: note 125 moved by +5 becomes 127 and sets clamped. The 64-bit sum cannot overflow
    // for any semitones.
    auto move = [&](int32_t note) {
        const int64_t moved = static_cast<int64_t>(note) + semitones;
        const int64_t kept = std::clamp<int64_t>(moved, 1, 127);
        if (kept != moved) clamped = true;
        return static_cast<int32_t>(kept);
    };
    const int32_t cells = SongCellCount();
    for (int32_t c = 0; c < cells; ++c) {
        for (SlotValue& value : cells_[c].slot) {
            // Values below 1 are markers, not notes.
            if (value < 1) continue;
            const int32_t note = value & kNoteMask;
            if (note == 0) continue;
            int32_t note2 = (value >> kNote2Shift) & kNoteMask;
            if (note2 != 0) note2 = move(note2);
            // Bits outside the low 16 are kept, and the moved notes are packed back in their
            // places.
            value = (value & ~0xFFFF) | move(note) | (note2 << kNote2Shift);
        }
    }
    if (clamped) ReportSongError(sgdt::kNotesClamped);
    return 1;
}

void CSongData::NoteRange(int32_t firstMeasure, int32_t endMeasure, int32_t& lowest,
                          int32_t& highest) const {
    // 128 and -1 remain when no note is found, so lowest > highest means the range holds no notes.
    lowest = 128;
    highest = -1;
    if (!HasValidShape()) return;
    // -1 selects the song's start or end; any other value is clamped to the song.
    if (firstMeasure == -1) firstMeasure = 0;
    if (endMeasure == -1) endMeasure = measureCount_;
    firstMeasure = std::max(firstMeasure, 0);
    endMeasure = std::min(endMeasure, measureCount_);
    const int32_t cellsPerMeasure = beatsPerMeasure_ * 2;
    for (int32_t c = firstMeasure * cellsPerMeasure; c < endMeasure * cellsPerMeasure; ++c) {
        for (SlotValue value : cells_[c].slot) {
            // Only the first note of each word counts; note2 is not included.
            if (value < 1) continue;
            const int32_t note = value & kNoteMask;
            if (note == 0) continue;
            lowest = std::min(lowest, note);
            highest = std::max(highest, note);
        }
    }
}

void CSongData::NormalizeRests(int32_t firstBeat, int32_t endMeasure) {
    if (!HasValidShape()) return;
    if (endMeasure == -1) endMeasure = measureCount_;
    // firstBeat counts beats while endMeasure counts measures; the end is bounded by the store's
    // capacity.
    const int32_t endBeat = std::clamp(endMeasure, 0, kBeatCount / beatsPerMeasure_) * beatsPerMeasure_;
    SlotValue last = SLOT_REST;
    for (int32_t beat = std::max(firstBeat, 0); beat < endBeat; ++beat) {
        for (int32_t half = 0; half < 2; ++half) {
            const int32_t c = beat * 2 + half;
            for (int32_t s = 0; s < kSlotsPerCell; ++s) {
                SlotValue& value = cells_[c].slot[s];
                const bool barLine = s == 0 && IsMeasureStart(c);
                // A rest right after a rest becomes a hold, which merges the run into its first
                // rest. Slot 0 of a measure's first cell keeps its rest.
                if (value == SLOT_REST && last == SLOT_REST && !barLine) {
                    value = SLOT_HOLD;
                } else if (value >= SLOT_REST) {
                    last = value;
                }
            }
        }
    }
}

void CSongData::NormalizeCells() {
    SlotValue last = SLOT_REST;
    bool afterTriplet = false;
    const int32_t cells = SongCellCount();
    for (int32_t c = 0; c < cells; ++c) {
        SlotValue* slot = cells_[c].slot;
        // first keeps the slot's value from before the change on the next line, so the tests below
        // still see the hold that was there.
        const SlotValue first = slot[0];
        // A hold after a triplet that ended in a rest is written out as the rest it is.
        if (afterTriplet && first == SLOT_HOLD && last == SLOT_REST) slot[0] = SLOT_REST;
        // Hold, rest, hold is the pattern treated as a triplet here. After a rest it is rewritten
        // as one rest with a held second half.
        if (first == SLOT_HOLD && slot[1] == SLOT_REST && slot[2] == SLOT_HOLD) {
            if (last == SLOT_REST) {
                slot[0] = SLOT_REST;
                slot[1] = SLOT_HOLD;
                slot[2] = SLOT_NONE;
            }
            afterTriplet = true;
        } else {
            // Otherwise a used third slot marks the next cell as following a triplet.
            afterTriplet = slot[2] != SLOT_NONE;
        }
        // Three rests in one cell collapse into one rest with a held second half, and rest, hold,
        // hold loses its third slot.
        if (first == SLOT_REST && slot[1] == SLOT_REST && slot[2] == SLOT_REST) {
            slot[1] = SLOT_HOLD;
            slot[2] = SLOT_NONE;
        } else if (first == SLOT_REST && slot[1] == SLOT_HOLD && slot[2] == SLOT_HOLD) {
            slot[2] = SLOT_NONE;
        }
        for (int s = 0; s < kSlotsPerCell; ++s) {
            if (slot[s] >= SLOT_REST) last = slot[s];
        }
    }
    // Finally, runs of rests over the whole song are merged.
    NormalizeRests(0, -1);
}

}  // namespace benirama
