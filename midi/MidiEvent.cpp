/*
 * Holds the raw byte block of one MIDI event and builds a few complete events from plain values.
 * Every path that gives an event data goes through Allocate, which drops any heap block, zeroes
 * the inline buffer and picks inline or heap storage for n + 8 bytes. Block then returns whichever
 * storage is in use, so no other method tracks where the bytes live. SetData, ResizeData and
 * PutByte replace or grow the block, CopyFrom and Clone deep-copy it, and FreeData leaves the
 * event with no data.
 */
#include "midi/MidiEvent.h"

#include <algorithm>
#include <cstring>

#include "midi/MidiDiagnostics.h"

namespace benirama {
namespace {

// PutByte grows the block up to this index; anything further is a caller's error.
constexpr int32_t kLargestByteIndex = 1 << 20;

}  // namespace

// Storage choice by example: n = 8 needs 16 bytes and stays inline, while n = 9 needs 17 and goes
// to the heap.
void MidiEvent::Allocate(int32_t n) {
    heap_.reset();
    std::memset(inline_, 0, sizeof inline_);
    // make_unique for an array value-initializes, so a heap block also starts all zero and the 8
    // spare bytes read 0 without further work.
    if (n + 8 > kInlineBytes) heap_ = std::make_unique<uint8_t[]>(static_cast<size_t>(n) + 8);
    length_ = n;
    hasData_ = true;
}

std::unique_ptr<MidiEvent> MidiEvent::Clone() const {
    auto copy = std::make_unique<MidiEvent>();
    copy->CopyFrom(this);
    return copy;
}

int MidiEvent::CopyFrom(const MidiEvent* source) {
    if (!source) {
        ReportMidiEventError(mdev::kGeneral);
        return 0;
    }
    // Copying onto itself would free the data it is about to read, so self-copy succeeds at once.
    if (source == this) return 1;
    kind = source->kind;
    delta = source->delta;
    data1 = source->data1;
    duration = source->duration;
    velocity = source->velocity;
    type = source->type;
    value = source->value;
    channel = source->channel;
    // Freeing first means a source without data leaves this event without data as well.
    FreeData();
    if (source->hasData_) {
        Allocate(source->length_);
        // The spare bytes are copied too; both blocks hold length + 8 bytes.
        std::memcpy(Block(), source->Block(), static_cast<size_t>(source->length_) + 8);
    }
    return 1;
}

void MidiEvent::MakeTempo(int32_t microsecondsPerQuarter) {
    kind = MidiKind::Meta;
    channel = kNoChannel;
    type = meta::kTempo;
    value = microsecondsPerQuarter;
    // Shifting the unsigned copy keeps the bytes well defined for any input; 500000 (0x07A120)
    // gives 07 A1 20.
    const uint32_t v = static_cast<uint32_t>(microsecondsPerQuarter);
    const uint8_t bytes[3] = {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                              static_cast<uint8_t>(v)};
    SetData(bytes, 3);
}

void MidiEvent::MakeMasterVolume(int32_t volume) {
    kind = MidiKind::SysEx;
    channel = kNoChannel;
    type = sysex::kMasterVolume;
    value = volume;
    const uint8_t bytes[9] = {0xF0, 0x07, 0x7F, 0x7F, 0x04, 0x01, 0x00,
                              static_cast<uint8_t>(volume), 0xF7};
    SetData(bytes, 9);
}

int MidiEvent::SetPitchBend(int32_t amount) {
    // For example 20000 clamps to 16383, giving value 127, data1 127 and a return of 0; 8192 gives
    // value 64, data1 0 and 1.
    const int32_t clamped = std::clamp(amount, 0, 16383);
    value = clamped >> 7;
    data1 = clamped & 0x7F;
    return clamped == amount ? 1 : 0;
}

void MidiEvent::SetData(const uint8_t* bytes, int32_t n) {
    if (n <= 0 || !bytes) return;
    Allocate(n);
    std::memcpy(Block(), bytes, static_cast<size_t>(n));
    if (n > 256) ReportMidiEventDataError(muev::kDataTooLarge);
}

void MidiEvent::ResizeData(int32_t n) {
    if (n < 0) n = 0;
    uint8_t keep[kInlineBytes];
    // Allocate discards the heap block and zeroes the inline bytes, so the old bytes must be moved
    // out or copied to keep first.
    std::unique_ptr<uint8_t[]> oldHeap = std::move(heap_);
    const bool had = hasData_;
    const int32_t oldSize = had ? length_ + 8 : 0;
    if (had && !oldHeap) std::memcpy(keep, inline_, sizeof keep);
    Allocate(n);
    if (had) {
        const uint8_t* old = oldHeap ? oldHeap.get() : keep;
        // Shrinking from length 20 to 4 copies min(28, 12) = 12 bytes; growing copies the whole
        // old block and the rest stays zero from Allocate.
        std::memcpy(Block(), old, static_cast<size_t>(std::min(oldSize, n + 8)));
        // Bytes past the new length belong to the spare area, which stays zero.
        std::memset(Block() + n, 0, 8);
    }
}

uint8_t MidiEvent::GetByte(int32_t i) const {
    // Indexes up to length + 7 are valid, which covers the spare bytes.
    if (!hasData_ || i < 0 || i >= length_ + 8) {
        ReportMidiEventDataError(muev::kDataError);
        return 0;
    }
    return Block()[i];
}

void MidiEvent::PutByte(int32_t i, uint8_t byte) {
    if (!hasData_ || i < 0 || i > kLargestByteIndex) {
        ReportMidiEventDataError(muev::kDataError);
        return;
    }
    // Growing to i + 1 puts byte i inside the data: length 4 and i = 12 resize to 13, so the block
    // becomes 21 bytes.
    if (i >= length_ + 8) ResizeData(i + 1);
    Block()[i] = byte;
}

int32_t MidiEvent::CopyData(uint8_t* destination) const {
    if (!hasData_) {
        ReportMidiEventDataError(muev::kDataError);
        return 0;
    }
    // Only Length() bytes go out, not the spare ones; destination must have room for them.
    std::memcpy(destination, Block(), static_cast<size_t>(length_));
    return length_;
}

void MidiEvent::FreeData() {
    heap_.reset();
    std::memset(inline_, 0, sizeof inline_);
    length_ = 0;
    hasData_ = false;
}

}  // namespace benirama
