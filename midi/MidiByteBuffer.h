#pragma once
// A fixed-capacity byte block shared by sequences (the file image) and tracks (one chunk).
// Invariant: 0 <= length <= capacity; the block is allocated zero-filled on first
// use, only as large as an assigned chunk until it is written to (most tracks need none) and never grows, so every reader checks
// positions against length (or a chunk end) before it reads.

#include <cstddef>
#include <cstdint>
#include <string>

#include "support/Files.h"

namespace benirama {

// The capacity every caller of the engine passes: one file image, and 3 bytes per event slot.
constexpr uint32_t kMidiCapacity = 0x60000;

class MidiByteBuffer {
public:
    explicit MidiByteBuffer(uint32_t capacity);
    ~MidiByteBuffer();
    MidiByteBuffer(const MidiByteBuffer&) = delete;
    MidiByteBuffer& operator=(const MidiByteBuffer&) = delete;

    int32_t Length() const { return length_; }
    uint32_t Capacity() const { return capacity_; }
    // The whole block for writing, allocated on first use; null (and capacity 0) when memory
    // ran out.
    uint8_t* Bytes();
    // The valid bytes for reading (at least Length() of them); null while nothing was stored.
    const uint8_t* View() const { return bytes_; }

    // Sets the number of valid bytes, kept within 0..capacity.
    void SetLength(int32_t length);

    // Copies at most capacity bytes; returns the number copied.
    int32_t Assign(const uint8_t* data, size_t size);

    // Writes length bytes to path (atomic replace). GENE 01000007 with the path on failure.
    int SaveFile(const std::string& path, FileSync sync = FileSync::kDurable) const;

    int32_t position = 0;  // read position while parsing

private:
    bool Allocate(uint32_t size);

    int32_t length_ = 0;
    uint8_t* bytes_ = nullptr;
    uint32_t allocated_ = 0;
    uint32_t capacity_ = 0;
};

}  // namespace benirama
