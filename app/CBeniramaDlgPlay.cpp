// CBeniramaDlg: play and stop, the end of a playback, one-measure play and the note preview.
// The user-interface thread never waits for the sequencer: a stop runs on a worker thread
// and reports back with a queued call; the pause after the end of a playback is a timer. The
// order of the effects stays: label, stop, playing flag, (pause,) preview output reset.
#include <QMetaObject>
#include <QTimer>

#include "app/CBeniramaDlg.h"
#include "app/WindowMessages.h"
#include "midi/ChannelState.h"
#include "midi/MidiEvent.h"
#include "midi/MidiSequence.h"
#include "midi/MidiTrack.h"
#include "picture/CButtonPicture.h"
#include "render/ScoreRenderer.h"
#include "score/CKotoSongData.h"
#include "score/ScoreToMidi.h"
#include "support/ShiftJis.h"

namespace benirama {

void CBeniramaDlg::SetPlayLabel(bool playing) {
    buttons_->SetButtonLabel(kButtonPlay, Utf8ToSjis(playing ? "   停　止" : "   再　生").text);
    buttons_->PresentAllButtons();
}

void CBeniramaDlg::TogglePlay() {
    if (!song_ || stopping_) return;
    if (!playing_) {
        StartPlayback(-1);
        return;
    }
    SetPlayLabel(false);
    StopOffThread(0);
}

void CBeniramaDlg::PlayMeasure() {
    if (!song_ || cursorPanel < 0 || stopping_) return;
    if (playing_) {
        // One playback at a time: the running one ends first, as with the stop button.
        SetPlayLabel(false);
        StopOffThread(0);
        return;
    }
    const int32_t measure = topMeasure_ + cursorPanel;
    if (measure >= song_->measureCount()) return;
    StartPlayback(measure);
}

void CBeniramaDlg::StartPlayback(int32_t firstMeasure) {
    JoinStopWorker();
    endPause_->stop();
    playing_ = 1;
    SetPlayLabel(true);
    const std::string path = PlayFilePath();
    ConvertSongToMidi(path, kKotoProgram, 0, song_->Tempo(), *song_, FileSync::kFast);
    preview_.Close();
    sequence_.reset();
    sequence_ = MidiSequence::Load(path, kSequenceCapacity);

    const uint32_t generation = ++playGeneration_;
    // Playback thread (or this thread when the playback cannot start): hand the end over to
    // the user-interface thread. The window outlives every playback: its destructor stops
    // the sequence before anything else of it goes.
    PlaybackEndCallback onEnd = [this, generation] {
        endedGeneration_.store(generation);
        PostWindowMessage(this, WM_PLAYBACK_ENDED, 0, 0);
    };
    PlaybackEventCallback onEvent = [](int32_t, int32_t, const MidiEvent*) {};
    if (firstMeasure < 0) {
        sequence_->Play(std::move(onEnd), std::move(onEvent), 1, 0);
        return;
    }

    // One measure: the play copy starts at the measure's first tick with the programs and
    // bends the song has there, and ends at the next bar line. A beat is a quarter note, so
    // a measure spans beatsPerMeasure quarters of the play copy's resolution.
    std::unique_ptr<MidiSequence> copy = MidiSequence::Copy(*sequence_);
    copy->SetResolution(kPlayResolution);
    if (!copy->ToPlayForm()) {
        onEnd();
        return;
    }
    const int32_t measureTicks = song_->beatsPerMeasure() * kPlayResolution;
    const int32_t startTick = firstMeasure * measureTicks;
    const int32_t endTick = startTick + measureTicks;
    ChannelState scan;
    int32_t elapsed = 0;
    const int32_t first = scan.ScanTo(*copy, startTick, elapsed);
    // The player sends the events before the first note of its start at once and counts
    // ticks from the first note's delta on, so its count starts at the tick of the event
    // just before that note.
    const MidiTrack& track = *copy->Track();
    int64_t time = elapsed;
    int32_t countFrom = elapsed;
    for (int32_t i = first; i < track.Count() && track.Event(i)->kind != MidiKind::NoteOn; ++i) {
        time += track.Event(i)->delta;
        countFrom = static_cast<int32_t>(time);
    }
    sequence_->SetPlayCopy(std::move(copy));
    sequence_->PlayCopy()->StartThread(std::move(onEnd), std::move(onEvent), countFrom, 0,
                                       startTick, endTick, 0);
}

void CBeniramaDlg::OnPlaybackEnded() {
    // A notification of a playback stopped since, or followed by another, changes nothing.
    if (!playing_ || stopping_ || endedGeneration_.load() != playGeneration_) return;
    SetPlayLabel(false);
    StopOffThread(endPauseMs_ > 0 ? endPauseMs_ : 1);
}

void CBeniramaDlg::StopOffThread(int resetAfterMs) {
    JoinStopWorker();
    stopping_ = true;
    MidiSequence* sequence = sequence_.get();
    // The destructor joins this thread, so the window is alive while it posts; a call still
    // queued when the window goes is dropped with it.
    stopWorker_ = std::thread([this, sequence, resetAfterMs] {
        if (sequence) sequence->Stop();
        QMetaObject::invokeMethod(
            this, [this, resetAfterMs] { OnStopFinished(resetAfterMs); }, Qt::QueuedConnection);
    });
}

void CBeniramaDlg::OnStopFinished(int resetAfterMs) {
    JoinStopWorker();
    stopping_ = false;
    playing_ = 0;
    if (resetAfterMs > 0) {
        endPause_->start(resetAfterMs);
    } else {
        ResetPreviewOutput();
    }
}

void CBeniramaDlg::JoinStopWorker() {
    if (stopWorker_.joinable()) stopWorker_.join();
}

bool CBeniramaDlg::EndPauseActive() const { return endPause_ && endPause_->isActive(); }

void CBeniramaDlg::ResetPreviewOutput() {
    if (playing_ || stopping_) return;
    JoinStopWorker();
    sequence_.reset();
    preview_.Reset();
}

void CBeniramaDlg::OnPreviewNote(int32_t note) {
    if (playing_ || !preview_.IsOpen()) return;
    preview_.Preview(note);
}

}  // namespace benirama
