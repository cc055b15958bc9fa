#pragma once
// Renders timed MIDI messages through the embedded synthesizer into 44.1 kHz stereo 16-bit
// sound, as fast as the machine allows: no audio driver and no clock, the synthesizer is
// simply asked for the samples between one event and the next. FluidSynth applies messages
// at the start of its 64-frame blocks, so each message takes effect at the block boundary
// nearest its frame (within 0.73 ms); messages keep their given order within a frame.

#include <cstdint>
#include <string>
#include <vector>

namespace benirama {

constexpr int kRenderSampleRate = 44100;

struct TimedMidiMessage {
    int64_t frame;               // sample frame at kRenderSampleRate from the start, >= 0
    std::vector<uint8_t> bytes;  // one short message, or F0 ... F7
};

// The frame of a time in seconds, rounded to the nearest frame.
int64_t FrameAtSeconds(double seconds);

struct RenderOptions {
    double tailSeconds = 2.0;     // rendered after the last message, for releases and reverb
    double gain = 0.5;            // FluidSynth master gain
    std::string soundFontPath;    // empty: the sound font FindSoundFont finds
};

// The rendered sound, interleaved left/right. Returns 1; 0 with reason when there is no sound
// font, a message is malformed or the length passes what a WAV file can hold.
int RenderMidiToSamples(const std::vector<TimedMidiMessage>& messages,
                        const RenderOptions& options, std::vector<int16_t>& samples,
                        std::string& reason);

// Renders into a WAV file (PCM, 44100 Hz, 2 channels, 16 bits). The file is written to a
// temporary file beside it, flushed and renamed over wavPath only when complete, so a
// failure leaves no half-written file and an older file at wavPath untouched. On a file
// failure GENE 01000007 is reported with the path. Any thread.
int RenderMidiToWav(const std::vector<TimedMidiMessage>& messages, const std::string& wavPath,
                    const RenderOptions& options, std::string& reason);

}  // namespace benirama
