/*
 * Plays a play-form sequence through a chain of one-shot timers, with the position, tempo, flags
 * and callbacks all kept in the shared PlaybackState. A start opens the output, sends System On,
 * restores channel state for a start position and sends everything before the first note, then
 * arms the first timer one period ahead. Each firing walks from the current index until the next
 * event lies at least a millisecond away and arms the next timer from its own due time. The
 * notifying variant walks without sending and then sends the batch through the event callback,
 * while the plain variant sends as it walks. EndChain clears the playing flag when the chain
 * stops, ends or fails.
 */
#include "midi/MidiPlayer.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "midi/ChannelState.h"
#include "midi/MidiEvent.h"
#include "midi/MidiSequence.h"
#include "midi/PlaybackDiagnostics.h"

namespace benirama {
namespace {

// General MIDI System On as a track stores it (with its length byte).
constexpr uint8_t kStoredSystemOn[] = {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7};

constexpr uint32_t kSlowestTempoBpm = 10;
constexpr uint32_t kTempoAfterError = 60;

}  // namespace

MidiPlayer::MidiPlayer(PlaybackState& state, TimerService& timers)
    : state_(state), timers_(timers) {}

MidiPlayer::~MidiPlayer() {
    // No firing may run once the output is gone.
    timers_.KillTimersFor(this);
    if (state_.device) {
        state_.device->Close();
        state_.device.reset();
    }
}

// For example resolution 480, tempo 120 and speed 100 give 57600 ticks per minute. A product below
// 1 gives 0, which callers treat as a tempo error, and very large ones are capped.
int64_t MidiPlayer::TicksPerMinute(int32_t resolution, uint32_t tempo, int32_t speed) {
    const double m = std::trunc(static_cast<double>(resolution) * tempo * speed / 100.0);
    if (!(m >= 1.0)) return 0;
    return m > 9.0e18 ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(m);
}

// For example 240 ticks at 57600 ticks per minute give 240 * 60000 / 57600 = 250 ms.
uint32_t MidiPlayer::DelayMs(int32_t ticks, int64_t ticksPerMinute) {
    if (ticks <= 0 || ticksPerMinute <= 0) return 0;
    const int64_t d = static_cast<int64_t>(ticks) * 60000 / ticksPerMinute;
    return d > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                    : static_cast<uint32_t>(d);
}

// Returns the timer resolution in ms on success and 0 on failure; elapsed receives the time ScanTo
// counts up to the start position.
uint32_t MidiPlayer::Prepare(MidiSequence* sequence, int deviceId, int32_t startPosition,
                             int32_t& elapsed, const PlaybackEventCallback& eventCallback) {
    elapsed = 0;
    if (!sequence || sequence->State() != sequence_state::kPlayForm || !sequence->Track()) {
        ReportPlayerError(mdpl::kInternal);
        state_.playing.store(0);
        return 0;
    }
    state_.sequence = sequence;
    // The output is opened anew on each start and dropped again when no port opened.
    state_.device = std::make_unique<MidiOutDevice>(deviceId);
    if (!state_.device->HasHandle()) {
        state_.device.reset();
        state_.playing.store(0);
        return 0;
    }
    MidiTrack& track = *sequence->Track();

    // The output gets System On first, whatever the song says; the song's own one would
    // only reset the output a second time, after the restored state.
    track.RemoveFirstSysEx(sysex::kSystemOn);
    state_.device->SystemOn();
    // The callback sees the System On as an event at index 0 and tick 0, although the track no
    // longer holds one.
    if (eventCallback) {
        MidiEvent systemOn;
        systemOn.kind = MidiKind::SysEx;
        systemOn.type = sysex::kSystemOn;
        systemOn.SetData(kStoredSystemOn, static_cast<int32_t>(sizeof kStoredSystemOn));
        eventCallback(0, 0, &systemOn);
    }

    state_.playing.store(1);
    // Tempo is kept in beats per minute and speed in percent; tempo events met in the restore or
    // pre-roll steps below change it.
    state_.tempo = kInitialTempoBpm;
    state_.speed = kNormalSpeedPercent;

    if (startPosition != 0) {
        ChannelState channels;
        // ScanTo gives the index to resume from, and the restore events go through SendEvent, so
        // their tempo changes take effect too.
        state_.index = channels.ScanTo(*sequence, startPosition, elapsed);
        std::vector<std::unique_ptr<MidiEvent>> restore;
        channels.BuildRestoreEvents(restore);
        for (const auto& event : restore) SendEvent(*event);
    } else {
        state_.index = 0;
    }

    // Everything before the first note goes out now, so the first firing starts with sound.
    while (state_.index < track.Count() && track.Event(state_.index)->kind != MidiKind::NoteOn) {
        // Each step sends the current event and moves on; the callback then receives a copy of the
        // event now at the index, or null past the end.
        Advance(*track.Event(state_.index), 1, 1);
        if (eventCallback) {
            const MidiEvent* next = track.Event(state_.index);
            std::unique_ptr<MidiEvent> copy = next ? next->Clone() : nullptr;
            eventCallback(state_.index, 0, copy.get());
        }
    }

    const int64_t m = TicksPerMinute(sequence->Resolution(), state_.tempo, state_.speed);
    if (m == 0) {
        ReportPlayerError(mdpl::kTempo);
        state_.playing.store(0);
        return 0;
    }
    // Milliseconds per tick in whole numbers; 57600 ticks per minute give 1 ms, and anything
    // shorter is raised to the timer minimum.
    const int64_t period = 60000 / m;
    state_.period = period < TimerService::MinimumPeriodMs() ? TimerService::MinimumPeriodMs()
                                                             : static_cast<uint32_t>(period);
    // Our timers keep their due times to the microsecond; no system resolution to request.
    return TimerService::MinimumPeriodMs();
}

// Returns the delta of the event now at the index, -1 past the end, or 0 with a report for a
// negative delta.
int32_t MidiPlayer::Advance(const MidiEvent& event, int send, int advance) {
    if (send == 1) SendEvent(event);
    if (advance != 1) return 0;
    state_.index += 1;
    const MidiTrack* track = state_.sequence ? state_.sequence->Track() : nullptr;
    if (!track || state_.index >= track->Count()) return -1;
    const int32_t delta = track->Event(state_.index)->delta;
    if (delta < 0) {
        ReportPlayerError(mdpl::kEventData);
        return 0;
    }
    return delta;
}

void MidiPlayer::SendEvent(const MidiEvent& e) {
    if (e.kind == MidiKind::Meta) {
        if (e.type != meta::kTempo) return;
        // For example 500000 microseconds per quarter give 500 ms and 120 bpm; 7000000 give 8 bpm,
        // which is raised to 10; a value below 1000 gives 0 ms, is reported and sets 60.
        const uint32_t milliseconds = static_cast<uint32_t>(e.value) / 1000;
        if (milliseconds == 0) {
            ReportPlayerError(mdpl::kTempo);
            state_.tempo = kTempoAfterError;
            return;
        }
        state_.tempo = 60000 / milliseconds;
        if (state_.tempo < kSlowestTempoBpm) {
            ReportPlayerError(mdpl::kTempoTooSlow);
            state_.tempo = kSlowestTempoBpm;
        }
        return;
    }
    MidiOutDevice* device = state_.device.get();
    if (!device) return;
    switch (e.kind) {
    case MidiKind::NoteOff:
        device->NoteOff(e.data1, e.channel);
        break;
    case MidiKind::NoteOn:
        device->NoteOn(e.data1, e.velocity, e.channel);
        break;
    case MidiKind::ControlChange:
        // A control change keeps its controller number in type.
        device->ControlChange(e.value, static_cast<int32_t>(e.type), e.channel);
        break;
    case MidiKind::ProgramChange:
        device->ProgramChange(e.value, e.channel);
        break;
    case MidiKind::PitchBend:
        // value holds the high 7 bits and data1 the low 7, as SetPitchBend stores them, so value
        // goes out as the second data byte.
        device->ShortMessage(static_cast<uint8_t>(e.value), static_cast<uint8_t>(e.data1),
                             static_cast<uint8_t>(0xE0 | (e.channel & 0x0F)));
        break;
    case MidiKind::SysEx:
    case MidiKind::SysExEscape:
        if (e.HasData()) device->LongMessage(e.Length(), e.Data());
        break;
    default:
        break;  // pressure events and other meta events make no sound here
    }
}

// Walks without sending, so the next timer can be armed before any event goes out; the batch is
// then the events from first up to but not including last.
FiringPlan MidiPlayer::PlanNotifyingFiring() {
    FiringPlan plan;
    if (state_.stopRequested.load()) {
        plan.next = FiringPlan::Next::kStop;
        return plan;
    }
    const MidiTrack* track = state_.sequence ? state_.sequence->Track() : nullptr;
    plan.first = plan.last = state_.index;
    if (!track || state_.index < 0 || state_.index >= track->Count()) {
        plan.next = FiringPlan::Next::kEnd;
        return plan;
    }
    for (;;) {
        state_.currentTick += track->Event(state_.index)->delta;
        const int32_t x = Advance(*track->Event(state_.index), 0, 1);
        plan.last = state_.index;
        if (DecideAfterStep(x, *track, plan)) return plan;
    }
}

bool MidiPlayer::DecideAfterStep(int32_t x, const MidiTrack& track, FiringPlan& plan) {
    if (x < 0) {
        // Without looping, running past the end finishes the chain.
        if (!state_.loop.load()) {
            plan.next = FiringPlan::Next::kEnd;
            return true;
        }
        // The callbacks do not know a delay for the way back; one tick is the same pause the
        // first firing gets.
        state_.index = 0;
        state_.currentTick = state_.startTick;
        plan.next = FiringPlan::Next::kLoop;
        plan.delayMs = state_.period;
        return true;
    }
    // For example with end tick 1920, current tick 1800 and a next delta of 120, the next event
    // would fall on the end tick, so the walk stops.
    if (state_.endTick != -1 && static_cast<int64_t>(state_.currentTick) + x >= state_.endTick) {
        plan.next = FiringPlan::Next::kEndTick;
        return true;
    }
    const int64_t m = TicksPerMinute(state_.sequence->Resolution(), state_.tempo, state_.speed);
    if (m == 0) {
        ReportPlayerError(mdpl::kTempo);
        plan.next = FiringPlan::Next::kFail;
        return true;
    }
    // A delay of at least 1 ms ends the walk and sets the next timer.
    const uint32_t d = DelayMs(x, m);
    // Events whose delay truncates to 0 ms go out in this same firing.
    if (d > 0 || state_.index >= track.Count()) {
        plan.next = FiringPlan::Next::kArm;
        plan.delayMs = d;
        return true;
    }
    return false;
}

void MidiPlayer::SendBatch(const FiringPlan& plan) {
    const MidiTrack* track = state_.sequence ? state_.sequence->Track() : nullptr;
    if (!track) return;
    for (int32_t i = plan.first; i < plan.last; ++i) {
        const MidiEvent* event = track->Event(i);
        if (!event) break;
        // The callback gets a copy together with the tick reached by the whole walk, and the copy
        // is what gets sent, so changes the callback makes to it go out.
        if (state_.eventCallback) {
            std::unique_ptr<MidiEvent> copy = event->Clone();
            state_.eventCallback(i, state_.currentTick, copy.get());
            Advance(*copy, 1, 0);
        } else {
            Advance(*event, 1, 0);
        }
    }
}

// Sends each event as it walks, so by the time the firing decides on a timer its batch is already
// out.
FiringPlan MidiPlayer::RunPlainFiring() {
    FiringPlan plan;
    if (state_.stopRequested.load()) {
        plan.next = FiringPlan::Next::kStop;
        return plan;
    }
    const MidiTrack* track = state_.sequence ? state_.sequence->Track() : nullptr;
    plan.first = plan.last = state_.index;
    for (;;) {
        // Reaching the walk with no track or an index out of range is reported as a position error
        // and ends the chain.
        if (!track || state_.index < 0 || state_.index >= track->Count()) {
            ReportPlayerError(mdpl::kPosition);
            plan.next = FiringPlan::Next::kEnd;
            return plan;
        }
        state_.currentTick += track->Event(state_.index)->delta;
        const int32_t x = Advance(*track->Event(state_.index), 1, 1);
        plan.last = state_.index;
        if (DecideAfterStep(x, *track, plan)) return plan;
    }
}

void MidiPlayer::EndChain() {
    state_.playing.store(0);
}

int MidiPlayer::Arm(TimerTime previousDue, uint32_t delayMs, TimerCallback callback) {
    // The delay counts from previousDue, not from now; an id of 0 means no timer was set.
    const uint32_t id = timers_.SetTimerAfter(previousDue, delayMs, callback, this);
    if (id == 0) return 0;
    state_.timerId.store(id);
    // A stop requested while the timer was being set may have woken the previous one; this
    // one must not make the stop wait for a long rest.
    if (state_.stopRequested.load()) timers_.WakeTimer(id);
    return 1;
}

int MidiPlayer::ArmFirst(TimerCallback callback) {
    const TimerTime now = TimerClock::now();
    // firstDue records when the first firing is due, one period from now.
    state_.firstDue = now + std::chrono::milliseconds(state_.period);
    return Arm(now, state_.period, callback);
}

void MidiPlayer::NotifyingTimer(const TimerFiring& firing, void* user) {
    // user is the player passed to SetTimerAfter in Arm.
    static_cast<MidiPlayer*>(user)->OnNotifyingFiring(firing);
}

void MidiPlayer::PlainTimer(const TimerFiring& firing, void* user) {
    static_cast<MidiPlayer*>(user)->OnPlainFiring(firing);
}

void MidiPlayer::OnNotifyingFiring(const TimerFiring& firing) {
    const FiringPlan plan = PlanNotifyingFiring();
    switch (plan.next) {
    case FiringPlan::Next::kStop:
        // A stop silences held notes at once, since it ends the chain before the output is closed.
        if (state_.device) state_.device->AllNotesOff();
        EndChain();
        return;
    case FiringPlan::Next::kFail:
        EndChain();
        return;
    case FiringPlan::Next::kArm:
    case FiringPlan::Next::kLoop:
        // The next timer is armed before this batch goes out, and counts from this firing's
        // due time, so neither the sending nor a late wake-up delays the rest of the song.
        if (!Arm(firing.due, plan.delayMs, &MidiPlayer::NotifyingTimer)) {
            // Without a timer the planned batch still goes out, then the chain ends.
            ReportPlayerError(mdpl::kNoTimer);
            SendBatch(plan);
            EndChain();
            return;
        }
        SendBatch(plan);
        return;
    case FiringPlan::Next::kEnd:
        // The last batch goes out before the playing flag is cleared.
        SendBatch(plan);
        EndChain();
        return;
    case FiringPlan::Next::kEndTick:
        SendBatch(plan);
        // Notes that would end past the end tick would otherwise sound on.
        if (state_.device) state_.device->AllNotesOff();
        state_.endTickReached.store(1);
        EndChain();
        return;
    }
}

void MidiPlayer::OnPlainFiring(const TimerFiring& firing) {
    const FiringPlan plan = RunPlainFiring();
    switch (plan.next) {
    // The events were already sent while walking, so only the next timer is left to arm.
    case FiringPlan::Next::kArm:
    case FiringPlan::Next::kLoop:
        if (!Arm(firing.due, plan.delayMs, &MidiPlayer::PlainTimer)) {
            ReportPlayerError(mdpl::kNoTimer);
            EndChain();
        }
        return;
    case FiringPlan::Next::kEndTick:
        if (state_.device) state_.device->AllNotesOff();
        state_.endTickReached.store(1);
        EndChain();
        return;
    default:
        // A stop leaves the notes to the reset that closing the output does.
        EndChain();
        return;
    }
}

int MidiPlayer::StartNotifying(MidiSequence* sequence, const PlaybackEventCallback& eventCallback,
                               int32_t startTick, int32_t startPosition, int32_t endTick,
                               const PlaybackEndCallback& endCallback) {
    // The callbacks and tick range are stored before Prepare, which sends the first events through
    // the callback it is passed.
    state_.eventCallback = eventCallback;
    state_.endCallback = endCallback;
    state_.currentTick = startTick;
    state_.startTick = startTick;
    state_.endTick = endTick;
    int32_t elapsed = 0;
    const uint32_t resolution = Prepare(sequence, kPlaybackDeviceId, startPosition, elapsed,
                                        eventCallback);
    // The start tick plus the time scanned to the start position gives the tick playback resumes
    // at.
    state_.currentTick += elapsed;
    if (resolution == 0) return 0;
    // When the pre-roll consumed the whole track there is nothing left for a timer to play.
    if (state_.index < sequence->Track()->Count() && ArmFirst(&MidiPlayer::NotifyingTimer)) {
        return 1;
    }
    // Nothing left after the pre-roll, or no timer: the chain never starts.
    state_.playing.store(0);
    ReportPlayerError(mdpl::kNoTimer);
    return 1;
}

int MidiPlayer::StartPlain(MidiSequence* sequence, int32_t startTick, int32_t startPosition,
                           int32_t endTick, const PlaybackEndCallback& endCallback) {
    state_.eventCallback = nullptr;
    state_.endCallback = endCallback;
    state_.currentTick = startTick;
    state_.startTick = startTick;
    state_.endTick = endTick;
    int32_t elapsed = 0;
    const uint32_t resolution = Prepare(sequence, kPlaybackDeviceId, startPosition, elapsed,
                                        nullptr);
    state_.currentTick += elapsed;
    if (resolution == 0) return 0;
    // The plain chain arms its first timer even when the index is already past the end; that
    // firing then reports the position and ends.
    if (!ArmFirst(&MidiPlayer::PlainTimer)) {
        state_.playing.store(0);
        ReportPlayerError(mdpl::kNoTimer);
    }
    return 1;
}

void MidiPlayer::KillTimer() {
    // Killing the timers stops the chain; the playing flag is cleared here since no firing will do
    // it.
    timers_.KillTimersFor(this);
    state_.playing.store(0);
}

}  // namespace benirama
