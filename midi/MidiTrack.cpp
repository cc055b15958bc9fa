/*
 * Keeps a track's events in a growable table of owned pointers, where each event's delta counts
 * from the event before it. Reserve enlarges the table toward the fixed cap slots_. The adding,
 * removing and swapping methods all adjust neighbouring deltas so that every other event keeps its
 * absolute tick. The builder methods construct an event and then either append it or insert it at
 * a position or tick. Failures go to ReportMidiTrackError, and the caller gets -1 or 0 back.
 */
#include "midi/MidiTrack.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "midi/MidiDiagnostics.h"
#include "support/Conversions.h"
#include "support/Files.h"

namespace benirama {

// Saturates rather than wraps, so 3000000000 becomes 2147483647 and -3000000000 becomes
// -2147483648.
int32_t ClampTicks(int64_t ticks) {
    return static_cast<int32_t>(std::clamp<int64_t>(ticks, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

MidiTrack::MidiTrack(uint32_t capacity)
    : MidiByteBuffer(capacity), slots_(static_cast<int32_t>(capacity / 3)) {}

bool MidiTrack::Reserve(int32_t slots) {
    if (slots <= allocated_) return true;
    if (slots > slots_) return false;
    // Growth at least doubles and never goes below 64, but is held to the cap. With allocated_ 64
    // and a request for 65, grown is 128. The first call gives 64.
    const int32_t grown = std::min(slots_, std::max({slots, allocated_ * 2, 64}));
    auto* table = static_cast<MidiEvent**>(AllocZeroed(sizeof(MidiEvent*) * static_cast<size_t>(grown)));
    if (!table) return false;
    // Only the pointers move to the new table; the events themselves stay where they are.
    if (count_ > 0) std::memcpy(table, events_, sizeof(MidiEvent*) * static_cast<size_t>(count_));
    FreeBlock(events_);
    events_ = table;
    allocated_ = grown;
    return true;
}

MidiTrack::~MidiTrack() {
    // The track owns its events, so it deletes every one still in the table.
    for (int32_t i = 0; i < count_; ++i) delete events_[i];
    FreeBlock(events_);
}

MidiEvent* MidiTrack::Event(int32_t index) const {
    return index >= 0 && index < count_ ? events_[index] : nullptr;
}

// The running sum is 64-bit, so large deltas do not overflow. For example, deltas 10, 0, 5 give
// ticks 10, 10, 15.
std::vector<int64_t> MidiTrack::AbsoluteTicks() const {
    std::vector<int64_t> ticks(static_cast<size_t>(count_));
    int64_t time = 0;
    for (int32_t i = 0; i < count_; ++i) {
        time += events_[i]->delta;
        ticks[static_cast<size_t>(i)] = time;
    }
    return ticks;
}

int32_t MidiTrack::Append(std::unique_ptr<MidiEvent> event) {
    if (!event) return -1;
    // The cap is tested before Reserve, so a full table is reported without trying to allocate.
    if (count_ >= slots_ || !Reserve(count_ + 1)) {
        ReportMidiTrackError(mdtk::kTooMuchData);
        return -1;
    }
    events_[count_] = event.release();
    // Returns the position the event was stored at, then counts it.
    return count_++;
}

void MidiTrack::ShiftUp(int32_t at) {
    // The table must already have room for one more pointer; InsertAt calls Reserve before this.
    std::memmove(events_ + at + 1, events_ + at, sizeof(MidiEvent*) * static_cast<size_t>(count_ - at));
    ++count_;
}

int32_t MidiTrack::InsertAt(int32_t index, int mode, std::unique_ptr<MidiEvent> event) {
    if (!event) return -1;
    // Mode 1 turns index 3 into position 4. A position equal to count_ places the event at the
    // end.
    const int32_t at = mode == 1 ? index + 1 : index;
    if ((mode != 1 && mode != 2) || at < 0 || at > count_) {
        ReportMidiTrackError(mdtk::kInternal);
        return -1;
    }
    if (count_ >= slots_ || !Reserve(count_ + 1)) {
        ReportMidiTrackError(mdtk::kTooMuchData);
        return -1;
    }
    ShiftUp(at);
    events_[at] = event.release();
    return at;
}

int32_t MidiTrack::InsertAtTime(int32_t tick, std::unique_ptr<MidiEvent> event, int mode) {
    if (!event) return -1;
    if (tick < 0 || (mode != 1 && mode != 2)) {
        ReportMidiTrackError(mdtk::kInternal);
        return -1;
    }
    if (count_ == 0) {
        event->delta = tick;
        return Append(std::move(event));
    }
    // The cap is checked here, before any delta is changed below.
    if (count_ >= slots_) {
        ReportMidiTrackError(mdtk::kTooMuchData);
        return -1;
    }
    // The last event (End of Track) is never the place: new events go in front of it.
    int64_t time = 0;
    int64_t before = 0;
    for (int32_t i = 0; i + 1 < count_; ++i) {
        time += events_[i]->delta;
        // Example with deltas 10, 20, EOT and tick 15: at i=1 time is 30 and before is 10. The new
        // delta is 5, event 1 gets 15, and the absolute ticks become 10, 15, 30.
        if (time >= tick) {
            event->delta = ClampTicks(tick - before);
            events_[i]->delta = ClampTicks(time - tick);
            int32_t at = InsertAt(i, 2, std::move(event));
            // Moves the new event past the zero-delta events that follow it, but never past End of
            // Track. Swap leaves each position's delta in place, so the event's tick does not
            // change.
            if (mode == 1) {
                while (at + 1 < count_ && events_[at + 1]->delta == 0 &&
                       !events_[at + 1]->IsEndOfTrack()) {
                    Swap(at, at + 1);
                    ++at;
                }
            }
            return at;
        }
        before = time;
    }
    // Past the next-to-last event: just before the last one, which keeps its time unless
    // that lay before the tick.
    event->delta = ClampTicks(tick - before);
    MidiEvent* last = events_[count_ - 1];
    const int64_t rest = static_cast<int64_t>(last->delta) - event->delta;
    last->delta = rest < 0 ? 0 : ClampTicks(rest);
    return InsertAt(count_ - 1, 2, std::move(event));
}

int MidiTrack::RemoveAt(int32_t index) {
    if (index < 0 || index >= count_) {
        ReportMidiTrackError(mdtk::kInternal);
        return 0;
    }
    MidiEvent* removed = events_[index];
    // The removed delta is carried to the next event. A removed last event simply loses its delta.
    if (index + 1 < count_) {
        events_[index + 1]->delta =
            ClampTicks(static_cast<int64_t>(events_[index + 1]->delta) + removed->delta);
    }
    delete removed;
    std::memmove(events_ + index, events_ + index + 1,
                 sizeof(MidiEvent*) * static_cast<size_t>(count_ - index - 1));
    --count_;
    // Clears the vacated slot so it holds no pointer to a moved event.
    events_[count_] = nullptr;
    return 1;
}

int MidiTrack::Swap(int32_t i, int32_t j) {
    if (i < 0 || j < 0 || i >= count_ || j >= count_) {
        ReportMidiTrackError(mdtk::kInternal);
        return 0;
    }
    if (i == j) return 1;
    // The deltas are exchanged before the pointers, so each position keeps its delta and the two
    // events trade absolute ticks.
    std::swap(events_[i]->delta, events_[j]->delta);
    std::swap(events_[i], events_[j]);
    return 1;
}

// One pass that removes the chosen events as a run of RemoveAt calls would: each removed delta
// is carried to the next kept event, and the delta of removed events at the end is dropped.
template <typename Predicate>
void MidiTrack::RemoveWhere(Predicate remove) {
    int32_t kept = 0;
    int64_t carry = 0;
    for (int32_t i = 0; i < count_; ++i) {
        MidiEvent* e = events_[i];
        if (remove(*e)) {
            carry += e->delta;
            delete e;
            continue;
        }
        // Removed deltas 5 and 3 followed by a kept delta 4 give the kept event a delta of 12.
        if (carry != 0) e->delta = ClampTicks(carry + e->delta);
        carry = 0;
        events_[kept++] = e;
    }
    // Clears the slots past the kept events, whose events were either deleted or moved down.
    for (int32_t i = kept; i < count_; ++i) events_[i] = nullptr;
    count_ = kept;
}

void MidiTrack::Purge() {
    RemoveWhere([](const MidiEvent& e) { return e.kind == MidiKind::Void; });
}

int MidiTrack::RemoveFirstSysEx(uint32_t classification) {
    for (int32_t i = 0; i < count_; ++i) {
        if (events_[i]->kind == MidiKind::SysEx && events_[i]->type == classification) {
            return RemoveAt(i);
        }
    }
    return 0;
}

// Ownership passes to the unique_ptrs. The slots are nulled so the destructor cannot delete these
// events again. The allocated table is kept.
std::vector<std::unique_ptr<MidiEvent>> MidiTrack::TakeEvents() {
    std::vector<std::unique_ptr<MidiEvent>> taken;
    taken.reserve(static_cast<size_t>(count_));
    for (int32_t i = 0; i < count_; ++i) {
        taken.emplace_back(events_[i]);
        events_[i] = nullptr;
    }
    count_ = 0;
    return taken;
}

std::optional<int32_t> MidiTrack::TimeSignature() const {
    for (int32_t i = 0; i < count_; ++i) {
        // The first time-signature meta wins.
        if (events_[i]->IsMeta(meta::kTimeSignature)) return events_[i]->value;
    }
    return std::nullopt;
}

int32_t MidiTrack::FirstChannel() const {
    for (int32_t i = 0; i < count_; ++i) {
        const MidiEvent* e = events_[i];
        // Skips SysEx events, which may carry a channel.
        if (e->channel != kNoChannel && !e->IsSystemExclusive()) return e->channel;
    }
    return kNoChannel;
}

int32_t MidiTrack::MasterVolume() const {
    int32_t volume = -1;
    bool seen = false;
    for (int32_t i = 0; i < count_; ++i) {
        const MidiEvent* e = events_[i];
        if (e->kind != MidiKind::SysEx || e->type != sysex::kMasterVolume) continue;
        // Warns from the second master-volume event on. The value of the last one is returned.
        if (seen) WarnMidiTrackOnce(mdtk::kSeveralMasterVolumes);
        seen = true;
        volume = e->value;
    }
    return volume;
}

std::unique_ptr<MidiTrack> MidiTrack::CopyFrom(const MidiTrack& source, uint32_t capacity) {
    auto copy = std::make_unique<MidiTrack>(capacity);
    // The copy is set to edit form even when the source is refused.
    copy->state_ = track_state::kEditForm;
    if (source.state_ != track_state::kEditForm) {
        ReportMidiTrackError(mdtk::kInternal);
        return copy;
    }
    for (int32_t i = 0; i < source.count_; ++i) {
        // Copying stops at the first refused append, so a smaller cap gives a truncated copy.
        if (copy->Append(source.events_[i]->Clone()) < 0) break;
    }
    return copy;
}

void MidiTrack::AddTempo(int32_t microsecondsPerQuarter) {
    if (microsecondsPerQuarter <= 0) {
        ReportMidiTrackError(mdtk::kTempoData);
        // After the report, a tempo of zero or below is replaced by kDefaultTempo and the event is
        // still added.
        microsecondsPerQuarter = kDefaultTempo;
    }
    auto event = std::make_unique<MidiEvent>(0);
    event->MakeTempo(microsecondsPerQuarter);
    Append(std::move(event));
}

void MidiTrack::AddProgramChange(int32_t channel, int32_t program) {
    auto event = std::make_unique<MidiEvent>(0);
    event->kind = MidiKind::ProgramChange;
    event->channel = channel;
    event->value = program;
    // The status byte is 0xC0 with the channel in its low four bits, so channel 3 gives 0xC3. The
    // program keeps its low 8 bits.
    const uint8_t bytes[2] = {static_cast<uint8_t>(0xC0 | (channel & 0x0F)),
                              static_cast<uint8_t>(program)};
    event->SetData(bytes, 2);
    Append(std::move(event));
}

void MidiTrack::AddPitchBendRange(int32_t delta, int32_t channel, int32_t semitones) {
    const struct {
        int32_t delta;
        uint32_t controller;
        int32_t value;
    } steps[] = {{delta, 101, 0}, {0, 100, 0}, {0, 6, semitones}};
    for (const auto& step : steps) {
        auto event = std::make_unique<MidiEvent>(step.delta);
        event->kind = MidiKind::ControlChange;
        event->channel = channel;
        event->type = step.controller;
        event->value = step.value;
        Append(std::move(event));
    }
}

void MidiTrack::AddNote(int32_t channel, int32_t delta, int32_t note, int32_t velocity,
                        int32_t duration) {
    // A full table is silently ignored here, whereas Append would report it.
    if (count_ >= slots_) return;
    auto event = std::make_unique<MidiEvent>(delta);
    event->kind = MidiKind::Note;
    event->channel = channel;
    event->data1 = note;
    event->velocity = velocity;
    event->duration = duration;
    const uint8_t marker = 0x10;
    event->SetData(&marker, 1);
    Append(std::move(event));
}

void MidiTrack::AddPitchBendAt(double cents, int32_t divisor, int32_t channel, int32_t tick) {
    auto event = std::make_unique<MidiEvent>(0);
    event->kind = MidiKind::PitchBend;
    event->channel = channel;
    // The result is centred on 8192, so a zero offset gives 8192.
    event->SetPitchBend(ClampTicks(8192 + static_cast<int64_t>(CentsToPitchBend(cents, divisor))));
    InsertAtTime(tick, std::move(event), 1);
}

void MidiTrack::AddEndOfTrack(int32_t delta) {
    // Adds nothing when the track already ends with End of Track.
    if (count_ > 0 && events_[count_ - 1]->IsEndOfTrack()) return;
    auto event = std::make_unique<MidiEvent>(delta);
    event->kind = MidiKind::Meta;
    event->type = meta::kEndOfTrack;
    const uint8_t bytes[3] = {0xFF, 0x2F, 0x00};
    event->SetData(bytes, 3);
    Append(std::move(event));
}

void MidiTrack::AddMasterVolume(int32_t volume, int32_t index) {
    // The volume is a data byte of the message: anything above 7 bits would corrupt it.
    if (volume < 0 || volume >= 128) {
        ReportMidiTrackError(mdtk::kInternal);
        return;
    }
    auto event = std::make_unique<MidiEvent>(0);
    event->MakeMasterVolume(volume);
    // With delta 0 the event shares the tick of the event before index, and the event at index
    // keeps its own time.
    InsertAt(index, 2, std::move(event));
}

}  // namespace benirama
