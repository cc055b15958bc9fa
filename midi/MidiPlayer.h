#pragma once
// Plays one play-form sequence on a chain of one-shot timers. Each firing takes the events
// that are due, arms the next timer for the delay to the following event and sends them.
// The decisions (which events are due, the next delay) are plain functions of the playback
// state, so tests drive them without a clock; the timer callbacks only carry them out.
// A player owns the output of its playback: destroying it cancels its timers (waiting for a
// running callback) and then resets and closes the output.

#include <cstdint>

#include "midi/PlaybackCallbacks.h"
#include "midi/PlaybackState.h"
#include "platform/TimerService.h"

namespace benirama {

class MidiEvent;
class MidiSequence;
class MidiTrack;

// Output of every playback: the embedded synthesizer.
constexpr int kPlaybackDeviceId = kMidiMapperId;

// What one firing decided.
struct FiringPlan {
    enum class Next {
        kArm,      // arm the next timer after delayMs
        kLoop,     // end of the track with loop set: start again from the first event
        kEnd,      // end of the track: the chain ends
        kEndTick,  // the end tick is reached: the chain ends, sounding notes are silenced
        kStop,     // a stop was requested: the chain ends
        kFail,     // an unusable tempo: the chain ends
    };
    Next next = Next::kEnd;
    uint32_t delayMs = 0;
    // The batch of events that became due: first up to, not including, last.
    int32_t first = 0;
    int32_t last = 0;
};

class MidiPlayer {
public:
    explicit MidiPlayer(PlaybackState& state = PlaybackState::Shared(),
                        TimerService& timers = TimerService::Shared());
    // Any thread but the timer thread.
    ~MidiPlayer();
    MidiPlayer(const MidiPlayer&) = delete;
    MidiPlayer& operator=(const MidiPlayer&) = delete;

    // Starting (playback thread). Both prepare the output and arm the first timer `period` ms
    // ahead; 1 when the output opened (the chain may still have nothing to play), 0 when it
    // did not (the player is then of no further use). Notifying mode reports every event to
    // the event callback and silences all channels on a stop; plain mode does neither.
    int StartNotifying(MidiSequence* sequence, const PlaybackEventCallback& eventCallback,
                       int32_t startTick, int32_t startPosition, int32_t endTick,
                       const PlaybackEndCallback& endCallback);
    int StartPlain(MidiSequence* sequence, int32_t startTick, int32_t startPosition,
                   int32_t endTick, const PlaybackEndCallback& endCallback);

    // Opens the output on deviceId and sends System On, the restored channel state of a
    // start position (elapsed = its tick) and every event before the first note-on; sets
    // `period`. Returns the timer resolution to use, 0 on failure. Playback thread.
    uint32_t Prepare(MidiSequence* sequence, int deviceId, int32_t startPosition,
                     int32_t& elapsed, const PlaybackEventCallback& eventCallback);
    // Sends the event when send is 1; when advance is 1 moves on to the next event and
    // returns its delta, or -1 past the last event. Playback or timer thread.
    int32_t Advance(const MidiEvent& event, int send, int advance);
    // The event as a MIDI message, or as a change of `tempo`. Playback or timer thread.
    void SendEvent(const MidiEvent& event);

    // One firing in notifying mode without its effects: walks the due events (updating
    // `index` and `currentTick`) and says what comes next. SendBatch then reports and sends
    // the plan's events. Timer thread, or a test.
    FiringPlan PlanNotifyingFiring();
    void SendBatch(const FiringPlan& plan);
    // One firing in plain mode, which sends while it walks. Timer thread, or a test.
    FiringPlan RunPlainFiring();

    // The timer callbacks; user is the player. Timer thread.
    static void NotifyingTimer(const TimerFiring& firing, void* user);
    static void PlainTimer(const TimerFiring& firing, void* user);

    // Cancels the chain (waiting for a running firing) and clears `playing`. Any thread but
    // the timer thread.
    void KillTimer();

    PlaybackState& State() { return state_; }

    // Ticks per minute: trunc(resolution * tempo * speed / 100.0); 0 when unusable.
    static int64_t TicksPerMinute(int32_t resolution, uint32_t tempo, int32_t speed);
    // The delay for a gap of ticks, truncated to whole milliseconds (no carry between gaps).
    static uint32_t DelayMs(int32_t ticks, int64_t ticksPerMinute);

private:
    // After the event at the old index was handled and x is the delta of the next one (or -1
    // at the end): decides whether this firing ends and how. True when plan is complete.
    // Timer thread.
    bool DecideAfterStep(int32_t x, const MidiTrack& track, FiringPlan& plan);
    void OnNotifyingFiring(const TimerFiring& firing);
    void OnPlainFiring(const TimerFiring& firing);
    // Arms the chain's next timer delayMs after previousDue. 0 when the service refused.
    int Arm(TimerTime previousDue, uint32_t delayMs, TimerCallback callback);
    int ArmFirst(TimerCallback callback);
    void EndChain();

    PlaybackState& state_;
    TimerService& timers_;
};

}  // namespace benirama
