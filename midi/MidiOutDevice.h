#pragma once
// One opened MIDI output (the embedded synthesizer for device -1, an ALSA port for 0..n-1)
// with the few messages the program sends. A device whose opening failed has no handle and
// stays a valid object: every send then does nothing and returns 0, and Close does nothing.
// One thread at a time uses an object; the owner may hand it to another thread.

#include <cstdint>
#include <memory>

#include "platform/MidiPort.h"

namespace benirama {

class MidiOutDevice {
public:
    // Opens deviceId (see Open). Any thread; shows user messages from that thread.
    explicit MidiOutDevice(int deviceId);
    // Resets and closes an open output.
    ~MidiOutDevice();
    MidiOutDevice(const MidiOutDevice&) = delete;
    MidiOutDevice& operator=(const MidiOutDevice&) = delete;

    // Opens the output: a failure shows what is missing (ShowUserMessage) and, for the
    // synthesizer (-1), falls back to the first external port. Without any output MDCT
    // 07000001 is written; a system that lacks the sound setup altogether (no sound font, no
    // audio output, no sequencer) gets its message and its report only once per run, since
    // every later playback and preview would only repeat them. Returns 1 when a port opened.
    int Open(int deviceId);
    // With a handle: reset (silences hanging notes), then close; MDCT 07000002 for each step
    // that fails. Returns 0 when one failed.
    int Close();

    bool HasHandle() const { return port_ != nullptr; }
    // The id that was opened: -1, or 0 after the fallback, or the id asked for.
    int DeviceId() const { return deviceId_; }

    // Status 0x90 + channel; a velocity with bit 7 set is sent as 127, otherwise its low
    // 7 bits.
    int NoteOn(int32_t note, int32_t velocity, int32_t channel);
    // Status 0x80 + channel, velocity 0.
    int NoteOff(int32_t note, int32_t channel);
    // The three bytes of a short message, given from the last to the first as in the packed
    // form status | data1 << 8 | data2 << 16.
    int ShortMessage(uint8_t data2, uint8_t data1, uint8_t status);
    // MDCT 07000003 when the output refuses it.
    int ProgramChange(int32_t program, int32_t channel);
    int ControlChange(int32_t value, int32_t controller, int32_t channel);
    // A system-exclusive message in the form a track stores it: F0, the file's length
    // (a variable-length number), body, F7 goes out as F0 body F7; an escape F7, length, body
    // sends its body when that is one whole exclusive or short message (other escapes, such
    // as the pieces of a split message, are not sent); anything else goes out as given.
    // MDCT 07000004 when the output refuses a message.
    int LongMessage(int32_t length, const uint8_t* bytes);
    // Controller 123 (All Notes Off), value 0, on channels 0 to 15 in order.
    void AllNotesOff();
    // General MIDI System On: the wire receives F0 7E 7F 09 01 F7.
    void SystemOn();

    // Forgets that the once-per-run open failure was reported (tests).
    static void ResetOnceReports();

private:
    std::unique_ptr<MidiPort> port_;
    int deviceId_ = kMidiMapperId;
};

}  // namespace benirama
