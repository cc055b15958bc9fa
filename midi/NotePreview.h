#pragma once
// The output on which the main window sounds single notes while the user edits. It is open
// only while nothing plays: the window closes it before a playback and resets it after.
// A preview while it is closed, or after its opening failed, sounds nothing. UI thread.

#include <cstdint>
#include <memory>

#include "midi/MidiOutDevice.h"

namespace benirama {

constexpr int32_t kPreviewProgram = 107;  // General MIDI koto, programs counted from 0
constexpr int32_t kPreviewChannel = 0;
constexpr int32_t kPreviewVelocity = 127;
constexpr int kPreviewNoteMs = 5;

class NotePreview {
public:
    NotePreview() = default;
    // Closes the output.
    ~NotePreview();
    NotePreview(const NotePreview&) = delete;
    NotePreview& operator=(const NotePreview&) = delete;

    // Closes an open output, opens the synthesizer (device -1) and selects the koto on
    // channel 0. Returns 1 when an output is open afterwards.
    int Reset();
    // Resets and closes the output (before a playback, and at the end).
    void Close();
    bool IsOpen() const { return device_ && device_->HasHandle(); }

    // Sounds noteNumber's low byte for 5 ms (blocking) at velocity 127 on channel 0. Returns
    // 1 when it was sent, 0 when no output is open.
    int Preview(int32_t noteNumber);

private:
    std::unique_ptr<MidiOutDevice> device_;
};

}  // namespace benirama
