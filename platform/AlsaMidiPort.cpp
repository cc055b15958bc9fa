/*
 * Implements the ALSA sequencer output over RtMidi. Every route to RtMidi first goes through
 * MakeClient, which probes the sequencer with a trial open and turns RtMidi's constructor
 * exceptions into a MidiPortError and a reason text. Open picks the destination by its position in
 * the current port list. Only after openPort succeeds does it install an error callback, so later
 * send errors arrive as calls to RecordSendError rather than as exceptions, and Send reads the
 * sendFailed_ flag that the callback sets. Each RtMidi call runs inside a SoundLogCapture, and
 * MakeClient appends the captured text to its reason.
 */
#include "platform/AlsaMidiPort.h"

#include <alsa/asoundlib.h>
#include <rtmidi/RtMidi.h>

#include <cerrno>

#include "platform/SoundLog.h"

namespace benirama {
namespace {

constexpr const char* kClientName = "Benirama";

// Driver and system errors count as a missing sound system, as does finding no devices at all;
// warnings and any unlisted kind fall to kOther.
MidiPortError ErrorOf(RtMidiError::Type type) {
    switch (type) {
    case RtMidiError::NO_DEVICES_FOUND:
    case RtMidiError::DRIVER_ERROR:
    case RtMidiError::SYSTEM_ERROR:
        return MidiPortError::kNoDevice;
    case RtMidiError::INVALID_DEVICE:
        return MidiPortError::kBadDeviceId;
    case RtMidiError::MEMORY_ERROR:
        return MidiPortError::kNoMemory;
    case RtMidiError::INVALID_PARAMETER:
        return MidiPortError::kInvalidParameter;
    default:
        return MidiPortError::kOther;
    }
}

// RtMidi prints to standard error when it cannot open the sequencer, before it throws; a
// trial open of our own answers the common case (no sequencer at all) quietly.
bool SequencerReachable(std::string& why) {
    // The trial open is output-only and non-blocking and is closed at once; -ENOENT gets an extra
    // hint naming the missing device node.
    snd_seq_t* sequencer = nullptr;
    const int err = snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK);
    if (err < 0) {
        why = snd_strerror(err);
        if (err == -ENOENT) why += "; the kernel's ALSA sequencer (/dev/snd/seq) is missing";
        return false;
    }
    snd_seq_close(sequencer);
    return true;
}

// RtMidi reports a sequencer it cannot open by throwing from its constructor; nothing of it
// may leave this file.
std::unique_ptr<RtMidiOut> MakeClient(MidiPortError& error, std::string& reason) {
    // The capture spans the RtMidi constructor so that whatever it prints can be appended to
    // reason after a failure; on success the captured text is discarded.
    SoundLogCapture capture;
    std::string why;
    if (!SequencerReachable(why)) {
        error = MidiPortError::kNoDevice;
        reason = "The ALSA MIDI sequencer is not reachable (" + why + ")";
        return nullptr;
    }
    try {
        return std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, kClientName);
    } catch (const RtMidiError& e) {
        error = ErrorOf(e.getType());
        reason = "The ALSA MIDI sequencer is not reachable: " + e.getMessage();
    } catch (const std::exception& e) {
        error = MidiPortError::kOther;
        reason = std::string("The ALSA MIDI sequencer is not reachable: ") + e.what();
    }
    // Reached only after one of the two handlers has already set error and reason.
    if (!capture.Text().empty()) reason += " (" + capture.Text() + ")";
    return nullptr;
}

}  // namespace

AlsaMidiPort::AlsaMidiPort(int deviceId) : deviceId_(deviceId) {}

AlsaMidiPort::~AlsaMidiPort() {
    Close();
}

// RtMidi's callback carries the port as a void pointer, which Open passes as this; being a friend,
// this trampoline can forward to the private RecordSendError.
struct AlsaMidiPortCallbacks {
    static void OnError(RtMidiError::Type type, const std::string& text, void* port) {
        static_cast<AlsaMidiPort*>(port)->RecordSendError(type, text);
    }
};

// Warnings leave the send's result alone; any other kind marks the current Send as failed and
// becomes the port's recorded failure.
void AlsaMidiPort::RecordSendError(int rtMidiErrorType, const std::string& text) {
    const auto type = static_cast<RtMidiError::Type>(rtMidiErrorType);
    if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING) return;
    sendFailed_ = true;
    SetFailure(ErrorOf(type), text);
}

