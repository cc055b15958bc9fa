/*
 * Records what test ports do instead of sounding. Each port turns Open, messages, Reset and Close
 * into RecordedMidi entries and hands them to a shared MidiRecording, which stamps and appends
 * them under one mutex and then wakes any waiters. The recording also steers the ports:
 * SetOpenFailure and SetMessagesFail decide whether later opens and messages succeed. The provider
 * hands out ports that share its recording and uses its counts to decide which device ids exist.
 */
#include "platform/RecordingMidiPort.h"

#include <utility>

namespace benirama {

void MidiRecording::Add(RecordedMidi entry) {
    {
        std::lock_guard lock(mutex_);
        // The time is taken under the lock so that times never go backwards along the list.
        entry.time = std::chrono::steady_clock::now();
        if (entry.kind == RecordedMidi::Kind::kShort || entry.kind == RecordedMidi::Kind::kLong) {
            // Only short and long messages count toward messageCount_, the value WaitForMessages
            // compares against.
            ++messageCount_;
        }
        entries_.push_back(std::move(entry));
    }
    // Waiters are woken after the lock is released, so they can take it at once.
    added_.notify_all();
}

std::vector<RecordedMidi> MidiRecording::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<std::vector<uint8_t>> MidiRecording::Messages() const {
    std::lock_guard lock(mutex_);
    std::vector<std::vector<uint8_t>> messages;
    for (const RecordedMidi& entry : entries_) {
        if (entry.kind == RecordedMidi::Kind::kShort || entry.kind == RecordedMidi::Kind::kLong) {
            messages.push_back(entry.bytes);
        }
    }
    return messages;
}

size_t MidiRecording::MessageCount() const {
    std::lock_guard lock(mutex_);
    return messageCount_;
}

void MidiRecording::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    messageCount_ = 0;
}

bool MidiRecording::WaitForMessages(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // The predicate is checked before any waiting, so a count already reached, or a count of 0,
    // returns true at once. Clear resets the count without waking anyone.
    return added_.wait_for(lock, timeout, [&] { return messageCount_ >= count; });
}

void MidiRecording::SetOpenFailure(MidiPortError error, std::string reason) {
    std::lock_guard lock(mutex_);
    openFailure_ = error;
    openFailureReason_ = std::move(reason);
}

MidiPortError MidiRecording::OpenFailure(std::string& reason) const {
    std::lock_guard lock(mutex_);
    reason = openFailureReason_;
    return openFailure_;
}

RecordingMidiPort::RecordingMidiPort(std::shared_ptr<MidiRecording> recording, int deviceId,
                                     bool exists)
    : recording_(std::move(recording)), deviceId_(deviceId), exists_(exists) {}

RecordingMidiPort::~RecordingMidiPort() {
    Close();
}

void RecordingMidiPort::Record(RecordedMidi::Kind kind, std::vector<uint8_t> bytes) {
    recording_->Add(RecordedMidi{kind, deviceId_, std::move(bytes), {}});
}

int RecordingMidiPort::Open() {
    // Opening a port that is already open succeeds without adding a second kOpen entry.
    if (open_) return 1;
    if (!exists_) {
        SetFailure(MidiPortError::kBadDeviceId,
                   "There is no MIDI output " + std::to_string(deviceId_) + ".");
        return 0;
    }
    std::string reason;
    const MidiPortError error = recording_->OpenFailure(reason);
    if (error != MidiPortError::kNone) {
        SetFailure(error, reason);
        return 0;
    }
    // A failure left by an earlier attempt is cleared only when the open succeeds.
    ClearFailure();
    open_ = true;
    Record(RecordedMidi::Kind::kOpen, {});
    return 1;
}

int RecordingMidiPort::ShortMessage(uint8_t status, uint8_t data1, uint8_t data2) {
    const size_t length = ShortMessageLength(status);
    if (!open_ || length == 0 || recording_->MessagesFail()) return 0;
    // Data bytes are masked to 7 bits and the vector is cut to the status's length, so a two-byte
    // message records only status and data1.
    std::vector<uint8_t> bytes{status, static_cast<uint8_t>(data1 & 0x7F),
                               static_cast<uint8_t>(data2 & 0x7F)};
    bytes.resize(length);
    Record(RecordedMidi::Kind::kShort, std::move(bytes));
    return 1;
}

int RecordingMidiPort::LongMessage(const uint8_t* bytes, size_t length) {
    // Refused messages are not recorded. Accepted bytes are copied as given, with no check for F0
    // or F7.
    if (!open_ || !bytes || length == 0 || recording_->MessagesFail()) return 0;
    Record(RecordedMidi::Kind::kLong, std::vector<uint8_t>(bytes, bytes + length));
    return 1;
}

int RecordingMidiPort::Reset() {
    if (!open_) return 0;
    Record(RecordedMidi::Kind::kReset, {});
    return 1;
}

int RecordingMidiPort::Close() {
    // exchange lets exactly one of several concurrent Close calls record kClose; closing a closed
    // port still returns 1.
    if (!open_.exchange(false)) return 1;
    Record(RecordedMidi::Kind::kClose, {});
    return 1;
}

RecordingMidiPortProvider::RecordingMidiPortProvider(std::shared_ptr<MidiRecording> recording,
                                                     int externalOutputs, bool hasSynthesizer)
    : recording_(std::move(recording)),
      externalOutputs_(externalOutputs),
      hasSynthesizer_(hasSynthesizer) {}

std::vector<MidiOutputInfo> RecordingMidiPortProvider::ListOutputs() {
    std::vector<MidiOutputInfo> outputs;
    if (hasSynthesizer_) outputs.push_back({kMidiMapperId, "Recording synthesizer"});
    for (int id = 0; id < externalOutputs_; ++id) {
        outputs.push_back({id, "Recording " + std::to_string(id)});
    }
    return outputs;
}

std::unique_ptr<MidiPort> RecordingMidiPortProvider::CreatePort(int deviceId) {
    // Counts every request, including ids that do not exist.
    ++created_;
    // kMidiMapperId exists only when the provider has the synthesizer; any other id exists only in
    // the range 0 to externalOutputs - 1.
    const bool exists = deviceId == kMidiMapperId ? hasSynthesizer_
                                                  : deviceId >= 0 && deviceId < externalOutputs_;
    return std::make_unique<RecordingMidiPort>(recording_, deviceId, exists);
}

}  // namespace benirama
