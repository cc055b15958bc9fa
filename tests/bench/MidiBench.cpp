// Speed of the MIDI engine on the largest inputs it meets: a 380 KB format-1 file of about
// 100 000 events, and a song of 1024 beats of triplets with second notes and bends everywhere.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "midi/MidiSequence.h"
#include "support/Diagnostics.h"

namespace benirama {
namespace {

void Quantity(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t bytes[4];
    int n = 0;
    bytes[n++] = v & 0x7F;
    while (v >>= 7) bytes[n++] = static_cast<uint8_t>((v & 0x7F) | 0x80);
    while (n) out.push_back(bytes[--n]);
}

// Ten tracks of notes and bends written with running status, as sequencers write them.
std::vector<uint8_t> LargeFormat1File(int32_t& events) {
    const int kTracks = 10;
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, kTracks + 1, 0x01, 0xE0};
    std::vector<std::vector<uint8_t>> tracks(kTracks + 1);
    tracks[0] = {0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0xFF, 0x58, 4, 4, 2, 24, 8};
    events = 2;
    for (int k = 1; k <= kTracks; ++k) {
        std::vector<uint8_t>& t = tracks[static_cast<size_t>(k)];
        const uint8_t channel = static_cast<uint8_t>(k - 1);
        t.insert(t.end(), {0, static_cast<uint8_t>(0xC0 | channel), 107});
        events += 1;
        for (int i = 0; i < 3300; ++i) {
            t.insert(t.end(), {0, static_cast<uint8_t>(0xE0 | channel), static_cast<uint8_t>(i & 0x7F), 64});
            t.insert(t.end(), {0, static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(40 + i % 40), 90});
            Quantity(t, 120 + (i % 3) * 200);
            t.insert(t.end(), {static_cast<uint8_t>(40 + i % 40), 0});  // running status: velocity 0
            events += 3;
        }
    }
    for (auto& t : tracks) {
        t.insert(t.end(), {0, 0xFF, 0x2F, 0});
        ++events;
        const uint32_t n = static_cast<uint32_t>(t.size());
        file.insert(file.end(), {'M', 'T', 'r', 'k', uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
        file.insert(file.end(), t.begin(), t.end());
    }
    return file;
}

std::string TempPath(const char* name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/benirama-bench-" + std::to_string(::getpid()) + "-" + name;
}

void BM_LoadFormat1File(benchmark::State& state) {
    int32_t events = 0;
    const std::vector<uint8_t> image = LargeFormat1File(events);
    const std::string path = TempPath("format1.mid");
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(image.data(), 1, image.size(), f);
    std::fclose(f);
    DiagnosticCapture quiet;
    int32_t merged = 0;
    for (auto _ : state) {
        auto sequence = MidiSequence::Load(path);
        merged = sequence->Track()->Count();
        benchmark::DoNotOptimize(merged);
    }
    std::remove(path.c_str());
    state.counters["fileKB"] = static_cast<double>(image.size()) / 1024.0;
    state.counters["fileEvents"] = events;
    state.counters["editEvents"] = merged;
}
BENCHMARK(BM_LoadFormat1File)->Unit(benchmark::kMillisecond);

// The largest song: 2048 cells of three triplet notes, each with a second note, a bend at
// every slot, built the way the score conversion builds it (notes appended, bends inserted
// at their ticks).
std::unique_ptr<MidiSequence> LargestSong() {
    auto sequence = MidiSequence::CreateEmpty();
    MidiTrack& t = *sequence->Track();
    t.AddTempo(500000);
    t.AddProgramChange(0, 107);
    t.AddPitchBendRange(0, 0, 12);
    const int32_t step = kBuildResolution / 6;
    for (int32_t slot = 0; slot < 2048 * 3; ++slot) {
        t.AddNote(0, slot == 0 ? 0 : step, 50 + slot % 20, 64, step - kBuildResolution / 8 + 40);
        t.AddNote(0, 0, 57 + slot % 20, 64, step - kBuildResolution / 8 + 40);
    }
    t.AddEndOfTrack(step);
    for (int32_t slot = 0; slot < 2048 * 3; ++slot) {
        auto bend = std::make_unique<MidiEvent>();
        bend->kind = MidiKind::PitchBend;
        bend->channel = 0;
        bend->SetPitchBend(8192 + (slot % 4) * 1142);
        // Bends of this sweep go right after the two notes of their slot.
        t.InsertAt(5 + slot * 3 + 1, 1, std::move(bend));
    }
    return sequence;
}

void BM_LargestSongSaveLoadToPlayForm(benchmark::State& state) {
    auto song = LargestSong();
    const std::string path = TempPath("song.mid");
    DiagnosticCapture quiet;
    int32_t playEvents = 0;
    for (auto _ : state) {
        song->Save(path);
        auto loaded = MidiSequence::Load(path);
        auto play = MidiSequence::Copy(*loaded);
        play->SetResolution(kPlayResolution);
        play->ToPlayForm();
        playEvents = play->Track()->Count();
        benchmark::DoNotOptimize(playEvents);
    }
    std::remove(path.c_str());
    state.counters["editEvents"] = song->Track()->Count();
    state.counters["playEvents"] = playEvents;
}
BENCHMARK(BM_LargestSongSaveLoadToPlayForm)->Unit(benchmark::kMillisecond);

// Building the same song with AddPitchBendAt, which finds each tick by walking the track.
void BM_LargestSongBuildWithBendsAtTicks(benchmark::State& state) {
    const int32_t step = kBuildResolution / 6;
    for (auto _ : state) {
        auto sequence = MidiSequence::CreateEmpty();
        MidiTrack& t = *sequence->Track();
        for (int32_t slot = 0; slot < 2048 * 3; ++slot) {
            t.AddNote(0, slot == 0 ? 0 : step, 50 + slot % 20, 64, step);
            t.AddNote(0, 0, 57 + slot % 20, 64, step);
        }
        for (int32_t slot = 0; slot < 2048 * 3; ++slot) t.AddPitchBendAt((slot % 4) * 100.0, 12, 0, slot * step);
        t.AddEndOfTrack(0);
        benchmark::DoNotOptimize(t.Count());
    }
}
BENCHMARK(BM_LargestSongBuildWithBendsAtTicks)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace benirama
