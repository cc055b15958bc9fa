#pragma once
// The song document: the score grid of 2048 eighth-note cells, per-beat chord texts and marks,
// the 320-byte song header, the counts (measures, beats per measure, key), the carried text and
// reserved blocks, the twelve hidden texts and a one-step undo image. Every field has a fixed
// size and is kept byte for byte in the song file.
// Invariants once a song is made or loaded: beatsPerMeasure is 1..8, measureCount ×
// beatsPerMeasure stays within the 1024 beats of the grid, keyIndex is a row of the KeyTable.
// Operations report success as 1 and failure as 0 with an SGDT diagnostic. UI thread; the
// library's listing thread only uses the free header reader (SongInformation.h).

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "score/ScoreCell.h"
#include "score/SongFileLayout.h"

namespace benirama {

// The texts of songHeader that the program edits or shows.
enum class HeaderText { Composer, ComposerSecond, Lyricist, LyricistSecond, Title, TitleSecond, LibraryText };

class CSongData {
public:
    static constexpr int32_t kCellCount = songfile::kCellCount;
    static constexpr int32_t kBeatCount = songfile::kBeatCount;
    static constexpr int32_t kMaxBeatsPerMeasure = 8;
    static constexpr int32_t kChordTextSize = songfile::kChordTextSize;
    static constexpr int32_t kHeaderSize = songfile::kHeaderSize;
    static constexpr int32_t kNotesTextSize = songfile::kNotesTextSize;
    static constexpr int32_t kReservedSize =
        songfile::kReserved1Size + songfile::kReserved2Size + songfile::kReserved3Size;
    static constexpr int32_t kHiddenTextCount = 12;
    static constexpr int32_t kHiddenTextSize = 2048;  // 2047 bytes of text and a terminator
    static constexpr int32_t kFileSize = songfile::kCurrentSize;

    CSongData();
    virtual ~CSongData();
    CSongData(const CSongData&) = delete;
    CSongData& operator=(const CSongData&) = delete;

    // --- Shape of the song -------------------------------------------------------------
    int32_t measureCount() const { return measureCount_; }
    int32_t beatsPerMeasure() const { return beatsPerMeasure_; }
    int16_t layoutFlag() const { return layoutFlag_; }
    int32_t keyIndex() const { return keyIndex_; }
    // Name of the current key, "C " style (Shift-JIS/ASCII, at most 15 bytes).
    std::string_view keyName() const;
    // Cells and beats that belong to the song: measureCount × beatsPerMeasure (× 2), or 0
    // when the counts are not a valid shape (after NewSong with bad beats).
    int32_t SongBeatCount() const;
    int32_t SongCellCount() const { return SongBeatCount() * 2; }
    // (measure × beatsPerMeasure) × 2 + cell in measure; -1 when outside the grid.
    int32_t CellIndex(int32_t measure, int32_t cellInMeasure) const;
    // True for the first cell of a measure.
    bool IsMeasureStart(int32_t cell) const;

    // --- Grid ---------------------------------------------------------------------------
    // index must be 0..2047.
    const ScoreCell& Cell(int32_t index) const { return cells_[static_cast<size_t>(index)]; }
    ScoreCell& Cell(int32_t index) { return cells_[static_cast<size_t>(index)]; }
    std::span<ScoreCell, kCellCount> Cells() { return cells_; }
    std::span<const ScoreCell, kCellCount> Cells() const { return cells_; }
    // Value of a slot; SLOT_NONE for a cell or slot outside the grid.
    SlotValue Slot(int32_t cell, int32_t slot) const;

    // --- Per-beat data --------------------------------------------------------------------
    // which: 0 = chord text 1, 1 = chord text 2. At most 8 bytes; empty outside the grid.
    std::string_view ChordText(int32_t beat, int which) const;
    // Stores at most 8 bytes (cut at a character boundary); 0 for a beat outside the grid.
    int SetChordText(int32_t beat, int which, std::string_view text);
    std::span<uint8_t, kBeatCount> beatMarkA() { return beatMarkA_; }
    std::span<const uint8_t, kBeatCount> beatMarkA() const { return beatMarkA_; }
    std::span<uint8_t, kBeatCount> beatMarkB() { return beatMarkB_; }
    std::span<const uint8_t, kBeatCount> beatMarkB() const { return beatMarkB_; }

    // --- Song header and carried blocks -------------------------------------------------
    std::span<uint8_t, kHeaderSize> songHeader() { return songHeader_; }
    std::span<const uint8_t, kHeaderSize> songHeader() const { return songHeader_; }
    std::string_view HeaderTextOf(HeaderText field) const;
    // Stores the Shift-JIS text, cut at a character boundary to leave room for its terminator
    // (32 bytes for title, lyricist and composer). Returns 1 when the whole text fitted.
    int SetHeaderText(HeaderText field, std::string_view text);
    int32_t HeaderInt32(int32_t offset) const;
    void SetHeaderInt32(int32_t offset, int32_t value);
    // Quarter notes per minute (header 0xC8).
    int32_t Tempo() const { return HeaderInt32(songfile::kTempo); }
    void SetTempo(int32_t bpm) { SetHeaderInt32(songfile::kTempo, bpm); }

    std::string_view NotesText() const;
    std::span<char, kNotesTextSize> notesText() { return notesText_; }
    std::span<uint8_t, kReservedSize> reservedBlocks() { return reservedBlocks_; }
    std::span<const uint8_t, kReservedSize> reservedBlocks() const { return reservedBlocks_; }
    // The twelve hidden texts (index 0..11), at most 2047 bytes each.
    std::string_view HiddenText(int index) const;
    int SetHiddenText(int index, std::string_view text);

