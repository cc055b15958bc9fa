/*
 * Keeps at most one output device for previews: Reset replaces it and selects the preview program,
 * and Preview sounds one short note on it.
 */
#include "midi/NotePreview.h"

#include <chrono>
#include <thread>

namespace benirama {

NotePreview::~NotePreview() {
    Close();
}

int NotePreview::Reset() {
    Close();
    device_ = std::make_unique<MidiOutDevice>(kMidiMapperId);
    if (!device_->HasHandle()) {
        device_.reset();
        return 0;
    }
    device_->ProgramChange(kPreviewProgram, kPreviewChannel);
    return 1;
}

void NotePreview::Close() {
    if (!device_) return;
    device_->Close();
    device_.reset();
}

int NotePreview::Preview(int32_t noteNumber) {
    if (!IsOpen()) return 0;
    // Only the low byte is sent, so 300 sounds as note 44.
    const int32_t note = noteNumber & 0xFF;
    device_->NoteOn(note, kPreviewVelocity, kPreviewChannel);
    std::this_thread::sleep_for(std::chrono::milliseconds(kPreviewNoteMs));
    device_->NoteOff(note, kPreviewChannel);
    return 1;
}

}  // namespace benirama
