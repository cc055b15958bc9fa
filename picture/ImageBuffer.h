#pragma once
// Pixel memory for large images (the whole-score canvas and what is made from it). A score
// image runs to tens of megabytes, and on this kind of machine touching that much fresh
// memory page by page costs more than drawing the score: such buffers are aligned to huge
// pages and the system is asked to back them so. The image owns its buffer (freed with the
// last copy of the QImage). Any thread.

#include <QImage>

namespace benirama {

// An image of width x height in format, rows padded to 4 bytes, contents unset. Null when
// a size is below 1 or there is no memory for it.
QImage AllocateImage(int width, int height, QImage::Format format);

}  // namespace benirama
