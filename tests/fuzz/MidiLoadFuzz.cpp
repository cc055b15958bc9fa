// Loads arbitrary bytes as a Standard MIDI File, then does what playback and saving do with
// the result: rescale a copy to the play resolution, convert it to play form and serialise it.

#include <cstddef>
#include <cstdint>

#include "midi/ChannelState.h"
#include "midi/MidiSequence.h"
#include "support/Diagnostics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static benirama::DiagnosticCapture* quiet = new benirama::DiagnosticCapture;  // keep stdout clean
    quiet->Clear();
    auto sequence = benirama::MidiSequence::LoadFromMemory(data, size);
    if (!sequence || sequence->State() != benirama::sequence_state::kEditForm || !sequence->Track()) __builtin_trap();
    sequence->MeasureLength();
    auto copy = benirama::MidiSequence::Copy(*sequence);
    copy->SetResolution(benirama::kPlayResolution);
    copy->ToPlayForm();
    benirama::ChannelState state;
    int32_t elapsed = 0;
    state.ScanTo(*copy, copy->MeasureLength(), elapsed);
    copy->Serialize(0);
    return 0;
}
