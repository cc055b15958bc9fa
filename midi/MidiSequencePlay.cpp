// MidiSequence: playing and stopping (the sequencer lives in MidiPlayer and PlaybackControl).
#include <utility>

#include "midi/MidiDiagnostics.h"
#include "midi/MidiSequence.h"
#include "midi/PlaybackControl.h"

namespace benirama {

int MidiSequence::Play(PlaybackEndCallback endCallback, PlaybackEventCallback eventCallback,
                       int fromFirstNote, int loop) {
    // Every failure still runs the end callback, so a caller waiting for the end always hears of
    // it.
    auto fail = [&endCallback] {
        if (endCallback) endCallback();
        return 0;
    };
    if (state_ != sequence_state::kEditForm || !track_) {
        ReportFormat0Error(m0dt::kInternal);
        return fail();
    }
    std::unique_ptr<MidiSequence> copy = Copy(*this);
    // Playback works on a copy at 96 ticks per quarter, so the edit-form sequence and its
    // resolution stay untouched.
    copy->SetResolution(kPlayResolution);
    if (!copy->ToPlayForm()) return fail();
    const int32_t startTick = fromFirstNote == 1 ? copy->TrimToFirstNote() : 0;
    // The start tick is announced before the wait, with a null event.
    if (eventCallback) eventCallback(0, startTick, nullptr);

    // The old copy may be the one still playing: it is replaced only once nothing plays.
    if (!PlaybackControl::Shared().WaitUntilIdle()) return fail();
    playCopy_ = std::move(copy);
    // A play copy is never deleted when it is done (0), starts from the beginning with no restored
    // channel state (0) and plays to its end (-1).
    return playCopy_->StartThread(std::move(endCallback), std::move(eventCallback), startTick,
                                  0, 0, -1, loop);
}

int MidiSequence::Stop() {
    // Stops whatever playback is running, even one that belongs to another sequence.
    PlaybackControl::Shared().StopThread();
    playCopy_.reset();
    return 1;
}

int MidiSequence::StartThread(PlaybackEndCallback endCallback,
                              PlaybackEventCallback eventCallback, int32_t startTick,
                              int deleteWhenDone, int32_t startPosition, int32_t endTick,
                              int loop) {
    PlaybackStartBlock block;
    block.sequence = this;
    block.endCallback = std::move(endCallback);
    block.eventCallback = std::move(eventCallback);
    block.startTick = startTick;
    block.deleteWhenDone = deleteWhenDone;
    block.startPosition = startPosition;
    block.endTick = endTick;
    block.loop = loop;
    return PlaybackControl::Shared().StartThread(std::move(block));
}

int32_t MidiSequence::TrimToFirstNote() {
    if (!track_ || state_ != sequence_state::kPlayForm) return 0;
    const int32_t count = track_->Count();
    int64_t sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        const MidiEvent& e = *track_->Event(i);
        sum += e.delta;
        // The sum includes the delta of the first note-on, so it is that note's tick; with no
        // note-on it is the tick of the last event.
        if (e.kind == MidiKind::NoteOn) break;
    }
    // Only whole measures are cut, so the song still starts on a bar line.
    const int64_t measure = MeasureLength();
    // With 4/4 at 96 ticks (384 per measure) and a first note at 900, cut = 900 / 384 * 384 = 768.
    const int64_t cut = sum > 0 && measure > 0 ? sum / measure * measure : 0;
    if (cut == 0) return 0;
    int64_t time = 0;
    for (int32_t i = 0; i < count; ++i) {
        MidiEvent& e = *track_->Event(i);
        time += e.delta;
        // Events up to the cut move to tick 0; the first event after it keeps its place, so a
        // note-on at 900 gets delta 132, and later deltas stay as they are.
        if (time <= cut) {
            e.delta = 0;
        } else {
            e.delta = ClampTicks(time - cut);
            break;
        }
    }
    return ClampTicks(cut);
}

void MidiSequence::SetPlayCopy(std::unique_ptr<MidiSequence> copy) {
    DestroyPlayCopy();
    playCopy_ = std::move(copy);
}

void MidiSequence::DestroyPlayCopy() {
    // Playback is stopped only when this sequence's own copy is the one being played.
    if (playCopy_ && PlaybackControl::PlayingSequence() == playCopy_.get()) {
        PlaybackControl::Shared().StopThread();
    }
    playCopy_.reset();
}

}  // namespace benirama
