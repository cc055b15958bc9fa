#pragma once
// Process-wide allocator settings. Loading a MIDI file or drawing a page makes and frees
// hundreds of thousands of small blocks and a few large tables; by default the C library hands
// freed memory back to the system at once and maps large tables afresh every time, so the next
// load pays a page fault for every page again (four times the work on a virtual machine).

namespace benirama {

// Keeps up to 64 MiB of freed memory for reuse and serves blocks below 32 MiB from the heap.
// Call once at program start, before any thread runs.
void TuneAllocator();

}  // namespace benirama
