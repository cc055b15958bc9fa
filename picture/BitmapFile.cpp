#include "picture/BitmapFile.h"

#include <array>
#include <unordered_map>
#include <vector>

#include "picture/PictureErrors.h"
#include "support/Files.h"

namespace benirama {

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;

void PutLe16(std::string& out, size_t at, uint16_t value) {
    out[at] = static_cast<char>(value & 0xFF);
    out[at + 1] = static_cast<char>(value >> 8);
}

void PutLe32(std::string& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::vector<QRgb> ColourTable(int32_t paletteSize) {
    std::vector<QRgb> table;
    if (paletteSize == 2) {
        table = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    } else if (paletteSize == 16) {
        table = {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
                 qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
                 qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
                 qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    } else if (paletteSize == 256) {
        for (int r = 0; r < 6; ++r) {
            for (int g = 0; g < 6; ++g) {
                for (int b = 0; b < 6; ++b) table.push_back(qRgb(r * 51, g * 51, b * 51));
            }
        }
        for (int i = 0; i < 40; ++i) {
            const int level = 6 + i * 249 / 39;
            table.push_back(qRgb(level, level, level));
        }
    }
    return table;
}

// Nearest entry by squared distance; score pictures use few colours, so results are kept.
class NearestColour {
public:
    explicit NearestColour(const std::vector<QRgb>& table) : table_(table) {}
    uint8_t operator()(QRgb colour) {
        colour &= 0xFFFFFF;
        const auto found = cache_.find(colour);
        if (found != cache_.end()) return found->second;
        int best = 0;
        int bestDistance = 1 << 30;
        for (size_t i = 0; i < table_.size(); ++i) {
            const int dr = qRed(colour) - qRed(table_[i]);
            const int dg = qGreen(colour) - qGreen(table_[i]);
            const int db = qBlue(colour) - qBlue(table_[i]);
            const int distance = dr * dr + dg * dg + db * db;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = static_cast<int>(i);
            }
        }
        cache_.emplace(colour, static_cast<uint8_t>(best));
        return static_cast<uint8_t>(best);
    }

private:
    const std::vector<QRgb>& table_;
    std::unordered_map<QRgb, uint8_t> cache_;
};

}  // namespace

int EncodeBitmapFile(const QImage& image, int32_t paletteSize, std::string& bytes) {
    bytes.clear();
    int bitsPerPixel = 0;
    switch (paletteSize) {
        case 0: bitsPerPixel = 24; break;
        case 2: bitsPerPixel = 1; break;
        case 16: bitsPerPixel = 4; break;
        case 256: bitsPerPixel = 8; break;
        default: return 0;
    }
    if (image.isNull()) return 0;
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    const uint64_t width = static_cast<uint64_t>(pixels.width());
    const uint64_t height = static_cast<uint64_t>(pixels.height());
    // Rows are padded to whole 32-bit words, the size the system reports for such rows.
    const uint64_t stride = (width * bitsPerPixel + 31) / 32 * 4;
    const uint64_t imageSize = stride * height;
    const std::vector<QRgb> table = ColourTable(paletteSize);
    const uint64_t offset = kFileHeaderSize + kInfoHeaderSize + 4 * table.size();
    if (offset + imageSize > 0xFFFFFFFFull) return 0;

    bytes.assign(static_cast<size_t>(offset + imageSize), '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    PutLe32(bytes, 2, static_cast<uint32_t>(offset + imageSize));
    PutLe32(bytes, 10, static_cast<uint32_t>(offset));
    PutLe32(bytes, 14, kInfoHeaderSize);
    PutLe32(bytes, 18, static_cast<uint32_t>(width));
    PutLe32(bytes, 22, static_cast<uint32_t>(height));
    PutLe16(bytes, 26, 1);
    PutLe16(bytes, 28, static_cast<uint16_t>(bitsPerPixel));
    PutLe32(bytes, 34, static_cast<uint32_t>(imageSize));
    for (size_t i = 0; i < table.size(); ++i) {
        const size_t at = kFileHeaderSize + kInfoHeaderSize + 4 * i;
        bytes[at] = static_cast<char>(qBlue(table[i]));
        bytes[at + 1] = static_cast<char>(qGreen(table[i]));
        bytes[at + 2] = static_cast<char>(qRed(table[i]));
    }

    NearestColour nearest(table);
    for (uint64_t row = 0; row < height; ++row) {
        // Bottom-up: the first stored row is the image's last.
        const QRgb* source =
            reinterpret_cast<const QRgb*>(pixels.constScanLine(static_cast<int>(height - 1 - row)));
        unsigned char* out = reinterpret_cast<unsigned char*>(&bytes[offset + row * stride]);
        for (uint64_t x = 0; x < width; ++x) {
            const QRgb colour = source[x];
            switch (bitsPerPixel) {
                case 24:
                    out[3 * x] = static_cast<unsigned char>(qBlue(colour));
                    out[3 * x + 1] = static_cast<unsigned char>(qGreen(colour));
                    out[3 * x + 2] = static_cast<unsigned char>(qRed(colour));
                    break;
                case 8:
                    out[x] = nearest(colour);
                    break;
                case 4:
                    out[x / 2] |= static_cast<unsigned char>(nearest(colour) << (x % 2 == 0 ? 4 : 0));
                    break;
                case 1:
                    out[x / 8] |= static_cast<unsigned char>(nearest(colour) << (7 - x % 8));
                    break;
            }
        }
    }
    return 1;
}

int WriteBitmapFile(const QImage& bitmap, const std::string& path, int32_t paletteSize) {
    std::string bytes;
    if (!EncodeBitmapFile(bitmap, paletteSize, bytes) ||
        !WriteWholeFile(path, bytes.data(), bytes.size())) {
        ReportPictureError(gnll::kImageError);
        return 0;
    }
    return 1;
}

}  // namespace benirama
