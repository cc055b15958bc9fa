/*
 * Rebuilds the state left by the events before a start position. ScanTo walks the track, summing
 * deltas, and passes each earlier event to Record, which keeps only the latest value per field.
 * BuildRestoreEvents then turns every field that is no longer -1 into a new event. Only the
 * constructor resets the fields, so a reused object carries over state from earlier scans.
 */
#include "midi/ChannelState.h"

#include <algorithm>

#include "midi/MidiDiagnostics.h"
#include "midi/MidiSequence.h"
#include "support/Conversions.h"

namespace benirama {

// -1 marks a field that no event has set yet; BuildRestoreEvents skips such fields.
ChannelState::ChannelState() {
    std::fill(&programs[0], &programs[0] + 16, -1);
    std::fill(&bends[0][0], &bends[0][0] + 16 * 2, -1);
    std::fill(&controllers[0][0], &controllers[0][0] + 16 * 128, -1);
    tempoValue = -1;
    timeSignatureValue = -1;
}

void ChannelState::Record(const MidiEvent& e) {
    // Meta events are kept whatever their channel. Channel events outside 0..15 and controller
    // numbers of 128 or more are dropped rather than written outside the arrays.
    const bool channelOk = e.channel >= 0 && e.channel <= 15;
    switch (e.kind) {
    case MidiKind::ControlChange:
        if (channelOk && e.type < 128) controllers[e.channel][e.type] = e.value;
        break;
    case MidiKind::ProgramChange:
        if (channelOk) programs[e.channel] = e.value;
        break;
    case MidiKind::PitchBend:
        if (channelOk) {
            // Both halves are overwritten by the same event, so the stored pair always belongs
            // together.
            bends[e.channel][0] = e.value;
            bends[e.channel][1] = e.data1;
        }
        break;
    case MidiKind::Meta:
        if (e.type == meta::kTempo) tempoValue = e.value;
        if (e.type == meta::kTimeSignature) timeSignatureValue = e.value;
        break;
    default:
        break;
    }
}

int32_t ChannelState::ScanTo(const MidiSequence& sequence, int32_t position, int32_t& elapsed) {
    elapsed = 0;
    const MidiTrack* track = sequence.Track();
    if (!track) return 0;
    int64_t time = 0;
    for (int32_t i = 0; i < track->Count(); ++i) {
        const MidiEvent& e = *track->Event(i);
        // Stops before recording the event that reaches position, so an event exactly at position
        // is left for playback. Example: deltas 0, 480, 480 with position 480 record only the
        // first event, return 1 and leave elapsed at 0.
        if (time + e.delta >= position) return i;
        time += e.delta;
        Record(e);
        // The running sum is kept in 64 bits and narrowed by ClampTicks only when it is stored in
        // elapsed.
        elapsed = ClampTicks(time);
    }
    return track->Count();
}

int32_t ChannelState::BuildRestoreEvents(std::vector<std::unique_ptr<MidiEvent>>& out) const {
    // out may already hold events; the returned count covers only what this call appends.
    const size_t before = out.size();
    for (int32_t channel = 0; channel < 16; ++channel) {
        if (programs[channel] != -1) {
            auto e = std::make_unique<MidiEvent>();
            e->kind = MidiKind::ProgramChange;
            e->channel = channel;
            e->value = programs[channel];
            out.push_back(std::move(e));
        }
        if (bends[channel][0] != -1) {
            auto e = std::make_unique<MidiEvent>();
            e->kind = MidiKind::PitchBend;
            e->channel = channel;
            e->value = bends[channel][0];
            e->data1 = bends[channel][1];
            out.push_back(std::move(e));
        }
        for (uint32_t controller = 0; controller < 128; ++controller) {
            if (controllers[channel][controller] == -1) continue;
            auto e = std::make_unique<MidiEvent>();
            e->kind = MidiKind::ControlChange;
            e->channel = channel;
            e->type = controller;
            e->value = controllers[channel][controller];
            out.push_back(std::move(e));
        }
    }
    if (tempoValue != -1) {
        auto e = std::make_unique<MidiEvent>();
        e->MakeTempo(tempoValue);
        out.push_back(std::move(e));
    }
    if (timeSignatureValue != -1) {
        // Only a denominator that is a power of two up to 128 has an exponent to send.
        const int32_t denominator = timeSignatureValue & 0xFF;
        // Example: a low byte of 8 gives 8 & 7 = 0 and is sent. A low byte of 6 gives 6 & 5 = 4,
        // so it is reported as MDSS kTimeSignature instead of being sent.
        const bool powerOfTwo = denominator > 0 && (denominator & (denominator - 1)) == 0;
        if (timeSignatureValue == 0 || !powerOfTwo) {
            ReportChannelStateError(mdss::kTimeSignature);
        } else {
            auto e = std::make_unique<MidiEvent>();
            e->kind = MidiKind::Meta;
            e->type = meta::kTimeSignature;
            e->value = timeSignatureValue;
            uint8_t bytes[4];
            int n = 0;
            TimeSignatureBytes(timeSignatureValue, bytes, n);
            e->SetData(bytes, n);
            out.push_back(std::move(e));
        }
    }
    return static_cast<int32_t>(out.size() - before);
}

}  // namespace benirama
