/*
 * Keeps the pending timers in a map ordered by firing time and setting sequence, plus a map from
 * id to that key, so Remove, Wake and Contains find a timer without scanning. Every change updates
 * both maps together.
 */
#include "platform/TimerQueue.h"

namespace benirama {

uint32_t TimerQueue::Add(TimerTime due, TimerCallback callback, void* user) {
    // Skip 0, which callers take for "no timer", and ids still pending after a wrap.
    do {
        ++lastId_;
    } while (lastId_ == 0 || keys_.count(lastId_) != 0);
    // sequence_ grows on every Add and Wake, so timers with equal firing times fire in the order
    // they were set or woken.
    const Key key{due, sequence_++};
    entries_.emplace(key, Entry{lastId_, due, callback, user, false});
    keys_.emplace(lastId_, key);
    return lastId_;
}

bool TimerQueue::Remove(uint32_t id) {
    const auto found = keys_.find(id);
    if (found == keys_.end()) return false;
    entries_.erase(found->second);
    keys_.erase(found);
    return true;
}

int TimerQueue::RemoveFor(void* user) {
    int removed = 0;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.user == user) {
            // keys_ is cleaned before erase advances the iterator, while it->second is still
            // valid.
            keys_.erase(it->second.id);
            it = entries_.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

bool TimerQueue::Wake(uint32_t id, TimerTime now) {
    const auto found = keys_.find(id);
    if (found == keys_.end() || found->second.first <= now) return false;
    // The node is re-keyed in place; Entry.due keeps the original time for the callback.
    auto node = entries_.extract(found->second);
    node.key() = Key{now, sequence_++};
    node.mapped().early = true;
    // keys_ must hold the new key, or Remove and later Wakes would miss the timer.
    found->second = node.key();
    entries_.insert(std::move(node));
    return true;
}

bool TimerQueue::NextFiring(TimerTime& when) const {
    if (entries_.empty()) return false;
    when = entries_.begin()->first.first;
    return true;
}

bool TimerQueue::PopDue(TimerTime now, Entry& entry) {
    if (entries_.empty() || entries_.begin()->first.first > now) return false;
    entry = entries_.begin()->second;
    keys_.erase(entry.id);
    entries_.erase(entries_.begin());
    return true;
}

}  // namespace benirama
