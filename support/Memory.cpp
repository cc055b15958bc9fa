#include "support/Memory.h"

#include <malloc.h>

namespace benirama {

void TuneAllocator() {
    // Setting the mmap threshold also turns off glibc's sliding threshold, so the behaviour
    // does not depend on what the process happened to free first.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

}  // namespace benirama
