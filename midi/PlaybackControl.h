#pragma once
// Coordinates the one playback of the process: the playback thread, its player and the
// waits of the caller that plays and stops. Threads meet only through atomic flags (idle,
// the player's presence, the playback state's flags); the thread object itself is guarded by
// a mutex because starting, stopping and shutting down may come from different threads.
// Invariant: at most one playback thread runs, and it is always joined before the next one
// starts, by Stop, or when the control is destroyed at the end of the program.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "midi/PlaybackCallbacks.h"
#include "midi/PlaybackState.h"

namespace benirama {

class MidiPlayer;
class MidiSequence;

// The bounded waits of starting and stopping, in milliseconds.
struct PlaybackWaits {
    int pollMs = 10;                  // step of every wait
    int startStopAfterMs = 5000;      // a new playback asks the running one to stop
    int startGiveUpAfterMs = 10000;   // ... and gives up (GENE 01000004) if it still runs
    int stopPlayerWaitMs = 3100;      // Stop waits this long for a starting thread's player
    int stopKillAfterMs = 2100;       // Stop kills the timer chain if the thread still runs
};

// What the playback thread is started with.
struct PlaybackStartBlock {
    MidiSequence* sequence = nullptr;
    PlaybackEndCallback endCallback;
    PlaybackEventCallback eventCallback;
    int32_t startTick = 0;
    int deleteWhenDone = 0;     // the thread deletes sequence when it is done
    int32_t startPosition = 0;  // ticks; 0 = from the beginning
    int32_t endTick = -1;       // -1 = to the end
    int loop = 0;
};

class PlaybackControl {
public:
    // The process-wide control, made at first use.
    static PlaybackControl& Shared();
    // Stops and joins a playback that still runs.
    ~PlaybackControl();
    PlaybackControl(const PlaybackControl&) = delete;
    PlaybackControl& operator=(const PlaybackControl&) = delete;

    // Caller's thread (the UI). Waits until no playback runs: after startStopAfterMs asks it
    // to stop, after startGiveUpAfterMs reports GENE 01000004 and returns 0. 0 at once (MDSP
    // 09000001) on the playback thread, which cannot wait for itself.
    int WaitUntilIdle();
    // Caller's thread. Starts the playback thread with the block and returns once the thread
    // has its player or has given up starting. 0 when no thread was started; the end
    // callback has then run on the calling thread.
    int StartThread(PlaybackStartBlock block);
    // Any thread, the playback thread included (from the end callback). Requests a stop,
    // waits (bounded) for the thread and joins it; on the playback thread it only requests
    // the stop and cancels the timers. Afterwards no thread touches the played sequence.
    void StopThread();

    // Playback thread: creates the player and starts it on the sequence; 1 when the output
    // opened. Begin's failure leaves no player.
    int Begin(MidiSequence* sequence, const PlaybackEventCallback& eventCallback,
              int32_t startTick, int32_t startPosition, int32_t endTick,
              const PlaybackEndCallback& endCallback);
    // Playback thread: destroys the player, which closes the output.
    void End();

    // Any thread: sets stopRequested when a player exists and wakes the pending timer, so
    // that the chain ends now instead of after the rest that is playing.
    void RequestStop();
    // Any thread but the timer thread: cancels the player's timer chain, clears `playing`.
    void KillTimer();
    bool HasPlayer() const { return current_.load() != nullptr; }
    bool Idle() const { return idle_.load() != 0; }
    bool OnPlaybackThread() const;
    // The sequence a running playback plays, or null. Any thread; does not create the control.
    static const MidiSequence* PlayingSequence();

    // Tests shorten the waits; UI thread, while idle.
    void SetWaits(const PlaybackWaits& waits) { waits_ = waits; }
    const PlaybackWaits& Waits() const { return waits_; }
    PlaybackState& State() { return state_; }

private:
    PlaybackControl();
    void ThreadMain(PlaybackStartBlock block);
    void Finish();

    PlaybackState& state_;
    PlaybackWaits waits_;
    std::atomic<int32_t> idle_{1};
    std::atomic<int32_t> startAttemptDone_{1};
    // Players are made, kept and destroyed by the playback thread; current_ lets other
    // threads see whether one exists without touching it.
    bool notifying_ = false;
    std::unique_ptr<MidiPlayer> plainPlayer_;
    std::unique_ptr<MidiPlayer> notifyingPlayer_;
    std::atomic<MidiPlayer*> current_{nullptr};

    std::mutex threadMutex_;
    std::thread thread_;
    std::atomic<std::thread::id> threadId_{};
};

}  // namespace benirama
