#pragma once
// A MIDI port for tests: instead of sounding, it writes every opening, message, reset and
// closing with its bytes and the steady_clock time into a MidiRecording that the test keeps
// and reads after the port is gone. Ports may send from several threads at once; the
// recording keeps one order, the order in which entries reached it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/MidiPort.h"

namespace benirama {

struct RecordedMidi {
    enum class Kind { kOpen, kShort, kLong, kReset, kClose };
    Kind kind;
    int deviceId;
    std::vector<uint8_t> bytes;  // wire bytes of short and long messages, else empty
    std::chrono::steady_clock::time_point time;
};

// What the recording ports of a test wrote, and how they should behave. Thread safe.
class MidiRecording {
public:
    void Add(RecordedMidi entry);
    std::vector<RecordedMidi> Entries() const;
    // The wire bytes of the short and long messages only, in order.
    std::vector<std::vector<uint8_t>> Messages() const;
    size_t MessageCount() const;
    void Clear();
    // Waits until at least count messages were recorded or timeout passed; true when they were.
    bool WaitForMessages(size_t count, std::chrono::milliseconds timeout) const;

    // Makes every later Open fail with this error and reason (kNone makes them succeed again).
    void SetOpenFailure(MidiPortError error, std::string reason);
    // Makes later messages be refused (returning 0, not recorded) while on.
    void SetMessagesFail(bool fail) { messagesFail_ = fail; }

    MidiPortError OpenFailure(std::string& reason) const;
    bool MessagesFail() const { return messagesFail_; }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable added_;
    std::vector<RecordedMidi> entries_;
    size_t messageCount_ = 0;
    MidiPortError openFailure_ = MidiPortError::kNone;
    std::string openFailureReason_;
    std::atomic<bool> messagesFail_{false};
};

class RecordingMidiPort final : public MidiPort {
public:
    // A port of a device that does not exist (exists false) fails to open with kBadDeviceId.
    explicit RecordingMidiPort(std::shared_ptr<MidiRecording> recording,
                               int deviceId = kMidiMapperId, bool exists = true);
    ~RecordingMidiPort() override;

    int Open() override;
    using MidiPort::ShortMessage;
    int ShortMessage(uint8_t status, uint8_t data1, uint8_t data2) override;
    int LongMessage(const uint8_t* bytes, size_t length) override;
    int Reset() override;
    int Close() override;
    bool IsOpen() const override { return open_; }

private:
    void Record(RecordedMidi::Kind kind, std::vector<uint8_t> bytes);

    std::shared_ptr<MidiRecording> recording_;
    int deviceId_;
    bool exists_;
    std::atomic<bool> open_{false};
};

// Hands out recording ports that all write into one recording; the system it pretends to be
// has the synthesizer and externalOutputs external ports (names "Recording 0", ...).
class RecordingMidiPortProvider final : public MidiPortProvider {
public:
    explicit RecordingMidiPortProvider(std::shared_ptr<MidiRecording> recording,
                                       int externalOutputs = 0, bool hasSynthesizer = true);
    std::vector<MidiOutputInfo> ListOutputs() override;
    int CountExternalOutputs() override { return externalOutputs_; }
    std::unique_ptr<MidiPort> CreatePort(int deviceId) override;
    // How many ports were made so far.
    int CreatedCount() const { return created_; }

private:
    std::shared_ptr<MidiRecording> recording_;
    int externalOutputs_;
    bool hasSynthesizer_;
    std::atomic<int> created_{0};
};

}  // namespace benirama
