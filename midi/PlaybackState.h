#pragma once
// What the sequencer knows about the playback in progress. One process-wide instance serves
// the single playback of the program; tests make their own to drive a player without a clock.
// Before the first timer is armed only the playback thread writes it, afterwards only the
// timer callbacks, except for the atomic flags, which any thread may read and which
// stopRequested (RequestStop), playing (KillTimer) and timerId (the arming thread) are written
// through.

#include <atomic>
#include <cstdint>
#include <memory>

#include "midi/MidiOutDevice.h"
#include "midi/PlaybackCallbacks.h"
#include "platform/TimerQueue.h"

namespace benirama {

class MidiSequence;

constexpr uint32_t kInitialTempoBpm = 240;  // until a tempo event is sent
constexpr int32_t kNormalSpeedPercent = 100;

struct PlaybackState {
    // The process-wide instance.
    static PlaybackState& Shared();

    MidiSequence* sequence = nullptr;  // the play copy, not owned
    std::unique_ptr<MidiOutDevice> device;  // opened for this playback, closed with its player
    int32_t index = 0;        // next event to handle
    int32_t currentTick = 0;  // tick of the event last handled, in the untrimmed song's time
    int32_t startTick = 0;    // where currentTick started; a loop returns to it
    uint32_t tempo = kInitialTempoBpm;  // beats per minute
    int32_t speed = kNormalSpeedPercent;
    uint32_t period = 1;  // ms: length of a tick, at least the timer minimum; the first delay
    int32_t endTick = -1;  // -1: play to the end
    PlaybackEventCallback eventCallback;
    PlaybackEndCallback endCallback;
    // When the first firing was due; the chain's schedule counts from it.
    TimerTime firstDue{};

    std::atomic<int32_t> stopRequested{0};
    std::atomic<int32_t> playing{0};  // 1 from Prepare until the timer chain ends
    std::atomic<int32_t> loop{0};
    std::atomic<int32_t> endTickReached{0};
    std::atomic<uint32_t> timerId{0};  // the pending timer of the chain, for waking it early
};

}  // namespace benirama
