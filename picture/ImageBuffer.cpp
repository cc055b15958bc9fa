#include "picture/ImageBuffer.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace benirama {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

void FreeBuffer(void* buffer) { std::free(buffer); }

}  // namespace

QImage AllocateImage(int width, int height, QImage::Format format) {
    if (width < 1 || height < 1) return QImage();
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (depth <= 0) return QImage();
    const uint64_t bytesPerLine = (static_cast<uint64_t>(width) * depth + 31) / 32 * 4;
    const uint64_t bytes = bytesPerLine * static_cast<uint64_t>(height);
    // QImage counts bytes in qsizetype and a line's bytes in int.
    if (bytesPerLine > 0x7FFFFFFFu || bytes > (uint64_t{1} << 40)) return QImage();
    if (bytes < kHugePage) return QImage(width, height, format);

    const size_t size = (static_cast<size_t>(bytes) + kHugePage - 1) / kHugePage * kHugePage;
    void* buffer = std::aligned_alloc(kHugePage, size);
    if (buffer == nullptr) return QImage();
    // Only advice: without huge pages the buffer still works, page by page.
    ::madvise(buffer, size, MADV_HUGEPAGE);
    QImage image(static_cast<uchar*>(buffer), width, height,
                 static_cast<qsizetype>(bytesPerLine), format, FreeBuffer, buffer);
    if (image.isNull()) std::free(buffer);
    return image;
}

}  // namespace benirama
