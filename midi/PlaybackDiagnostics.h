#pragma once
// Coded diagnostics of the sequencer and the output device, beside the engine's other
// reporters: MDPL (player), MDSP (playback control), MDCT (device control). Any thread.

#include <cstdint>

namespace benirama {

namespace mdpl {
constexpr uint32_t kResolutionTooLarge = 0x08000001;
constexpr uint32_t kNoTimer = 0x08000002;
constexpr uint32_t kTempoTooSlow = 0x08000003;
constexpr uint32_t kInternal = 0x08000004;
constexpr uint32_t kPosition = 0x08000005;
constexpr uint32_t kTempo = 0x08000006;
constexpr uint32_t kEventData = 0x08000007;
}  // namespace mdpl

namespace mdsp {
constexpr uint32_t kInternal = 0x09000001;
}  // namespace mdsp

namespace mdct {
constexpr uint32_t kOpenFailed = 0x07000001;
constexpr uint32_t kCloseFailed = 0x07000002;
constexpr uint32_t kProgramChangeFailed = 0x07000003;
constexpr uint32_t kSysExFailed = 0x07000004;
constexpr uint32_t kParameter = 0x07000005;
}  // namespace mdct

void ReportPlayerError(uint32_t code);           // MDPL
void ReportPlaybackControlError(uint32_t code);  // MDSP
void ReportDeviceControlError(uint32_t code);    // MDCT

}  // namespace benirama
