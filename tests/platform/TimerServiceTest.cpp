/*
 * Tests TimerService, which runs callbacks on its own timer thread against the real clock.
 * Callbacks get a TimerFiring and the user pointer given when the timer was set. They report back
 * through state guarded by a mutex or atomics, which the test thread polls or waits on, each wait
 * bounded by kPatience. The cases cover firing order and lateness, chains that re-arm from the
 * previous due time, killing from outside and from inside a callback, waking a long timer early,
 * and many threads sharing one service. Objects a callback touches are declared before the
 * service, so the service is destroyed first.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/TimerService.h"

namespace benirama {
namespace {

using std::chrono::milliseconds;

// Generous: only a hung service should ever reach it.
constexpr milliseconds kPatience{20000};

// Collects firings from the timer thread; the test thread waits for a number of them.
struct FiringLog {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<TimerFiring> firings;

    // Notifies after releasing the lock, so a woken waiter can take the mutex at once.
    void Add(const TimerFiring& firing) {
        {
            std::lock_guard lock(mutex);
            firings.push_back(firing);
        }
        changed.notify_all();
    }
    bool WaitFor(size_t count) {
        std::unique_lock lock(mutex);
        // The predicate covers spurious wakeups and firings that arrived before the wait began.
        // False means kPatience ran out.
        return changed.wait_for(lock, kPatience, [&] { return firings.size() >= count; });
    }
    // Returns a snapshot, so callers can read it without holding the lock.
    std::vector<TimerFiring> Copy() {
        std::lock_guard lock(mutex);
        return firings;
    }
};

void LogFiring(const TimerFiring& firing, void* user) {
    static_cast<FiringLog*>(user)->Add(firing);
}

TEST(TimerService, FiresInDueOrderAndNeverBeforeItsDueTime) {
    FiringLog log;  // declared first: it must outlive the timer thread
    TimerService service;
    const TimerTime start = TimerClock::now();
    const uint32_t third = service.SetTimerAt(start + milliseconds(30), LogFiring, &log);
    const uint32_t first = service.SetTimerAt(start + milliseconds(10), LogFiring, &log);
    const uint32_t second = service.SetTimerAt(start + milliseconds(20), LogFiring, &log);
    // SetTimer takes a delay in milliseconds from now, so this timer is due at least 40 ms after
    // start and fires last.
    const uint32_t relative = service.SetTimer(40, LogFiring, &log);
    ASSERT_TRUE(first && second && third && relative);
    ASSERT_TRUE(log.WaitFor(4));

    const std::vector<TimerFiring> firings = log.Copy();
    std::vector<uint32_t> order;
    for (const TimerFiring& firing : firings) {
        order.push_back(firing.id);
        // A timer may fire late but never before its due time, and none of these were woken.
        EXPECT_GE(firing.fired, firing.due);
        EXPECT_FALSE(firing.early);
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{first, second, third, relative}));
    EXPECT_EQ(firings[0].due, start + milliseconds(10));
    EXPECT_GE(firings[3].due, start + milliseconds(40));
}

// A chain that counts each delay from the previous due time stays on its grid even when one
// callback overruns the delay: the late steps fire at once and the chain catches up.
struct Chain {
    TimerService* service;
    FiringLog log;
    int remaining;
};

void ChainStep(const TimerFiring& firing, void* user) {
    auto* chain = static_cast<Chain*>(user);
    chain->log.Add(firing);
    // The tenth step sleeps 12 ms, six steps' worth, so several later steps are already overdue
    // when it returns.
    if (chain->log.Copy().size() == 10) std::this_thread::sleep_for(milliseconds(12));
    // Counting from firing.due rather than from when the step ran keeps each due time on the 2 ms
    // grid, however late the step ran.
    if (--chain->remaining > 0) chain->service->SetTimerAfter(firing.due, 2, ChainStep, chain);
}

TEST(TimerService, ChainCountsEachDelayFromThePreviousDueTime) {
    // The chain is declared before the service, so the timer thread stops before the chain it
    // writes to goes away.
    Chain chain{nullptr, {}, 40};
    TimerService service;
    chain.service = &service;
    const TimerTime start = TimerClock::now();
    ASSERT_NE(service.SetTimerAt(start + milliseconds(2), ChainStep, &chain), 0u);
    ASSERT_TRUE(chain.log.WaitFor(40));

    const std::vector<TimerFiring> firings = chain.log.Copy();
    for (size_t k = 0; k < firings.size(); ++k) {
        SCOPED_TRACE(k);
        // Step k is due at start + 2(k + 1) ms: 2 ms for the first step and 80 ms for the
        // fortieth.
        EXPECT_EQ(firings[k].due, start + milliseconds(2 * (k + 1)));
        EXPECT_GE(firings[k].fired, firings[k].due);
        if (k > 0) {
            EXPECT_GE(firings[k].fired, firings[k - 1].fired);
        }
    }
}

void Never(const TimerFiring&, void* user) {
    static_cast<std::atomic<int>*>(user)->fetch_add(1);
}

TEST(TimerService, KilledTimerNeverFiresAndPendingTimersDieWithTheService) {
    std::atomic<int> calls{0};
    {
        TimerService service;
        // An hour-long timer, which only a cancel or the destructor can end without it firing.
        const uint32_t id = service.SetTimer(3600 * 1000, Never, &calls);
        ASSERT_NE(id, 0u);
        EXPECT_TRUE(service.IsPending(id));
        EXPECT_EQ(service.KillTimer(id), 1);
        EXPECT_FALSE(service.IsPending(id));
        EXPECT_EQ(service.KillTimer(id), 0);
        EXPECT_EQ(service.KillTimer(0), 0);
        // A killed timer cannot be woken either.
        EXPECT_EQ(service.WakeTimer(id), 0);
        // Left pending: the destructor must drop it and join without waiting an hour.
        ASSERT_NE(service.SetTimer(3600 * 1000, Never, &calls), 0u);
    }
    EXPECT_EQ(calls.load(), 0);
}

struct KillerState {
    TimerService* service;
    uint32_t victim = 0;
    uint32_t self = 0;
    std::atomic<int> killedVictim{-1};
    std::atomic<int> killedSelf{-1};
    std::atomic<int> victimCalls{0};
    std::atomic<bool> done{false};
};

void VictimFired(const TimerFiring&, void* user) {
    static_cast<KillerState*>(user)->victimCalls.fetch_add(1);
}

void KillerFired(const TimerFiring& firing, void* user) {
    auto* state = static_cast<KillerState*>(user);
    state->killedSelf = state->service->KillTimer(firing.id);
    // The victim, due after 10 seconds, is still pending when this runs, so killing it reports 1.
    state->killedVictim = state->service->KillTimer(state->victim);
    state->done = true;
}

TEST(TimerService, CallbackMayKillOtherTimersAndItself) {
    // Only service is set in the braced initializer; the other fields take their defaults.
    KillerState state{nullptr};
    TimerService service;
    state.service = &service;
    state.victim = service.SetTimer(10000, VictimFired, &state);
    state.self = service.SetTimer(1, KillerFired, &state);
    const TimerTime giveUp = TimerClock::now() + kPatience;
    while (!state.done && TimerClock::now() < giveUp) std::this_thread::sleep_for(milliseconds(1));
    ASSERT_TRUE(state.done);
    EXPECT_EQ(state.killedSelf.load(), 0);  // already firing: nothing left to cancel
    EXPECT_EQ(state.killedVictim.load(), 1);
    EXPECT_FALSE(service.IsPending(state.victim));
    EXPECT_EQ(state.victimCalls.load(), 0);
}

TEST(TimerService, WakeFiresALongRestAtOnceKeepingItsDueTime) {
    FiringLog log;
    TimerService service;
    const TimerTime due = TimerClock::now() + std::chrono::seconds(600);
    const uint32_t id = service.SetTimerAt(due, LogFiring, &log);
    // Waking returns 1 for a pending timer. The firing keeps its due time ten minutes ahead but
    // happens well before it, marked early.
    EXPECT_EQ(service.WakeTimer(id), 1);
    ASSERT_TRUE(log.WaitFor(1));
    const TimerFiring firing = log.Copy().front();
    EXPECT_EQ(firing.id, id);
    EXPECT_TRUE(firing.early);
    EXPECT_EQ(firing.due, due);
    EXPECT_LT(firing.fired, due);
}

// A callback that takes a while and re-arms itself, as a player's timer does.
struct SlowChain {
    TimerService* service;
    std::atomic<bool> inCallback{false};
    std::atomic<int> calls{0};
    std::atomic<uint32_t> lastId{0};
};

void SlowStep(const TimerFiring& firing, void* user) {
    auto* chain = static_cast<SlowChain*>(user);
    chain->inCallback = true;
    chain->calls.fetch_add(1);
    std::this_thread::sleep_for(milliseconds(20));
    // Re-arms with no delay from its own due time, so the next step is due at once. lastId holds
    // the newest id for the test to check.
    chain->lastId = chain->service->SetTimerAfter(firing.due, 0, SlowStep, chain);
    chain->inCallback = false;
}

TEST(TimerService, KillTimersForWaitsForTheRunningCallbackAndCancelsWhatItSets) {
    SlowChain chain{nullptr};
    TimerService service;
    chain.service = &service;
    ASSERT_NE(service.SetTimer(0, SlowStep, &chain), 0u);
    const TimerTime giveUp = TimerClock::now() + kPatience;
    while (chain.calls.load() < 2 && TimerClock::now() < giveUp) {
        std::this_thread::sleep_for(milliseconds(1));
    }
    ASSERT_GE(chain.calls.load(), 2);

    // The count is 1: the one pending re-armed timer. The call returns only after the running
    // callback, so inCallback is false and the id that callback just set is cancelled too.
    EXPECT_EQ(service.KillTimersFor(&chain), 1);
    EXPECT_FALSE(chain.inCallback);
    EXPECT_FALSE(service.IsPending(chain.lastId));
    const int calls = chain.calls.load();
    // 60 ms is three callbacks' worth of sleep, so no new call in that time shows the chain has
    // stopped.
    std::this_thread::sleep_for(milliseconds(60));
    EXPECT_EQ(chain.calls.load(), calls);
    EXPECT_EQ(service.KillTimersFor(&chain), 0);
}

struct SlowOnce {
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
};

void SlowOnceFired(const TimerFiring&, void* user) {
    auto* state = static_cast<SlowOnce*>(user);
    state->started = true;
    std::this_thread::sleep_for(milliseconds(30));
    state->finished = true;
}

TEST(TimerService, KillTimerOfAFiringTimerReturnsAfterItsCallback) {
    SlowOnce state;
    TimerService service;
    const uint32_t id = service.SetTimer(1, SlowOnceFired, &state);
    const TimerTime giveUp = TimerClock::now() + kPatience;
    while (!state.started && TimerClock::now() < giveUp) std::this_thread::sleep_for(milliseconds(1));
    ASSERT_TRUE(state.started);
    // Called while the callback sleeps. The timer is no longer pending, so 0 comes back, but only
    // after the callback has finished.
    EXPECT_EQ(service.KillTimer(id), 0);
    EXPECT_TRUE(state.finished);
}

void CountFiring(const TimerFiring&, void* user) {
    static_cast<std::atomic<int>*>(user)->fetch_add(1);
}

TEST(TimerService, ManyThreadsSettingKillingAndWakingAgree) {
    std::atomic<int> fired{0};
    std::atomic<int> expected{0};
    TimerService service;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 150; ++i) {
                // Delays run from 0 to 4 ms. A failed SetTimer is skipped and not counted.
                const uint32_t id = service.SetTimer(static_cast<uint32_t>(i % 5), CountFiring, &fired);
                if (id == 0) continue;
                expected.fetch_add(1);
                // Only a kill that reports 1 stopped a firing, so only then is the expectation
                // lowered; a timer that already fired stays counted.
                if ((i + t) % 3 == 0 && service.KillTimer(id) == 1) expected.fetch_sub(1);
                // Waking makes the timer fire early, but still exactly once.
                if ((i + t) % 3 == 1) service.WakeTimer(id);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    const TimerTime giveUp = TimerClock::now() + kPatience;
    // Firings may trail the joins, so the test polls until the counts agree or patience runs out.
    while (fired.load() < expected.load() && TimerClock::now() < giveUp) {
        std::this_thread::sleep_for(milliseconds(2));
    }
    EXPECT_EQ(fired.load(), expected.load());
}

TEST(TimerService, SharedServiceIsOneInstanceWithAOneMillisecondMinimum) {
    EXPECT_EQ(&TimerService::Shared(), &TimerService::Shared());
    EXPECT_EQ(TimerService::MinimumPeriodMs(), 1u);
    // The shared service is one object, and the test thread is not its timer thread.
    EXPECT_FALSE(TimerService::Shared().OnTimerThread());
}

}  // namespace
}  // namespace benirama
