/*
 * Keeps one output port from the current port provider and turns note, controller, program and
 * system-exclusive requests into short or long port messages. Open closes any earlier port, tries
 * the requested id and, for the mapper id, id 0. A failure is shown to the user and reported, but
 * the no-device case only once per run through two process-wide flags. Each send checks for the
 * port first, so a device without one answers 0, and Close resets the port before closing it.
 */
#include "midi/MidiOutDevice.h"

#include <atomic>
#include <string>
#include <vector>

#include "midi/PlaybackDiagnostics.h"
#include "support/UserMessage.h"

namespace benirama {
namespace {

// Set once the missing sound setup has been shown to the user and reported.
std::atomic<bool> missingSoundShown{false};
// Both flags are process-wide atomics; exchange lets exactly one caller see false and act on the
// first no-device failure.
std::atomic<bool> missingSoundReported{false};

// Fixed texts for five port errors; any other error gets an empty text, so the message carries
// only the port's reason.
const char* OpenErrorText(MidiPortError error) {
    switch (error) {
    case MidiPortError::kBadDeviceId:
        return "指定されたデバイス識別子は範囲外です。";
    case MidiPortError::kAllocated:
        return "指定されたリソースは既に割り当てられています。";
    case MidiPortError::kNoMemory:
        return "システムはメモリを割り当てられないか、またはロックできません。";
    case MidiPortError::kInvalidParameter:
        return "指定されたポインタまたは構造体は無効です。";
    case MidiPortError::kNoDevice:
        return "MIDI ポートが見つかりませんでした。このエラーは、マッパーがオープンされているときにだけ発生します。";
    default:
        return "";
    }
}

// The system's text for the error, then the port's own account of what this machine lacks.
std::string OpenFailureMessage(const MidiPort& port) {
    std::string text = OpenErrorText(port.Error());
    const std::string& reason = port.FailureReason();
    if (!reason.empty()) {
        if (!text.empty()) text += '\n';
        text += reason;
    }
    return text;
}

// Only the no-device error counts as a missing sound setup; every other error is shown and
// reported each time.
bool SoundSetupMissing(MidiPortError error) {
    return error == MidiPortError::kNoDevice;
}

// The channel is masked to its low 4 bits: kind 0x90 with channel 17 gives 0x91.
uint8_t ChannelStatus(uint8_t kind, int32_t channel) {
    return static_cast<uint8_t>(kind | (channel & 0x0F));
}

}  // namespace

MidiOutDevice::MidiOutDevice(int deviceId) {
    Open(deviceId);
}

MidiOutDevice::~MidiOutDevice() {
    Close();
}

void MidiOutDevice::ResetOnceReports() {
    missingSoundShown.store(false);
    missingSoundReported.store(false);
}

int MidiOutDevice::Open(int deviceId) {
    Close();
    MidiPortProvider& provider = CurrentMidiPortProvider();
    std::unique_ptr<MidiPort> port = provider.CreatePort(deviceId);
    // The port is kept only when it opened; a failed one is discarded on return.
    if (port->Open()) {
        port_ = std::move(port);
        deviceId_ = deviceId;
        return 1;
    }
    // A machine without sound font, audio output or sequencer is a normal case: the user
    // learns once what is missing, and later attempts stay quiet.
    bool nothingThere = SoundSetupMissing(port->Error());
    if (!nothingThere || !missingSoundShown.exchange(true)) {
        ShowUserMessage(OpenFailureMessage(*port));
    }
    // The mapper id falls back to port 0; when that fails with no device or a bad device id, the
    // machine still counts as having no setup.
    if (deviceId == kMidiMapperId) {
        std::unique_ptr<MidiPort> fallback = provider.CreatePort(0);
        if (fallback->Open()) {
            port_ = std::move(fallback);
            deviceId_ = 0;
            return 1;
        }
        nothingThere = nothingThere && (SoundSetupMissing(fallback->Error()) ||
                                        fallback->Error() == MidiPortError::kBadDeviceId);
    }
    if (!nothingThere || !missingSoundReported.exchange(true)) {
        ReportDeviceControlError(mdct::kOpenFailed);
    }
    return 0;
}

int MidiOutDevice::Close() {
    if (!port_) return 1;
    int ok = 1;
    // Closing is tried even when the reset fails, and the port is dropped either way.
    if (!port_->Reset()) {
        ReportDeviceControlError(mdct::kCloseFailed);
        ok = 0;
    }
    if (!port_->Close()) {
        ReportDeviceControlError(mdct::kCloseFailed);
        ok = 0;
    }
    port_.reset();
    return ok;
}

int MidiOutDevice::NoteOn(int32_t note, int32_t velocity, int32_t channel) {
    // For example velocity 200 has bit 7 set and is sent as 127, while 320 (0x140) has it clear
    // and is sent as 64.
    const auto sent = static_cast<uint8_t>((velocity & 0x80) ? 127 : (velocity & 0x7F));
    return ShortMessage(sent, static_cast<uint8_t>(note), ChannelStatus(0x90, channel));
}

int MidiOutDevice::NoteOff(int32_t note, int32_t channel) {
    return ShortMessage(0, static_cast<uint8_t>(note), ChannelStatus(0x80, channel));
}

int MidiOutDevice::ShortMessage(uint8_t data2, uint8_t data1, uint8_t status) {
    // The port takes the bytes in the opposite order, status first.
    return port_ ? port_->ShortMessage(status, data1, data2) : 0;
}

int MidiOutDevice::ProgramChange(int32_t program, int32_t channel) {
    if (!port_) return 0;
    // Only a program change reports a refused short message; the other short sends just return 0.
    if (!ShortMessage(0, static_cast<uint8_t>(program), ChannelStatus(0xC0, channel))) {
        ReportDeviceControlError(mdct::kProgramChangeFailed);
        return 0;
    }
    return 1;
}

int MidiOutDevice::ControlChange(int32_t value, int32_t controller, int32_t channel) {
    return ShortMessage(static_cast<uint8_t>(value), static_cast<uint8_t>(controller),
                        ChannelStatus(0xB0, channel));
}

int MidiOutDevice::LongMessage(int32_t length, const uint8_t* bytes) {
    if (!port_ || !bytes || length <= 0) return 0;
    const size_t n = static_cast<size_t>(length);
    // Past the status byte of a stored message comes the file's length, a variable-length
    // number of up to four bytes; only its bytes are skipped, its value is not trusted.
    auto bodyStart = [&]() -> size_t {
        size_t i = 1;
        while (i < n && i < 5 && (bytes[i] & 0x80)) ++i;
        return i < n && i < 5 ? i + 1 : 2;
    };
    int sent = 0;
    if (bytes[0] == 0xF0) {
        // The stored length bytes are dropped and F0 is put back in front of the body.
        std::vector<uint8_t> wire{0xF0};
        const size_t start = bodyStart();
        if (start < n) wire.insert(wire.end(), bytes + start, bytes + n);
        sent = port_->LongMessage(wire.data(), wire.size());
    } else if (bytes[0] == 0xF7) {
        const size_t start = bodyStart();
        if (start >= n) return 0;
        const uint8_t* body = bytes + start;
        const size_t size = n - start;
        // A body that begins with F0 and ends with F7 is sent as one whole exclusive message.
        if (body[0] == 0xF0 && body[size - 1] == 0xF7) {
            sent = port_->LongMessage(body, size);
        } else if (ShortMessageLength(body[0]) == size) {
            // A short message goes out directly, and its refusal is not reported as a failed
            // exclusive message.
            return port_->ShortMessage(body[0], size > 1 ? body[1] : 0, size > 2 ? body[2] : 0);
        } else {
            return 0;
        }
    } else {
        sent = port_->LongMessage(bytes, n);
    }
    if (!sent) ReportDeviceControlError(mdct::kSysExFailed);
    return sent;
}

void MidiOutDevice::AllNotesOff() {
    for (int32_t channel = 0; channel < 16; ++channel) ControlChange(0, 123, channel);
}

void MidiOutDevice::SystemOn() {
    static constexpr uint8_t kStoredSystemOn[] = {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    // The stored form goes through LongMessage's F0 path, which drops its length byte before
    // sending.
    LongMessage(static_cast<int32_t>(sizeof kStoredSystemOn), kStoredSystemOn);
}

}  // namespace benirama
