// New songs, keys and chord names of the song document.

#include <cstring>
#include <string>

#include "score/CSongData.h"
#include "score/KeyTable.h"
#include "score/SongErrors.h"
#include "support/ShiftJis.h"

namespace benirama {
namespace {

constexpr std::string_view kSkip = "Skip";

void StoreChord(char* field, std::string_view text) {
    const std::string_view kept = SjisCutAtBoundary(text, CSongData::kChordTextSize);
    std::memset(field, 0, CSongData::kChordTextSize);
    std::memcpy(field, kept.data(), kept.size());
}

}  // namespace

int CSongData::NewSong(int32_t measures, int32_t beats, int32_t key, int32_t layout) {
    Reset();
    songPath_.clear();
    layoutFlag_ = static_cast<int16_t>(layout);
    if (beats < 1 || beats > kMaxBeatsPerMeasure) {
        // Left without a valid shape on purpose: the loader's beats check turns such a
        // document into an empty 4/4 song with its messages.
        measureCount_ = measures;
        beatsPerMeasure_ = 0;
        SetKey(key);
        ReportSongError(sgdt::kSongError);
        return 0;
    }
    int result = 1;
    if (!IsValidKeyRow(key)) {
        ReportSongError(sgdt::kSongError);
        key = 0;
        result = 0;
    }
    if (measures < 0 || measures > kBeatCount / beats) {
        ReportSongError(sgdt::kSongError);
        measures = measures < 0 ? 0 : kBeatCount / beats;
        result = 0;
    }
    measureCount_ = measures;
    beatsPerMeasure_ = static_cast<int16_t>(beats);
    SetKey(key);
    for (int32_t i = 0; i < kBeatCount; ++i) {
        if (i < beats * measures) {
            StoreChord(ChordField(i, 0), keyName());
            std::memset(ChordField(i, 1), 0, kChordTextSize);
        } else {
            StoreChord(ChordField(i, 0), "----");
            std::memset(ChordField(i, 1), 0, kChordTextSize);
        }
        for (int32_t half = 0; half < 2; ++half) {
            ScoreCell& cell = cells_[i * 2 + half];
            cell.slot[0] = (half == 0 && i % beats == 0) ? SLOT_REST : SLOT_HOLD;
            cell.slot[1] = SLOT_HOLD;
            cell.slot[2] = SLOT_NONE;
            std::memset(cell.lyric, 0, sizeof cell.lyric);
        }
        beatMarkA_[i] = 0;
        beatMarkB_[i] = 0;
    }
    std::memset(notesText_, 0, sizeof notesText_);
    return result;
}

std::string CSongData::ChordNameOfBeat(int32_t beat) const {
    const std::string_view second = ChordText(beat, 1);
    return std::string(second.empty() ? ChordText(beat, 0) : second);
}

void CSongData::FillChordNames(int32_t oldBeats, int32_t newBeats) {
    // Continue the progression: find the last earlier place where the song's final chord
    // stood and propose the chord that followed it there. Only beats of the song as it was
    // are searched; the new beats still hold "----" or nothing.
    std::string fill(keyName());
    if (oldBeats > 0) {
        const int32_t lastBeat = oldBeats - 1;
        const std::string_view first = ChordText(lastBeat, 0);
        const std::string_view second = ChordText(lastBeat, 1);
        if (!second.empty() && second != first) {
            fill = second;
        } else {
            const std::string final(second.empty() ? first : second);
            bool found = false;
            for (int32_t k = oldBeats - 2; k >= 0 && !found; --k) {
                if (!ChordText(k, 1).empty() || ChordText(k, 0) != final) continue;
                for (int32_t j = k + 1; j <= lastBeat; ++j) {
                    const std::string name = ChordNameOfBeat(j);
                    if (name != final && name != kSkip) {
                        fill = name;
                        found = true;
                        break;
                    }
                }
            }
        }
    }
    for (int32_t beat = oldBeats; beat < newBeats && beat < kBeatCount; ++beat) {
        StoreChord(ChordField(beat, 0), fill);
        std::memset(ChordField(beat, 1), 0, kChordTextSize);
    }
}

int CSongData::TransposeChordName(int32_t semitones, char* text, size_t fieldSize) {
    const std::string_view chord(text, SjisFieldLength(text, fieldSize));
    if (chord.empty() || chord == kSkip) return 1;
    const size_t rootLength = (chord.size() >= 2 && (chord[1] == '#' || chord[1] == 'b')) ? 2 : 1;
    const int32_t index = NoteNameIndex(chord.substr(0, rootLength));
    if (index < 0) {
        ReportSongError(sgdt::kSongError);
        return 0;
    }
    const int64_t moved = ((static_cast<int64_t>(index) + semitones) % 12 + 12) % 12;
    std::string result = kNoteNames[static_cast<size_t>(moved)];
    result += chord.substr(rootLength);
    // A sharp root may make the text one byte longer; it may then fill the field entirely.
    const std::string_view kept = SjisCutAtBoundary(result, fieldSize);
    std::memset(text, 0, fieldSize);
    std::memcpy(text, kept.data(), kept.size());
    return 1;
}

void CSongData::TransposeAllChords(int32_t semitones) {
    const int32_t beats = SongBeatCount();
    for (int32_t beat = 0; beat < beats; ++beat) {
        TransposeChordName(semitones, ChordField(beat, 0), kChordTextSize);
        TransposeChordName(semitones, ChordField(beat, 1), kChordTextSize);
    }
}

int CSongData::ChangeKey(int32_t fromRow, int32_t toRow) {
    if (!IsValidKeyRow(fromRow) || !IsValidKeyRow(toRow)) {
        ReportSongError(sgdt::kSongError);
        return 0;
    }
    // A minor key is placed three semitones above its tonic, at its relative major, and
    // the difference is not reduced modulo 12: C to Am is +12.
    const int32_t to = KeyTable[static_cast<size_t>(toRow)].tonic + 3 * KeyIsMinor(toRow);
    const int32_t from = KeyTable[static_cast<size_t>(fromRow)].tonic + 3 * KeyIsMinor(fromRow);
    const int32_t shift = to - from;
    TransposeAllChords(shift);
    TransposeNotes(shift);
    SetKey(toRow);
    return 1;
}

int CSongData::ShiftOctave(int32_t semitones) {
    if (semitones != 12 && semitones != -12) {
        ReportSongError(sgdt::kSongError);
        return 0;
    }
    TransposeAllChords(semitones);
    TransposeNotes(semitones);
    // The tonic stays; the key becomes the first row of that tonic and mode, so an
    // enharmonic flat key turns into its sharp twin ("Gb" -> "F#"). keyName is kept.
    const int32_t tonic = ((KeyTable[static_cast<size_t>(keyIndex_)].tonic + semitones) % 12 + 12) % 12;
    const int32_t minor = KeyIsMinor(keyIndex_);
    for (int32_t row = 0; row < kKeyCount; ++row) {
        if (KeyTable[static_cast<size_t>(row)].tonic == tonic && KeyIsMinor(row) == minor) {
            keyIndex_ = row;
            break;
        }
    }
    return 1;
}

}  // namespace benirama
