// Every benchmark program runs with the allocator settings that main() of the program sets.
#include "support/Memory.h"

namespace {
const bool kTuned = (benirama::TuneAllocator(), true);
}
