#pragma once
// What the batch run calls after writing its bitmap file: OpenWrittenImage loads the file
// and returns a handle, ConvertWrittenImage re-encodes it at the same path in the format the
// path's extension names (".png": PNG; ".jpg" or ".jpeg": JPEG at the given quality; any
// other extension leaves the bitmap as it is). Extensions are compared without regard to
// case. Replacing the file is atomic. UI thread (or any one thread at a time).

#include <cstdint>
#include <string>

namespace benirama {

// Loads the image file at path. Returns a handle above 0, or 0 with a GNLL line when the
// file cannot be read (or too many images are open).
int32_t OpenWrittenImage(const std::string& path);

// Re-encodes image (a handle from OpenWrittenImage, released here in every case) at path.
// quality is the JPEG quality, 0..100 (the batch run passes 100); flags are reserved (0).
// Returns 1 when the file is in the wanted format afterwards, 0 with a GNLL line otherwise.
int ConvertWrittenImage(const std::string& path, int32_t image, int32_t quality, int32_t flags);

}  // namespace benirama
