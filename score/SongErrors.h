#pragma once
// Coded diagnostics of the song document (prefix SGDT). Codes 0, 2 and 3 are the document's
// editing errors; the higher codes name what was refused or repaired while a song file was
// read or written, with the file and the reason as detail.

#include <cstdint>

namespace benirama {

namespace sgdt {
constexpr uint32_t kSongError = 0x00000000;      // bad argument, note past the end, ...
constexpr uint32_t kTimeValueAtSlot = 0x00000002;  // length 5.0 at the second half of a cell
constexpr uint32_t kLyricTooLong = 0x00000003;
constexpr uint32_t kFileSizeRefused = 0x00000004;
constexpr uint32_t kMeasureCountRepaired = 0x00000005;
constexpr uint32_t kKeyIndexRepaired = 0x00000006;
constexpr uint32_t kHiddenTextsCut = 0x00000007;
constexpr uint32_t kNotesClamped = 0x00000008;
}  // namespace sgdt

// Writes "SGDT%08X message" (and " [detail]" when given). Any thread.
void ReportSongError(uint32_t code, const char* detail = nullptr);

}  // namespace benirama
