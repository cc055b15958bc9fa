/*
 * Checks that MidiOutDevice turns each call into the exact bytes the recording system sees, how it
 * closes, and how open and send failures reach the diagnostics and the user. Every test builds on
 * the RecordingSystemTest fixture. Its `recording` captures opens, messages, resets and closes.
 * `diagnostics` holds the code lines that CountLines counts, and `messages` holds what the user is
 * shown. The derived fixtures pass other constructor arguments to that fixture, and their tests
 * show which devices then open.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "midi/MidiOutDevice.h"
#include "tests/midi/PlaybackTestUtil.h"

namespace benirama {
namespace {

using test::Bytes;

class MidiOutDeviceTest : public test::RecordingSystemTest {};

TEST_F(MidiOutDeviceTest, PutsTheMessagesOnTheWire) {
    // 130 body bytes push the stored length past 127, so it takes two bytes: 0x81 0x03 is 1*128+3
    // = 131, the body plus the closing 0xF7.
    Bytes longBody(130, 0x11);
    Bytes storedLong{0xF0, 0x81, 0x03};  // the file's length 131 as two bytes
    storedLong.insert(storedLong.end(), longBody.begin(), longBody.end());
    storedLong.push_back(0xF7);
    // On the wire the length bytes are gone: only 0xF0, the body and 0xF7 remain.
    Bytes wireLong{0xF0};
    wireLong.insert(wireLong.end(), longBody.begin(), longBody.end());
    wireLong.push_back(0xF7);

    // Each case pairs a name for the trace, one call on a fresh device and the full list of
    // messages expected on the wire; an empty list means nothing may be sent.
    const struct {
        const char* name;
        std::function<void(MidiOutDevice&)> send;
        std::vector<Bytes> wire;
    } cases[] = {
        {"velocity with bit 7 set", [](MidiOutDevice& d) { d.NoteOn(60, 200, 0); }, {{0x90, 60, 127}}},
        {"plain velocity", [](MidiOutDevice& d) { d.NoteOn(60, 100, 1); }, {{0x91, 60, 100}}},
        {"note off", [](MidiOutDevice& d) { d.NoteOff(62, 2); }, {{0x82, 62, 0}}},
        {"short message, last byte first", [](MidiOutDevice& d) { d.ShortMessage(0x22, 0x11, 0xE3); },
         {{0xE3, 0x11, 0x22}}},
        {"program change", [](MidiOutDevice& d) { d.ProgramChange(107, 0); }, {{0xC0, 107}}},
        {"control change", [](MidiOutDevice& d) { d.ControlChange(64, 7, 3); }, {{0xB3, 7, 64}}},
        {"System On", [](MidiOutDevice& d) { d.SystemOn(); }, {test::kSystemOnWire}},
        {"stored exclusive with a two-byte length",
         [&](MidiOutDevice& d) { d.LongMessage(static_cast<int32_t>(storedLong.size()), storedLong.data()); },
         {wireLong}},
        {"escape holding a whole exclusive",
         [](MidiOutDevice& d) {
             // Escape form: 0xF7, a one-byte length of 3, then the bytes to send; they make a
             // complete exclusive, so they go out as one message of three bytes.
             const uint8_t e[] = {0xF7, 0x03, 0xF0, 0x01, 0xF7};
             d.LongMessage(5, e);
         },
         {{0xF0, 0x01, 0xF7}}},
        {"escape holding a short message",
         [](MidiOutDevice& d) {
             // The escaped bytes begin with a status byte, so they go out as a two-byte short
             // message.
             const uint8_t e[] = {0xF7, 0x02, 0xC1, 0x05};
             d.LongMessage(4, e);
         },
         {{0xC1, 0x05}}},
        {"escape holding a piece of a split message",
         [](MidiOutDevice& d) {
             // The escaped bytes begin with data bytes and no status, so nothing is sent, and the
             // empty diagnostics check after the loop shows nothing is reported either.
             const uint8_t e[] = {0xF7, 0x02, 0x01, 0x02};
             d.LongMessage(4, e);
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing before each case, and opening a new device per case, keeps one case's messages
        // out of the next case's comparison.
        recording->Clear();
        MidiOutDevice device(kMidiMapperId);
        ASSERT_TRUE(device.HasHandle());
        c.send(device);
        EXPECT_EQ(recording->Messages(), c.wire);
    }
    // Diagnostics are not cleared per case, so this proves no case at all reported anything.
    EXPECT_EQ(diagnostics.Text(), "");
}

// AllNotesOff sends control 123 with value 0 on channels 0 to 15 in order. After Close returns 1
// the handle is gone, and NoteOn returns 0 and sends nothing, so only those 16 messages appear.
TEST_F(MidiOutDeviceTest, AllNotesOffGoesToEveryChannelInOrderAndCloseResetsFirst) {
    {
        MidiOutDevice device(kMidiMapperId);
        device.AllNotesOff();
        EXPECT_EQ(device.Close(), 1);
        EXPECT_FALSE(device.HasHandle());
        EXPECT_EQ(device.NoteOn(60, 100, 0), 0);
    }
    std::vector<Bytes> expected;
    for (uint8_t channel = 0; channel < 16; ++channel) expected.push_back({uint8_t(0xB0 | channel), 123, 0});
    EXPECT_EQ(recording->Messages(), expected);
    const auto entries = recording->Entries();
    // Open comes first, and the reset sits just before the close, so Close resets the port before
    // closing it.
    ASSERT_GE(entries.size(), 3u);
    EXPECT_EQ(entries.front().kind, RecordedMidi::Kind::kOpen);
    EXPECT_EQ(entries[entries.size() - 2].kind, RecordedMidi::Kind::kReset);
    EXPECT_EQ(entries.back().kind, RecordedMidi::Kind::kClose);
}

// With every send refused, ProgramChange returns 0 and each failed call logs its own code line
// once.
TEST_F(MidiOutDeviceTest, RefusedMessagesAreReported) {
    MidiOutDevice device(kMidiMapperId);
    recording->SetMessagesFail(true);
    EXPECT_EQ(device.ProgramChange(107, 0), 0);
    device.SystemOn();
    EXPECT_EQ(CountLines("MDCT07000003 Midiデバイスで音色を変更できませんでした。"), 1);
    EXPECT_EQ(CountLines("MDCT07000004 Midiデバイスでエクスクルーシブを送れませんでした。"), 1);
}

// A system without any sound setup: the user hears once what is missing, the code line
// appears once, and the device is a valid object without a handle.
TEST_F(MidiOutDeviceTest, MissingSoundSetupIsToldOncePerRun) {
    recording->SetOpenFailure(MidiPortError::kNoDevice,
                              "No General MIDI sound font is installed. Debian's package "
                              "fluid-soundfont-gm provides one.");
    // Each of three attempts gets a device without a handle; NoteOn then returns 0, while Close
    // still returns 1.
    for (int attempt = 0; attempt < 3; ++attempt) {
        MidiOutDevice device(kMidiMapperId);
        EXPECT_FALSE(device.HasHandle());
        EXPECT_EQ(device.NoteOn(60, 100, 0), 0);
        EXPECT_EQ(device.Close(), 1);
    }
    // Three failed opens give one code line and one user message, and that message carries the
    // hint text from the failure.
    EXPECT_EQ(CountLines("MDCT07000001 Midiデバイスのオープンに失敗しました。"), 1);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_NE(messages.Messages()[0].find("fluid-soundfont-gm"), std::string::npos);
    // No open succeeded, so the recording holds no entries at all.
    EXPECT_TRUE(recording->Entries().empty());
}

class BusyMapperTest : public test::RecordingSystemTest {
protected:
    BusyMapperTest() : RecordingSystemTest(1) {}
};

// Unlike the missing-device case, an allocated output is shown to the user and logged on every
// attempt. The shown text is a system error text, a newline, then the hint.
TEST_F(BusyMapperTest, ShowsTheErrorTriesDeviceZeroAndReportsEveryTime) {
    recording->SetOpenFailure(MidiPortError::kAllocated, "The output is in use by another program.");
    for (int attempt = 0; attempt < 2; ++attempt) {
        MidiOutDevice device(kMidiMapperId);
        EXPECT_FALSE(device.HasHandle());
    }
    EXPECT_EQ(provider.CreatedCount(), 4);  // the synthesizer, then device 0, twice
    ASSERT_EQ(messages.Messages().size(), 2u);
    EXPECT_EQ(messages.Messages()[0],
              "指定されたリソースは既に割り当てられています。\nThe output is in use by another program.");
    EXPECT_EQ(CountLines("MDCT07000001"), 2);
}

class NoSynthesizerTest : public test::RecordingSystemTest {
protected:
    NoSynthesizerTest() : RecordingSystemTest(2, false) {}
};

// With no synthesizer the mapper falls back to device 0. The user is told once with a text that
// starts with the out-of-range device message, no MDCT code line is logged, and later notes go to
// device 0.
TEST_F(NoSynthesizerTest, FallsBackToTheFirstExternalPort) {
    MidiOutDevice device(kMidiMapperId);
    ASSERT_TRUE(device.HasHandle());
    EXPECT_EQ(device.DeviceId(), 0);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].rfind("指定されたデバイス識別子は範囲外です。", 0), 0u);
    EXPECT_EQ(CountLines("MDCT"), 0);
    device.NoteOn(60, 100, 0);
    EXPECT_EQ(recording->Entries().back().deviceId, 0);

    // Opening device 1 by number uses it directly and adds no user message.
    MidiOutDevice second(1);
    EXPECT_EQ(second.DeviceId(), 1);
    EXPECT_EQ(messages.Messages().size(), 1u);
}

}  // namespace
}  // namespace benirama
