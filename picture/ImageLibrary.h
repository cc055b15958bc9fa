#pragma once
// What the batch run calls after writing its bitmap file: OpenWrittenImage loads the file
// (or takes the pixels it was written from) and returns a handle, ConvertWrittenImage
// re-encodes it at the same path in the format the path's extension names (".png": PNG,
// compressed for speed; ".jpg" or ".jpeg": JPEG at the given quality; any other extension
// leaves the bitmap as it is). Extensions are compared without regard to case. Replacing
// the file is atomic. UI thread (or any one thread at a time).

#include <cstdint>
#include <string>

#include <QImage>

namespace benirama {

// Loads the image file at path. Returns a handle above 0, or 0 with a GNLL line when the
// file cannot be read (or too many images are open).
int32_t OpenWrittenImage(const std::string& path);

// The same for an image file the caller has just written from written: the file holds
// exactly these pixels, so they are taken as loaded instead of being decoded again. A null
// written reads the file. 0 with a GNLL line when no file is at path.
int32_t OpenWrittenImage(const std::string& path, const QImage& written);

// The image as 8 bits per pixel with a colour table of its colours in the order they first
// appear, pixel for pixel the same; null when it has more than 256 colours. PNG files of
// score pictures (a handful of colours and the greys of smoothed text) are written so:
// a quarter of the data to compress, and no filtering to choose per row.
QImage ToExactPalette(const QImage& image);

// Re-encodes image (a handle from OpenWrittenImage, released here in every case) at path.
// quality is the JPEG quality, 0..100 (the batch run passes 100); flags are reserved (0).
// Returns 1 when the file is in the wanted format afterwards, 0 with a GNLL line otherwise.
int ConvertWrittenImage(const std::string& path, int32_t image, int32_t quality, int32_t flags);

}  // namespace benirama
