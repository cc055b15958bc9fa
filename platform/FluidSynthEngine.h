#pragma once
// One FluidSynth synthesizer with a General MIDI sound font loaded, fed with MIDI messages as
// they go on the wire. The live synthesizer port and the offline renderer both play through
// it; neither an audio driver nor a clock belongs here. FluidSynth's API is thread safe, so
// messages and rendering may come from different threads once Create has returned.

#include <fluidsynth/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace benirama {

class FluidSynthEngine {
public:
    FluidSynthEngine() = default;
    ~FluidSynthEngine();
    FluidSynthEngine(const FluidSynthEngine&) = delete;
    FluidSynthEngine& operator=(const FluidSynthEngine&) = delete;

    // Makes the synthesizer at sampleRate (Hz) with the given master gain and loads the sound
    // font at soundFontPath (found with FindSoundFont when empty). 1 on success; otherwise 0
    // with reason, and the engine stays empty.
    int Create(double sampleRate, double gain, const std::string& soundFontPath,
               std::string& reason);
    bool IsCreated() const { return synth_ != nullptr; }

    // Applies a short message: note off/on, key pressure, controller (FluidSynth itself keeps
    // the RPN/NRPN state, so RPN 0 through controllers 101/100/6/38 sets the bend range),
    // program change, channel pressure, pitch bend, and system reset (FF). Other system
    // messages have no meaning for a synthesizer and are accepted without effect. Data bytes
    // are cut to 7 bits. 0 when not created or FluidSynth refused the message.
    int ShortMessage(uint8_t status, uint8_t data1, uint8_t data2);

    // Applies a system-exclusive message given as F0 ... F7; General MIDI System On
    // (F0 7E 7F 09 01 F7) resets the synthesizer. Messages without both framing bytes are
    // refused.
    int LongMessage(const uint8_t* bytes, size_t length);

    // Note off for every sounding note on every channel (the sustain pedal is released first,
    // or held notes would ring on); voices fade out through their release.
    void AllNotesOff();
    // Back to the power-on state: sounds cut, programs 0, controllers and bend ranges reset.
    void SystemReset();

    // Renders frames stereo frames as interleaved 16-bit samples into out (2 * frames values).
    int WriteStereo16(int frames, int16_t* out);

    // State queries for tests and callers that want to show it; -1 when not created.
    int ProgramOf(int channel) const;
    int PitchBendRangeOf(int channel) const;
    int PitchBendOf(int channel) const;

    fluid_settings_t* settings() const { return settings_; }
    fluid_synth_t* synth() const { return synth_; }
    const std::string& soundFontPath() const { return soundFontPath_; }

private:
    void Destroy();

    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    std::string soundFontPath_;
};

}  // namespace benirama
