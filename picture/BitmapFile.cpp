#include "picture/BitmapFile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "picture/PictureErrors.h"
#include "support/AtomicFileWriter.h"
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

// The layout of the file for one image: header fields, colour table, row size.
struct BitmapPlan {
    int bitsPerPixel = 0;
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t stride = 0;  // bytes per stored row, padded to whole 32-bit words
    uint64_t offset = 0;  // of the pixel data
    uint64_t fileSize = 0;
    std::vector<QRgb> table;
};

bool PlanBitmap(const QImage& image, int32_t paletteSize, BitmapPlan& plan) {
    switch (paletteSize) {
        case 0: plan.bitsPerPixel = 24; break;
        case 2: plan.bitsPerPixel = 1; break;
        case 16: plan.bitsPerPixel = 4; break;
        case 256: plan.bitsPerPixel = 8; break;
        default: return false;
    }
    if (image.isNull()) return false;
    plan.width = static_cast<uint64_t>(image.width());
    plan.height = static_cast<uint64_t>(image.height());
    // Rows are padded to whole 32-bit words, the size the system reports for such rows.
    plan.stride = (plan.width * plan.bitsPerPixel + 31) / 32 * 4;
    plan.table = ColourTable(paletteSize);
    plan.offset = kFileHeaderSize + kInfoHeaderSize + 4 * plan.table.size();
    plan.fileSize = plan.offset + plan.stride * plan.height;
    return plan.fileSize <= 0xFFFFFFFFull;
}

// The file header, info header and colour table: plan.offset bytes.
std::string HeaderBytes(const BitmapPlan& plan) {
    std::string bytes(static_cast<size_t>(plan.offset), '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    PutLe32(bytes, 2, static_cast<uint32_t>(plan.fileSize));
    PutLe32(bytes, 10, static_cast<uint32_t>(plan.offset));
    PutLe32(bytes, 14, kInfoHeaderSize);
    PutLe32(bytes, 18, static_cast<uint32_t>(plan.width));
    PutLe32(bytes, 22, static_cast<uint32_t>(plan.height));
    PutLe16(bytes, 26, 1);
    PutLe16(bytes, 28, static_cast<uint16_t>(plan.bitsPerPixel));
    PutLe32(bytes, 34, static_cast<uint32_t>(plan.stride * plan.height));
    for (size_t i = 0; i < plan.table.size(); ++i) {
        const size_t at = kFileHeaderSize + kInfoHeaderSize + 4 * i;
        bytes[at] = static_cast<char>(qBlue(plan.table[i]));
        bytes[at + 1] = static_cast<char>(qGreen(plan.table[i]));
        bytes[at + 2] = static_cast<char>(qRed(plan.table[i]));
    }
    return bytes;
}

// Encodes the stored rows straight from the image's own rows: 32-bit RGB, 24-bit
// blue-green-red (already the file's row layout, only in the other order) and 8-bit indexes
// (the export canvas) as they are, any other format through a 32-bit copy.
class RowEncoder {
public:
    RowEncoder(const QImage& image, const BitmapPlan& plan)
        : pixels_(image.format() == QImage::Format_RGB32 ||
                          image.format() == QImage::Format_BGR888 ||
                          image.format() == QImage::Format_Indexed8
                      ? image
                      : image.convertToFormat(QImage::Format_RGB32)),
          plan_(plan),
          nearest_(plan.table) {
        const QList<QRgb> table = pixels_.colorTable();
        for (size_t i = 0; i < lookUp_.size(); ++i) {
            const QRgb colour = i < static_cast<size_t>(table.size()) ? table[static_cast<qsizetype>(i)] : 0;
            lookUp_[i] = static_cast<uint32_t>(qBlue(colour)) |
                         static_cast<uint32_t>(qGreen(colour)) << 8 |
                         static_cast<uint32_t>(qRed(colour)) << 16;
            for (size_t at = 0; at < patterns_[i].size(); at += 3) {
                patterns_[i][at] = static_cast<unsigned char>(qBlue(colour));
                patterns_[i][at + 1] = static_cast<unsigned char>(qGreen(colour));
                patterns_[i][at + 2] = static_cast<unsigned char>(qRed(colour));
            }
        }
    }

    // Stored row `row` (0 is the image's last row: the file is bottom-up), padding included.
    void Encode(uint64_t row, unsigned char* out) {
        const uchar* line = pixels_.constScanLine(static_cast<int>(plan_.height - 1 - row));
        const QImage::Format format = pixels_.format();
        const size_t width = static_cast<size_t>(plan_.width);
        if (plan_.bitsPerPixel == 24) {
            const size_t used = 3 * width;
            if (format == QImage::Format_BGR888) {
                std::memcpy(out, line, used);
            } else if (format == QImage::Format_Indexed8) {
                ExpandIndexes(line, width, out);
            } else {
                const QRgb* source = reinterpret_cast<const QRgb*>(line);
                for (size_t x = 0; x < width; ++x) {
                    out[3 * x] = static_cast<unsigned char>(qBlue(source[x]));
                    out[3 * x + 1] = static_cast<unsigned char>(qGreen(source[x]));
                    out[3 * x + 2] = static_cast<unsigned char>(qRed(source[x]));
                }
            }
            std::memset(out + used, 0, static_cast<size_t>(plan_.stride) - used);
            return;
        }
        std::memset(out, 0, static_cast<size_t>(plan_.stride));
        for (size_t x = 0; x < width; ++x) {
            QRgb colour = 0;
            if (format == QImage::Format_BGR888) {
                colour = qRgb(line[3 * x + 2], line[3 * x + 1], line[3 * x]);
            } else if (format == QImage::Format_Indexed8) {
                colour = lookUp_[line[x]];
            } else {
                colour = reinterpret_cast<const QRgb*>(line)[x];
            }
            const unsigned char index = nearest_(colour);
            switch (plan_.bitsPerPixel) {
                case 8: out[x] = index; break;
                case 4: out[x / 2] |= static_cast<unsigned char>(index << (x % 2 == 0 ? 4 : 0)); break;
                default: out[x / 8] |= static_cast<unsigned char>(index << (7 - x % 8)); break;
            }
        }
    }

private:
    // 8-bit indexes to blue-green-red. Canvas rows are mostly long runs of one colour: eight
    // equal indexes are written as one 24-byte pattern, others pixel by pixel (a 4-byte store
    // whose fourth byte the next pixel overwrites, except for the last of a group).
    void ExpandIndexes(const uchar* line, size_t width, unsigned char* out) const {
        size_t x = 0;
        for (; x + 8 <= width; x += 8) {
            uint64_t group = 0;
            std::memcpy(&group, line + x, sizeof group);
            if (group == 0x0101010101010101ull * line[x]) {
                std::memcpy(out + 3 * x, patterns_[line[x]].data(), 24);
                continue;
            }
            for (size_t i = x; i < x + 7; ++i) std::memcpy(out + 3 * i, &lookUp_[line[i]], 4);
            std::memcpy(out + 3 * (x + 7), &lookUp_[line[x + 7]], 3);
        }
        for (; x < width; ++x) std::memcpy(out + 3 * x, &lookUp_[line[x]], 3);
    }

    QImage pixels_;
    const BitmapPlan& plan_;
    NearestColour nearest_;
    std::array<uint32_t, 256> lookUp_{};  // colour table entries as 0x00RRGGBB
    std::array<std::array<unsigned char, 24>, 256> patterns_{};  // eight pixels of each entry
};

// Rows go to the file in pieces of about this size: big enough to keep the calls few, small
// enough to stay in the cache and not to fault in fresh memory for a whole copy of the image.
constexpr uint64_t kWriteChunk = 256 * 1024;

}  // namespace

