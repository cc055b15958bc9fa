#pragma once
// Pixel memory for the pictures' images. Touching fresh memory page by page costs more than
// drawing into it on the virtual machines the program runs on (a whole-score canvas has
// megabytes of it, a page of score panels two), so image buffers are aligned to huge pages
// and the system is asked to back them so: a large image gets its own, mid-sized ones (the
// panels) share 4 MiB chunks, and small ones come from the ordinary heap. The image owns
// its buffer: it is given back with the last copy of the QImage. Any thread.

#include <QImage>

namespace benirama {

// An image of width x height in format, rows padded to 4 bytes, contents unset. Null when
// a size is below 1 or there is no memory for it.
QImage AllocateImage(int width, int height, QImage::Format format);

}  // namespace benirama
