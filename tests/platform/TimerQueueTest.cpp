/*
 * Tests TimerQueue on invented times. PopDue hands out due entries in due-time order, with ties in
 * the order they were added. Remove and RemoveFor cancel pending entries by id or by user pointer.
 * Wake makes a timer due at once, while its entry keeps the original due time and is marked early.
 * Ids are nonzero and distinct among pending timers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/TimerQueue.h"

namespace benirama {
namespace {

using std::chrono::milliseconds;

void Nothing(const TimerFiring&, void*) {}

// Invented times: the queue never looks at a clock.
const TimerTime kStart{std::chrono::seconds(1000)};

// Pops until nothing more is due at now, so each call returns one batch in firing order.
std::vector<uint32_t> PopAll(TimerQueue& queue, TimerTime now) {
    std::vector<uint32_t> ids;
    TimerQueue::Entry entry;
    while (queue.PopDue(now, entry)) ids.push_back(entry.id);
    return ids;
}

TEST(TimerQueue, FiresByDueTimeAndKeepsSettingOrderForEqualTimes) {
    TimerQueue queue;
    const uint32_t late = queue.Add(kStart + milliseconds(30), Nothing, nullptr);
    const uint32_t first = queue.Add(kStart + milliseconds(10), Nothing, nullptr);
    const uint32_t tieA = queue.Add(kStart + milliseconds(20), Nothing, nullptr);
    const uint32_t tieB = queue.Add(kStart + milliseconds(20), Nothing, nullptr);
    EXPECT_NE(first, 0u);

    TimerTime next;
    ASSERT_TRUE(queue.NextFiring(next));
    EXPECT_EQ(next, kStart + milliseconds(10));
    // Nothing is due a moment before the first deadline; at a deadline the timer is due.
    EXPECT_TRUE(PopAll(queue, kStart + milliseconds(10) - std::chrono::nanoseconds(1)).empty());
    // At 20 ms the first timer and both ties are due, and tieA and tieB must come out in the order
    // they were added.
    EXPECT_EQ(PopAll(queue, kStart + milliseconds(20)), (std::vector<uint32_t>{first, tieA, tieB}));
    EXPECT_EQ(PopAll(queue, kStart + milliseconds(100)), (std::vector<uint32_t>{late}));
    EXPECT_TRUE(queue.Empty());
    EXPECT_FALSE(queue.NextFiring(next));
}

TEST(TimerQueue, RemoveCancelsOnlyPendingTimers) {
    TimerQueue queue;
    int userA = 0, userB = 0;
    const uint32_t a1 = queue.Add(kStart + milliseconds(1), Nothing, &userA);
    const uint32_t b1 = queue.Add(kStart + milliseconds(2), Nothing, &userB);
    const uint32_t a2 = queue.Add(kStart + milliseconds(3), Nothing, &userA);
    EXPECT_TRUE(queue.Remove(b1));
    EXPECT_FALSE(queue.Remove(b1));
    // Id 0 is never handed out, so removing it fails.
    EXPECT_FALSE(queue.Remove(0));
    EXPECT_FALSE(queue.Contains(b1));
    // Both timers registered with &userA go. b1 was already removed, which leaves the queue empty.
    EXPECT_EQ(queue.RemoveFor(&userA), 2);
    EXPECT_FALSE(queue.Contains(a1));
    EXPECT_FALSE(queue.Contains(a2));
    EXPECT_TRUE(queue.Empty());
    EXPECT_EQ(queue.RemoveFor(&userA), 0);
}

TEST(TimerQueue, WakeFiresAtOnceButKeepsTheDueTime) {
    TimerQueue queue;
    const uint32_t rest = queue.Add(kStart + std::chrono::seconds(60), Nothing, nullptr);
    const uint32_t other = queue.Add(kStart + milliseconds(5), Nothing, nullptr);
    // Waking a timer that is not yet due succeeds; an unknown id does not.
    EXPECT_TRUE(queue.Wake(rest, kStart));
    EXPECT_FALSE(queue.Wake(9999, kStart));

    TimerQueue::Entry entry;
    ASSERT_TRUE(queue.PopDue(kStart, entry));
    EXPECT_EQ(entry.id, rest);
    EXPECT_TRUE(entry.early);
    EXPECT_EQ(entry.due, kStart + std::chrono::seconds(60));
    // A timer due already is not "woken": it fires on time and is not marked early.
    EXPECT_FALSE(queue.Wake(other, kStart + milliseconds(5)));
    ASSERT_TRUE(queue.PopDue(kStart + milliseconds(5), entry));
    EXPECT_EQ(entry.id, other);
    EXPECT_FALSE(entry.early);
}

TEST(TimerQueue, IdsAreNeverZeroNorRepeatedWhilePending) {
    TimerQueue queue;
    std::vector<uint32_t> ids;
    // All 100 stay pending at once, so sorting and then looking for adjacent equals finds any
    // repeated id.
    for (int i = 0; i < 100; ++i) ids.push_back(queue.Add(kStart, Nothing, nullptr));
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    EXPECT_NE(ids.front(), 0u);
}

}  // namespace
}  // namespace benirama