// Builds a throwaway client only to read names; the indices are the device ids Open accepts,
// though the list may change between the two calls.
int AlsaMidiPort::ListDestinations(std::vector<std::string>& names, std::string& reason) {
    names.clear();
    MidiPortError error = MidiPortError::kNone;
    std::unique_ptr<RtMidiOut> client = MakeClient(error, reason);
    if (!client) return 0;
    SoundLogCapture capture;
    try {
        const unsigned int count = client->getPortCount();
        for (unsigned int i = 0; i < count; ++i) names.push_back(client->getPortName(i));
    } catch (const std::exception& e) {
        reason = std::string("The ALSA MIDI sequencer could not list its ports: ") + e.what();
        names.clear();
        return 0;
    }
    return 1;
}

int AlsaMidiPort::Open() {
    // An already open port returns at once and keeps its current failure state.
    if (out_) return 1;
    MidiPortError error = MidiPortError::kNone;
    std::string reason;
    std::unique_ptr<RtMidiOut> client = MakeClient(error, reason);
    if (!client) {
        SetFailure(error, reason);
        return 0;
    }
    SoundLogCapture capture;
    try {
        const unsigned int count = client->getPortCount();
        // Ids are positions in the live list, so they are checked against the count read now; a
        // negative id, such as kMidiMapperId, fails here.
        if (deviceId_ < 0 || static_cast<unsigned int>(deviceId_) >= count) {
            SetFailure(MidiPortError::kBadDeviceId,
                       "There is no MIDI output " + std::to_string(deviceId_) + " (the ALSA " +
                           "sequencer has " + std::to_string(count) + " output ports).");
            return 0;
        }
        client->openPort(static_cast<unsigned int>(deviceId_), std::string(kClientName) + " output");
    } catch (const RtMidiError& e) {
        SetFailure(ErrorOf(e.getType()), "The MIDI output " + std::to_string(deviceId_) +
                                             " could not be opened: " + e.getMessage());
        return 0;
    } catch (const std::exception& e) {
        SetFailure(MidiPortError::kOther, std::string("The MIDI output could not be opened: ") +
                                              e.what());
        return 0;
    }
    // The failure is cleared only after openPort succeeds, so the reason from an earlier failed
    // Open stays readable until then.
    ClearFailure();
    // From here on RtMidi reports through the callback instead of throwing.
    client->setErrorCallback(&AlsaMidiPortCallbacks::OnError, this);
    out_ = std::move(client);
    return 1;
}

int AlsaMidiPort::Send(const unsigned char* bytes, size_t length) {
    if (!out_) return 0;
    // Cleared before each send so that only an error reported during this send makes it return 0;
    // a thrown exception also gives 0.
    sendFailed_ = false;
    SoundLogCapture capture;
    try {
        out_->sendMessage(bytes, length);
    } catch (const std::exception&) {
        return 0;
    }
    return sendFailed_ ? 0 : 1;
}

int AlsaMidiPort::ShortMessage(uint8_t status, uint8_t data1, uint8_t data2) {
    const size_t length = ShortMessageLength(status);
    // Data bytes, F0 and F7 are refused; for shorter messages the trailing bytes stay in the array
    // unsent, e.g. 0xC3 gives length 2.
    if (length == 0) return 0;
    const unsigned char bytes[3] = {status, static_cast<unsigned char>(data1 & 0x7F),
                                    static_cast<unsigned char>(data2 & 0x7F)};
    return Send(bytes, length);
}

int AlsaMidiPort::LongMessage(const uint8_t* bytes, size_t length) {
    // At least F0 F7 with both framing bytes; the body between them is passed on unchecked.
    if (!bytes || length < 2 || bytes[0] != 0xF0 || bytes[length - 1] != 0xF7) return 0;
    return Send(bytes, length);
}

int AlsaMidiPort::Reset() {
    if (!out_) return 0;
    int ok = 1;
    // Every one of the 32 messages is attempted even after a failure; ok ends 0 if any of them
    // failed.
    for (uint8_t channel = 0; channel < 16; ++channel) {
        const auto status = static_cast<uint8_t>(0xB0 | channel);
        ok &= ShortMessage(status, 64, 0);   // sustain pedal up, or held notes ring on
        ok &= ShortMessage(status, 123, 0);  // all notes off
    }
    return ok;
}

int AlsaMidiPort::Close() {
    // Closing never fails: errors from closePort are swallowed, and the client is dropped anyway.
    if (!out_) return 1;
    SoundLogCapture capture;
    try {
        out_->closePort();
    } catch (const std::exception&) {
    }
    out_.reset();
    return 1;
}

}  // namespace benirama
