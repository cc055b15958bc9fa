// Loading and saving a full song (all 2048 cells with notes, lyrics, chords and hidden
// texts), from memory and through a file, and the pre-save clean-up of a full grid.

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "score/CKotoSongData.h"
#include "support/Diagnostics.h"

namespace {

using namespace benirama;

// 256 measures of 4/4: eighths, sixteenths and triplets, rests and held notes, a lyric on
// every note, a chord on every beat and twelve hidden texts.
std::unique_ptr<CKotoSongData> FullSong() {
    auto song = std::make_unique<CKotoSongData>();
    song->NewSong(256, 4, 0, 1);
    for (int32_t c = 0; c < 2048; ++c) {
        ScoreCell& cell = song->Cell(c);
        switch (c % 6) {
            case 0: cell = {{62 + c % 12, SLOT_HOLD, SLOT_NONE}, {"a", "", ""}}; break;
            case 1: cell = {{64, 67, SLOT_NONE}, {"b", "c", ""}}; break;
            case 2: cell = {{60, 62, 64}, {"d", "e", "f"}}; break;
            case 3: cell = {{SLOT_REST, SLOT_HOLD, SLOT_NONE}, {"", "", ""}}; break;
            case 4: cell = {{SLOT_HOLD, 69 | (2 << 16), SLOT_NONE}, {"", "g", ""}}; break;
            default: cell = {{SLOT_HOLD, SLOT_HOLD, SLOT_NONE}, {"", "", ""}}; break;
        }
        if (c % 8 == 0 && cell.slot[0] == SLOT_HOLD) cell.slot[0] = SLOT_REST;
    }
    static const char* chords[] = {"C", "Am7", "F", "G7"};
    for (int32_t beat = 0; beat < 1024; ++beat) song->SetChordText(beat, 0, chords[beat % 4]);
    for (int i = 0; i < 12; ++i) song->SetHiddenText(i, std::string(200, static_cast<char>('a' + i)));
    return song;
}

void BM_LoadSaveMemory(benchmark::State& state) {
    DiagnosticCapture quiet;
    std::vector<uint8_t> image;
    FullSong()->SaveSongToMemory(image);
    auto song = std::make_unique<CKotoSongData>();
    std::vector<uint8_t> saved;
    for (auto _ : state) {
        int32_t measures = 0, beats = 0, key = 0;
        song->LoadSongFromMemory(image.data(), image.size(), "bench.kcn", measures, beats, key);
        song->SaveSongToMemory(saved);
        benchmark::DoNotOptimize(saved.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * static_cast<int64_t>(image.size()));
}
BENCHMARK(BM_LoadSaveMemory)->Unit(benchmark::kMicrosecond);

// Through the file system: the save replaces the file atomically and flushes it to disk.
void BM_LoadSaveFile(benchmark::State& state) {
    DiagnosticCapture quiet;
    char folder[] = "/tmp/benirama-bench-XXXXXX";
    if (!::mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string path = std::string(folder) + "/song.kcn";
    FullSong()->SaveSong(path);
    auto song = std::make_unique<CKotoSongData>();
    for (auto _ : state) {
        int32_t measures = 0, beats = 0, key = 0;
        song->LoadSong(path, measures, beats, key);
        benchmark::DoNotOptimize(song->SaveSong(path));
    }
    std::remove(path.c_str());
    ::rmdir(folder);
}
BENCHMARK(BM_LoadSaveFile)->Unit(benchmark::kMicrosecond);

void BM_NormalizeCells(benchmark::State& state) {
    auto song = FullSong();
    std::vector<ScoreCell> grid(song->Cells().begin(), song->Cells().end());
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(song->Cells().data(), grid.data(), grid.size() * sizeof(ScoreCell));
        state.ResumeTiming();
        song->NormalizeCells();
        benchmark::DoNotOptimize(song->Cells().data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2048);
}
BENCHMARK(BM_NormalizeCells)->Unit(benchmark::kMicrosecond);

}  // namespace
