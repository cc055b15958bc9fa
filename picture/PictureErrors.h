#pragma once
// The coded diagnostics of the picture layer (prefix GNLL). Any thread.

#include <cstdint>

namespace benirama {

namespace gnll {
// Creating, composing or saving an image failed.
constexpr uint32_t kImageError = 0x00000000;
// A picture family, a picture's item list or the canvas tile list is full; the addition
// was refused.
constexpr uint32_t kCapacity = 0x00000001;
}  // namespace gnll

// Writes "\nGNLL%08X <message>" through WriteDiagnostic.
void ReportPictureError(uint32_t code);

}  // namespace benirama
