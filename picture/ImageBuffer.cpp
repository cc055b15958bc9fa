#include "picture/ImageBuffer.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace benirama {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
// Images from this size up to a huge page share huge-page chunks: the score panels (36 to
// 147 kB each, made 16 or 32 at a time) would otherwise fault in page by page.
constexpr size_t kSharedFrom = 32 * 1024;
constexpr size_t kChunkSize = 2 * kHugePage;
constexpr size_t kAlignment = 64;

void* AllocateHuge(size_t size) {
    void* buffer = std::aligned_alloc(kHugePage, size);
    // Only advice: without huge pages the buffer still works, page by page.
    if (buffer != nullptr) ::madvise(buffer, size, MADV_HUGEPAGE);
    return buffer;
}

void FreeBuffer(void* buffer) { std::free(buffer); }

// A chunk hands out its space in order and is freed when its last image goes; the chunk
// being filled starts again from its beginning instead. Images may be released on any
// thread, hence the lock.
struct Chunk {
    unsigned char* base = nullptr;
    size_t used = 0;
    int32_t live = 0;
};

struct SharedChunks {
    std::mutex lock;
    Chunk* current = nullptr;
};

SharedChunks& Chunks() {
    static SharedChunks chunks;
    return chunks;
}

void ReleaseShared(void* info) {
    Chunk* chunk = static_cast<Chunk*>(info);
    SharedChunks& chunks = Chunks();
    const std::lock_guard<std::mutex> guard(chunks.lock);
    if (--chunk->live > 0) return;
    if (chunk == chunks.current) {
        chunk->used = 0;
        return;
    }
    std::free(chunk->base);
    delete chunk;
}

// Space for bytes in a shared chunk, and the chunk to name at release; null when out of memory.
unsigned char* AllocateShared(size_t bytes, Chunk*& owner) {
    SharedChunks& chunks = Chunks();
    const std::lock_guard<std::mutex> guard(chunks.lock);
    const size_t size = (bytes + kAlignment - 1) / kAlignment * kAlignment;
    Chunk* chunk = chunks.current;
    if (chunk == nullptr || chunk->used + size > kChunkSize) {
        auto fresh = std::make_unique<Chunk>();
        fresh->base = static_cast<unsigned char*>(AllocateHuge(kChunkSize));
        if (fresh->base == nullptr) return nullptr;
        // The chunk given up is freed by its last image; one with none left goes now.
        if (chunk != nullptr && chunk->live == 0) {
            std::free(chunk->base);
            delete chunk;
        }
        chunk = fresh.release();
        chunks.current = chunk;
    }
    unsigned char* space = chunk->base + chunk->used;
    chunk->used += size;
    ++chunk->live;
    owner = chunk;
    return space;
}

}  // namespace

QImage AllocateImage(int width, int height, QImage::Format format) {
    if (width < 1 || height < 1) return QImage();
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (depth <= 0) return QImage();
    const uint64_t bytesPerLine = (static_cast<uint64_t>(width) * depth + 31) / 32 * 4;
    const uint64_t bytes = bytesPerLine * static_cast<uint64_t>(height);
    // QImage counts bytes in qsizetype and a line's bytes in int.
    if (bytesPerLine > 0x7FFFFFFFu || bytes > (uint64_t{1} << 40)) return QImage();
    if (bytes < kSharedFrom) return QImage(width, height, format);

    if (bytes <= kHugePage) {
        Chunk* owner = nullptr;
        unsigned char* space = AllocateShared(static_cast<size_t>(bytes), owner);
        if (space == nullptr) return QImage();
        QImage image(space, width, height, static_cast<qsizetype>(bytesPerLine), format,
                     ReleaseShared, owner);
        if (image.isNull()) ReleaseShared(owner);
        return image;
    }
    const size_t size = (static_cast<size_t>(bytes) + kHugePage - 1) / kHugePage * kHugePage;
    void* buffer = AllocateHuge(size);
    if (buffer == nullptr) return QImage();
    QImage image(static_cast<uchar*>(buffer), width, height,
                 static_cast<qsizetype>(bytesPerLine), format, FreeBuffer, buffer);
    if (image.isNull()) std::free(buffer);
    return image;
}

}  // namespace benirama
