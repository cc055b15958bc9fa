/*
 * Turns timed MIDI messages into 16-bit stereo sound without an audio device. PlanFrames checks
 * every message, sizes the output from the last block boundary plus the tail, and orders the
 * messages by boundary. Render then drives one FluidSynthEngine, rendering up to each message's
 * boundary before applying that message, and hands each chunk to a sink. RenderMidiToSamples and
 * RenderMidiToWav differ only in their sink: one appends to a vector, the other writes after a
 * 44-byte header into an AtomicFileWriter that is committed only after Render succeeds. PlanFrames
 * must run first, because Render and MakeWavHeader rely on its checks and its frame limit.
 */
#include "platform/OfflineRenderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <numeric>

#include "support/AtomicFileWriter.h"
#include "platform/FluidSynthEngine.h"
#include "platform/MidiPort.h"

namespace benirama {
namespace {

// FluidSynth's internal block; messages take effect at multiples of it.
constexpr int64_t kBlockFrames = 64;
// Frames asked of the synthesizer per call; a multiple of the block.
constexpr int64_t kChunkFrames = 64 * kBlockFrames;
constexpr int kChannels = 2;
// Two 16-bit channels make 4 bytes per frame, so the limit below works out to (4294967295 - 36) /
// 4 = 1073741814 frames, which keeps the RIFF size field within 32 bits.
constexpr int64_t kBytesPerFrame = kChannels * 2;
constexpr int64_t kWavHeaderBytes = 44;
// A RIFF file counts its size in 32 bits.
constexpr int64_t kMaxFrames = (0xFFFFFFFFLL - (kWavHeaderBytes - 8)) / kBytesPerFrame;

using SampleSink = std::function<bool(const int16_t* samples, int64_t frames)>;

// Accepts a message only when its frame is not negative and its bytes are either F0 ... F7 with at
// least 2 bytes, or exactly as many bytes as ShortMessageLength gives for the status. Otherwise it
// sets reason, naming the message's index in the input list.
bool CheckMessage(const TimedMidiMessage& message, size_t index, std::string& reason) {
    const std::string where = "MIDI message " + std::to_string(index);
    if (message.frame < 0) {
        reason = where + " lies before the start";
        return false;
    }
    if (message.bytes.empty()) {
        reason = where + " is empty";
        return false;
    }
    const uint8_t status = message.bytes[0];
    if (status == 0xF0) {
        if (message.bytes.size() < 2 || message.bytes.back() != 0xF7) {
            reason = where + " is a system-exclusive message without its closing F7";
            return false;
        }
        return true;
    }
    if (ShortMessageLength(status) != message.bytes.size()) {
        reason = where + " does not have the length its status byte calls for";
        return false;
    }
    return true;
}

// Rounds to the nearest multiple of 64, with halves going up: frame 95 gives (95 + 32) / 64 * 64 =
// 64, and frame 96 gives 128.
int64_t BlockBoundaryOf(int64_t frame) {
    return (frame + kBlockFrames / 2) / kBlockFrames * kBlockFrames;
}

// Needs non-empty bytes, which CheckMessage ensures; the missing data bytes of a one- or two-byte
// message are passed as 0.
bool Apply(FluidSynthEngine& engine, const std::vector<uint8_t>& bytes) {
    if (bytes[0] == 0xF0) return engine.LongMessage(bytes.data(), bytes.size()) != 0;
    const uint8_t data1 = bytes.size() > 1 ? bytes[1] : 0;
    const uint8_t data2 = bytes.size() > 2 ? bytes[2] : 0;
    return engine.ShortMessage(bytes[0], data1, data2) != 0;
}

// Checks the messages and works out the length; 0 with reason when they cannot be rendered.
int64_t PlanFrames(const std::vector<TimedMidiMessage>& messages, const RenderOptions& options,
                   std::vector<size_t>& order, std::string& reason) {
    // Returns -1 with reason on failure. Because last starts at 0, a list with no messages yields
    // the tail alone.
    int64_t last = 0;
    for (size_t i = 0; i < messages.size(); ++i) {
        if (!CheckMessage(messages[i], i, reason)) return -1;
        last = std::max(last, BlockBoundaryOf(messages[i].frame));
    }
    // A NaN, infinite or negative tail counts as 0; the default of 2 seconds adds ceil(2 * 44100)
    // = 88200 frames.
    const double tail = std::isfinite(options.tailSeconds) ? std::max(0.0, options.tailSeconds) : 0.0;
    const double total = static_cast<double>(last) + std::ceil(tail * kRenderSampleRate);
    if (total > static_cast<double>(kMaxFrames)) {
        reason = "The sound would last longer than a WAV file can hold";
        return -1;
    }
    order.resize(messages.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // The stable sort keeps messages that share a boundary in their input order, even when their
    // frames within the block differ.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return BlockBoundaryOf(messages[a].frame) < BlockBoundaryOf(messages[b].frame);
    });
    return static_cast<int64_t>(total);
}

int Render(const std::vector<TimedMidiMessage>& messages, const std::vector<size_t>& order,
           int64_t totalFrames, const RenderOptions& options, const SampleSink& sink,
           std::string& reason) {
    FluidSynthEngine engine;
    if (!engine.Create(kRenderSampleRate, options.gain, options.soundFontPath, reason)) return 0;
    std::vector<int16_t> buffer(static_cast<size_t>(kChunkFrames * kChannels));
    int64_t position = 0;
    // Renders up to frame end; every call but the last ends on a block boundary, so the
    // synthesizer holds no half-used block when the next messages arrive.
    auto renderTo = [&](int64_t end) {
        while (position < end) {
            const int64_t frames = std::min(kChunkFrames, end - position);
            if (!engine.WriteStereo16(static_cast<int>(frames), buffer.data())) {
                reason = "The synthesizer failed to render";
                return false;
            }
            if (!sink(buffer.data(), frames)) return false;
            position += frames;
        }
        return true;
    };
    // Each message is applied only after the sound before its boundary has been rendered, so it
    // takes effect at the first frame of that block.
    for (size_t index : order) {
        const TimedMidiMessage& message = messages[index];
        if (!renderTo(BlockBoundaryOf(message.frame))) return 0;
        // A message the synthesizer refuses (a program the font lacks, a note off of a
        // silent note) is skipped as a device would skip it.
        Apply(engine, message.bytes);
    }
    // Renders the rest up to totalFrames, so a result of 1 always means exactly the planned number
    // of frames reached the sink.
    return renderTo(totalFrames) ? 1 : 0;
}

// Stores the low bytes of value, least significant first: value 0x01020304 with bytes 4 gives 04
// 03 02 01.
void StoreLittleEndian(unsigned char* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

void MakeWavHeader(unsigned char (&header)[kWavHeaderBytes], int64_t frames) {
    // This cannot overflow 32 bits, because PlanFrames caps frames at kMaxFrames; the RIFF size at
    // offset 4 is the data plus the 36 header bytes that follow that field.
    const auto dataBytes = static_cast<uint32_t>(frames * kBytesPerFrame);
    static constexpr unsigned char layout[] = "RIFF....WAVEfmt ....................data....";
    static_assert(sizeof layout == kWavHeaderBytes + 1);
    std::copy(layout, layout + kWavHeaderBytes, header);
    StoreLittleEndian(header + 4, dataBytes + kWavHeaderBytes - 8, 4);
    StoreLittleEndian(header + 16, 16, 4);  // size of the fmt chunk
    StoreLittleEndian(header + 20, 1, 2);   // PCM
    StoreLittleEndian(header + 22, kChannels, 2);
    StoreLittleEndian(header + 24, kRenderSampleRate, 4);
    StoreLittleEndian(header + 28, kRenderSampleRate * kBytesPerFrame, 4);
    StoreLittleEndian(header + 32, kBytesPerFrame, 2);
    StoreLittleEndian(header + 34, 16, 2);
    StoreLittleEndian(header + 40, dataBytes, 4);
}

}  // namespace

int64_t FrameAtSeconds(double seconds) {
    return static_cast<int64_t>(std::llround(seconds * kRenderSampleRate));
}

int RenderMidiToSamples(const std::vector<TimedMidiMessage>& messages,
                        const RenderOptions& options, std::vector<int16_t>& samples,
                        std::string& reason) {
    // Cleared first, so on any failure the caller is left with an empty vector.
    samples.clear();
    std::vector<size_t> order;
    const int64_t total = PlanFrames(messages, options, order, reason);
    if (total < 0) return 0;
    samples.reserve(static_cast<size_t>(total * kChannels));
    const SampleSink sink = [&](const int16_t* data, int64_t frames) {
        samples.insert(samples.end(), data, data + frames * kChannels);
        return true;
    };
    if (!Render(messages, order, total, options, sink, reason)) {
        samples.clear();
        return 0;
    }
    return 1;
}

int RenderMidiToWav(const std::vector<TimedMidiMessage>& messages, const std::string& wavPath,
                    const RenderOptions& options, std::string& reason) {
    std::vector<size_t> order;
    const int64_t total = PlanFrames(messages, options, order, reason);
    if (total < 0) return 0;
    AtomicFileWriter file;
    if (!file.Begin(wavPath)) {
        reason = "Cannot create a file beside " + wavPath;
        return 0;
    }
    unsigned char header[kWavHeaderBytes];
    // The header's sizes come from the planned total, which Render produces exactly, so the header
    // can be written before any sample.
    MakeWavHeader(header, total);
    file.Write(header, sizeof header);
    // WAV samples are little-endian, as are the machines this runs on.
    static_assert(std::endian::native == std::endian::little);
    const SampleSink sink = [&](const int16_t* data, int64_t frames) {
        // The int16 buffer is written as raw memory, which is why the native byte order must be
        // little-endian.
        if (file.Write(data, static_cast<size_t>(frames * kBytesPerFrame))) return true;
        reason = "Writing " + wavPath + " failed";
        return false;
    };
    if (!Render(messages, order, total, options, sink, reason)) return 0;
    if (!file.Commit()) {
        reason = "Writing " + wavPath + " failed";
        return 0;
    }
    return 1;
}

}  // namespace benirama
