/*
 * Reads a MIDI file image into one edit-form track per track chunk and later merges those tracks
 * into the single track of a sequence. LoadImage copies the image into the byte buffer, checks the
 * header and parses the chunks one after another; an image that fails a check is loaded as a
 * format-0 sequence instead and its events are split into 17 tracks. Either route then adds a
 * master volume when no track has one. MergeInto requires state 2, set when a route succeeds,
 * moves all events out of the tracks and interleaves them by time, leaving the reader without
 * tracks.
 */
#include "midi/MidiFormat1File.h"

#include <algorithm>
#include <cstring>

#include "midi/MidiDiagnostics.h"
#include "midi/MidiSequence.h"
#include "support/Conversions.h"

namespace benirama {
namespace {

constexpr int32_t kHeaderSize = 14;
constexpr int32_t kSplitTracks = 17;  // metas, then one per channel (system exclusive with channel 0)

// Two bytes, high byte first, as the header stores its 16-bit fields.
int32_t ReadBigEndian16(const uint8_t* p) {
    return (p[0] << 8) | p[1];
}

}  // namespace

MidiFormat1File::MidiFormat1File(uint32_t capacity)
    : MidiByteBuffer(capacity), trackCapacity_(capacity) {}

MidiFormat1File::~MidiFormat1File() = default;

MidiTrack* MidiFormat1File::TrackAt(int32_t index) const {
    return index >= 0 && index < TrackCount() ? tracks_[static_cast<size_t>(index)].get() : nullptr;
}

int MidiFormat1File::Load(const std::string& path, uint32_t capacity) {
    (void)capacity;
    std::vector<uint8_t> data;
    ReadMidiImageFile(path, Capacity(), data);
    return LoadImage(data.data(), data.size(), path.c_str());
}

int MidiFormat1File::LoadImage(const uint8_t* data, size_t size, const char* pathForReports) {
    // Warnings, tracks and state start over, so the reader holds nothing from an earlier load.
    ResetFormat1Warnings();
    tracks_.clear();
    state_ = 0;
    // An oversized image leaves the buffer empty, so the header check below fails and the format-0
    // route takes over.
    if (size > Capacity()) {
        ReportFormat1Error(m1dt::kTooLarge);
        SetLength(0);
    } else if (data) {
        Assign(data, size);
    } else {
        SetLength(0);
    }

    bool format1 = false;
    int32_t announced = 0;
    // The one-pass loop lets each failed check break out to the same non-format-1 route.
    do {
        int32_t length = Length();
        if (!(length >= 4 && std::memcmp(View(), "MThd", 4) == 0) &&
            !(length >= 132 && StripPrefixedHeader(Bytes(), "MThd", length))) {
            ReportFormat1Error(m1dt::kNotMidi);
            break;
        }
        SetLength(length);
        if (Length() < kHeaderSize) {
            ReportFormat1Error(m1dt::kNotMidi);
            break;
        }
        // After the four-byte tag and the four-byte chunk length the header holds the format at
        // offset 8, the track count at 10 and the resolution at 12.
        if (ReadBigEndian16(View() + 8) != 1) {
            ReportFormat1Error(m1dt::kNotFormat1);
            break;
        }
        announced = ReadBigEndian16(View() + 10);
        // A count of 64 or more is reported and only 32 chunks are read; 100 announced tracks give
        // 32.
        if (announced >= 64) {
            ReportFormat1Error(m1dt::kTrackCount);
            announced = 32;
        }
        resolution_ = ReadBigEndian16(View() + 12);
        format1 = true;
    } while (false);

    if (format1) {
        // The first track chunk starts right after the 14-byte header.
        position = kHeaderSize;
        for (int32_t k = 0; k < announced; ++k) {
            if (position >= Length()) {
                ReportFormat1Error(m1dt::kGeneral);
                break;
            }
            ResetFormat1TrackWarnings();
            // The parsed track's Length is the size of the chunk it consumed, which is what moves
            // position to the next chunk.
            auto track = MidiTrack::ParseTrack(Length(), position, View(), trackCapacity_);
            const int32_t chunkSize = track->Length();
            tracks_.push_back(std::move(track));
            // A chunk that could not be read gives no way to find the next one.
            if (chunkSize == 0) break;
            position += chunkSize;
        }
        // State 1 marks the conversion of the parsed tracks to edit form; 2 means they are ready
        // to merge.
        state_ = 1;
        for (auto& track : tracks_) track->ToEditForm();
        state_ = 2;
    } else {
        // This route loads the caller's data as given rather than the buffer's copy.
        auto sequence = MidiSequence::LoadImage(data, size, Capacity(), pathForReports, false);
        SplitFormat0(*sequence);
    }
    AddMissingMasterVolume();
    // The return tells only which route was taken; the tracks may hold data either way.
    return format1 ? 1 : 0;
}

// Metas go to track 0, system exclusive to track 1 and channel c to track c + 1, each event
// re-timed against the previous event of its new track; End of Track closes every track.
void MidiFormat1File::SplitFormat0(const MidiSequence& sequence) {
    // On this error the state stays 0 from LoadImage, so a later MergeInto refuses to run.
    if (sequence.State() != sequence_state::kEditForm || !sequence.Track()) {
        ReportFormat1Error(m1dt::kInternal);
        return;
    }
    resolution_ = sequence.Resolution();
    // Absolute time of the last event placed in each track, from which each copy's new delta is
    // taken.
    int64_t lastTick[kSplitTracks] = {};
    for (int32_t k = 0; k < kSplitTracks; ++k) {
        tracks_.push_back(std::make_unique<MidiTrack>(trackCapacity_));
        tracks_.back()->SetState(track_state::kEditForm);
    }
    const MidiTrack& source = *sequence.Track();
    int64_t time = 0;
    for (int32_t i = 0; i < source.Count(); ++i) {
        const MidiEvent& e = *source.Event(i);
        time += e.delta;
        if (e.IsEndOfTrack()) {
            for (int32_t k = 0; k < kSplitTracks; ++k) {
                auto end = e.Clone();
                // An End of Track at time 960 gets delta 480 on a track whose last event was at
                // 480, and 960 on a track that got nothing before.
                end->delta = ClampTicks(time - lastTick[k]);
                lastTick[k] = time;
                tracks_[static_cast<size_t>(k)]->Append(std::move(end));
            }
            continue;
        }
        // Metas and events with a channel outside 0..15 stay on track 0.
        int32_t k = 0;
        if (e.IsSystemExclusive()) {
            k = 1;
        } else if (e.kind != MidiKind::Meta && e.channel >= 0 && e.channel <= 15) {
            k = e.channel + 1;
        }
        auto copy = e.Clone();
        // ClampTicks narrows the 64-bit time difference to a delta.
        copy->delta = ClampTicks(time - lastTick[k]);
        lastTick[k] = time;
        tracks_[static_cast<size_t>(k)]->Append(std::move(copy));
    }
    state_ = 2;
}

void MidiFormat1File::AddMissingMasterVolume() {
    if (tracks_.empty()) return;
    bool found = false;
    for (const auto& track : tracks_) {
        // A negative MasterVolume means the track has none; each further track that has one is
        // reported.
        if (track->MasterVolume() < 0) continue;
        if (found) ReportFormat1Error(m1dt::kSeveralMasterVolumes);
        found = true;
    }
    if (found) return;
    // The volume goes to the first track with a channel event, or to track 0 when no track has
    // one.
    size_t target = 0;
    for (size_t k = 0; k < tracks_.size(); ++k) {
        if (tracks_[k]->FirstChannel() != kNoChannel) {
            target = k;
            break;
        }
    }
    tracks_[target]->AddMasterVolume(127, 0);
}

int MidiFormat1File::MergeInto(MidiSequence& destination) {
    // State 2 is set only by a successful load, so a reader that failed to load or was already
    // merged is refused.
    if (state_ != 2) {
        ReportFormat1Error(m1dt::kInternal);
        return 0;
    }
    // The resolution is copied even when there are no tracks to merge.
    destination.SetResolutionValue(resolution_);
    if (tracks_.empty()) {
        ReportMidiTrackError(mdtk::kTrack);
        return 0;
    }
    // The tracks are consumed, so their events move instead of being copied.
    std::vector<std::vector<std::unique_ptr<MidiEvent>>> queues;
    std::vector<size_t> next(tracks_.size(), 0);
    size_t total = 0;
    for (auto& track : tracks_) {
        queues.push_back(track->TakeEvents());
        total += queues.back().size();
    }
    MidiTrack& target = *destination.Track();
    // The extra slot is for the End of Track that is appended at the end.
    target.Reserve(static_cast<int32_t>(std::min<size_t>(total + 1, static_cast<size_t>(target.EventCapacity()))));
    // Only one End of Track stays, at the very end: one that something follows is dropped and
    // its delta goes on to that next event.
    std::unique_ptr<MidiEvent> pendingEnd;
    int64_t carry = 0;
    bool full = false;
    // A pending End of Track hands its delta on: one with delta 10 followed by an event with delta
    // 5 becomes that event with delta 15. An event that finds the track full is dropped and only
    // flagged.
    auto emit = [&](std::unique_ptr<MidiEvent> e) {
        if (pendingEnd) {
            carry += pendingEnd->delta;
            pendingEnd.reset();
        }
        e->delta = ClampTicks(carry + e->delta);
        carry = 0;
        if (e->IsEndOfTrack()) {
            pendingEnd = std::move(e);
        } else if (target.Count() < target.EventCapacity()) {
            target.Append(std::move(e));
        } else {
            full = true;
        }
    };
    // Each round looks only at the head of each queue; every head delta counts from the time
    // already emitted, so the smallest one is the next moment.
    for (;;) {
        size_t active = 0;
        size_t only = 0;
        int32_t smallest = 0;
        for (size_t k = 0; k < queues.size(); ++k) {
            if (next[k] >= queues[k].size()) continue;
            const int32_t delta = queues[k][next[k]]->delta;
            if (active == 0 || delta < smallest) smallest = delta;
            only = k;
            ++active;
        }
        if (active == 0) break;
        // With one queue left its deltas are already relative to the last emitted event, so the
        // rest goes out as it is.
        if (active == 1) {
            while (next[only] < queues[only].size()) emit(std::move(queues[only][next[only]++]));
            continue;
        }
        bool first = true;
        for (size_t k = 0; k < queues.size(); ++k) {
            if (next[k] >= queues[k].size()) continue;
            MidiEvent& e = *queues[k][next[k]];
            if (e.delta == smallest) {
                // Heads at the smallest delta go out in track order, the first carrying the time
                // step and the rest 0; other heads lose that step, so A at 10 and B at 30 emit A
                // with 10 and leave B at 20.
                e.delta = first ? smallest : 0;
                first = false;
                emit(std::move(queues[k][next[k]++]));
            } else {
                e.delta = ClampTicks(static_cast<int64_t>(e.delta) - smallest);
            }
        }
    }
    // The tracks are empty after TakeEvents, and clearing them leaves the reader with nothing to
    // merge again.
    tracks_.clear();
    if (pendingEnd) {
        pendingEnd->delta = ClampTicks(carry + pendingEnd->delta);
        target.Append(std::move(pendingEnd));
    }
    if (full) ReportMidiTrackError(mdtk::kTooMuchData);
    // Every merged track gets a final End of Track, even when none of the source tracks had one.
    if (!target.Last() || !target.Last()->IsEndOfTrack()) target.AddEndOfTrack(0);
    target.SetState(track_state::kEditForm);
    return 1;
}

}  // namespace benirama
