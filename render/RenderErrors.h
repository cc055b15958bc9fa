#pragma once
// The coded diagnostics of the score renderer (prefix SCRD). Any thread.

#include <cstdint>

namespace benirama {

namespace scrd {
// A measure produced more drawing items than a panel holds; the rest were not drawn.
constexpr uint32_t kTooManyItems = 0x00000000;
// A 33rd panel was asked for.
constexpr uint32_t kTooManyPanels = 0x00000001;
// A whole-score export or print was asked for panels of another layout (or too few panels).
constexpr uint32_t kPanelsNotBuilt = 0x00000002;
// A whole-score export could not write its image.
constexpr uint32_t kImageNotWritten = 0x00000003;
}  // namespace scrd

// Writes "\nSCRD%08X <message>" (and " [detail]" when given) through the diagnostics.
void ReportRenderError(uint32_t code, const char* detail = nullptr);

}  // namespace benirama
