#pragma once
// One-shot millisecond timers served by one thread that sleeps to absolute deadlines on the
// monotonic clock. Every timer has an absolute due time; a chain of timers that counts each
// delay from the previous due time (SetTimerAfter) therefore never drifts, however late a
// single wake-up comes. Callbacks run one at a time on the service's thread, without the
// service's lock held, so they may set, kill and wake timers themselves.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/TimerQueue.h"

namespace benirama {

class TimerService {
public:
    // Starts the timer thread. When the system refuses a thread, every Set returns 0.
    TimerService();
    // Stops and joins the thread; pending timers are dropped without firing. Must not run on
    // the timer thread (from inside a callback).
    ~TimerService();
    TimerService(const TimerService&) = delete;
    TimerService& operator=(const TimerService&) = delete;

    // The process-wide service the sequencer plays on, started at first use.
    static TimerService& Shared();

    // The shortest delay worth asking for, in milliseconds.
    static constexpr uint32_t MinimumPeriodMs() { return 1; }

    // A timer due delayMs after now; returns its id, or 0 when the service cannot run timers.
    // A delay of 0 fires as soon as the thread gets to it. Any thread, callbacks included.
    uint32_t SetTimer(uint32_t delayMs, TimerCallback callback, void* user);
    // A timer due delayMs after previousDue (normally the due time of the firing that sets it),
    // so that lateness does not add up along a chain. A due time already past fires at once.
    uint32_t SetTimerAfter(TimerTime previousDue, uint32_t delayMs, TimerCallback callback,
                           void* user);
    // A timer due at an absolute time.
    uint32_t SetTimerAt(TimerTime due, TimerCallback callback, void* user);

    // Cancels a pending timer: 1 when it was pending and now will never fire; 0 when it is
    // unknown, has fired or is firing. When its callback is running on the timer thread and
    // the caller is another thread, KillTimer returns only after the callback has returned,
    // so the caller may then free what the user data points to. Any thread.
    int KillTimer(uint32_t id);
    // Cancels every timer of this user data, including those that a running callback of it
    // sets before returning; from any other thread than the timer thread it returns only when
    // no callback of user runs. Returns 1 when a timer of user was pending or firing, else 0.
    int KillTimersFor(void* user);
    // Makes a pending timer fire now instead of at its due time (the firing is marked early
    // and keeps its due time); 1 when it was pending. Any thread.
    int WakeTimer(uint32_t id);

    bool IsPending(uint32_t id) const;
    // Whether the calling thread is the timer thread (inside a callback).
    bool OnTimerThread() const;

private:
    void Run();
    uint32_t Add(TimerTime due, TimerCallback callback, void* user);

    mutable std::mutex mutex_;
    std::condition_variable changed_;   // to the timer thread: the queue changed or stop
    std::condition_variable finished_;  // to killers: a callback returned
    TimerQueue queue_;
    uint32_t runningId_ = 0;  // id of the callback running now, 0 for none
    void* runningUser_ = nullptr;
    // Users whose timers KillTimersFor is cancelling: what their running callback sets is
    // dropped as soon as it returns, before the thread could fire it.
    std::vector<void*> killing_;
    bool stopping_ = false;
    bool started_ = false;
    std::thread thread_;
};

}  // namespace benirama
