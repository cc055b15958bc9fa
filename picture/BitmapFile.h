#pragma once
// The bitmap file writer: a 14-byte file header, a 40-byte info header, an optional colour
// table and the pixel rows bottom-up, each padded to a multiple of 4 bytes. paletteSize 0
// writes 24 bits per pixel (blue, green, red) without a colour table, which is what the
// program writes; 2, 16 and 256 write 1, 4 and 8 bits per pixel with that many table
// entries (black and white; the 16 standard colours; a 6x6x6 colour cube and 40 greys),
// each pixel taking the nearest entry. Any thread (no shared state).

#include <cstdint>
#include <string>

#include <QImage>

namespace benirama {

// Encodes image into bytes. Returns 0 (bytes cleared) for a null image, an unsupported
// palette size or a file that would pass 4 GiB.
int EncodeBitmapFile(const QImage& image, int32_t paletteSize, std::string& bytes);

// Encodes bitmap and replaces the file at path with it atomically, row by row as it goes;
// the file is not forced to the disk (an image can be made again). Returns 1 on success;
// on any failure writes a GNLL line (the file functions add their GENE line) and returns 0.
int WriteBitmapFile(const QImage& bitmap, const std::string& path, int32_t paletteSize);

}  // namespace benirama
