// The play path of the largest song: convert to "play.dat", load it back and make the
// 96-tick play copy, as the play button does.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "midi/MidiSequence.h"
#include "score/CKotoSongData.h"
#include "score/ScoreToMidi.h"

namespace benirama {
namespace {

// 1024 beats of sixteenth-note triplets, each with a second string and a push.
std::unique_ptr<CKotoSongData> LargestSong() {
    auto song = std::make_unique<CKotoSongData>();
    song->NewSong(256, 4, 0, 1);
    for (int32_t c = 0; c < song->SongCellCount(); ++c) {
        ScoreCell& cell = song->Cell(c);
        for (int s = 0; s < 3; ++s) {
            cell.slot[s] = EncodeNoteWord({50 + (c + s) % 30, 62 + (c % 10), 1 + (c + s) % 7, 0, 0, 0});
        }
    }
    return song;
}

std::string TempPath() {
    return std::string("/tmp/benirama-bench-") + std::to_string(::getpid()) + ".mid";
}

void BM_ConvertLoadAndMakePlayCopy(benchmark::State& state) {
    const auto song = LargestSong();
    const std::string path = TempPath();
    int64_t events = 0;
    for (auto _ : state) {
        ConvertSongToMidi(path, kKotoProgram, 0, 120, *song, FileSync::kFast);
        auto loaded = MidiSequence::Load(path);
        auto copy = MidiSequence::Copy(*loaded);
        copy->SetResolution(kPlayResolution);
        copy->ToPlayForm();
        events = copy->Track()->Count();
        benchmark::DoNotOptimize(copy);
    }
    state.counters["events"] = static_cast<double>(events);
    ::unlink(path.c_str());
}
BENCHMARK(BM_ConvertLoadAndMakePlayCopy)->Unit(benchmark::kMillisecond);

void BM_BuildSongSequence(benchmark::State& state) {
    const auto song = LargestSong();
    for (auto _ : state) {
        auto sequence = BuildSongSequence(*song, kKotoProgram, 0, 120);
        benchmark::DoNotOptimize(sequence);
    }
}
BENCHMARK(BM_BuildSongSequence)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace benirama
