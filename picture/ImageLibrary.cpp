#include "picture/ImageLibrary.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include "picture/ColourIndex.h"
#include "picture/ImageBuffer.h"
#include "picture/PictureErrors.h"
#include "support/Files.h"

namespace benirama {

namespace {

// A handle is a slot number + 1; the batch run holds one image at a time.
std::array<QImage, 8>& OpenImages() {
    static std::array<QImage, 8> images;
    return images;
}

std::string LowerExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string extension = path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// Qt's PNG writer turns a quality q into the zlib level (100 - q) * 9 / 91: 85 gives level
// 1, the fastest that still compresses. A score picture is mostly flat areas, which that
// level already packs to a small fraction of the bitmap.
constexpr int kPngWriterQuality = 85;

// Slot of a handle; 0 with a GNLL line when the image is null or every slot is taken.
int32_t KeepImage(QImage image) {
    if (image.isNull()) {
        ReportPictureError(gnll::kImageError);
        return 0;
    }
    auto& images = OpenImages();
    for (size_t i = 0; i < images.size(); ++i) {
        if (images[i].isNull()) {
            images[i] = std::move(image);
            return static_cast<int32_t>(i + 1);
        }
    }
    ReportPictureError(gnll::kImageError);
    return 0;
}

}  // namespace

int32_t OpenWrittenImage(const std::string& path) {
    return KeepImage(QImage(QString::fromStdString(path)));
}

int32_t OpenWrittenImage(const std::string& path, const QImage& written) {
    if (written.isNull()) return OpenWrittenImage(path);
    if (!PathExists(path)) {
        ReportPictureError(gnll::kImageError);
        return 0;
    }
    return KeepImage(written);
}

QImage ToExactPalette(const QImage& image) {
    if (image.isNull()) return QImage();
    if (image.format() == QImage::Format_Indexed8 &&
        std::all_of(image.colorTable().cbegin(), image.colorTable().cend(),
                    [](QRgb colour) { return qAlpha(colour) == 255; })) {
        return image;
    }
    const bool packed = image.format() == QImage::Format_BGR888;
    const QImage pixels = packed || image.format() == QImage::Format_RGB32
                              ? image
                              : image.convertToFormat(QImage::Format_RGB32);
    QImage indexed = AllocateImage(pixels.width(), pixels.height(), QImage::Format_Indexed8);
    if (indexed.isNull()) return QImage();
    ColourIndex colours;
    const size_t width = static_cast<size_t>(pixels.width());
    const size_t rowBytes = width * (packed ? 3 : sizeof(QRgb));
    for (int y = 0; y < pixels.height(); ++y) {
        const uchar* line = pixels.constScanLine(y);
        uchar* out = indexed.scanLine(y);
        // Rows repeat a lot in a score (the space between string lines, empty margins).
        if (y > 0 && std::memcmp(line, pixels.constScanLine(y - 1), rowBytes) == 0) {
            std::memcpy(out, indexed.constScanLine(y - 1), width);
            continue;
        }
        if (!packed) {
            const QRgb* in = reinterpret_cast<const QRgb*>(line);
            for (size_t x = 0; x < width; ++x) {
                const int index = colours.IndexOf(in[x]);
                if (index < 0) return QImage();
                out[x] = static_cast<uchar>(index);
            }
            continue;
        }
        size_t x = 0;
        while (x < width) {
            const uchar* at = line + 3 * x;
            const int index = colours.IndexOf(qRgb(at[2], at[1], at[0]));
            if (index < 0) return QImage();
            // The rest of a run of this colour, eight pixels (24 bytes) at a time.
            uchar run[24];
            for (size_t i = 0; i < sizeof run; i += 3) std::memcpy(run + i, at, 3);
            out[x++] = static_cast<uchar>(index);
            while (x + 8 <= width && std::memcmp(line + 3 * x, run, sizeof run) == 0) {
                std::memset(out + x, index, 8);
                x += 8;
            }
            while (x < width && std::memcmp(line + 3 * x, run, 3) == 0) out[x++] = static_cast<uchar>(index);
        }
    }
    indexed.setColorTable(colours.Table());
    indexed.setDotsPerMeterX(image.dotsPerMeterX());
    indexed.setDotsPerMeterY(image.dotsPerMeterY());
    return indexed;
}

int ConvertWrittenImage(const std::string& path, int32_t image, int32_t quality, int32_t) {
    auto& images = OpenImages();
    if (image < 1 || static_cast<size_t>(image) > images.size() ||
        images[static_cast<size_t>(image - 1)].isNull()) {
        ReportPictureError(gnll::kImageError);
        return 0;
    }
    const QImage pixels = std::move(images[static_cast<size_t>(image - 1)]);
    images[static_cast<size_t>(image - 1)] = QImage();

    const std::string extension = LowerExtension(path);
    const char* format = nullptr;
    if (extension == ".png") {
        format = "PNG";
    } else if (extension == ".jpg" || extension == ".jpeg") {
        format = "JPEG";
    } else {
        return 1;
    }
    QImage encoded;
    if (format[0] == 'P') {
        // Beyond 256 colours: red-green-blue rows, which the PNG encoder takes as they are
        // (blue-green-red rows it would convert one by one).
        encoded = ToExactPalette(pixels);
        if (encoded.isNull()) encoded = pixels.convertToFormat(QImage::Format_RGB888);
    } else {
        // The JPEG encoder writes an image of grey table colours as a one-channel file; in
        // 32 bits, as a loaded bitmap file is, it stays a colour file.
        encoded = pixels.convertToFormat(QImage::Format_RGB32);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const int writerQuality = format[0] == 'J' ? std::clamp(quality, 0, 100) : kPngWriterQuality;
    if (!encoded.save(&buffer, format, writerQuality) ||
        !WriteWholeFile(path, bytes.constData(), static_cast<size_t>(bytes.size()),
                        FileSync::kFast)) {
        ReportPictureError(gnll::kImageError);
        return 0;
    }
    return 1;
}

}  // namespace benirama
