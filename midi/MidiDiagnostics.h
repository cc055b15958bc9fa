#pragma once
// Coded diagnostics of the MIDI engine: one reporter per module prefix (MDEV event records,
// MUEV event data, MDTK track data, M0DT format-0 sequences, M1DT format-1 reader, M1TK
// format-1 tracks, MDSS channel state). Some codes go through "once" reporters that print a
// code at most once until their module's flags are reset. Any thread: the flags are atomic.

#include <cstdint>

namespace benirama {

namespace mdev {
constexpr uint32_t kGeneral = 0x00000000;
constexpr uint32_t kInternal = 0x1D000001;
constexpr uint32_t kValue = 0x1D000002;
constexpr uint32_t kCommand = 0x1D000003;
}  // namespace mdev

namespace muev {
constexpr uint32_t kDataTooLarge = 0x06000001;
constexpr uint32_t kDataError = 0x06000002;
}  // namespace muev

namespace mdtk {
constexpr uint32_t kInternal = 0x0D000001;
constexpr uint32_t kUndefinedEvent = 0x0D000002;
constexpr uint32_t kChannel = 0x0D000003;
constexpr uint32_t kTempo = 0x0D000005;
constexpr uint32_t kTooMuchData = 0x0D000006;
constexpr uint32_t kNotMidi = 0x0D000007;
constexpr uint32_t kSeveralVolumes = 0x0D000009;
constexpr uint32_t kSeveralPans = 0x0D00000A;
constexpr uint32_t kEventTooLarge = 0x0D00000B;
constexpr uint32_t kProgramNumber = 0x0D00000C;
constexpr uint32_t kSeveralMasterVolumes = 0x0D000011;
constexpr uint32_t kTempoData = 0x0D000015;
constexpr uint32_t kPolyPressure = 0x0D000016;
constexpr uint32_t kNoteNumber = 0x0D000017;
constexpr uint32_t kAppendFailed = 0x0D00001A;
constexpr uint32_t kTrack = 0x0D000026;
constexpr uint32_t kTimeSignature = 0x0D000027;
}  // namespace mdtk

namespace m0dt {
constexpr uint32_t kNotFormat0 = 0x04000001;
constexpr uint32_t kCannotOpen = 0x04000002;
constexpr uint32_t kTrackCount = 0x04000003;
constexpr uint32_t kNotMidi = 0x04000004;
constexpr uint32_t kInternal = 0x04000005;
constexpr uint32_t kTimeSignaturePosition = 0x04000007;
constexpr uint32_t kStopFailed = 0x0400000A;
}  // namespace m0dt

namespace m1dt {
constexpr uint32_t kGeneral = 0x00000000;
constexpr uint32_t kTrackCount = 0x03000001;
constexpr uint32_t kNotFormat1 = 0x03000002;
constexpr uint32_t kInternal = 0x03000003;
constexpr uint32_t kNotMidi = 0x03000004;
constexpr uint32_t kSeveralMasterVolumes = 0x03000006;
constexpr uint32_t kTooLarge = 0x03000019;
}  // namespace m1dt

namespace mdss {
constexpr uint32_t kTimeSignature = 0x37000002;
}  // namespace mdss

void ReportMidiEventError(uint32_t code);      // MDEV
void ReportMidiEventDataError(uint32_t code);  // MUEV

// MDTK, direct: knows only the codes that are not once-warnings (0D000002 is in both).
void ReportMidiTrackError(uint32_t code);
// MDTK, once: each once-code at most once until ResetMidiTrackWarnings (0D000009 and
// 0D000011 share one flag); any other code prints the default message every time.
void WarnMidiTrackOnce(uint32_t code);
void ResetMidiTrackWarnings();

void ReportFormat0Error(uint32_t code);  // M0DT
// M0DT 04000007 at most once per loaded sequence; other codes print an empty message.
void WarnFormat0Once(uint32_t code);
void ResetFormat0Warnings();

void ReportFormat1Error(uint32_t code);  // M1DT
// The format-1 reader's once-warnings; other codes print an empty message.
void WarnFormat1Once(uint32_t code);
void ResetFormat1Warnings();

// M1TK: once-warnings reset for every format-1 track; other codes print the default message.
void WarnFormat1TrackOnce(uint32_t code);
void ResetFormat1TrackWarnings();

void ReportChannelStateError(uint32_t code);  // MDSS

}  // namespace benirama
