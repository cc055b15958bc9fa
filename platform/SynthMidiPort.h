#pragma once
// The embedded General MIDI synthesizer as a MIDI port (device -1, the "MIDI mapper").
// All ports of the process share one FluidSynth instance and one audio output: the sound
// font is loaded once, the audio stream stays open between playbacks, and a closing port
// lets its notes ring out instead of cutting them. The first port opened on a silent
// synthesizer finds it in its power-on state, as a freshly opened device would be. Being one
// synthesizer, a reset or a closing silences the notes of every port.

#include <string>
#include <vector>

#include "platform/MidiPort.h"

namespace benirama {

class FluidSynthEngine;

class SynthMidiPort final : public MidiPort {
public:
    SynthMidiPort() = default;
    ~SynthMidiPort() override;

    // Loads the sound font (first time only) and connects the audio output, trying the
    // drivers of AudioDriverOrder in turn. Fails with kNoDevice and a reason that names what
    // is missing: the sound font, or for every driver why it could not play.
    int Open() override;
    using MidiPort::ShortMessage;
    int ShortMessage(uint8_t status, uint8_t data1, uint8_t data2) override;
    int LongMessage(const uint8_t* bytes, size_t length) override;
    int Reset() override;
    int Close() override;
    bool IsOpen() const override { return engine_ != nullptr; }

    // The audio drivers FluidSynth is asked for, in this order: PipeWire, PulseAudio, ALSA.
    static std::vector<std::string> AudioDriverOrder();
    // The driver that plays the shared synthesizer now, "" when none does. Any thread.
    static std::string ActiveAudioDriver();

private:
    FluidSynthEngine* engine_ = nullptr;
};

// Frees the shared synthesizer, its sound font and its audio output when no port is open;
// the next Open starts afresh. Returns 1 when released (or nothing was there), 0 while a port
// is open. For the end of the program and for tests. Any thread.
int ReleaseSharedSynthesizer();

}  // namespace benirama
