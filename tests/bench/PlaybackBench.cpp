// Timing of a whole playback: a two-minute song of eighth notes at 120 beats per minute is
// played on a recording output, and every message's recorded time is compared with the
// schedule the sequencer itself computes (each gap truncated to whole milliseconds, the
// delays added up from the first firing's due time). Reported in microseconds: median, 99th
// percentile and largest lateness of the messages, and the drift of the last one. The floor
// is one thread that sleeps to the same due times with absolute clock_nanosleep and records
// the same messages the same way.
#include <benchmark/benchmark.h>
#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "midi/MidiPlayer.h"
#include "midi/MidiSequence.h"
#include "midi/PlaybackControl.h"
#include "platform/RecordingMidiPort.h"

namespace {

using namespace benirama;
using Clock = std::chrono::steady_clock;

constexpr int32_t kTempo120 = 500000;
constexpr int kEighths = 480;  // two minutes at 120 beats per minute

std::unique_ptr<MidiSequence> TwoMinuteSong() {
    auto song = MidiSequence::CreateEmpty();
    MidiTrack& track = *song->Track();
    track.AddTempo(kTempo120);
    track.AddProgramChange(0, 107);
    for (int k = 0; k < kEighths; ++k) track.AddNote(0, k == 0 ? 0 : 480, 60 + k % 12, 100, 400);
    track.AddEndOfTrack(80);
    return song;
}

// One firing of the schedule: its offset from the first due time and its messages.
struct Firing {
    Clock::duration offset;
    std::vector<std::vector<uint8_t>> messages;
};

// The firings the sequencer plans for the song, found by driving it without a clock.
std::vector<Firing> Schedule(const MidiSequence& song) {
    auto recording = std::make_shared<MidiRecording>();
    RecordingMidiPortProvider provider(recording);
    MidiPortProviderOverride use(provider);
    auto copy = MidiSequence::Copy(song);
    copy->SetResolution(kPlayResolution);
    copy->ToPlayForm();
    PlaybackState state;
    MidiPlayer player(state);
    int32_t elapsed = 0;
    player.Prepare(copy.get(), kMidiMapperId, 0, elapsed, nullptr);
    std::vector<Firing> firings;
    Clock::duration offset{};
    for (;;) {
        const size_t before = recording->Messages().size();
        const FiringPlan plan = player.PlanNotifyingFiring();
        player.SendBatch(plan);
        const auto all = recording->Messages();
        firings.push_back({offset, {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()}});
        if (plan.next != FiringPlan::Next::kArm) break;
        offset += std::chrono::milliseconds(plan.delayMs);
    }
    return firings;
}

double Micro(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// Lateness of the recorded short messages against the schedule, matched in order.
void Report(benchmark::State& state, const std::vector<Firing>& firings, Clock::time_point firstDue,
            const std::vector<RecordedMidi>& recorded, Clock::duration total) {
    std::vector<RecordedMidi> notes;
    for (const RecordedMidi& e : recorded) {
        if (e.kind == RecordedMidi::Kind::kShort && (e.bytes[0] & 0xE0) == 0x80) notes.push_back(e);
    }
    std::vector<double> lateness;
    size_t next = 0;
    bool matched = true;
    for (const Firing& firing : firings) {
        for (const auto& message : firing.messages) {
            if ((message[0] & 0xE0) != 0x80) continue;
            if (next >= notes.size() || notes[next].bytes != message) {
                matched = false;
                break;
            }
            lateness.push_back(Micro(notes[next].time - (firstDue + firing.offset)));
            ++next;
        }
    }
    if (!matched || lateness.empty() || next != notes.size()) {
        state.SkipWithError("the recorded notes differ from the schedule");
        return;
    }
    const double drift = lateness.back();
    std::sort(lateness.begin(), lateness.end());
    state.counters["events"] = static_cast<double>(lateness.size());
    state.counters["median_us"] = lateness[lateness.size() / 2];
    state.counters["p99_us"] = lateness[(lateness.size() - 1) * 99 / 100];
    state.counters["max_us"] = lateness.back();
    state.counters["min_us"] = lateness.front();
    state.counters["drift_us"] = drift;
    state.SetIterationTime(std::chrono::duration<double>(total).count());
}

void BM_PlaybackTwoMinuteSong(benchmark::State& state) {
    auto song = TwoMinuteSong();
    const std::vector<Firing> firings = Schedule(*song);
    for (auto _ : state) {
        auto recording = std::make_shared<MidiRecording>();
        RecordingMidiPortProvider provider(recording);
        MidiPortProviderOverride use(provider);
        std::atomic<int> ends{0};
        const auto start = Clock::now();
        if (!song->Play([&] { ++ends; }, [](int32_t, int32_t, const MidiEvent*) {}, 1, 0)) {
            state.SkipWithError("playback did not start");
            return;
        }
        while (ends.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        song->Stop();
        Report(state, firings, PlaybackState::Shared().firstDue, recording->Entries(), Clock::now() - start);
    }
}

void SleepUntil(Clock::time_point due) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(due.time_since_epoch()).count();
    const timespec spec{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &spec, nullptr) == EINTR) {
    }
}

void BM_AbsoluteSleepFloor(benchmark::State& state) {
    auto song = TwoMinuteSong();
    const std::vector<Firing> firings = Schedule(*song);
    for (auto _ : state) {
        auto recording = std::make_shared<MidiRecording>();
        RecordingMidiPort port(recording);
        port.Open();
        Clock::time_point firstDue;
        const auto start = Clock::now();
        std::thread sleeper([&] {
            ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
            firstDue = Clock::now() + std::chrono::milliseconds(5);
            for (const Firing& firing : firings) {
                SleepUntil(firstDue + firing.offset);
                for (const auto& m : firing.messages) {
                    if ((m[0] & 0xE0) == 0x80) port.ShortMessage(m[0], m[1], m[2]);
                }
            }
        });
        sleeper.join();
        Report(state, firings, firstDue, recording->Entries(), Clock::now() - start);
    }
}

BENCHMARK(BM_PlaybackTwoMinuteSong)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_AbsoluteSleepFloor)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
