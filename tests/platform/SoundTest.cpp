/*
 * Tests sound-font lookup, how the FluidSynth engine handles MIDI messages, and offline rendering
 * to samples and WAV files. Most tests need a General MIDI sound font and are skipped, with the
 * lookup's reason, when none is found. Rendered sound is checked by measurement. The onset frame
 * shows where a message takes effect, and a hand-written FFT finds pitches so that a bend can be
 * measured in semitones. The WAV tests also check the header against the file size, and check that
 * a failed render leaves the target untouched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <filesystem>
#include <numbers>

#include "platform/FluidSynthEngine.h"
#include "platform/OfflineRenderer.h"
#include "platform/SoundFont.h"
#include "support/Diagnostics.h"
#include "tests/common/TempFolder.h"
#include "tests/platform/OutputCapture.h"

namespace benirama {
namespace {

using Bytes = std::vector<uint8_t>;

// The first argument stands for the variable's value and the second for the system folder. A file
// that is present but not a sound font is rejected, and the reason lists each candidate with why
// it failed, plus the package that would provide one.
TEST(FindSoundFont, ExplainsWhatWasTriedAndWhichPackageHelps) {
    test::TempFolder folder;
    const std::string notAFont = folder.Write("fake.sf2", "RIFF....not a sound font");
    std::string path, reason;
    EXPECT_EQ(FindSoundFontIn(notAFont.c_str(), folder.path(), path, reason), 0);
    EXPECT_TRUE(path.empty());
    EXPECT_NE(reason.find("BENIRAMA_SOUNDFONT=" + notAFont + " (not a SoundFont 2 file)"),
              std::string::npos)
        << reason;
    EXPECT_NE(reason.find(folder.File("default-GM.sf2") + " (missing)"), std::string::npos);
    EXPECT_NE(reason.find(folder.File("TimGM6mb.sf2")), std::string::npos);
    EXPECT_NE(reason.find("fluid-soundfont-gm"), std::string::npos);
}

// Everything below plays real sound and needs a General MIDI sound font on this machine.
class WithSoundFont : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        if (!FindSoundFont(soundFont, reason)) GTEST_SKIP() << reason;
    }
    std::string soundFont;
};

TEST_F(WithSoundFont, FindsTheVariableFirstThenTheSystemFolder) {
    std::string path, reason;
    // The variable's path wins when it names a real font, even if the folder does not exist. When
    // the variable's path is missing, the search falls back to the system folder.
    ASSERT_EQ(FindSoundFontIn(soundFont.c_str(), "/nonexistent", path, reason), 1);
    EXPECT_EQ(path, soundFont);
    ASSERT_EQ(FindSoundFontIn("/nonexistent/x.sf2", kSystemSoundFontFolder, path, reason), 1);
    // rfind at position 0 checks that the found path starts with the system folder.
    EXPECT_EQ(path.rfind(std::string(kSystemSoundFontFolder) + "/", 0), 0u) << path;
}

TEST_F(WithSoundFont, EngineFollowsProgramRpnBendAndSystemOn) {
    FluidSynthEngine engine;
    std::string reason;
    // Every later call in this test depends on Create having succeeded.
    ASSERT_EQ(engine.Create(44100, 0.5, soundFont, reason), 1) << reason;
    EXPECT_EQ(engine.ShortMessage(0xC0, 107, 0), 1);
    // RPN 0 (pitch-bend range) = 12 semitones, then the data entry LSB, as the score player
    // sends it.
    for (const auto& [controller, value] : {std::pair{101, 0}, {100, 0}, {6, 12}, {38, 0}}) {
        // Controllers 101 and 100 select RPN 0. Controller 6 sets its coarse value to 12 semitones
        // and controller 38 sets the fine value to 0.
        EXPECT_EQ(engine.ShortMessage(0xB0, static_cast<uint8_t>(controller),
                                      static_cast<uint8_t>(value)),
                  1);
    }
    // The 14-bit bend is sent low seven bits first: 9557 splits into 85 and 74, since 74 × 128 +
    // 85 = 9557.
    EXPECT_EQ(engine.ShortMessage(0xE0, 9557 & 0x7F, 9557 >> 7), 1);
    EXPECT_EQ(engine.ProgramOf(0), 107);
    EXPECT_EQ(engine.PitchBendRangeOf(0), 12);
    EXPECT_EQ(engine.PitchBendOf(0), 9557);
    // Channel 1 was never touched, so it keeps the default range of 2 semitones.
    EXPECT_EQ(engine.PitchBendRangeOf(1), 2);

    const uint8_t truncated[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01};
    // Without the closing 0xF7 the SysEx is refused, and the program set above stays.
    EXPECT_EQ(engine.LongMessage(truncated, sizeof truncated), 0);
    EXPECT_EQ(engine.ProgramOf(0), 107);
    const uint8_t systemOn[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    EXPECT_EQ(engine.LongMessage(systemOn, sizeof systemOn), 1);
    // The General MIDI System On resets the channel: program 0, bend range 2, and the bend centred
    // at 8192.
    EXPECT_EQ(engine.ProgramOf(0), 0);
    EXPECT_EQ(engine.PitchBendRangeOf(0), 2);
    EXPECT_EQ(engine.PitchBendOf(0), 8192);

    // A note off of a silent note is no failure, as on a real device.
    EXPECT_EQ(engine.ShortMessage(0x80, 50, 0), 1);
    // A timing clock byte is accepted even though it has no data bytes.
    EXPECT_EQ(engine.ShortMessage(0xF8, 0, 0), 1);
}

TEST_F(WithSoundFont, EngineRefusesASoundFontThatIsNotOne) {
    test::TempFolder folder;
    FluidSynthEngine engine;
    std::string reason;
    test::OutputCapture output;
    // A file with RIFF and sfbk in its header passes the format check but fails to load. Plain
    // text fails the format check itself, so the two reasons differ.
    EXPECT_EQ(engine.Create(44100, 0.5, folder.Write("bad.sf2", "RIFF1234sfbkjunk"), reason), 0);
    // The engine's load error must not be printed.
    EXPECT_EQ(output.Finish(), "");
    EXPECT_FALSE(engine.IsCreated());
    EXPECT_NE(reason.find("could not load the sound font"), std::string::npos) << reason;
    EXPECT_EQ(engine.Create(44100, 0.5, folder.Write("text.sf2", "plain text"), reason), 0);
    EXPECT_NE(reason.find("not a SoundFont 2 file"), std::string::npos) << reason;
    // The failed Create leaves no engine, so messages are refused.
    EXPECT_EQ(engine.ShortMessage(0x90, 60, 100), 0);
}

TimedMidiMessage At(int64_t frame, Bytes bytes) {
    return TimedMidiMessage{frame, std::move(bytes)};
}

// The first frame whose left sample stands clearly above the dither noise.
int64_t Onset(const std::vector<int16_t>& samples) {
    for (size_t i = 0; i < samples.size(); i += 2) {
        // Samples are interleaved left, right, so stepping by two reads the left channel and i / 2
        // is its frame. A result of -1 means no sample passed 200.
        if (std::abs(samples[i]) > 200) return static_cast<int64_t>(i / 2);
    }
    return -1;
}

TEST_F(WithSoundFont, MessagesTakeEffectAtTheNearestBlockBoundary) {
    // 6400 is a block boundary; 6431 rounds down to it, 6432 and 6440 up to 6464.
    std::vector<int64_t> onsets;
    // Onsets are compared with the first one rather than with the requested frame, since the sound
    // may start some frames after its note on.
    for (const int64_t frame : {int64_t{6400}, int64_t{6431}, int64_t{6432}, int64_t{6440}}) {
        std::vector<int16_t> samples;
        std::string reason;
        ASSERT_EQ(RenderMidiToSamples({At(0, {0xC0, 107}), At(frame, {0x90, 69, 127})},
                                      RenderOptions{0.3, 0.5, soundFont}, samples, reason),
                  1)
            << reason;
        onsets.push_back(Onset(samples));
    }
    ASSERT_GE(onsets[0], 6400);
    // 6431 lies 31 frames past the boundary, less than half of 64, so it rounds down. 6432 is
    // exactly half and already rounds up to 6464.
    EXPECT_EQ(onsets[1], onsets[0]);
    EXPECT_EQ(onsets[2], onsets[0] + 64);
    EXPECT_EQ(onsets[3], onsets[0] + 64);
}

TEST_F(WithSoundFont, RenderRefusesMalformedMessages) {
    // Each case breaks one rule: a negative frame, no bytes, a note on missing its velocity, a
    // program change with an extra byte, a SysEx with no closing 0xF7, a data byte where a status
    // should be, and a frame of 2^40.
    const std::vector<std::vector<TimedMidiMessage>> bad = {
        {At(-1, {0x90, 60, 100})},
        {At(0, {})},
        {At(0, {0x90, 60})},
        {At(0, {0xC0, 107, 0})},
        {At(0, {0xF0, 0x7E, 0x7F})},
        {At(0, {0x3C, 0x40})},
        {At(int64_t{1} << 40, {0x90, 60, 100})},
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        std::vector<int16_t> samples;
        std::string reason;
        EXPECT_EQ(RenderMidiToSamples(bad[i], RenderOptions{0.1, 0.5, soundFont}, samples, reason), 0);
        // Every refusal must say why.
        EXPECT_FALSE(reason.empty());
    }
}

struct WavFile {
    // Format code, channel count and bits per sample, read from the header as 16-bit fields; the
    // rate is 32-bit.
    uint16_t format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    std::vector<int16_t> samples;
};

uint32_t Little(const std::string& bytes, size_t at, int count) {
    uint32_t value = 0;
    // Assembles count bytes little-endian, reading from the highest one down: bytes 0x44, 0xAC,
    // 0x00, 0x00 give 0xAC44, which is 44100.
    for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

// Reads the 44-byte header this renderer writes and checks its sizes against the file.
bool ReadWav(const std::string& path, WavFile& wav) {
    const std::string bytes = test::TempFolder::Read(path);
    // The fixed layout places "RIFF" at 0, "WAVE" then "fmt " at 8 and "data" at 36, with no other
    // chunks between them.
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 8, "WAVEfmt ") != 0 ||
        bytes.compare(36, 4, "data") != 0) {
        return false;
    }
    // The RIFF size counts everything after the first 8 bytes, and the data size counts everything
    // after the 44-byte header. Either mismatch means the header disagrees with the file.
    if (Little(bytes, 4, 4) != bytes.size() - 8 || Little(bytes, 40, 4) != bytes.size() - 44) return false;
    wav.format = static_cast<uint16_t>(Little(bytes, 20, 2));
    wav.channels = static_cast<uint16_t>(Little(bytes, 22, 2));
    wav.rate = Little(bytes, 24, 4);
    wav.bits = static_cast<uint16_t>(Little(bytes, 34, 2));
    // Each 16-bit sample takes two bytes, so an odd trailing byte is dropped.
    wav.samples.resize((bytes.size() - 44) / 2);
    std::memcpy(wav.samples.data(), bytes.data() + 44, wav.samples.size() * 2);
    return true;
}

// Magnitude spectrum of a Hann-windowed stretch of the left channel, by a radix-2 FFT.
class Spectrum {
public:
    static constexpr size_t kSize = 16384;
    // At 44100 Hz each bin is about 2.69 Hz wide.
    static constexpr double kBinHz = static_cast<double>(kRenderSampleRate) / kSize;

    Spectrum(const std::vector<int16_t>& stereo, double fromSeconds) {
        // The window's first frame. Index 2 * (first + i) then takes the left sample of each
        // frame.
        const auto first = static_cast<size_t>(fromSeconds * kRenderSampleRate);
        std::vector<std::complex<double>> x(kSize);
        for (size_t i = 0; i < kSize; ++i) {
            const double hann =
                0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / (kSize - 1));
            const size_t at = 2 * (first + i);
            // Frames past the end count as silence, so a window may run over the end of the
            // rendering.
            x[i] = at < stereo.size() ? hann * stereo[at] : 0.0;
        }
        // Bit-reversal reordering. j holds the reversed index of i and is advanced by a carry that
        // runs from the top bit down. Each pair swaps once, because only i < j swaps.
        for (size_t i = 1, j = 0; i < kSize; ++i) {
            size_t bit = kSize >> 1;
            for (; j & bit; bit >>= 1) j ^= bit;
            j ^= bit;
            if (i < j) std::swap(x[i], x[j]);
        }
        // Butterflies on blocks of 2, 4 and so on up to kSize. step is the twiddle factor for a
        // block of that length, and w runs through its powers.
        for (size_t length = 2; length <= kSize; length <<= 1) {
            const std::complex<double> step =
                std::polar(1.0, -2 * std::numbers::pi / static_cast<double>(length));
            for (size_t start = 0; start < kSize; start += length) {
                std::complex<double> w = 1.0;
                for (size_t k = 0; k < length / 2; ++k) {
                    const std::complex<double> even = x[start + k];
                    const std::complex<double> odd = w * x[start + k + length / 2];
                    x[start + k] = even + odd;
                    x[start + k + length / 2] = even - odd;
                    w *= step;
                }
            }
        }
        // Only the lower half is kept, since a real input gives a mirrored upper half.
        for (size_t k = 0; k < kSize / 2; ++k) magnitude_.push_back(std::abs(x[k]));
    }

    // The strongest frequency between 100 Hz and 4 kHz.
    double Strongest() const { return Refined(StrongestBin()); }

    // The lowest clear peak (within 20 dB of the strongest) in the same range: the pitch of a
    // plucked string, whose octave partial may well be stronger than its fundamental.
    double Fundamental() const {
        // A tenth of the magnitude is 20 dB below the strongest peak.
        const double floor = magnitude_[StrongestBin()] * 0.1;
        // A bin counts as a peak when it rises above its left neighbour and is not below its right
        // one. The first such bin from the bottom is taken, and 0 comes back if none qualifies.
        for (size_t k = First(); k < Last(); ++k) {
            if (magnitude_[k] >= floor && magnitude_[k] > magnitude_[k - 1] &&
                magnitude_[k] >= magnitude_[k + 1]) {
                return Refined(k);
            }
        }
        return 0;
    }

private:
    // At about 2.69 Hz per bin these are bins 37 and 1486, so k - 1 and k + 1 always stay inside
    // the spectrum.
    static size_t First() { return static_cast<size_t>(100 / kBinHz); }
    static size_t Last() { return static_cast<size_t>(4000 / kBinHz); }
    size_t StrongestBin() const {
        size_t best = First();
        for (size_t k = First(); k < Last(); ++k) {
            if (magnitude_[k] > magnitude_[best]) best = k;
        }
        return best;
    }
    // Between bins by a parabola through the log magnitudes around the peak.
    double Refined(size_t k) const {
        const double left = std::log(magnitude_[k - 1]);
        const double mid = std::log(magnitude_[k]);
        const double right = std::log(magnitude_[k + 1]);
        // For a bin that is a local maximum, the parabola's vertex lies within half a bin of k.
        // Equal neighbours give an offset of 0.
        const double offset = 0.5 * (left - right) / (left - 2 * mid + right);
        return (static_cast<double>(k) + offset) * kBinHz;
    }

    std::vector<double> magnitude_;
};

// How many semitones a lies above b.
double Semitones(double a, double b) {
    // For example, 880 Hz over 440 Hz gives 12.
    return 12 * std::log2(a / b);
}

double Peak(const std::vector<int16_t>& stereo) {
    int peak = 0;
    // The largest absolute sample over both channels. Widening to int first keeps the absolute
    // value of -32768 in range.
    for (int16_t sample : stereo) peak = std::max(peak, std::abs(static_cast<int>(sample)));
    return peak;
}

TEST_F(WithSoundFont, KotoSoundsAtPitchAndBendsTwoSemitones) {
    // Koto (program 107) on channel 0: note 69 held, then a note with a bend range of 12
    // semitones set through RPN 0, bent up by 2 semitones half a second after it starts.
    const int bend = 8192 + 2 * 8191 / 12;
    // The System On resets the synthesizer first. Note 69 then sounds from 0.1 to 1.5 s. After the
    // RPN sets channel 0's range at 2.0 s, note 64 sounds from 2.1 to 3.4 s, with the bend at 2.6
    // s.
    const std::vector<TimedMidiMessage> messages = {
        At(0, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}),
        At(0, {0xC0, 107}),
        At(FrameAtSeconds(0.1), {0x90, 69, 110}),
        At(FrameAtSeconds(1.5), {0x80, 69, 0}),
        At(FrameAtSeconds(2.0), {0xB0, 101, 0}),
        At(FrameAtSeconds(2.0), {0xB0, 100, 0}),
        At(FrameAtSeconds(2.0), {0xB0, 6, 12}),
        At(FrameAtSeconds(2.0), {0xB0, 38, 0}),
        At(FrameAtSeconds(2.1), {0x90, 64, 110}),
        At(FrameAtSeconds(2.6), {0xE0, static_cast<uint8_t>(bend & 0x7F), static_cast<uint8_t>(bend >> 7)}),
        At(FrameAtSeconds(3.4), {0x80, 64, 0}),
    };
    test::TempFolder folder;
    const std::string path = folder.File("koto.wav");
    std::string reason;
    ASSERT_EQ(RenderMidiToWav(messages, path, RenderOptions{1.0, 0.5, soundFont}, reason), 1) << reason;

    WavFile wav;
    ASSERT_TRUE(ReadWav(path, wav));
    EXPECT_EQ(wav.format, 1);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.rate, 44100u);
    EXPECT_EQ(wav.bits, 16);
    // The last message, at 3.4 s, is rounded to the nearest 64-frame block as in the
    // block-boundary test. Then 44100 more frames follow, with two samples per frame.
    EXPECT_EQ(wav.samples.size(), static_cast<size_t>(2 * ((FrameAtSeconds(3.4) + 32) / 64 * 64 + 44100)));
    EXPECT_GT(Peak(wav.samples), 1000) << "the rendering is silent";

    // The held note: its pitch is A4, and its strongest partial is a harmonic of it.
    const Spectrum held(wav.samples, 0.2);
    const double pitch = held.Fundamental();
    EXPECT_NEAR(Semitones(pitch, 440.0), 0.0, 0.15) << pitch << " Hz";
    // The strongest partial divided by the fundamental must be close to a whole number.
    const double harmonic = held.Strongest() / pitch;
    EXPECT_NEAR(harmonic, std::round(harmonic), 0.02) << held.Strongest() << " Hz";

    // The window from 2.2 s ends at about 2.57 s, before the bend. The one from 2.65 s ends at
    // about 3.02 s, before the note off. Each therefore hears one steady pitch.
    const double before = Spectrum(wav.samples, 2.2).Fundamental();
    const double after = Spectrum(wav.samples, 2.65).Fundamental();
    // Note 64 lies five semitones below note 69, which is A4 at 440 Hz.
    EXPECT_NEAR(Semitones(before, 440.0), -5.0, 0.15) << "note 64: " << before << " Hz";
    EXPECT_NEAR(Semitones(after, before), 2.0, 0.1) << before << " Hz -> " << after << " Hz";
    std::cout << "note 69: " << pitch << " Hz (strongest partial " << held.Strongest()
              << " Hz); bent note " << before << " Hz -> " << after << " Hz ("
              << Semitones(after, before) << " semitones)\n";
}

TEST_F(WithSoundFont, FailedRenderLeavesNoFileAndKeepsTheOldOne) {
    test::TempFolder folder;
    const std::string path = folder.Write("song.wav", "old contents");
    const std::vector<TimedMidiMessage> messages = {At(0, {0x90, 60, 100})};
    std::string reason;
    {
        DiagnosticCapture diagnostics;
        RenderOptions options{0.1, 0.5, folder.Write("broken.sf2", "not a font")};
        EXPECT_EQ(RenderMidiToWav(messages, path, options, reason), 0);
        EXPECT_FALSE(reason.empty());
    }
    // The failed render must leave an existing file at the target as it was.
    EXPECT_EQ(test::TempFolder::Read(path), "old contents");

    DiagnosticCapture diagnostics;
    const std::string unwritable = folder.File("missing-folder/song.wav");
    EXPECT_EQ(RenderMidiToWav(messages, unwritable, RenderOptions{0.1, 0.5, soundFont}, reason), 0);
    // The failure must show up in the diagnostics under this code, and no file may be created.
    EXPECT_TRUE(diagnostics.Contains("GENE01000007")) << diagnostics.Text();
    EXPECT_FALSE(std::filesystem::exists(unwritable));

    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        (void)entry;
        ++files;
    }
    // Only song.wav and broken.sf2 should remain; any third entry would be a temporary file left
    // by a render.
    EXPECT_EQ(files, 2u) << "a temporary file was left behind";
}

}  // namespace
}  // namespace benirama
