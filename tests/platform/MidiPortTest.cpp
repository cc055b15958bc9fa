/*
 * Tests the MIDI output layer: the status-byte length table and message packing, a
 * RecordingMidiPort that logs wire bytes into a shared MidiRecording, the provider override that
 * swaps which provider hands out ports, and the real synthesizer and ALSA ports. The recording
 * tests check the recorded bytes and also the entry kinds, device ids and timestamps kept beside
 * them. The hardware tests accept either outcome, since the machine may lack sound hardware, but
 * they require that nothing is printed and that a failure reason names what is missing.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <thread>
#include <vector>

#include "platform/AlsaMidiPort.h"
#include "platform/MidiPort.h"
#include "platform/RecordingMidiPort.h"
#include "platform/SynthMidiPort.h"
#include "tests/platform/OutputCapture.h"

namespace benirama {
namespace {

using Bytes = std::vector<uint8_t>;

// Lengths count the status byte. Data bytes (below 0x80), the SysEx start 0xF0 and its end 0xF7
// give 0, since they are not short messages. Channel messages take three bytes, except 0xC0 to
// 0xDF, which take two. System real-time bytes from 0xF8 up take one.
TEST(ShortMessageLength, FollowsTheStatusByte) {
    const struct {
        uint8_t status;
        size_t length;
    } cases[] = {{0x00, 0}, {0x7F, 0}, {0x80, 3}, {0x9F, 3}, {0xA0, 3}, {0xB5, 3}, {0xC0, 2},
                 {0xDF, 2}, {0xE3, 3}, {0xF0, 0}, {0xF1, 2}, {0xF2, 3}, {0xF3, 2}, {0xF6, 1},
                 {0xF7, 0}, {0xF8, 1}, {0xFF, 1}};
    for (const auto& c : cases) {
        // Shows the failing status byte in decimal, since the table has no other label.
        SCOPED_TRACE(static_cast<int>(c.status));
        EXPECT_EQ(ShortMessageLength(c.status), c.length);
    }
    // Packing puts the status in the low byte and each data byte above it: 0x90, 60 (0x3C) and 127
    // (0x7F) give 0x7F3C90.
    EXPECT_EQ(PackShortMessage(0x90, 60, 127), 0x7F3C90u);
}

class RecordingPortTest : public ::testing::Test {
protected:
    // One recording per test is shared by every port the test makes, so entries from several ports
    // land in one ordered log.
    std::shared_ptr<MidiRecording> recording = std::make_shared<MidiRecording>();
};

TEST_F(RecordingPortTest, RecordsWireBytesInOrderOnlyWhileOpen) {
    RecordingMidiPort port(recording);
    EXPECT_FALSE(port.IsOpen());
    // Before Open, sends and Reset report 0 and record nothing, while Close on a port never opened
    // still reports 1.
    EXPECT_EQ(port.ShortMessage(0x90, 60, 100), 0);
    EXPECT_EQ(port.Reset(), 0);
    EXPECT_EQ(port.Close(), 1);
    EXPECT_TRUE(recording->Entries().empty());

    ASSERT_EQ(port.Open(), 1);
    // A second Open succeeds again, but the kinds check below shows only one kOpen entry is
    // recorded.
    EXPECT_EQ(port.Open(), 1);
    EXPECT_EQ(port.ShortMessage(PackShortMessage(0x90, 60, 100)), 1);
    EXPECT_EQ(port.ShortMessage(0xC0, 107, 99), 1);   // program change: two bytes on the wire
    // Each data byte keeps its low seven bits: 200 becomes 72 and 255 becomes 127, as the expected
    // bytes below show.
    EXPECT_EQ(port.ShortMessage(0xB0, 200, 255), 1);  // data bytes cut to seven bits
    EXPECT_EQ(port.ShortMessage(0x45, 1, 2), 0);      // not a status byte
    const uint8_t systemOn[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    EXPECT_EQ(port.LongMessage(systemOn, sizeof systemOn), 1);
    EXPECT_EQ(port.Reset(), 1);
    EXPECT_EQ(port.Close(), 1);
    // Closing twice is accepted too, and still only one kClose entry appears.
    EXPECT_EQ(port.Close(), 1);
    // After Close, messages are refused and not recorded, so the log ends with kClose.
    EXPECT_EQ(port.ShortMessage(0x80, 60, 0), 0);

    EXPECT_EQ(recording->Messages(),
              (std::vector<Bytes>{{0x90, 60, 100}, {0xC0, 107}, {0xB0, 72, 127},
                                  {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}}));
    using Kind = RecordedMidi::Kind;
    std::vector<Kind> kinds;
    const std::vector<RecordedMidi> entries = recording->Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        kinds.push_back(entries[i].kind);
        // A port built without a device id records kMidiMapperId.
        EXPECT_EQ(entries[i].deviceId, kMidiMapperId);
        if (i > 0) {
            // Times may tie but never go backwards.
            EXPECT_GE(entries[i].time, entries[i - 1].time);
        }
    }
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::kOpen, Kind::kShort, Kind::kShort, Kind::kShort,
                                        Kind::kLong, Kind::kReset, Kind::kClose}));
}

TEST_F(RecordingPortTest, InjectedFailures) {
    // A failure set on the recording makes Open fail with that error and reason; clearing it with
    // kNone lets the same port open.
    recording->SetOpenFailure(MidiPortError::kAllocated, "taken");
    RecordingMidiPort port(recording);
    EXPECT_EQ(port.Open(), 0);
    EXPECT_EQ(port.Error(), MidiPortError::kAllocated);
    EXPECT_EQ(port.FailureReason(), "taken");
    recording->SetOpenFailure(MidiPortError::kNone, "");
    ASSERT_EQ(port.Open(), 1);
    EXPECT_EQ(port.Error(), MidiPortError::kNone);
    // Message failure is switched on and off on the recording, and the count below shows the
    // refused program change was not recorded.
    recording->SetMessagesFail(true);
    EXPECT_EQ(port.ShortMessage(0xC0, 107, 0), 0);
    recording->SetMessagesFail(false);
    EXPECT_EQ(port.ShortMessage(0xC0, 107, 0), 1);
    EXPECT_EQ(recording->MessageCount(), 1u);
}

TEST_F(RecordingPortTest, ManyThreadsKeepTheirOwnOrder) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Each thread opens its own port with device id t and sends on channel t, so the
            // channel nibble of each entry names its thread.
            RecordingMidiPort port(recording, t);
            port.Open();
            for (int i = 0; i < kPerThread; ++i) {
                // The counter runs past 127, so it is split into its low seven bits and the bits
                // above, both under 0x80; the check below rejoins them.
                port.ShortMessage(static_cast<uint8_t>(0xB0 | t), static_cast<uint8_t>(i & 0x7F),
                                  static_cast<uint8_t>(i >> 7));
            }
        });
    }
    // Waits until all 1200 messages are in, giving up after 20 seconds.
    ASSERT_TRUE(recording->WaitForMessages(kThreads * kPerThread, std::chrono::seconds(20)));
    for (std::thread& thread : threads) thread.join();

    // Threads may interleave freely, but within one thread the values must arrive as 0, 1, 2 and
    // so on, which next[t] tracks.
    std::vector<int> next(kThreads, 0);
    for (const RecordedMidi& entry : recording->Entries()) {
        if (entry.kind != RecordedMidi::Kind::kShort) continue;
        const int t = entry.bytes[0] & 0x0F;
        EXPECT_EQ(entry.deviceId, t);
        EXPECT_EQ(entry.bytes[1] | entry.bytes[2] << 7, next[t]++);
    }
    EXPECT_EQ(next, std::vector<int>(kThreads, kPerThread));
}

TEST_F(RecordingPortTest, ProviderOverrideHandsOutRecordingPorts) {
    MidiPortProvider* system = &SystemMidiPortProvider();
    EXPECT_EQ(&CurrentMidiPortProvider(), system);
    {
        // A provider with two external devices lists three outputs: the mapper first, then device
        // ids 0 and 1.
        RecordingMidiPortProvider provider(recording, 2);
        // The override makes the given provider current for its scope; leaving the scope restores
        // the system provider, as the last check shows.
        MidiPortProviderOverride override(provider);
        EXPECT_EQ(&CurrentMidiPortProvider(), &provider);
        const std::vector<MidiOutputInfo> outputs = CurrentMidiPortProvider().ListOutputs();
        ASSERT_EQ(outputs.size(), 3u);
        EXPECT_EQ(outputs[0].deviceId, kMidiMapperId);
        EXPECT_EQ(outputs[2].deviceId, 1);
        EXPECT_EQ(CurrentMidiPortProvider().CountExternalOutputs(), 2);

        for (const int id : {kMidiMapperId, 0, 1}) {
            SCOPED_TRACE(id);
            std::unique_ptr<MidiPort> port = CurrentMidiPortProvider().CreatePort(id);
            EXPECT_EQ(port->Open(), 1);
        }
        // Creating a port for an unknown id still succeeds; the bad id only surfaces at Open, as
        // kBadDeviceId.
        std::unique_ptr<MidiPort> missing = CurrentMidiPortProvider().CreatePort(2);
        EXPECT_EQ(missing->Open(), 0);
        EXPECT_EQ(missing->Error(), MidiPortError::kBadDeviceId);
        // Four ports were created, including the one that failed.
        EXPECT_EQ(provider.CreatedCount(), 4);
    }
    EXPECT_EQ(&CurrentMidiPortProvider(), system);
}

// The machines this runs on may or may not have a sound server, a sound card or a MIDI
// sequencer; either way opening must answer promptly, explain a failure, and print nothing.
TEST(SynthMidiPort, OpensOrExplainsWhatIsMissingWithoutPrinting) {
    // Captures file descriptors 1 and 2, so output printed by the synthesizer or its audio
    // libraries makes Finish return a non-empty string.
    test::OutputCapture output;
    SynthMidiPort port;
    const int opened = port.Open();
    const std::string reason = port.FailureReason();
    const MidiPortError error = port.Error();
    if (opened) {
        EXPECT_EQ(port.ShortMessage(0xC0, 107, 0), 1);
        EXPECT_EQ(port.ShortMessage(0x90, 69, 100), 1);
        EXPECT_EQ(port.ShortMessage(0x80, 69, 0), 1);
        EXPECT_EQ(port.Reset(), 1);
    } else {
        // A second attempt answers again the same way (the sound font stays loaded).
        EXPECT_EQ(port.Open(), 0);
        EXPECT_EQ(port.ShortMessage(0x90, 69, 100), 0);
        const uint8_t systemOn[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
        EXPECT_EQ(port.LongMessage(systemOn, sizeof systemOn), 0);
        EXPECT_EQ(port.Reset(), 0);
    }
    // Close reports 1 whether or not Open succeeded.
    EXPECT_EQ(port.Close(), 1);
    EXPECT_EQ(output.Finish(), "");
    if (opened) {
        GTEST_LOG_(INFO) << "audio through " << SynthMidiPort::ActiveAudioDriver();
        return;
    }
    // A failed open gives one of two reasons. A missing sound font must name the package to
    // install; a missing audio output must list each driver tried.
    EXPECT_EQ(error, MidiPortError::kNoDevice);
    if (reason.find("sound font") != std::string::npos) {
        EXPECT_NE(reason.find("fluid-soundfont-gm"), std::string::npos) << reason;
    } else {
        for (const char* driver : {"PipeWire:", "PulseAudio:", "ALSA:"}) {
            EXPECT_NE(reason.find(driver), std::string::npos) << reason;
        }
        EXPECT_NE(reason.find("No audio output"), std::string::npos) << reason;
    }
    // Printed after Finish, so it reaches the console rather than the capture.
    std::cout << "synthesizer unavailable here: " << reason << "\n";
    EXPECT_EQ(ReleaseSharedSynthesizer(), 1);
}

TEST(SynthMidiPort, TriesPipeWireThenPulseAudioThenAlsa) {
    // The order in which the synthesizer tries audio drivers; the failure reason above names the
    // same three.
    EXPECT_EQ(SynthMidiPort::AudioDriverOrder(),
              (std::vector<std::string>{"pipewire", "pulseaudio", "alsa"}));
}

TEST(AlsaMidiPort, UnknownPortsFailCleanlyWithoutPrinting) {
    test::OutputCapture output;
    std::vector<std::string> names;
    std::string reason;
    const int listed = AlsaMidiPort::ListDestinations(names, reason);
    // Destinations are numbered from 0, so an index equal to the count names no listed port.
    AlsaMidiPort port(static_cast<int>(names.size()));
    EXPECT_EQ(port.Open(), 0);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.ShortMessage(0x90, 60, 100), 0);
    EXPECT_EQ(port.Close(), 1);
    // A negative index is refused the same way.
    AlsaMidiPort negative(-5);
    EXPECT_EQ(negative.Open(), 0);
    EXPECT_EQ(output.Finish(), "");

    // If the sequencer could be listed, both ports fail as bad ids. If it could not, the port
    // fails as kNoDevice with a reason naming the sequencer.
    if (listed) {
        EXPECT_EQ(port.Error(), MidiPortError::kBadDeviceId) << port.FailureReason();
        EXPECT_EQ(negative.Error(), MidiPortError::kBadDeviceId);
    } else {
        EXPECT_TRUE(names.empty());
        EXPECT_NE(reason.find("ALSA MIDI sequencer"), std::string::npos) << reason;
        EXPECT_EQ(port.Error(), MidiPortError::kNoDevice) << port.FailureReason();
    }
    // The system's list agrees: the synthesizer (when a font exists) and the same ports.
    const std::vector<MidiOutputInfo> outputs = SystemMidiPortProvider().ListOutputs();
    size_t external = 0;
    // Only outputs with non-negative device ids count as external ports, and there must be as many
    // as the ALSA destinations listed above.
    for (const MidiOutputInfo& info : outputs) external += info.deviceId >= 0 ? 1 : 0;
    EXPECT_EQ(external, names.size());
}

}  // namespace
}  // namespace benirama
