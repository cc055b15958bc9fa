/*
 * Allocate only ever grows the block, copying the old bytes across. Bytes grows it to the full
 * capacity; Assign grows it only to the size being copied.
 */
#include "midi/MidiByteBuffer.h"

#include <algorithm>
#include <cstring>

#include "support/Files.h"

namespace benirama {

MidiByteBuffer::MidiByteBuffer(uint32_t capacity) : capacity_(capacity) {}

bool MidiByteBuffer::Allocate(uint32_t size) {
    if (size <= allocated_ && bytes_) return true;
    auto* block = static_cast<uint8_t*>(AllocZeroed(size));
    // A failed allocation also drops the old block and sets capacity to 0, so later calls to Bytes
    // return null without trying again.
    if (!block) {
        FreeBlock(bytes_);
        bytes_ = nullptr;
        allocated_ = 0;
        capacity_ = 0;
        length_ = 0;
        return false;
    }
    if (bytes_) std::memcpy(block, bytes_, allocated_);
    FreeBlock(bytes_);
    bytes_ = block;
    allocated_ = size;
    return true;
}

uint8_t* MidiByteBuffer::Bytes() {
    if (capacity_ > 0) Allocate(capacity_);
    return bytes_;
}

MidiByteBuffer::~MidiByteBuffer() {
    FreeBlock(bytes_);
}

void MidiByteBuffer::SetLength(int32_t length) {
    // Clamped to the bytes actually allocated, which after Assign may be fewer than capacity; with
    // no block the length stays 0.
    length_ = static_cast<int32_t>(std::clamp<int64_t>(length, 0, bytes_ ? allocated_ : 0));
}

int32_t MidiByteBuffer::Assign(const uint8_t* data, size_t size) {
    const size_t n = std::min<size_t>(size, capacity_);
    if (n == 0 || !Allocate(static_cast<uint32_t>(n))) {
        length_ = 0;
        return 0;
    }
    std::memcpy(bytes_, data, n);
    length_ = static_cast<int32_t>(n);
    return length_;
}

int MidiByteBuffer::SaveFile(const std::string& path, FileSync sync) const {
    // With no block the length is always 0, yet the writer still gets a non-null pointer.
    static const uint8_t kNothing = 0;
    return WriteWholeFile(path, bytes_ ? bytes_ : &kNothing, static_cast<size_t>(length_), sync);
}

}  // namespace benirama
