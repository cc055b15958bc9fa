#include "midi/PlaybackControl.h"

#include <chrono>
#include <system_error>

#include "midi/MidiDiagnostics.h"
#include "midi/MidiPlayer.h"
#include "midi/MidiSequence.h"
#include "midi/PlaybackDiagnostics.h"
#include "support/Diagnostics.h"
#include "support/UserMessage.h"

namespace benirama {
namespace {

std::atomic<const MidiSequence*> playingSequence{nullptr};
// The box for an end tick reached without an end callback appears once per run.
std::atomic<bool> missingCallbackShown{false};

void SleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

PlaybackControl::PlaybackControl() : state_(PlaybackState::Shared()) {
    // Made first, the timer service is destroyed after the control, which may still have a
    // playback to stop at the end of the program.
    TimerService::Shared();
}

PlaybackControl::~PlaybackControl() {
    std::lock_guard lock(threadMutex_);
    if (!thread_.joinable()) return;
    RequestStop();
    thread_.join();
}

PlaybackControl& PlaybackControl::Shared() {
    static PlaybackControl control;
    return control;
}

const MidiSequence* PlaybackControl::PlayingSequence() {
    return playingSequence.load();
}

bool PlaybackControl::OnPlaybackThread() const {
    return threadId_.load() == std::this_thread::get_id();
}

int PlaybackControl::WaitUntilIdle() {
    if (OnPlaybackThread()) {
        ReportPlaybackControlError(mdsp::kInternal);
        return 0;
    }
    int waited = 0;
    bool asked = false;
    while (!Idle()) {
        if (waited >= waits_.startGiveUpAfterMs) {
            // Two playbacks cannot share the one output and state; this one is given up.
            ReportGeneralError(gene::kPerformance);
            return 0;
        }
        SleepMs(waits_.pollMs);
        waited += waits_.pollMs;
        if (!asked && waited >= waits_.startStopAfterMs) {
            RequestStop();
            asked = true;
        }
    }
    return 1;
}

int PlaybackControl::StartThread(PlaybackStartBlock block) {
    bool started = false;
    if (WaitUntilIdle()) {
        std::lock_guard lock(threadMutex_);
        // The previous thread has set idle as its last step; joining it is immediate.
        if (thread_.joinable()) thread_.join();
        // Cleared here rather than when the output is prepared, so that a stop requested
        // while the output is still opening is not lost.
        state_.stopRequested.store(0);
        state_.endTickReached.store(0);
        state_.timerId.store(0);
        state_.loop.store(block.loop);
        playingSequence.store(block.sequence);
        startAttemptDone_.store(0);
        idle_.store(0);
        try {
            thread_ = std::thread(&PlaybackControl::ThreadMain, this, block);
            started = true;
        } catch (const std::system_error&) {
            ReportPlaybackControlError(mdsp::kInternal);
            playingSequence.store(nullptr);
            startAttemptDone_.store(1);
            idle_.store(1);
        }
    }
    if (!started) {
        if (block.endCallback) block.endCallback();
        if (block.deleteWhenDone) delete block.sequence;
        return 0;
    }
    while (!HasPlayer() && !startAttemptDone_.load()) SleepMs(1);
    return 1;
}

void PlaybackControl::StopThread() {
    if (OnPlaybackThread()) {
        // From the end callback: the chain is over and this thread finishes by itself.
        RequestStop();
        KillTimer();
        return;
    }
    int waited = 0;
    while (!Idle() && !HasPlayer()) {
        if (waited >= waits_.stopPlayerWaitMs) {
            ReportFormat0Error(m0dt::kStopFailed);
            break;
        }
        SleepMs(waits_.pollMs);
        waited += waits_.pollMs;
    }
    RequestStop();
    waited = 0;
    bool killed = false;
    while (!Idle()) {
        SleepMs(waits_.pollMs);
        waited += waits_.pollMs;
        if (!killed && waited >= waits_.stopKillAfterMs) {
            KillTimer();
            killed = true;
        }
    }
    std::lock_guard lock(threadMutex_);
    if (thread_.joinable()) thread_.join();
}

void PlaybackControl::ThreadMain(PlaybackStartBlock block) {
    threadId_.store(std::this_thread::get_id());
    const int begun = Begin(block.sequence, block.eventCallback, block.startTick,
                            block.startPosition, block.endTick, block.endCallback);
    startAttemptDone_.store(1);
    if (begun) {
        while (state_.playing.load()) SleepMs(waits_.pollMs);
        if (state_.endTickReached.load() && !block.endCallback &&
            !missingCallbackShown.exchange(true)) {
            ShowUserMessage("CallBackPlayer Error!");
        }
    }
    // A stopped playback ends silently; one that ended or could not start tells the caller.
    if (!state_.stopRequested.load() && block.endCallback) block.endCallback();
    if (block.deleteWhenDone) delete block.sequence;
    if (begun) End();
    Finish();
}

void PlaybackControl::Finish() {
    state_.sequence = nullptr;
    state_.eventCallback = nullptr;
    state_.endCallback = nullptr;
    playingSequence.store(nullptr);
    threadId_.store(std::thread::id());
    idle_.store(1);
}

int PlaybackControl::Begin(MidiSequence* sequence, const PlaybackEventCallback& eventCallback,
                           int32_t startTick, int32_t startPosition, int32_t endTick,
                           const PlaybackEndCallback& endCallback) {
    if (!sequence || sequence->State() != sequence_state::kPlayForm) {
        ReportPlaybackControlError(mdsp::kInternal);
    }
    notifying_ = static_cast<bool>(eventCallback);
    auto player = std::make_unique<MidiPlayer>(state_, TimerService::Shared());
    MidiPlayer* raw = player.get();
    (notifying_ ? notifyingPlayer_ : plainPlayer_) = std::move(player);
    current_.store(raw);
    const int ok = notifying_ ? raw->StartNotifying(sequence, eventCallback, startTick,
                                                    startPosition, endTick, endCallback)
                              : raw->StartPlain(sequence, startTick, startPosition, endTick,
                                                endCallback);
    if (!ok) {
        End();
        return 0;
    }
    return 1;
}

void PlaybackControl::End() {
    current_.store(nullptr);
    notifyingPlayer_.reset();
    plainPlayer_.reset();
    notifying_ = false;
}

void PlaybackControl::RequestStop() {
    if (Idle()) return;
    state_.stopRequested.store(1);
    TimerService::Shared().WakeTimer(state_.timerId.load());
}

void PlaybackControl::KillTimer() {
    // The player is only a key here; it may be going away on the playback thread.
    if (MidiPlayer* player = current_.load()) TimerService::Shared().KillTimersFor(player);
    state_.playing.store(0);
}

}  // namespace benirama
