#pragma once
// What the part of a song before a start position leaves on the output: the last program,
// pitch bend and controller values of every channel, the last tempo and time signature.
// Every field is -1 until an event sets it. Used by the player on its playback thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "midi/MidiEvent.h"

namespace benirama {

class MidiSequence;

class ChannelState {
public:
    ChannelState();

    // Keeps what a ControlChange, ProgramChange, PitchBend, tempo or time-signature event
    // sets; other events (and channels outside 0..15) change nothing.
    void Record(const MidiEvent& event);
    // Records every event of the sequence's track that lies before position (ticks) and
    // returns the index of the first event at or after it (the event count when none is).
    // elapsed = absolute tick of the last recorded event, 0 when none.
    int32_t ScanTo(const MidiSequence& sequence, int32_t position, int32_t& elapsed);
    // Events that restore the recorded state, in sending order: per channel its program,
    // bend and controllers (ascending), then tempo, then time signature. Returns how many
    // were appended to out.
    int32_t BuildRestoreEvents(std::vector<std::unique_ptr<MidiEvent>>& out) const;

    int32_t programs[16];
    int32_t bends[16][2];  // high 7 bits, low 7 bits
    int32_t controllers[16][128];
    int32_t tempoValue;
    int32_t timeSignatureValue;
};

}  // namespace benirama
