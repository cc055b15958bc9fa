#include "picture/ImageLibrary.h"

#include <algorithm>
#include <array>
#include <cctype>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QString>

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

}  // namespace

int32_t OpenWrittenImage(const std::string& path) {
    QImage image(QString::fromStdString(path));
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
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    const int jpegQuality = std::clamp(quality, 0, 100);
    if (!pixels.save(&buffer, format, format[0] == 'J' ? jpegQuality : -1) ||
        !WriteWholeFile(path, encoded.constData(), static_cast<size_t>(encoded.size()))) {
        ReportPictureError(gnll::kImageError);
        return 0;
    }
    return 1;
}

}  // namespace benirama
