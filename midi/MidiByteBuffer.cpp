#include "midi/MidiByteBuffer.h"

#include <algorithm>
#include <cstring>

#include "support/Files.h"

namespace benirama {

MidiByteBuffer::MidiByteBuffer(uint32_t capacity) {
    bytes_ = static_cast<uint8_t*>(AllocZeroed(capacity));
    capacity_ = bytes_ ? capacity : 0;
}

MidiByteBuffer::~MidiByteBuffer() {
    FreeBlock(bytes_);
}

void MidiByteBuffer::SetLength(int32_t length) {
    length_ = std::clamp<int64_t>(length, 0, capacity_);
}

int32_t MidiByteBuffer::Assign(const uint8_t* data, size_t size) {
    const size_t n = std::min<size_t>(size, capacity_);
    if (n > 0) std::memcpy(bytes_, data, n);
    length_ = static_cast<int32_t>(n);
    return length_;
}

int MidiByteBuffer::SaveFile(const std::string& path) const {
    return WriteWholeFile(path, bytes_, static_cast<size_t>(length_));
}

}  // namespace benirama
