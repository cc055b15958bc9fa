// Loads arbitrary bytes as a song file, then does what the program does with a loaded song:
// shows it in key C, fits it by octaves, edits measures, takes and restores the undo image
// and saves it; the saved image must load again and save to the same bytes.
//
// Input: byte 0 picks the file size (one of the layouts, or the remaining bytes as they are),
// byte 1 where the rest goes in the zeroed file (its start, its end, the cells, or the header
// and counts blocks), so small inputs reach every block of every layout.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "score/CKotoSongData.h"
#include "support/Diagnostics.h"
#include "support/UserMessage.h"

namespace {

using namespace benirama;

constexpr size_t kSizes[] = {32780, 81932, 90444, 92492, 94540, 99000, 121880};
constexpr size_t kSizeCount = sizeof kSizes / sizeof kSizes[0];

std::vector<uint8_t> MakeFile(const uint8_t* data, size_t size) {
    if (size < 2 || data[0] % (kSizeCount + 1) == kSizeCount) {
        return size == 0 ? std::vector<uint8_t>{} : std::vector<uint8_t>(data + 1, data + size);
    }
    const size_t fileSize = kSizes[data[0] % (kSizeCount + 1)];
    std::vector<uint8_t> file(fileSize, 0);
    const uint8_t* payload = data + 2;
    size_t count = std::min(size - 2, fileSize);
    size_t at = 0;
    switch (data[1] % 4) {
        case 0: at = 0; break;
        case 1: at = fileSize - count; break;
        case 2: at = fileSize == 32780 || fileSize == 81932 ? 8192 : 16384; break;
        default:
            at = fileSize == 32780 ? 32768 : fileSize == 81932 ? 81920 : 90112;
            count = std::min(count, fileSize - at);
            break;
    }
    std::memcpy(file.data() + at, payload, count);
    return file;
}

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

void CheckShape(const CSongData& song) {
    Check(song.beatsPerMeasure() >= 1 && song.beatsPerMeasure() <= 8);
    Check(song.measureCount() >= 0 && song.measureCount() * song.beatsPerMeasure() <= 1024);
    Check(song.keyIndex() >= 0 && song.keyIndex() < 30);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static DiagnosticCapture* quiet = new DiagnosticCapture;  // keep stdout clean
    quiet->Clear();
    UserMessageCapture messages;

    const std::vector<uint8_t> file = MakeFile(data, size);
    auto song = std::make_unique<CKotoSongData>();
    int32_t measures = 16;
    int32_t beats = 4;
    int32_t key = 0;
    int32_t layout = size > 1 ? data[1] % 3 : 1;
    song->LoadSongFromMemory(file.data(), file.size(), "fuzz.kcn", measures, beats, key, &layout);
    CheckShape(*song);
    Check(measures == song->measureCount() && beats == song->beatsPerMeasure() && key == song->keyIndex());

    song->ChangeKey(song->keyIndex(), 0);
    int32_t lowest = 0;
    int32_t highest = 0;
    song->NoteRange(-1, -1, lowest, highest);
    for (int i = 0; i < 12 && lowest < 62; ++i) {
        song->ShiftOctave(12);
        song->NoteRange(-1, -1, lowest, highest);
    }
    song->TakeUndoImage();
    if (song->measureCount() > 0) {
        song->InsertMeasures(0, 0);
        song->ClearMeasure(song->measureCount() - 1);
        song->EnterNote(0, 0, 62, 3, 0, 1);
        song->SetLyric(0, 0, "\x82\xA0\x82\xA0\x82\xA0\x82\xA0\x82", 0);
        song->DeleteMeasures(song->measureCount() / 2, song->measureCount());
    }
    song->SetMeasureCount(song->measureCount() + 1);
    song->RestoreUndoImage();
    CheckShape(*song);

    std::vector<uint8_t> saved;
    song->SaveSongToMemory(saved);
    Check(saved.size() == 121880);
    // A song without measures is stored with a measure count of 0, which readers take as the
    // mark of an early file whose counts lie in the header: it does not load back as itself.
    if (song->measureCount() == 0) return 0;
    auto again = std::make_unique<CKotoSongData>();
    Check(again->LoadSongFromMemory(saved.data(), saved.size(), "saved.kcn", measures, beats, key) == 1);
    std::vector<uint8_t> resaved;
    again->SaveSongToMemory(resaved);
    Check(resaved == saved);
    return 0;
}
