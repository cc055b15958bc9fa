#pragma once
// One MIDI event of a track, with its delta time and decoded fields; raw bytes (meta data,
// system-exclusive messages, parsed channel messages) live in an owned data block of
// length + 8 bytes whose spare bytes are zero, so a reader may look a few bytes past the data.
// Invariant: the data block exists exactly when HasData() and holds Length() + 8 bytes.

#include <cstdint>
#include <memory>

namespace benirama {

enum class MidiKind : int32_t {
    Void = 0x00,   // placeholder, removed by Purge with its delta carried on
    Note = 0x10,   // edit form: one note with its duration
    NoteOff = 0x80,
    NoteOn = 0x90,
    PolyPressure = 0xA0,
    ControlChange = 0xB0,
    ProgramChange = 0xC0,
    ChannelPressure = 0xD0,
    PitchBend = 0xE0,
    SysEx = 0xF0,
    SysExEscape = 0xF7,
    Meta = 0xFF,
};

namespace meta {
constexpr uint32_t kSequenceNumber = 0x00;
constexpr uint32_t kText = 0x01;
constexpr uint32_t kChannelPrefix = 0x20;
constexpr uint32_t kEndOfTrack = 0x2F;
constexpr uint32_t kTempo = 0x51;
constexpr uint32_t kSmpteOffset = 0x54;
constexpr uint32_t kTimeSignature = 0x58;
constexpr uint32_t kKeySignature = 0x59;
constexpr uint32_t kSequencerSpecific = 0x7F;
}  // namespace meta

// Classifications of system-exclusive messages (the `type` of a SysEx event).
namespace sysex {
constexpr uint32_t kMasterVolume = 1;
constexpr uint32_t kSystemOn = 9;
constexpr uint32_t kDeviceVoice = 127;
}  // namespace sysex

constexpr int32_t kNoChannel = 255;
constexpr int32_t kDefaultTempo = 500000;  // microseconds per quarter note

class MidiEvent {
public:
    explicit MidiEvent(int32_t delta = 0) : delta(delta) {}
    MidiEvent(const MidiEvent&) = delete;
    MidiEvent& operator=(const MidiEvent&) = delete;

    // A deep copy (its own data block).
    std::unique_ptr<MidiEvent> Clone() const;
    // Copies every field and the data; a null source reports MDEV 00000000 and returns 0.
    int CopyFrom(const MidiEvent* source);

    // Tempo meta event: value = microseconds, data = its low three bytes, big-endian.
    void MakeTempo(int32_t microsecondsPerQuarter);
    // Universal master volume: F0 07 7F 7F 04 01 00 vv F7, classification 1.
    void MakeMasterVolume(int32_t volume);
    // Clamps the 14-bit amount to 0..16383 into value (high 7 bits) and data1 (low 7 bits);
    // returns 1 when the amount was in range.
    int SetPitchBend(int32_t amount);
    int32_t PitchBendAmount() const { return (value << 7) | (data1 & 0x7F); }

    // Replaces the data by n bytes; n = 0 leaves the event unchanged; above 256 bytes the
    // data is kept and MUEV 06000001 reported.
    void SetData(const uint8_t* bytes, int32_t n);
    // The data becomes n + 8 zero bytes holding the old bytes that fit; length = n.
    void ResizeData(int32_t n);
    // Byte i of the block (the 8 spare bytes read 0); without data or out of range MUEV
    // 06000002 and 0.
    uint8_t GetByte(int32_t i) const;
    // Stores a byte, growing the block when i is past it; without data MUEV 06000002.
    void PutByte(int32_t i, uint8_t byte);
    // Copies Length() bytes to destination and returns their number; without data MUEV
    // 06000002 and 0.
    int32_t CopyData(uint8_t* destination) const;
    void FreeData();

    bool HasData() const { return hasData_; }
    int32_t Length() const { return length_; }
    const uint8_t* Data() const { return hasData_ ? Block() : nullptr; }
    uint8_t* Data() { return hasData_ ? Block() : nullptr; }

    bool IsMeta(uint32_t metaType) const { return kind == MidiKind::Meta && type == metaType; }
    bool IsEndOfTrack() const { return IsMeta(meta::kEndOfTrack); }
    bool IsSystemExclusive() const {
        return kind == MidiKind::SysEx || kind == MidiKind::SysExEscape;
    }

    MidiKind kind = MidiKind::Void;
    int32_t delta = 0;
    int32_t data1 = 0;
    int32_t duration = 0;
    int32_t velocity = 0;
    uint32_t type = 0;
    int32_t value = 0;
    int32_t channel = kNoChannel;

private:
    // Small blocks (every channel message, tempo, time signature) stay inside the event;
    // loading a file thus costs one allocation per event.
    static constexpr int32_t kInlineBytes = 16;

    uint8_t* Block() { return heap_ ? heap_.get() : inline_; }
    const uint8_t* Block() const { return heap_ ? heap_.get() : inline_; }
    void Allocate(int32_t n);

    int32_t length_ = 0;
    bool hasData_ = false;
    std::unique_ptr<uint8_t[]> heap_;
    uint8_t inline_[kInlineBytes] = {};
};

}  // namespace benirama
