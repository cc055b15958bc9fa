#pragma once
// The two notifications a playback gives its caller.

#include <cstdint>
#include <functional>

namespace benirama {

class MidiEvent;

// Called per handled event with its index in the play copy, the tick reached and a copy of
// the event that belongs to the engine and dies after the call (null where there is none).
// Runs on the timer thread, on the playback thread while the output is prepared, and once on
// the thread that calls Play. It must not call Play or Stop.
using PlaybackEventCallback = std::function<void(int32_t index, int32_t tick, const MidiEvent* event)>;

// Called once when a playback ends without a stop request, or could not start. Runs on the
// playback thread (or on the caller's thread when no thread could be started); it may call
// MidiSequence::Stop but must not wait for the thread that called Play.
using PlaybackEndCallback = std::function<void()>;

}  // namespace benirama
