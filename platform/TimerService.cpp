#include "platform/TimerService.h"

#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace benirama {
namespace {

// The thread waits on its condition variable (which a new timer, a wake or a stop can
// interrupt) until this long before the deadline, and covers the rest with one absolute
// clock_nanosleep, which wakes closest to the deadline but cannot be interrupted. A timer set
// from another thread inside this window for an even earlier time fires at most this late.
constexpr std::chrono::microseconds kFinalSleep{1500};

timespec ToTimespec(TimerTime when) {
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
    timespec spec{};
    spec.tv_sec = static_cast<time_t>(ns / 1000000000);
    spec.tv_nsec = static_cast<long>(ns % 1000000000);
    return spec;
}

// steady_clock is CLOCK_MONOTONIC on Linux, so its time points are valid absolute deadlines.
void SleepUntil(TimerTime deadline) {
    const timespec spec = ToTimespec(deadline);
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &spec, nullptr) == EINTR) {
    }
}

}  // namespace

TimerService::TimerService() {
    try {
        thread_ = std::thread(&TimerService::Run, this);
        started_ = true;
    } catch (const std::system_error&) {
        started_ = false;
    }
}

TimerService::~TimerService() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

TimerService& TimerService::Shared() {
    static TimerService service;
    return service;
}

bool TimerService::OnTimerThread() const {
    return started_ && std::this_thread::get_id() == thread_.get_id();
}

uint32_t TimerService::Add(TimerTime due, TimerCallback callback, void* user) {
    if (!started_ || !callback) return 0;
    uint32_t id = 0;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return 0;
        id = queue_.Add(due, callback, user);
    }
    changed_.notify_all();
    return id;
}

uint32_t TimerService::SetTimer(uint32_t delayMs, TimerCallback callback, void* user) {
    return Add(TimerClock::now() + std::chrono::milliseconds(delayMs), callback, user);
}

uint32_t TimerService::SetTimerAfter(TimerTime previousDue, uint32_t delayMs,
                                     TimerCallback callback, void* user) {
    return Add(previousDue + std::chrono::milliseconds(delayMs), callback, user);
}

uint32_t TimerService::SetTimerAt(TimerTime due, TimerCallback callback, void* user) {
    return Add(due, callback, user);
}

int TimerService::KillTimer(uint32_t id) {
    std::unique_lock lock(mutex_);
    if (queue_.Remove(id)) return 1;
    // The timer thread waiting for its own callback would wait forever.
    if (id != 0 && runningId_ == id && !OnTimerThread()) {
        finished_.wait(lock, [&] { return runningId_ != id; });
    }
    return 0;
}

int TimerService::KillTimersFor(void* user) {
    std::unique_lock lock(mutex_);
    const bool running = runningId_ != 0 && runningUser_ == user;
    const int removed = queue_.RemoveFor(user);
    if (running && !OnTimerThread()) {
        killing_.push_back(user);
        finished_.wait(lock, [&] { return runningId_ == 0 || runningUser_ != user; });
        killing_.erase(std::find(killing_.begin(), killing_.end(), user));
    }
    return removed > 0 || running ? 1 : 0;
}

int TimerService::WakeTimer(uint32_t id) {
    bool woken = false;
    {
        std::lock_guard lock(mutex_);
        if (!queue_.Contains(id)) return 0;
        woken = queue_.Wake(id, TimerClock::now());
    }
    if (woken) changed_.notify_all();
    return 1;
}

bool TimerService::IsPending(uint32_t id) const {
    std::lock_guard lock(mutex_);
    return queue_.Contains(id);
}

void TimerService::Run() {
    // Without this the kernel may let an absolute sleep overrun by its default 50 µs slack.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        TimerTime next;
        if (!queue_.NextFiring(next)) {
            changed_.wait(lock);
            continue;
        }
        TimerTime now = TimerClock::now();
        if (next > now) {
            if (next - now > kFinalSleep) {
                changed_.wait_until(lock, next - kFinalSleep);
            } else {
                lock.unlock();
                SleepUntil(next);
                lock.lock();
            }
            continue;
        }
        TimerQueue::Entry entry;
        if (!queue_.PopDue(now, entry)) continue;
        runningId_ = entry.id;
        runningUser_ = entry.user;
        lock.unlock();
        // A throwing callback would end the process from this thread; the service outlives it.
        try {
            entry.callback(TimerFiring{entry.id, entry.due, TimerClock::now(), entry.early},
                           entry.user);
        } catch (...) {
        }
        lock.lock();
        if (std::find(killing_.begin(), killing_.end(), entry.user) != killing_.end()) {
            queue_.RemoveFor(entry.user);
        }
        runningId_ = 0;
        runningUser_ = nullptr;
        finished_.notify_all();
    }
}

}  // namespace benirama
