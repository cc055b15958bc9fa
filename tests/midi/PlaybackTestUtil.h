/*
 * Gives the sequencer tests a fixture that routes every MIDI port the engine opens into a shared
 * MidiRecording and captures diagnostics and user messages. It also provides a helper that polls
 * for a condition and builders of small songs. EditSong makes an edit-form song through the
 * MidiTrack builders. PlaySequence, with the event makers Channel, On, Off, Tempo and End,
 * assembles a play-form sequence from events exactly as given.
 */
#pragma once
// Shared pieces of the sequencer tests: a recording MIDI system in place of the real one,
// captured diagnostics and user messages, and builders of small songs.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "midi/MidiOutDevice.h"
#include "midi/MidiSequence.h"
#include "platform/RecordingMidiPort.h"
#include "support/Diagnostics.h"
#include "support/UserMessage.h"

namespace benirama::test {

using Bytes = std::vector<uint8_t>;

// Every port the engine opens records into `recording`.
class RecordingSystemTest : public ::testing::Test {
protected:
    // Members are initialized in declaration order, so recording exists before provider is built
    // on it, and override_, declared last, receives provider only after it is built. The once-only
    // reports of MidiOutDevice are reset so that each test can expect its own first report.
    explicit RecordingSystemTest(int externalOutputs = 0, bool hasSynthesizer = true)
        : provider(recording, externalOutputs, hasSynthesizer), override_(provider) {
        MidiOutDevice::ResetOnceReports();
    }

    std::vector<RecordedMidi> EntriesOf(RecordedMidi::Kind kind) const {
        std::vector<RecordedMidi> out;
        for (RecordedMidi& e : recording->Entries()) {
            if (e.kind == kind) out.push_back(std::move(e));
        }
        return out;
    }

    // Counts lines that contain needle, so a message logged twice counts 2. Tests use this to
    // check reports that should appear only once.
    int CountLines(const std::string& needle) const {
        int n = 0;
        for (const std::string& line : diagnostics.Lines()) {
            if (line.find(needle) != std::string::npos) ++n;
        }
        return n;
    }

    std::shared_ptr<MidiRecording> recording = std::make_shared<MidiRecording>();
    RecordingMidiPortProvider provider;
    DiagnosticCapture diagnostics;
    UserMessageCapture messages;

private:
    MidiPortProviderOverride override_;
};

// Polls until done() or the timeout; true when done.
inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // done() is checked before the deadline, so a condition that already holds returns true even
    // with a zero timeout. Otherwise it polls every 2 ms.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// An edit-form song at 960 ticks per quarter: tempo, koto program on channel 0, then notes.
struct NoteSpec {
    int32_t delta;  // ticks at 960 per quarter from the previous note's start
    int32_t note;
    int32_t duration;
};

inline std::unique_ptr<MidiSequence> EditSong(int32_t usPerQuarter, const std::vector<NoteSpec>& notes,
                                              int32_t endDelta = 0) {
    auto song = MidiSequence::CreateEmpty();
    MidiTrack& track = *song->Track();
    track.AddTempo(usPerQuarter);
    track.AddProgramChange(0, 107);
    // Every note goes to channel 0 at velocity 100, after the tempo and the program change.
    for (const NoteSpec& n : notes) track.AddNote(0, n.delta, n.note, 100, n.duration);
    track.AddEndOfTrack(endDelta);
    return song;
}

// A play-form sequence made of the given events as they stand.
inline std::unique_ptr<MidiSequence> PlaySequence(int32_t resolution,
                                                  std::vector<std::unique_ptr<MidiEvent>> events) {
    auto sequence = std::make_unique<MidiSequence>();
    auto track = std::make_unique<MidiTrack>();
    for (auto& e : events) track->Append(std::move(e));
    // The track and sequence states are set directly instead of through a conversion, so the
    // events, deltas included, stay exactly as given.
    track->SetState(track_state::kPlayForm);
    sequence->SetTrack(std::move(track));
    sequence->SetResolutionValue(resolution);
    sequence->SetStateValue(sequence_state::kPlayForm);
    return sequence;
}

inline std::unique_ptr<MidiEvent> Channel(MidiKind kind, int32_t delta, int32_t channel,
                                          int32_t data1, int32_t value) {
    auto e = std::make_unique<MidiEvent>(delta);
    e->kind = kind;
    e->channel = channel;
    e->data1 = data1;
    if (kind == MidiKind::NoteOn || kind == MidiKind::NoteOff) {
        e->velocity = value;
    } else if (kind == MidiKind::ControlChange) {
        // For a control change, data1 serves both as the controller number in type and as data1
        // itself.
        e->type = static_cast<uint32_t>(data1);
        e->value = value;
    } else {
        e->value = value;
    }
    return e;
}

inline std::unique_ptr<MidiEvent> On(int32_t delta, int32_t note) {
    return Channel(MidiKind::NoteOn, delta, 0, note, 100);
}
// Note offs carry velocity 0, while On uses 100; both are on channel 0.
inline std::unique_ptr<MidiEvent> Off(int32_t delta, int32_t note) {
    return Channel(MidiKind::NoteOff, delta, 0, note, 0);
}
inline std::unique_ptr<MidiEvent> Tempo(int32_t delta, int32_t usPerQuarter) {
    auto e = std::make_unique<MidiEvent>(delta);
    e->MakeTempo(usPerQuarter);
    return e;
}
inline std::unique_ptr<MidiEvent> End(int32_t delta) {
    auto e = std::make_unique<MidiEvent>(delta);
    e->kind = MidiKind::Meta;
    e->type = meta::kEndOfTrack;
    return e;
}

template <typename... Items>
std::vector<std::unique_ptr<MidiEvent>> Events(Items&&... events) {
    std::vector<std::unique_ptr<MidiEvent>> out;
    (out.push_back(std::forward<Items>(events)), ...);
    return out;
}

// The System On message that each playback sends first, as it appears on the wire.
inline const Bytes kSystemOnWire{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};

}  // namespace benirama::test
