// Reading and writing song files, the undo image and the clean-ups around them.

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>

#include "score/CSongData.h"
#include "score/KeyTable.h"
#include "score/SongErrors.h"
#include "score/SongText.h"
#include "support/Files.h"
#include "support/ShiftJis.h"
#include "support/UserMessage.h"

namespace benirama {

// Cells and counts are copied between the document and file images as they lie in memory.
static_assert(std::endian::native == std::endian::little,
              "song files are little-endian byte images of the document");

namespace {

using namespace songfile;

// Compared with the header values kValueA and kValueB in ReadImage; a match resets them to 0 and 1
// respectively.
constexpr uint32_t kFreedMemoryPattern = 0xFEEEFEEE;

// memcpy reads the value from any byte position, aligned or not, in native order, which the
// static_assert above pins to little-endian.
int32_t ReadInt32(const uint8_t* at) {
    int32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

int16_t ReadInt16(const uint8_t* at) {
    int16_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Builds "name: text" for an SGDT diagnostic. The format receives two long long arguments, so it
// must use %lld, and snprintf cuts text longer than 127 bytes.
std::string Detail(const std::string& name, const char* format, long long a, long long b = 0) {
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    return name + ": " + text;
}

}  // namespace

// --- Reading ----------------------------------------------------------------------------

int CSongData::EndWithCheckedBeats(int32_t storedBeats, int32_t& measures, int32_t& beats,
                                   int32_t& key, int32_t* layout, int result) {
    // Accepts any beats value in 1..8 and then copies the document's measures, beats and key into
    // the out-parameters, passing the caller's result through. Any other value shows two messages
    // and replaces the document with a 4-measure, 4-beat song in key row 0. It then reports 4, 4
    // and 0 (and layout 0 when given) and returns 0. layout is written only on that failure path.
    if (storedBeats < 1 || storedBeats > kMaxBeatsPerMeasure) {
        char text[32];
        std::snprintf(text, sizeof text, "[%d]", storedBeats);
        ShowUserMessage(text);
        ShowUserMessage("time sign 0");
        NewSong(4, 4, 0, 0);
        measures = 4;
        beats = 4;
        key = 0;
        if (layout) *layout = 0;
        return 0;
    }
    measures = measureCount_;
    beats = beatsPerMeasure_;
    key = keyIndex_;
    return result;
}

int CSongData::LoadSong(const std::string& path, int32_t& measures, int32_t& beats,
                        int32_t& key, int32_t* layout) {
    // The old song, its undo image and its path are dropped before reading, so a failed load never
    // keeps pieces of the previous document.
    Reset();
    undoImage_.reset();
    songPath_.clear();
    if (CanOpenFile(path)) {
        // Everything past the current layout is ignored, so a file is never read further.
        const uint32_t size = static_cast<uint32_t>(GetFileSizeOf(path));
        const size_t wanted = std::min<size_t>(size, kCurrentSize);
        std::vector<uint8_t> image(wanted, 0);
        if (ReadFileExact(path, image.data(), static_cast<int32_t>(wanted))) {
            const int result = ReadImage(image.data(), wanted, path, measures, beats, key, layout);
            // songPath_ is set only when ReadImage returned 1, so a later SaveSong without a path
            // reports an error instead of overwriting the unreadable file.
            if (result) songPath_ = path;
            return result;
        }
    }
    // If the file cannot be opened or read, the result is a new song from the caller's counts.
    // EndWithCheckedBeats then checks the caller's beats; for example, beats 9 gives the messages
    // and a 4/4 song.
    NewSong(measures, beats, key, layout ? *layout : 0);
    return EndWithCheckedBeats(beats, measures, beats, key, layout, 0);
}

int CSongData::LoadSongFromMemory(const uint8_t* data, size_t size, const std::string& name,
                                  int32_t& measures, int32_t& beats, int32_t& key,
                                  int32_t* layout) {
    // The same reset as LoadSong, but songPath_ stays empty, so saving this song needs an explicit
    // path.
    Reset();
    undoImage_.reset();
    songPath_.clear();
    return ReadImage(data, std::min<size_t>(size, kCurrentSize), name, measures, beats, key,
                     layout);
}

int CSongData::ReadImage(const uint8_t* data, size_t size, const std::string& name,
                         int32_t& measures, int32_t& beats, int32_t& key, int32_t* layout) {
    // Exactly kOldestSize or kOldCellsSize bytes means one of the two header-less layouts. Any
    // other size must reach kWithHeaderSize, and the later optional blocks are taken only when the
    // size covers them.
    const bool oldest = size == static_cast<size_t>(kOldestSize);
    const bool oldCells = size == static_cast<size_t>(kOldCellsSize);
    if (!oldest && !oldCells && size < static_cast<size_t>(kWithHeaderSize)) {
        // Such a file lacks blocks every layout holds; it is refused like a missing file.
        const std::string detail =
            Detail(name, "%lld bytes is not the size of any song file layout", static_cast<long long>(size));
        ReportSongError(sgdt::kFileSizeRefused, detail.c_str());
        NewSong(measures, beats, key, layout ? *layout : 0);
        return EndWithCheckedBeats(beats, measures, beats, key, layout, 0);
    }

    // The counts block holds int32 measures at +0, int16 beats at +4, int16 layout at +6 and int32
    // key at +8.
    const uint8_t* counts;
    if (oldest || oldCells) {
        // Old layouts carry only chord text 1 per beat. Its last byte is forced to 0 so the text
        // is always terminated; chord text 2 keeps what Reset left.
        for (int32_t beat = 0; beat < kBeatCount; ++beat) {
            std::memcpy(beatChords_[beat][0], data + beat * kChordTextSize, kChordTextSize);
            beatChords_[beat][0][kChordTextSize - 1] = 0;
        }
        if (oldest) {
            // Oldest cells hold one slot value and one lyric. Slot 1 becomes SLOT_HOLD and slot 2
            // SLOT_NONE, so every cell has the three-slot shape.
            for (int32_t c = 0; c < kCellCount; ++c) {
                const uint8_t* old = data + kOldChordsSize + c * kOldestCellSize;
                cells_[c].slot[0] = ReadInt32(old);
                std::memcpy(cells_[c].lyric[0], old + 4, kLyricSize);
                cells_[c].slot[1] = SLOT_HOLD;
                cells_[c].slot[2] = SLOT_NONE;
            }
            counts = data + kOldestCountsOffset;
        } else {
            // This layout's cells already match ScoreCell byte for byte and are copied whole.
            std::memcpy(cells_, data + kOldChordsSize, sizeof cells_);
            counts = data + kOldCellsCountsOffset;
        }
    } else {
        std::memcpy(beatChords_, data + kChordsOffset, sizeof beatChords_);
        std::memcpy(cells_, data + kCellsOffset, sizeof cells_);
        std::memcpy(songHeader_, data + kHeaderOffset, sizeof songHeader_);
        // Values left by freed memory of the writing program, and values playback cannot use.
        if (static_cast<uint32_t>(HeaderInt32(kValueA)) == kFreedMemoryPattern) SetHeaderInt32(kValueA, 0);
        if (static_cast<uint32_t>(HeaderInt32(kValueB)) == kFreedMemoryPattern) SetHeaderInt32(kValueB, 1);
        if (songHeader_[kLyricist] == 0xDD) std::memset(songHeader_ + kLyricist, 0, kMainTextSize);
        // A tempo outside 40..240 becomes 80, and a program outside 0..127 becomes 0.
        if (Tempo() < 40 || Tempo() > 240) SetTempo(80);
        const int32_t program = HeaderInt32(kProgram);
        if (program < 0 || program > 127) SetHeaderInt32(kProgram, 0);
        counts = data + kCountsOffset;
    }

    int32_t storedMeasures = ReadInt32(counts);
    int32_t storedBeats = ReadInt16(counts + 4);
    const int16_t storedLayout = ReadInt16(counts + 6);
    int32_t storedKey = ReadInt32(counts + 8);
    // With a layout pointer, a caller value of 2 wins; otherwise the stored flag is used, with 0
    // read as 1, and the result is handed back. Without a pointer, the stored flag is kept
    // unchanged, 0 included.
    if (layout) {
        layoutFlag_ = *layout == 2 ? 2 : (storedLayout == 0 ? 1 : storedLayout);
        *layout = layoutFlag_;
    } else {
        layoutFlag_ = storedLayout;
    }
    // Early writers kept the counts at the start of the header; the oldest layouts have no
    // header and keep what their counts block says.
    if (storedMeasures <= 0 && !oldest && !oldCells) {
        storedMeasures = HeaderInt32(0);
        storedBeats = HeaderInt32(4);
        storedKey = HeaderInt32(8);
    }
    // Invalid beats end the load. EndWithCheckedBeats replaces everything copied so far with a new
    // 4/4 song and returns 0.
    if (storedBeats < 1 || storedBeats > kMaxBeatsPerMeasure) {
        return EndWithCheckedBeats(storedBeats, measures, beats, key, layout, 0);
    }
    // Measures must fit the 1024-beat grid. With 3 beats, the capacity is 1024/3 = 341, so 400
    // stored measures become 341 with a diagnostic, and a negative count becomes 0.
    const int32_t capacity = kBeatCount / storedBeats;
    if (storedMeasures < 0 || storedMeasures > capacity) {
        const int32_t kept = storedMeasures < 0 ? 0 : capacity;
        const std::string detail = Detail(name, "%lld measures read as %lld",
                                          static_cast<long long>(storedMeasures), kept);
        ReportSongError(sgdt::kMeasureCountRepaired, detail.c_str());
        storedMeasures = kept;
    }
    if (!IsValidKeyRow(storedKey)) {
        const std::string detail = Detail(name, "key %lld read as 0", static_cast<long long>(storedKey));
        ReportSongError(sgdt::kKeyIndexRepaired, detail.c_str());
        storedKey = 0;
    }
    measureCount_ = storedMeasures;
    beatsPerMeasure_ = static_cast<int16_t>(storedBeats);

    // Blocks the file is too short to hold keep the values Reset gave them.
    if (size >= static_cast<size_t>(kWithNotesSize)) {
        std::memcpy(notesText_, data + kNotesTextOffset, sizeof notesText_);
    }
    if (size >= static_cast<size_t>(kWithMarksSize)) {
        std::memcpy(beatMarkA_, data + kBeatMarkAOffset, sizeof beatMarkA_);
        std::memcpy(beatMarkB_, data + kBeatMarkBOffset, sizeof beatMarkB_);
    }
    if (size >= static_cast<size_t>(kCurrentSize)) {
        // The three reserved blocks are packed one after another into reservedBlocks_. Block 2 is
        // taken from the start of its larger field.
        std::memcpy(reservedBlocks_, data + kReserved1Offset, kReserved1Size);
        std::memcpy(reservedBlocks_ + kReserved1Size, data + kReserved2FieldOffset, kReserved2Size);
        std::memcpy(reservedBlocks_ + kReserved1Size + kReserved2Size, data + kReserved3Offset,
                    kReserved3Size);
    }
    // The counts must be set before LoadingCleanUp, which walks only SongBeatCount beats. SetKey
    // comes last, with the repaired key.
    TakeHiddenTexts();
    LoadingCleanUp();
    SetKey(storedKey);
    return EndWithCheckedBeats(storedBeats, measures, beats, key, layout, 1);
}

void CSongData::TakeHiddenTexts() {
    // The texts lie one after another, each ended by a NUL, in the lyric fields of note-less
    // slots; the fields are emptied as they are read, up to the twelfth NUL.
    std::memset(hiddenTexts_, 0, sizeof hiddenTexts_);
    // text counts the NULs seen so far. length is the write position in the current text; bytes
    // past 2047 are dropped, but the fields are still emptied.
    int text = 0;
    int32_t length = 0;
    auto take = [&](char* field) {
        for (int b = 0; b < kLyricSize; ++b) {
            const char byte = field[b];
            field[b] = 0;
            if (byte == 0) {
                if (++text == kHiddenTextCount) return false;
                length = 0;
            } else if (length < kHiddenTextSize - 1) {
                hiddenTexts_[text][length++] = byte;
            }
        }
        return true;
    };
    bool more = true;
    // Only slots with negative values are scanned, in cell then slot order. The scan stops at the
    // twelfth NUL, so later fields are left untouched.
    for (int32_t c = 0; c < kCellCount && more; ++c) {
        for (int s = 0; s < kSlotsPerCell && more; ++s) {
            if (cells_[c].slot[s] < 0) more = take(cells_[c].lyric[s]);
        }
    }
    // 0xCC and 0xCD fill uninitialised memory of the writing program: no text was there.
    for (auto& hidden : hiddenTexts_) {
        const auto first = static_cast<unsigned char>(hidden[0]);
        if (first == 0xCC || first == 0xCD) std::memset(hidden, 0, sizeof hidden);
    }
}

void CSongData::LoadingCleanUp() {
    // In chord text 1 of each song beat, a '9' at byte 1 or 2 is rewritten from there as "add9".
    // For example, "C9" becomes "Cadd9" and "Bb9" becomes "Bbadd9".
    const int32_t beats = SongBeatCount();
    for (int32_t beat = 0; beat < beats; ++beat) {
        char* chord = ChordField(beat, 0);
        const size_t length = SjisFieldLength(chord, kChordTextSize);
        size_t at = 0;
        if (length >= 2 && chord[1] == '9') {
            at = 1;
        } else if (length >= 3 && chord[2] == '9') {
            at = 2;
        }
        if (at != 0) {
            std::memset(chord + at, 0, kChordTextSize - at);
            std::memcpy(chord + at, "add9", 4);
        }
    }
    TidyNotesText(notesText_, sizeof notesText_);
}

// --- Writing ----------------------------------------------------------------------------

void CSongData::PrepareForSave() {
    // Each header text is trimmed within its own field size, the main and second fields differing.
    constexpr int32_t kTrimmed[][2] = {{kTitle, kMainTextSize},    {kTitleSecond, kSecondTextSize},
                                       {kComposer, kMainTextSize}, {kComposerSecond, kSecondTextSize},
                                       {kLyricist, kMainTextSize}, {kLyricistSecond, kSecondTextSize}};
    for (const auto& field : kTrimmed) {
        TrimTrailingSpaces(reinterpret_cast<char*>(songHeader_ + field[0]),
                           static_cast<size_t>(field[1]));
    }
    // The seventh hidden text is kept exactly as it is.
    for (int i = 0; i < kHiddenTextCount; ++i) {
        if (i != 6) TrimTrailingSpaces(hiddenTexts_[i], kHiddenTextSize - 1);
    }
    // The cells are normalised last, after the texts are trimmed.
    NormalizeCells();
}

int CSongData::LayHiddenTexts() {
    // Each of the twelve texts is followed by its NUL, so even twelve empty texts make 12 bytes
    // that must be laid.
    std::string stream;
    for (int i = 0; i < kHiddenTextCount; ++i) {
        stream.append(HiddenText(i));
        stream += '\0';
    }
    size_t next = 0;
    for (ScoreCell& cell : cells_) {
        // The stream is cut into kLyricSize pieces, one per negative slot. This is the same order
        // TakeHiddenTexts reads them back in.
        for (int s = 0; s < kSlotsPerCell && next < stream.size(); ++s) {
            if (cell.slot[s] >= 0) continue;
            const size_t count = std::min<size_t>(kLyricSize, stream.size() - next);
            std::memcpy(cell.lyric[s], stream.data() + next, count);
            next += count;
        }
        // Checked after each cell, so the loop returns 1 as soon as the whole stream is placed.
        if (next >= stream.size()) return 1;
    }
    const std::string detail = Detail("hidden texts", "%lld of %lld bytes stored",
                                      static_cast<long long>(next), static_cast<long long>(stream.size()));
    // The texts are cut. The bytes that fit stay in the cells, and the callers write the image
    // anyway.
    ReportSongError(sgdt::kHiddenTextsCut, detail.c_str());
    return 0;
}

void CSongData::ClearNegativeLyrics() {
    // The laid hidden-text bytes are wiped from the document, so they exist only in the file image
    // and never show up as lyrics.
    for (ScoreCell& cell : cells_) {
        for (int s = 0; s < kSlotsPerCell; ++s) {
            if (cell.slot[s] < 0) std::memset(cell.lyric[s], 0, kLyricSize);
        }
    }
}

void CSongData::BuildImage(uint8_t* image, int16_t layout) const {
    // Zeroing first leaves every gap between blocks at 0. The hidden texts appear only if
    // LayHiddenTexts ran before this call.
    std::memset(image, 0, kCurrentSize);
    std::memcpy(image + kChordsOffset, beatChords_, sizeof beatChords_);
    std::memcpy(image + kCellsOffset, cells_, sizeof cells_);
    std::memcpy(image + kHeaderOffset, songHeader_, sizeof songHeader_);
    const int16_t beats = beatsPerMeasure_;
    std::memcpy(image + kCountsOffset, &measureCount_, 4);
    std::memcpy(image + kCountsOffset + 4, &beats, 2);
    std::memcpy(image + kCountsOffset + 6, &layout, 2);
    std::memcpy(image + kCountsOffset + 8, &keyIndex_, 4);
    std::memcpy(image + kNotesTextOffset, notesText_, sizeof notesText_);
    std::memcpy(image + kBeatMarkAOffset, beatMarkA_, sizeof beatMarkA_);
    std::memcpy(image + kBeatMarkBOffset, beatMarkB_, sizeof beatMarkB_);
    const uint8_t* reserved3 = reservedBlocks_ + kReserved1Size + kReserved2Size;
    std::memcpy(image + kReserved1Offset, reservedBlocks_, kReserved1Size);
    std::memcpy(image + kReserved2FieldOffset, reservedBlocks_ + kReserved1Size, kReserved2Size);
    // The rest of the 4096-byte field repeats the start of block 3; readers skip it.
    std::memcpy(image + kReserved2FieldOffset + kReserved2Size, reserved3,
                kReserved2FieldSize - kReserved2Size);
    std::memcpy(image + kReserved3Offset, reserved3, kReserved3Size);
}

void CSongData::SaveSongToMemory(std::vector<uint8_t>& image) {
    // The order matters: clean up, lay the hidden texts, copy the image, then clear them from the
    // cells again. Leaving out the last step would keep hidden-text bytes in the document's lyric
    // fields.
    PrepareForSave();
    LayHiddenTexts();
    image.assign(kCurrentSize, 0);
    BuildImage(image.data(), layoutFlag_);
    ClearNegativeLyrics();
}

int CSongData::SaveSong(const std::string& path) {
    // An empty path means the loaded path. A new song with neither reports an error and writes
    // nothing.
    const std::string target = path.empty() ? songPath_ : path;
    if (target.empty()) {
        ReportSongError(sgdt::kSongError, "no path to save the song to");
        return 0;
    }
    std::vector<uint8_t> image;
    SaveSongToMemory(image);
    // The document has already been cleaned up even when the write fails; the result is
    // WriteWholeFile's.
    return WriteWholeFile(target, image.data(), image.size());
}

// --- Undo -------------------------------------------------------------------------------

void CSongData::TakeUndoImage() {
    // The buffer is allocated once and reused. Its image always carries layout flag 1 and holds no
    // laid hidden texts.
    if (!undoImage_) undoImage_ = std::make_unique<uint8_t[]>(kCurrentSize);
    BuildImage(undoImage_.get(), 1);
}

void CSongData::RestoreUndoImage() {
    // Without a taken image this does nothing. The image is kept afterwards, so the same state can
    // be restored again.
    if (!undoImage_) return;
    const uint8_t* image = undoImage_.get();
    std::memcpy(beatChords_, image + kChordsOffset, sizeof beatChords_);
    std::memcpy(cells_, image + kCellsOffset, sizeof cells_);
    std::memcpy(songHeader_, image + kHeaderOffset, sizeof songHeader_);
    // Every field is read back from the offsets BuildImage used. hiddenTexts_, songPath_ and the
    // undo buffer itself are left as they are.
    measureCount_ = ReadInt32(image + kCountsOffset);
    beatsPerMeasure_ = ReadInt16(image + kCountsOffset + 4);
    layoutFlag_ = ReadInt16(image + kCountsOffset + 6);
    // keyName follows the restored key, so chords of measures added later match it.
    SetKey(ReadInt32(image + kCountsOffset + 8));
    std::memcpy(notesText_, image + kNotesTextOffset, sizeof notesText_);
    std::memcpy(beatMarkA_, image + kBeatMarkAOffset, sizeof beatMarkA_);
    std::memcpy(beatMarkB_, image + kBeatMarkBOffset, sizeof beatMarkB_);
    std::memcpy(reservedBlocks_, image + kReserved1Offset, kReserved1Size);
    std::memcpy(reservedBlocks_ + kReserved1Size, image + kReserved2FieldOffset, kReserved2Size);
    std::memcpy(reservedBlocks_ + kReserved1Size + kReserved2Size, image + kReserved3Offset,
                kReserved3Size);
}

}  // namespace benirama
