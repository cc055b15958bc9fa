#pragma once
// The pictures compiled into the program, found by their resource number (167 and 168 are
// the pressed and normal button faces). UI thread only.

#include <cstdint>
#include <memory>

#include "picture/Surface.h"

namespace benirama {

// The picture with that number as a surface, or null (with a GNLL line) when there is none.
std::unique_ptr<Surface> LoadPictureResource(int32_t number);

}  // namespace benirama
