// Lateness of the timer service against the floor of a plain absolute sleep. Each benchmark
// runs a chain of kSteps one-shot waits of kDelayMs and reports, in microseconds, the median
// and 99th percentile of how late each wake-up came after its due time, and the drift of the
// last due time from start + kSteps * kDelayMs (what a song would be off by at its end).
#include <benchmark/benchmark.h>
#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/TimerService.h"

namespace {

using benirama::TimerClock;
using benirama::TimerFiring;
using benirama::TimerService;
using benirama::TimerTime;

constexpr int kSteps = 1000;
constexpr uint32_t kDelayMs = 3;

double Microseconds(TimerClock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

void Report(benchmark::State& state, std::vector<double> latenessUs, double driftUs,
            TimerClock::duration total) {
    std::sort(latenessUs.begin(), latenessUs.end());
    const size_t n = latenessUs.size();
    state.counters["median_us"] = latenessUs[n / 2];
    state.counters["p99_us"] = latenessUs[(n - 1) * 99 / 100];
    state.counters["max_us"] = latenessUs.back();
    state.counters["drift_us"] = driftUs;
    state.SetIterationTime(std::chrono::duration<double>(total).count());
}

// One chain on the service; each step sets the next one from its own due time (or, for the
// contrast, from the moment it runs).
struct Chain {
    TimerService* service = nullptr;
    bool fromDue = true;
    int remaining = kSteps;
    std::vector<double> latenessUs;
    TimerTime lastDue{};
    TimerTime lastFired{};
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
};

void Step(const TimerFiring& firing, void* user) {
    auto* chain = static_cast<Chain*>(user);
    chain->latenessUs.push_back(Microseconds(firing.fired - firing.due));
    chain->lastDue = firing.due;
    chain->lastFired = firing.fired;
    if (--chain->remaining > 0) {
        const uint32_t id = chain->fromDue
                                ? chain->service->SetTimerAfter(firing.due, kDelayMs, Step, chain)
                                : chain->service->SetTimer(kDelayMs, Step, chain);
        if (id != 0) return;
    }
    std::lock_guard lock(chain->mutex);
    chain->finished = true;
    chain->done.notify_all();
}

void RunChain(benchmark::State& state, bool fromDue) {
    for (auto _ : state) {
        Chain chain;
        TimerService service;
        chain.service = &service;
        chain.fromDue = fromDue;
        chain.latenessUs.reserve(kSteps);
        const TimerTime start = TimerClock::now();
        if (service.SetTimerAt(start + std::chrono::milliseconds(kDelayMs), Step, &chain) == 0) {
            state.SkipWithError("the timer service could not start");
            return;
        }
        std::unique_lock lock(chain.mutex);
        chain.done.wait(lock, [&] { return chain.finished; });
        const TimerTime planned = start + std::chrono::milliseconds(kDelayMs * kSteps);
        // Drift: how far the last firing stands from where the song's end should be.
        Report(state, chain.latenessUs, Microseconds(chain.lastFired - planned),
               chain.lastFired - start);
    }
}

void BM_TimerServiceChainFromDueTime(benchmark::State& state) {
    RunChain(state, true);
}

void BM_TimerServiceChainFromFiringTime(benchmark::State& state) {
    RunChain(state, false);
}

// The floor: one thread with the same timer slack sleeping to the same absolute deadlines.
void BM_AbsoluteSleepFloor(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<double> latenessUs;
        latenessUs.reserve(kSteps);
        TimerTime start, last;
        std::thread sleeper([&] {
            ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
            start = TimerClock::now();
            for (int k = 1; k <= kSteps; ++k) {
                const TimerTime due = start + std::chrono::milliseconds(kDelayMs * k);
                const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    due.time_since_epoch())
                                    .count();
                const timespec spec{static_cast<time_t>(ns / 1000000000),
                                    static_cast<long>(ns % 1000000000)};
                while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &spec, nullptr) == EINTR) {
                }
                last = TimerClock::now();
                latenessUs.push_back(Microseconds(last - due));
            }
        });
        sleeper.join();
        const TimerTime planned = start + std::chrono::milliseconds(kDelayMs * kSteps);
        Report(state, latenessUs, Microseconds(last - planned), last - start);
    }
}

BENCHMARK(BM_TimerServiceChainFromDueTime)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimerServiceChainFromFiringTime)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AbsoluteSleepFloor)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
