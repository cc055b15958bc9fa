#pragma once
// An external MIDI output: one destination of the ALSA sequencer (a hardware port, a software
// synthesizer, a virtual cable), reached through RtMidi. Device ids are the positions of the
// destinations in the sequencer's list at the time of opening, from 0.

#include <memory>
#include <string>
#include <vector>

#include "platform/MidiPort.h"

class RtMidiOut;

namespace benirama {

class AlsaMidiPort final : public MidiPort {
public:
    explicit AlsaMidiPort(int deviceId);
    ~AlsaMidiPort() override;

    // Connects to the destination with this port's device id. Fails with kNoDevice when the
    // ALSA sequencer cannot be reached (no /dev/snd/seq), kBadDeviceId when there is no such
    // destination, and otherwise with the kind RtMidi reports.
    int Open() override;
    using MidiPort::ShortMessage;
    int ShortMessage(uint8_t status, uint8_t data1, uint8_t data2) override;
    int LongMessage(const uint8_t* bytes, size_t length) override;
    int Reset() override;
    int Close() override;
    bool IsOpen() const override { return out_ != nullptr; }

    // The destinations' names in device-id order; 0 with reason when the sequencer cannot be
    // reached (names is then empty).
    static int ListDestinations(std::vector<std::string>& names, std::string& reason);

private:
    int Send(const unsigned char* bytes, size_t length);
    friend struct AlsaMidiPortCallbacks;
    void RecordSendError(int rtMidiErrorType, const std::string& text);

    int deviceId_;
    std::unique_ptr<RtMidiOut> out_;
    bool sendFailed_ = false;
};

}  // namespace benirama