int EncodeBitmapFile(const QImage& image, int32_t paletteSize, std::string& bytes) {
    bytes.clear();
    BitmapPlan plan;
    if (!PlanBitmap(image, paletteSize, plan)) return 0;
    bytes = HeaderBytes(plan);
    bytes.resize(static_cast<size_t>(plan.fileSize));
    RowEncoder encoder(image, plan);
    for (uint64_t row = 0; row < plan.height; ++row) {
        encoder.Encode(row, reinterpret_cast<unsigned char*>(&bytes[plan.offset + row * plan.stride]));
    }
    return 1;
}

// Image files can be made again from the song, so they are replaced atomically but without
// waiting for the disk.
int WriteBitmapFile(const QImage& bitmap, const std::string& path, int32_t paletteSize) {
    BitmapPlan plan;
    AtomicFileWriter writer;
    if (!PlanBitmap(bitmap, paletteSize, plan) || !writer.Begin(path)) {
        ReportPictureError(gnll::kImageError);
        return 0;
    }
    const std::string header = HeaderBytes(plan);
    writer.Write(header.data(), header.size());
    RowEncoder encoder(bitmap, plan);
    const uint64_t rowsPerChunk = std::max<uint64_t>(1, kWriteChunk / std::max<uint64_t>(plan.stride, 1));
    std::vector<unsigned char> chunk(static_cast<size_t>(rowsPerChunk * plan.stride));
    for (uint64_t row = 0; row < plan.height;) {
        const uint64_t rows = std::min(rowsPerChunk, plan.height - row);
        for (uint64_t i = 0; i < rows; ++i) encoder.Encode(row + i, chunk.data() + i * plan.stride);
        writer.Write(chunk.data(), static_cast<size_t>(rows * plan.stride));
        row += rows;
    }
    if (!writer.Commit(FileSync::kFast)) {
        ReportPictureError(gnll::kImageError);
        return 0;
    }
    return 1;
}

}  // namespace benirama
