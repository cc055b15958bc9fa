#include "score/ScoreToMidi.h"

#include <algorithm>
#include <vector>

#include "midi/MidiSequence.h"
#include "score/CSongData.h"
#include "support/Conversions.h"

namespace benirama {
namespace {

constexpr int32_t kSequenceCapacity = 0x60000;
constexpr int32_t kNoEvent = -4;
constexpr int32_t kVelocity = 64;

// One event of the track before it is laid out: a note (with its duration) or a bend.
struct TimedEvent {
    int64_t tick;
    bool isBend;
    int32_t note;
    int32_t velocity;
    int32_t duration;
    int32_t bendCents;
};

// The note pass: walks every slot of the song's cells and emits each event when the next one
// begins, so that its duration (its slots, holds and push-only slots) is known. The last
// pending event is emitted at the end of the walk.
void CollectNotes(const CSongData& song, int32_t q, std::vector<TimedEvent>& out) {
    int32_t current = kNoEvent;  // note of the sounding event, -1 for a rest
    int32_t second = kNoEvent;   // its second note
    int64_t start = 0;           // tick at which the sounding event began
    int64_t length = 0;          // ticks it has lasted so far

    auto emit = [&] {
        // Anything that is not a playable note number (a rest, or a value from a damaged file
        // that no MIDI data byte can carry) is a silent placeholder that carries the time.
        const bool playable = current >= 1 && current <= 127;
        const int32_t duration = static_cast<int32_t>(length) - q / 8;
        out.push_back({start, false, playable ? current : 0, playable ? kVelocity : 0, duration, 0});
        if (playable && second >= 1 && second <= 127) {
            out.push_back({start, false, second, kVelocity, duration, 0});
        }
    };

    const int32_t cells = song.SongCellCount();
    for (int32_t cellIndex = 0; cellIndex < cells; ++cellIndex) {
        ScoreCell cell = song.Cell(cellIndex);
        RepairCell(cell);
        const bool triplet = cell.slot[2] != SLOT_NONE;
        const int32_t step = triplet ? q / 6 : q / 4;
        const int slots = triplet ? 3 : 2;
        for (int s = 0; s < slots; ++s) {
            const int32_t v = cell.slot[s];
            const int32_t n = v % 256;          // keeps the sign: -1, -2, -3 stay
            const int32_t m = (v / 256) % 256;  // note2 of a note word
            if (n != SLOT_HOLD && n != SLOT_PUSH_ONLY) {
                if (current == kNoEvent) {
                    second = m;
                } else {
                    emit();
                    start += length;
                    length = 0;
                    second = m;
                }
                current = n;
            }
            length += step;
        }
    }
    if (current != kNoEvent && length != 0) emit();
}

// The bend pass: a bend for every push in slot 0, and a return to the centre at the pluck of
// every note, so no note starts at the bend of the one before. A delayed push (codes 5..7)
// bends a thirty-second note after its pluck, so it needs that centre bend too.
void CollectBends(const CSongData& song, int32_t q, std::vector<TimedEvent>& out) {
    const int32_t cells = song.SongCellCount();
    for (int32_t h = 0; h < cells; ++h) {
        NoteWord word;
        const int32_t note = song.DecodeSlot(h, 0, &word);
        const int64_t pluck = static_cast<int64_t>(h) * (q / 2);
        if (word.push != 0) {
            int32_t amount = word.push;
            int32_t offset = 0;
            if (word.push >= 5 && word.push <= 7) {
                amount = word.push - 4;
                offset = q / 8;
                if (note > 0) out.push_back({pluck, true, 0, 0, 0, 0});
            }
            out.push_back({pluck + offset, true, 0, 0, 0, amount * 100});
        } else if (note > 0) {
            out.push_back({pluck, true, 0, 0, 0, 0});
        }
    }
}

}  // namespace

std::unique_ptr<MidiSequence> BuildSongSequence(const CSongData& song, int32_t program,
                                                int32_t channel, int32_t tempo) {
    auto sequence = MidiSequence::CreateEmpty(kSequenceCapacity);
    MidiTrack& track = *sequence->Track();
    const int32_t q = sequence->Resolution();

    track.AddTempo(BpmToTempo(tempo));
    track.AddProgramChange(channel, program);
    track.AddPitchBendRange(0, channel, kBendRangeSemitones);

    std::vector<TimedEvent> events;
    CollectNotes(song, q, events);
    CollectBends(song, q, events);
    // Every event sits at the tick computed for it; at one tick the notes come first and the
    // bend after them, in the order each pass produced them.
    std::stable_sort(events.begin(), events.end(),
                     [](const TimedEvent& a, const TimedEvent& b) { return a.tick < b.tick; });

    int64_t lastTick = 0;
    for (const TimedEvent& e : events) {
        const int32_t delta = ClampTicks(e.tick - lastTick);
        lastTick = e.tick;
        if (!e.isBend) {
            track.AddNote(channel, delta, e.note, e.velocity, e.duration);
            continue;
        }
        auto bend = std::make_unique<MidiEvent>(delta);
        bend->kind = MidiKind::PitchBend;
        bend->channel = channel;
        bend->SetPitchBend(8192 + CentsToPitchBend(e.bendCents, kPushBendDivisor));
        track.Append(std::move(bend));
    }
    track.AddEndOfTrack(0);
    return sequence;
}

int ConvertSongToMidi(const std::string& path, int32_t program, int32_t channel, int32_t tempo,
                      const CSongData& song, FileSync sync) {
    auto sequence = BuildSongSequence(song, program, channel, tempo);
    return sequence->Save(path, 0, sync);
}

}  // namespace benirama
