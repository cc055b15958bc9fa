// Conversions between the two note forms of a track, rescaling, and the canonical order of
// the events of one instant. Every conversion keeps the absolute time of every event it keeps.

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "midi/MidiDiagnostics.h"
#include "midi/MidiTrack.h"

namespace benirama {
namespace {

bool IsNoteOnOrOff(const MidiEvent& e) {
    return e.kind == MidiKind::NoteOn || e.kind == MidiKind::NoteOff;
}

std::unique_ptr<MidiEvent> MakeNoteOff(const MidiEvent& note, int32_t delta) {
    auto off = std::make_unique<MidiEvent>(delta);
    off->kind = MidiKind::NoteOff;
    off->channel = note.channel;
    off->data1 = note.data1;
    off->velocity = 64;
    return off;
}

}  // namespace

void MidiTrack::FinishEditForm() {
    for (int32_t i = 0; i < count_; ++i) {
        MidiEvent* e = events_[i];
        if (e->kind == MidiKind::NoteOff) {
            e->kind = MidiKind::Void;
        } else if (e->kind == MidiKind::Note && e->duration <= 0) {
            if (e->duration < 0) ReportMidiTrackError(mdtk::kInternal);
            e->kind = MidiKind::Void;
        }
    }
    Purge();
    state_ = track_state::kEditForm;
}

// Each note-on takes the first later note-off of its channel and key that no earlier note-on
// took. Walking the table once with a first-in first-out queue per key pairs them the same
// way; consumed note-offs become Void and Purge carries their deltas, as removal would.
int MidiTrack::ToEditForm() {
    if (state_ != track_state::kPlayForm) {
        ReportMidiTrackError(mdtk::kInternal);
        return 0;
    }
    for (int32_t i = 0; i < count_; ++i) {
        const MidiEvent* e = events_[i];
        if (IsNoteOnOrOff(*e) && (e->channel < 0 || e->channel > 15 || e->data1 < 0 || e->data1 > 127)) {
            return ToEditFormStepwise();
        }
    }
    // One queue per channel and key, linked through the positions of the note-ons.
    constexpr int32_t kNone = -1;
    std::array<int32_t, 16 * 128> head;
    std::array<int32_t, 16 * 128> tail;
    head.fill(kNone);
    tail.fill(kNone);
    std::vector<int32_t> following(static_cast<size_t>(count_), kNone);
    std::vector<int64_t> startTick(static_cast<size_t>(count_));
    int64_t time = 0;
    for (int32_t i = 0; i < count_; ++i) {
        MidiEvent* e = events_[i];
        time += e->delta;
        if (e->kind == MidiKind::NoteOn && e->velocity == 0) e->kind = MidiKind::NoteOff;
        if (!IsNoteOnOrOff(*e)) continue;
        const size_t key = static_cast<size_t>(e->channel * 128 + e->data1);
        if (e->kind == MidiKind::NoteOn) {
            e->kind = MidiKind::Note;
            e->duration = 0;
            startTick[static_cast<size_t>(i)] = time;
            if (tail[key] == kNone) {
                head[key] = i;
            } else {
                following[static_cast<size_t>(tail[key])] = i;
            }
            tail[key] = i;
        } else if (head[key] != kNone) {
            const int32_t on = head[key];
            head[key] = following[static_cast<size_t>(on)];
            if (head[key] == kNone) tail[key] = kNone;
            events_[on]->duration = ClampTicks(time - startTick[static_cast<size_t>(on)]);
            e->kind = MidiKind::Void;
        }
    }
    FinishEditForm();
    return 1;
}

int MidiTrack::ToEditFormStepwise() {
    if (state_ != track_state::kPlayForm) {
        ReportMidiTrackError(mdtk::kInternal);
        return 0;
    }
    for (int32_t i = 0; i < count_; ++i) {
        MidiEvent* e = events_[i];
        if (e->kind == MidiKind::NoteOn && e->velocity == 0) e->kind = MidiKind::NoteOff;
    }
    for (int32_t i = 0; i < count_; ++i) {
        MidiEvent* on = events_[i];
        if (on->kind != MidiKind::NoteOn) continue;
        on->kind = MidiKind::Note;
        on->duration = 0;
        int64_t sum = 0;
        for (int32_t j = i + 1; j < count_; ++j) {
            const MidiEvent* e = events_[j];
            sum += e->delta;
            if (e->kind == MidiKind::NoteOff && e->channel == on->channel && e->data1 == on->data1) {
                on->duration = ClampTicks(sum);
                RemoveAt(j);
                break;
            }
        }
    }
    FinishEditForm();
    return 1;
}

void MidiTrack::PrepareNotesForPlay() {
    for (int32_t i = 0; i < count_; ++i) {
        MidiEvent* e = events_[i];
        if (e->kind == MidiKind::Note && (e->duration <= 0 || e->velocity == 0)) {
            e->kind = MidiKind::Void;
        }
    }
    Purge();
}

// The first End of Track, when something follows it, goes last at the time of the final event.
void MidiTrack::MoveEndOfTrackLast() {
    for (int32_t i = 0; i < count_; ++i) {
        MidiEvent* e = events_[i];
        if (!e->IsEndOfTrack()) continue;
        if (i + 1 == count_) return;
        events_[i + 1]->delta = ClampTicks(static_cast<int64_t>(events_[i + 1]->delta) + e->delta);
        e->delta = 0;
        std::memmove(events_ + i, events_ + i + 1, sizeof(MidiEvent*) * static_cast<size_t>(count_ - i - 1));
        events_[count_ - 1] = e;
        return;
    }
}

bool MidiTrack::NoteOffTableFull(int32_t& reported) {
    if (count_ < slots_) return false;
    if (!reported) ReportMidiTrackError(mdtk::kTooMuchData);
    reported = 1;
    return true;
}

int MidiTrack::ToPlayFormStepwise() {
    if (state_ != track_state::kEditForm) {
        ReportMidiTrackError(mdtk::kInternal);
        return 0;
    }
    PrepareNotesForPlay();
    int32_t reported = 0;
    for (int32_t i = 0; i < count_; ++i) {
        MidiEvent* note = events_[i];
        if (note->kind != MidiKind::Note) continue;
        const int64_t length = note->duration;
        note->kind = MidiKind::NoteOn;
        note->duration = 0;
        if (NoteOffTableFull(reported)) continue;
        int64_t sum = 0;
        int32_t j = i + 1;
        for (; j < count_; ++j) {
            sum += events_[j]->delta;
            if (sum >= length) break;
        }
        if (j < count_) {
            MidiEvent* at = events_[j];
            auto off = MakeNoteOff(*note, ClampTicks(at->delta - (sum - length)));
            at->delta = ClampTicks(sum - length);
            InsertAt(j, 2, std::move(off));
        } else {
            Append(MakeNoteOff(*note, ClampTicks(length - sum)));
        }
    }
    MoveEndOfTrackLast();
    state_ = track_state::kPlayForm;
    OrderNoteOffsFirst();
    return 1;
}

// Inserting each note-off in turn places it in front of every event already at or after its
// tick, so at one tick all note-offs precede the other events, the note-off of a later note
// ahead of that of an earlier one. A single merge of the sorted note-offs into the table gives
// that same order without shifting the table once per note.
int MidiTrack::ToPlayForm() {
    if (state_ != track_state::kEditForm) {
        ReportMidiTrackError(mdtk::kInternal);
        return 0;
    }
    for (int32_t i = 0; i < count_; ++i) {
        if (events_[i]->delta < 0) return ToPlayFormStepwise();
    }
    PrepareNotesForPlay();
    int32_t notes = 0;
    for (int32_t i = 0; i < count_; ++i) notes += events_[i]->kind == MidiKind::Note;
    // Without memory for the grown table the stepwise form reports each refused insert.
    if (!Reserve(count_ + std::min(notes, slots_ - count_))) return ToPlayFormStepwise();

    struct PendingOff {
        int64_t tick;
        int32_t order;  // position of the note among the notes, in table order
        const MidiEvent* note;
    };
    std::vector<PendingOff> offs;
    std::vector<int64_t> ticks(static_cast<size_t>(count_));
    int64_t time = 0;
    int32_t room = slots_ - count_;
    int32_t reported = 0;
    for (int32_t i = 0; i < count_; ++i) {
        MidiEvent* e = events_[i];
        time += e->delta;
        ticks[static_cast<size_t>(i)] = time;
        if (e->kind != MidiKind::Note) continue;
        const int64_t length = e->duration;
        e->kind = MidiKind::NoteOn;
        e->duration = 0;
        if (room <= 0) {
            if (!reported) ReportMidiTrackError(mdtk::kTooMuchData);
            reported = 1;
            continue;
        }
        --room;
        offs.push_back({time + length, static_cast<int32_t>(offs.size()), e});
    }
    std::sort(offs.begin(), offs.end(), [](const PendingOff& a, const PendingOff& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order > b.order;
    });

    std::vector<MidiEvent*> merged;
    std::vector<int64_t> mergedTicks;
    merged.reserve(static_cast<size_t>(count_) + offs.size());
    mergedTicks.reserve(merged.capacity());
    size_t next = 0;
    for (int32_t i = 0; i < count_; ++i) {
        const int64_t tick = ticks[static_cast<size_t>(i)];
        for (; next < offs.size() && offs[next].tick <= tick; ++next) {
            merged.push_back(MakeNoteOff(*offs[next].note, 0).release());
            mergedTicks.push_back(offs[next].tick);
        }
        merged.push_back(events_[i]);
        mergedTicks.push_back(tick);
    }
    for (; next < offs.size(); ++next) {
        merged.push_back(MakeNoteOff(*offs[next].note, 0).release());
        mergedTicks.push_back(offs[next].tick);
    }
    int64_t previous = 0;
    for (size_t k = 0; k < merged.size(); ++k) {
        merged[k]->delta = ClampTicks(mergedTicks[k] - previous);
        previous = mergedTicks[k];
        events_[k] = merged[k];
    }
    count_ = static_cast<int32_t>(merged.size());

    MoveEndOfTrackLast();
    state_ = track_state::kPlayForm;
    OrderNoteOffsFirst();
    return 1;
}

int MidiTrack::Rescale(int32_t fromResolution, int32_t toResolution, int zeroDurationMode) {
    if (state_ != track_state::kEditForm || fromResolution <= 0 || toResolution <= 0) {
        ReportMidiTrackError(mdtk::kInternal);
        return 0;
    }
    if (fromResolution == toResolution) return 0;
    const int64_t a = fromResolution;
    const int64_t b = toResolution;
    int64_t carry = 0;
    int becameZero = 0;
    for (int32_t i = 0; i < count_; ++i) {
        MidiEvent* e = events_[i];
        const int64_t d = e->delta;
        const int64_t scaled = b * (carry + d) / a;
        carry = carry + d - a * scaled / b;
        e->delta = ClampTicks(scaled);
        if (e->kind != MidiKind::Note) continue;
        e->duration = ClampTicks(b * e->duration / a);
        if (e->duration == 0) {
            becameZero = 1;
            if (zeroDurationMode == 1) {
                e->duration = 1;
            } else {
                e->kind = MidiKind::Void;
            }
        }
    }
    Purge();
    return becameZero;
}

// Both walks below move chosen events of an instant to its front by exchange with the front
// position f. The rule re-examines the events between f and the moved event's old place;
// those were already found unmovable and keep their kind and (zero) delta, so only the event
// swapped into the old place needs another look. That keeps the walks linear.
int MidiTrack::OrderNonNotesFirst() {
    if (state_ != track_state::kPlayForm) {
        ReportMidiTrackError(mdtk::kInternal);
        return 0;
    }
    int32_t front = 0;
    int32_t i = 0;
    while (i < count_) {
        const MidiEvent* e = events_[i];
        if (e->delta != 0) front = i;
        if (e->delta == 0 && !IsNoteOnOrOff(*e) && !e->IsEndOfTrack()) {
            Swap(i, front);
            ++front;
            i = std::max(i, front);
            continue;
        }
        ++i;
    }
    return 1;
}

void MidiTrack::OrderSysExFirst() {
    int32_t front = 0;
    int32_t i = 0;
    while (i < count_) {
        const MidiEvent* e = events_[i];
        if (e->delta != 0) front = i;
        if (e->delta == 0 && e->IsSystemExclusive()) {
            Swap(i, front);
            ++front;
            i = std::max(i, front);
            continue;
        }
        ++i;
    }
}

// A note-off looks back through its instant for the nearest note-on and trades places with
// it, so a key released and struck at one tick is released first. The note-ons of the
// current instant are kept on a stack: the nearest one is always on top.
int MidiTrack::OrderNoteOffsFirst() {
    if (state_ != track_state::kPlayForm) {
        ReportMidiTrackError(mdtk::kInternal);
        return 0;
    }
    std::vector<int32_t> noteOns;
    for (int32_t i = 0; i < count_; ++i) {
        const MidiEvent* e = events_[i];
        if (e->delta != 0) noteOns.clear();
        if (e->kind == MidiKind::NoteOn) {
            noteOns.push_back(i);
        } else if (e->kind == MidiKind::NoteOff && !noteOns.empty()) {
            Swap(i, noteOns.back());
            noteOns.back() = i;
        }
    }
    return 1;
}

}  // namespace benirama
