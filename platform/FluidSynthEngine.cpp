/*
 * Owns one FluidSynth settings object and the synthesizer made from it. Destroy frees both and
 * forgets the sound font path; Create and the destructor both go through it, so a failed Create
 * leaves the engine empty. Create checks the file, then makes settings, then the synthesizer, then
 * loads the font, each step needing the one before. The message methods turn raw MIDI bytes into
 * FluidSynth calls and fold its status codes into 1 or 0.
 */
#include "platform/FluidSynthEngine.h"

#include <fluidsynth.h>

#include "platform/SoundFont.h"
#include "platform/SoundLog.h"

namespace benirama {

FluidSynthEngine::~FluidSynthEngine() {
    Destroy();
}

void FluidSynthEngine::Destroy() {
    // The synthesizer is deleted before the settings it was made from.
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
    synth_ = nullptr;
    settings_ = nullptr;
    soundFontPath_.clear();
}

int FluidSynthEngine::Create(double sampleRate, double gain, const std::string& soundFontPath,
                             std::string& reason) {
    // Clearing first means a second Create never leaks the previous synthesizer.
    Destroy();
    SoundLogCapture capture;
    std::string path = soundFontPath;
    if (path.empty() && !FindSoundFont(path, reason)) return 0;
    // FluidSynth would hand a file it cannot read to its other loaders, which only add noise.
    if (!IsSoundFont2File(path)) {
        reason = "The sound font " + path + " is missing or not a SoundFont 2 file";
        return 0;
    }

    settings_ = new_fluid_settings();
    if (!settings_) {
        reason = "FluidSynth could not make its settings (out of memory?)";
        return 0;
    }
    fluid_settings_setnum(settings_, "synth.sample-rate", sampleRate);
    fluid_settings_setnum(settings_, "synth.gain", gain);
    // Messages arrive on the caller's thread while an audio driver renders on its own.
    fluid_settings_setint(settings_, "synth.threadsafe-api", 1);
    synth_ = new_fluid_synth(settings_);
    if (!synth_) {
        reason = "FluidSynth could not make a synthesizer: " + capture.Text();
        Destroy();
        return 0;
    }
    // The final 1 asks FluidSynth to reset the channels' presets so that they pick up the newly
    // loaded font.
    if (fluid_synth_sfload(synth_, path.c_str(), 1) == FLUID_FAILED) {
        reason = "FluidSynth could not load the sound font " + path +
                 (capture.Text().empty() ? std::string() : ": " + capture.Text());
        Destroy();
        return 0;
    }
    soundFontPath_ = path;
    reason.clear();
    return 1;
}

int FluidSynthEngine::ShortMessage(uint8_t status, uint8_t data1, uint8_t data2) {
    // A byte below 0x80 is a data byte and cannot start a message; the low nibble of the status is
    // the channel.
    if (!synth_ || status < 0x80) return 0;
    const int channel = status & 0x0F;
    const int d1 = data1 & 0x7F;
    const int d2 = data2 & 0x7F;
    int result = FLUID_OK;
    switch (status & 0xF0) {
    case 0x80:
        // A note that is not sounding is no error on the wire; FluidSynth calls it one.
        fluid_synth_noteoff(synth_, channel, d1);
        break;
    case 0x90:
        result = fluid_synth_noteon(synth_, channel, d1, d2);
        // A note on with velocity 0 acts as a note off on the wire, so FluidSynth's complaint
        // about a note that is not sounding is ignored, as it is for note off.
        if (d2 == 0) result = FLUID_OK;
        break;
    case 0xA0:
        result = fluid_synth_key_pressure(synth_, channel, d1, d2);
        break;
    case 0xB0:
        result = fluid_synth_cc(synth_, channel, d1, d2);
        break;
    case 0xC0:
        result = fluid_synth_program_change(synth_, channel, d1);
        break;
    case 0xD0:
        result = fluid_synth_channel_pressure(synth_, channel, d1);
        break;
    case 0xE0:
        // Rebuilds the 14-bit bend from two 7-bit bytes: data1 0x00 and data2 0x40 give 0x2000 =
        // 8192, the centre.
        result = fluid_synth_pitch_bend(synth_, channel, d1 | d2 << 7);
        break;
    default:
        // F0 and F7 frame system-exclusive data and are refused here; every other system byte
        // leaves result at FLUID_OK and is accepted.
        if (status == 0xFF) result = fluid_synth_system_reset(synth_);
        else if (status == 0xF0 || status == 0xF7) result = FLUID_FAILED;
        break;
    }
    return result == FLUID_FAILED ? 0 : 1;
}

int FluidSynthEngine::LongMessage(const uint8_t* bytes, size_t length) {
    if (!synth_ || !bytes || length < 2 || bytes[0] != 0xF0 || bytes[length - 1] != 0xF7) return 0;
    // FluidSynth wants the body without the framing bytes.
    const auto* body = reinterpret_cast<const char*>(bytes + 1);
    const int bodyLength = static_cast<int>(length - 2);
    // An empty F0 F7 is accepted with nothing to do.
    if (bodyLength == 0) return 1;
    return fluid_synth_sysex(synth_, body, bodyLength, nullptr, nullptr, nullptr, 0) == FLUID_OK ? 1
                                                                                                : 0;
}

void FluidSynthEngine::AllNotesOff() {
    if (!synth_) return;
    // The pedal is released on every channel the synthesizer has, not just 16, before notes go off
    // on all of them (-1).
    for (int channel = 0; channel < fluid_synth_count_midi_channels(synth_); ++channel) {
        fluid_synth_cc(synth_, channel, 64, 0);
    }
    fluid_synth_all_notes_off(synth_, -1);
}

void FluidSynthEngine::SystemReset() {
    if (synth_) fluid_synth_system_reset(synth_);
}

int FluidSynthEngine::WriteStereo16(int frames, int16_t* out) {
    if (!synth_ || frames < 0 || !out) return 0;
    if (frames == 0) return 1;
    // Left samples go to out from offset 0 and right samples from offset 1, each stepping by 2,
    // which interleaves them as L R pairs.
    return fluid_synth_write_s16(synth_, frames, out, 0, 2, out, 1, 2) == FLUID_OK ? 1 : 0;
}

int FluidSynthEngine::ProgramOf(int channel) const {
    int font = 0, bank = 0, program = 0;
    // -1 also when FluidSynth rejects the channel number.
    if (!synth_ || fluid_synth_get_program(synth_, channel, &font, &bank, &program) != FLUID_OK) {
        return -1;
    }
    return program;
}

int FluidSynthEngine::PitchBendRangeOf(int channel) const {
    int range = 0;
    if (!synth_ || fluid_synth_get_pitch_wheel_sens(synth_, channel, &range) != FLUID_OK) return -1;
    return range;
}

int FluidSynthEngine::PitchBendOf(int channel) const {
    int bend = 0;
    if (!synth_ || fluid_synth_get_pitch_bend(synth_, channel, &bend) != FLUID_OK) return -1;
    return bend;
}

}  // namespace benirama
