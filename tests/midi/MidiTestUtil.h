/*
 * Builds Standard MIDI File byte images in memory and turns parsed tracks into plain values that
 * tests compare with ==. Header, TrackChunk and Smf assemble a file, and LoadBytes hands it to
 * MidiSequence::LoadFromMemory. View, Views and Briefs flatten a track for comparison, and
 * ChannelEvent and EndOfTrack make single events. Hex prints bytes so that a failed comparison
 * shows a readable dump.
 */
#pragma once
// Builders of Standard MIDI File images and comparable views of tracks for the MIDI tests.

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "midi/MidiSequence.h"
#include "midi/MidiTrack.h"

namespace benirama::test {

using Bytes = std::vector<uint8_t>;

// Writes the first four characters of id, then the event byte count as a 32-bit big-endian length,
// so 23 event bytes give the length 00 00 00 17. id must have at least four characters.
inline Bytes TrackChunk(const Bytes& events, const char* id = "MTrk") {
    Bytes out(id, id + 4);
    const uint32_t n = static_cast<uint32_t>(events.size());
    out.insert(out.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    out.insert(out.end(), events.begin(), events.end());
    return out;
}

// The length field is always 6. format fills only the low byte, while the track count and the
// resolution each take two big-endian bytes, so Header(0, 1, 960) ends with 00 00 00 01 03 C0.
inline Bytes Header(int format, int tracks, int resolution) {
    return {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, uint8_t(format), uint8_t(tracks >> 8), uint8_t(tracks),
            uint8_t(resolution >> 8), uint8_t(resolution)};
}

inline Bytes Smf(int format, int resolution, const std::vector<Bytes>& trackEvents) {
    // The header's track count comes from the number of event lists, so each list becomes exactly
    // one MTrk chunk, in order.
    Bytes out = Header(format, static_cast<int>(trackEvents.size()), resolution);
    for (const Bytes& events : trackEvents) {
        const Bytes chunk = TrackChunk(events);
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

inline std::unique_ptr<MidiSequence> LoadBytes(const Bytes& image) {
    return MidiSequence::LoadFromMemory(image.data(), image.size());
}

// The fields that make up an event's meaning, comparable with ==.
using EventView = std::tuple<int, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t, int32_t, Bytes>;

inline EventView View(const MidiEvent& e) {
    Bytes data;
    // An event without data leaves the last tuple element empty rather than absent.
    if (e.HasData()) data.assign(e.Data(), e.Data() + e.Length());
    return {static_cast<int>(e.kind), e.delta, e.channel, e.data1, e.velocity, e.type, e.value, e.duration, data};
}

inline std::vector<EventView> Views(const MidiTrack& track, bool withData = true) {
    std::vector<EventView> out;
    for (int32_t i = 0; i < track.Count(); ++i) {
        EventView v = View(*track.Event(i));
        // Clearing the payload lets tests compare tracks whose events match in every field except
        // their attached bytes.
        if (!withData) std::get<8>(v).clear();
        out.push_back(v);
    }
    return out;
}

// Short forms: kind, absolute tick, channel, data1 (note) for order checks.
struct Brief {
    MidiKind kind;
    int64_t tick;
    int32_t data1;
    bool operator==(const Brief&) const = default;
};

inline std::vector<Brief> Briefs(const MidiTrack& track) {
    std::vector<Brief> out;
    int64_t tick = 0;
    for (int32_t i = 0; i < track.Count(); ++i) {
        const MidiEvent& e = *track.Event(i);
        // Deltas are summed in 64 bits, so a long track cannot overflow the absolute tick.
        tick += e.delta;
        out.push_back({e.kind, tick, e.data1});
    }
    return out;
}

inline std::unique_ptr<MidiEvent> ChannelEvent(MidiKind kind, int32_t delta, int32_t channel,
                                               int32_t data1, int32_t valueOrVelocity) {
    auto e = std::make_unique<MidiEvent>(delta);
    e->kind = kind;
    e->channel = channel;
    e->data1 = data1;
    // Note events keep the last argument as velocity. A control change also copies data1 into type
    // as the controller number, and every other kind stores the argument in value.
    if (kind == MidiKind::NoteOn || kind == MidiKind::NoteOff) {
        e->velocity = valueOrVelocity;
    } else if (kind == MidiKind::ControlChange) {
        e->type = static_cast<uint32_t>(data1);
        e->value = valueOrVelocity;
    } else {
        e->value = valueOrVelocity;
    }
    return e;
}

inline std::unique_ptr<MidiEvent> EndOfTrack(int32_t delta) {
    auto e = std::make_unique<MidiEvent>(delta);
    e->kind = MidiKind::Meta;
    e->type = meta::kEndOfTrack;
    return e;
}

inline std::string Hex(const Bytes& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (uint8_t b : bytes) {
        if (!out.empty()) out += ' ';
        // Writes the high nibble, then the low one, in upper case and separated by spaces: {0xFF,
        // 0x2F, 0} prints "FF 2F 00", and no bytes print an empty string.
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

}  // namespace benirama::test