    // Path the song was loaded from; empty for a new song.
    const std::string& songPath() const { return songPath_; }

    // --- Notes, lyrics and measures -------------------------------------------------------
    // Returns the slot value when it is below 128, else its note; fields gets all fields
    // (note2 0 for small values, everything 0 for negative values).
    int32_t DecodeSlot(int32_t cell, int32_t slot, NoteWord* fields = nullptr) const;
    // A negative slot first becomes a push-only event (0); alt bits stay.
    int SetPush(int32_t cell, int32_t slot, int32_t code, bool second);
    // Writes a note word or SLOT_REST of time value timeIndex at slot 0 or 1.
    int WriteNote(int32_t measure, int32_t cellInMeasure, SlotValue value, int32_t timeIndex,
                  int32_t slot);
    int EnterNote(int32_t measure, int32_t cellInMeasure, SlotValue value, int32_t timeIndex,
                  int32_t slot, int32_t altFlag);
    int AddSecondNote(int32_t measure, int32_t cellInMeasure, int32_t note, int32_t timeIndex,
                      int32_t slot, int32_t altFlag);
    // which: 0 = slot 0, 1 = slot 1. A text over 8 bytes is cut at a character boundary
    // within 7 bytes and reported (code 3) but stored.
    int SetLyric(int32_t measure, int32_t cellInMeasure, std::string_view text, int32_t which);
    double NoteLength(int32_t measure, int32_t cellInMeasure, int32_t slot) const;
    SlotValue PreviousNoteValue(int32_t cell, int32_t slot) const;
    int SetMeasureCount(int32_t count);
    int InsertMeasures(int32_t first, int32_t last);
    int DeleteMeasures(int32_t first, int32_t last);
    int ClearMeasure(int32_t measure);
    int CopyMeasure(int32_t from, int32_t to);
    // Moves every note and second note by semitones; notes stay within 1..127.
    int TransposeNotes(int32_t semitones);
    // Lowest and highest note over measures first..end-1 (-1: from 0 / to measureCount);
    // 128 and -1 when there is none.
    void NoteRange(int32_t firstMeasure, int32_t endMeasure, int32_t& lowest,
                   int32_t& highest) const;
    void NormalizeRests(int32_t firstBeat, int32_t endMeasure);
    void NormalizeCells();

    // --- Document life cycle --------------------------------------------------------------
    int NewSong(int32_t measures, int32_t beats, int32_t key, int32_t layout);
    // Reads the song file at path (any layout). measures, beats and key are the values for a
    // new song when the file cannot be read and receive the document's values; layout, when
    // given, is the caller's flag in and the document's out. Returns 1 when the file was read
    // into the document, 0 when the document became a new or empty song instead.
    int LoadSong(const std::string& path, int32_t& measures, int32_t& beats, int32_t& key,
                 int32_t* layout = nullptr);
    // LoadSong from the bytes of a file already in memory; name is used in messages only.
    int LoadSongFromMemory(const uint8_t* data, size_t size, const std::string& name,
                           int32_t& measures, int32_t& beats, int32_t& key,
                           int32_t* layout = nullptr);
    // Cleans the song up and writes it to path (empty: songPath). 1 when written.
    int SaveSong(const std::string& path = {});
    // SaveSong without the file: the same clean-up and the 121880-byte image.
    void SaveSongToMemory(std::vector<uint8_t>& image);
    void TakeUndoImage();
    void RestoreUndoImage();
    bool HasUndoImage() const { return undoImage_ != nullptr; }
    int ChangeKey(int32_t fromRow, int32_t toRow);
    int ShiftOctave(int32_t semitones);
    // Rewrites the chord text in a field of fieldSize bytes; an empty text and "Skip" stay.
    int TransposeChordName(int32_t semitones, char* text, size_t fieldSize);

    // Pieces of saving, public for tests and tools.
    void PrepareForSave();
    // The file image of the current fields (hidden texts not laid in) with layout as flag.
    void BuildImage(uint8_t* image, int16_t layout) const;

private:
    void Reset();
    void SetKey(int32_t row);
    bool HasValidShape() const;
    char* ChordField(int32_t beat, int which);
    const char* ChordField(int32_t beat, int which) const;
    void FillChordNames(int32_t oldBeats, int32_t newBeats);
    std::string ChordNameOfBeat(int32_t beat) const;
    void TransposeAllChords(int32_t semitones);
    void ClearCellsAfterWrite(int32_t start, int32_t slot);
    int LayHiddenTexts();
    void TakeHiddenTexts();
    void ClearNegativeLyrics();
    void LoadingCleanUp();
    int EndWithCheckedBeats(int32_t storedBeats, int32_t& measures, int32_t& beats,
                            int32_t& key, int32_t* layout, int result);
    int ReadImage(const uint8_t* data, size_t size, const std::string& name, int32_t& measures,
                  int32_t& beats, int32_t& key, int32_t* layout);

    char beatChords_[kBeatCount][2][kChordTextSize];
    ScoreCell cells_[kCellCount];
    uint8_t songHeader_[kHeaderSize];
    int32_t measureCount_ = 0;
    int16_t beatsPerMeasure_ = 4;
    int16_t layoutFlag_ = 1;
    int32_t keyIndex_ = 0;
    char notesText_[kNotesTextSize];
    uint8_t beatMarkA_[kBeatCount];
    uint8_t beatMarkB_[kBeatCount];
    uint8_t reservedBlocks_[kReservedSize];
    char keyName_[16];
    std::unique_ptr<uint8_t[]> undoImage_;
    std::string songPath_;
    char hiddenTexts_[kHiddenTextCount][kHiddenTextSize];
};

}  // namespace benirama
