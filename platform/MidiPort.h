#pragma once
// One MIDI output port behind a small interface: the embedded synthesizer (device -1), an
// external ALSA sequencer port (devices 0..n-1) or a recording port for tests. A port is
// opened once, takes short and long messages while open, and is reset and closed at the end.
// Opening, sending and closing one port happen on one thread at a time (the owner moves it
// between threads, never shares it); the recording port alone may be fed from many threads.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace benirama {

// Device id of the embedded General MIDI synthesizer, the "MIDI mapper" of the program.
constexpr int kMidiMapperId = -1;

// Why opening a port failed, graded like the system errors the callers show to the user.
enum class MidiPortError {
    kNone,
    kBadDeviceId,       // no port has this id (any more)
    kAllocated,         // the port exists but is busy
    kNoMemory,
    kInvalidParameter,
    kNoDevice,          // the sound system itself is missing: no sound font, no audio output,
                        // no ALSA sequencer
    kOther,
};

// The wire length of a message that starts with status: 3 for note, controller, key pressure
// and pitch bend messages and song position; 2 for program change, channel pressure, time
// code and song select; 1 for the other system common and real-time bytes; 0 for bytes that
// cannot start a short message (data bytes, F0 and F7).
size_t ShortMessageLength(uint8_t status);

// status | data1 << 8 | data2 << 16, the packed form of a short message.
constexpr uint32_t PackShortMessage(uint8_t status, uint8_t data1, uint8_t data2) {
    return static_cast<uint32_t>(status) | static_cast<uint32_t>(data1) << 8 |
           static_cast<uint32_t>(data2) << 16;
}

class MidiPort {
public:
    virtual ~MidiPort() = default;
    MidiPort(const MidiPort&) = delete;
    MidiPort& operator=(const MidiPort&) = delete;

    // Opens the port; 1 on success. On failure the port stays closed, and Error() and
    // FailureReason() say why (the reason is an English text for the user, naming what this
    // system lacks). Opening an open port succeeds without doing anything.
    virtual int Open() = 0;

    // Sends one short message; data bytes are cut to 7 bits as on the wire, and only as many
    // bytes as the status calls for go out. 0 when the port is closed, the status cannot start
    // a short message, or the output refused it.
    virtual int ShortMessage(uint8_t status, uint8_t data1, uint8_t data2) = 0;
    int ShortMessage(uint32_t packed) {
        return ShortMessage(static_cast<uint8_t>(packed), static_cast<uint8_t>(packed >> 8),
                            static_cast<uint8_t>(packed >> 16));
    }
    // Calls with other integer types would silently pick one of the two forms above.
    int ShortMessage(int) = delete;

    // Sends a system-exclusive message exactly as it goes on the wire: F0 ... F7.
    virtual int LongMessage(const uint8_t* bytes, size_t length) = 0;

    // Silences the output: all notes off (with the sustain pedal released) on every channel.
    virtual int Reset() = 0;

    // Closes the port; closing a closed port does nothing and succeeds.
    virtual int Close() = 0;

    virtual bool IsOpen() const = 0;

    MidiPortError Error() const { return error_; }
    const std::string& FailureReason() const { return failureReason_; }

protected:
    MidiPort() = default;
    void SetFailure(MidiPortError error, std::string reason) {
        error_ = error;
        failureReason_ = std::move(reason);
    }
    void ClearFailure() { SetFailure(MidiPortError::kNone, std::string()); }

private:
    MidiPortError error_ = MidiPortError::kNone;
    std::string failureReason_;
};

// One output the user may choose.
struct MidiOutputInfo {
    int deviceId;      // kMidiMapperId for the synthesizer, else 0..n-1
    std::string name;  // UTF-8, for display
};

// Where ports come from. The system provider makes the synthesizer for kMidiMapperId and ALSA
// ports for the others; tests install a provider of recording ports instead.
class MidiPortProvider {
public:
    virtual ~MidiPortProvider() = default;
    // The outputs of this system: the synthesizer first (only when a sound font is
    // installed), then the ALSA sequencer destinations numbered from 0.
    virtual std::vector<MidiOutputInfo> ListOutputs() = 0;
    // Number of external ports (the ids 0..n-1); 0 when there are none or no sequencer.
    virtual int CountExternalOutputs() = 0;
    // A closed port for deviceId; never null. An unknown id gives a port whose Open fails
    // with kBadDeviceId.
    virtual std::unique_ptr<MidiPort> CreatePort(int deviceId) = 0;
};

// The provider in use: the system one unless a MidiPortProviderOverride lives. Any thread.
MidiPortProvider& CurrentMidiPortProvider();

// Makes provider the current one while it lives (tests); overrides nest and must end in the
// reverse order of their making, while no other thread is asking for the provider.
class MidiPortProviderOverride {
public:
    explicit MidiPortProviderOverride(MidiPortProvider& provider);
    ~MidiPortProviderOverride();
    MidiPortProviderOverride(const MidiPortProviderOverride&) = delete;
    MidiPortProviderOverride& operator=(const MidiPortProviderOverride&) = delete;

private:
    MidiPortProvider* previous_;
};

// The system provider itself, whatever override is in place.
MidiPortProvider& SystemMidiPortProvider();

}  // namespace benirama
