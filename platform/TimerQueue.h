#pragma once
// The pending one-shot timers of the timer service, ordered by the time they fire. A plain
// data structure with no clock and no lock: the service passes "now" in and guards it, and
// tests drive it with invented times. Timers with the same firing time fire in the order
// they were set; a timer woken early keeps its due time for the callback but fires at once.

#include <chrono>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>

namespace benirama {

using TimerClock = std::chrono::steady_clock;
using TimerTime = TimerClock::time_point;

// What a callback learns about its firing.
struct TimerFiring {
    uint32_t id;
    TimerTime due;    // when it was meant to fire; the base for a chain's next delay
    TimerTime fired;  // when the callback was called
    bool early;       // fired before its due time because it was woken
};

using TimerCallback = void (*)(const TimerFiring& firing, void* user);

class TimerQueue {
public:
    struct Entry {
        uint32_t id = 0;
        TimerTime due{};
        TimerCallback callback = nullptr;
        void* user = nullptr;
        bool early = false;
    };

    // Adds a timer due at due; returns its id (never 0; ids are not reused for 2^32 timers).
    uint32_t Add(TimerTime due, TimerCallback callback, void* user);
    // Removes a pending timer; false when id is not pending.
    bool Remove(uint32_t id);
    // Removes every pending timer with this user data; returns how many.
    int RemoveFor(void* user);
    // Makes a pending timer fire at now (keeping its due time, marked early); false when id is
    // not pending or it is due by now anyway.
    bool Wake(uint32_t id, TimerTime now);
    bool Contains(uint32_t id) const { return keys_.count(id) != 0; }
    bool Empty() const { return entries_.empty(); }
    size_t Size() const { return entries_.size(); }
    // When the first timer fires; false when none is pending.
    bool NextFiring(TimerTime& when) const;
    // Takes out the first timer whose firing time is at or before now; false when none is.
    bool PopDue(TimerTime now, Entry& entry);

private:
    // Firing time, then order of setting: equal times keep their order.
    using Key = std::pair<TimerTime, uint64_t>;
    std::map<Key, Entry> entries_;
    std::unordered_map<uint32_t, Key> keys_;
    uint32_t lastId_ = 0;
    uint64_t sequence_ = 0;
};

}  // namespace benirama
