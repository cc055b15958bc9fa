#pragma once
// One track: a table of owned events in time order (each delta counts from the event before)
// plus a byte buffer that holds the track's "MTrk" chunk while it is parsed or written.
// Invariants: 0 <= Count() <= EventCapacity() (capacity / 3 slots; the table grows by doubling
// up to that cap, so a small track holds a small table); a track in
// edit form holds no NoteOn/NoteOff events, one in play form no Note events.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "midi/MidiByteBuffer.h"
#include "midi/MidiEvent.h"

namespace benirama {

namespace track_state {
constexpr int32_t kNew = -1;
constexpr int32_t kRaw = 0;       // only the chunk bytes are valid
constexpr int32_t kPlayForm = 1;  // NoteOn / NoteOff pairs, as in a file
constexpr int32_t kEditForm = 2;  // one Note event with a duration per note
}  // namespace track_state

class MidiTrack : public MidiByteBuffer {
public:
    explicit MidiTrack(uint32_t capacity = kMidiCapacity);
    ~MidiTrack();

    int32_t Count() const { return count_; }
    int32_t State() const { return state_; }
    void SetState(int32_t state) { state_ = state; }
    int32_t EventCapacity() const { return slots_; }
    // The event at a position, or null outside 0..Count()-1.
    MidiEvent* Event(int32_t index) const;
    MidiEvent* Last() const { return count_ > 0 ? events_[count_ - 1] : nullptr; }
    // Absolute tick of every event, in table order.
    std::vector<int64_t> AbsoluteTicks() const;

    // Table operations. Positions are 0-based; results are the new position or -1.
    // A full table reports MDTK 0D000006 and drops the event.
    int32_t Append(std::unique_ptr<MidiEvent> event);
    // Mode 1 inserts after position index, mode 2 at position index; no delta changes.
    int32_t InsertAt(int32_t index, int mode, std::unique_ptr<MidiEvent> event);
    // Inserts at an absolute tick (the track is expected to end with End of Track): mode 2
    // before the events already at that tick, mode 1 after them.
    int32_t InsertAtTime(int32_t tick, std::unique_ptr<MidiEvent> event, int mode);
    // Removes an event; its delta goes to the following event, so no other time changes.
    int RemoveAt(int32_t index);
    // Exchanges two events; each position keeps its delta, so the time grid stays.
    int Swap(int32_t i, int32_t j);
    // Removes every Void event, carrying each delta to the next kept event.
    void Purge();
    // Removes (as RemoveAt) the first SysEx event of that classification; 1 when found.
    int RemoveFirstSysEx(uint32_t classification);
    // Makes room for that many events in the table (at most the cap); 1 when there is room.
    bool Reserve(int32_t slots);
    // Detaches every event (the caller owns them now); the track is left empty.
    std::vector<std::unique_ptr<MidiEvent>> TakeEvents();

    // Queries.
    std::optional<int32_t> TimeSignature() const;
    int32_t FirstChannel() const;
    // Value of the last master-volume SysEx, or -1; every such event after the first raises
    // the once-warning MDTK 0D000011.
    int32_t MasterVolume() const;
    // Copy in edit form of a track in edit form (MDTK 0D000001 and an empty copy otherwise).
    static std::unique_ptr<MidiTrack> CopyFrom(const MidiTrack& source,
                                               uint32_t capacity = kMidiCapacity);

    // Building operations on a track in edit form.
    void AddTempo(int32_t microsecondsPerQuarter);
    void AddProgramChange(int32_t channel, int32_t program);
    // Registered parameter 0 (pitch-bend sensitivity): CC101 0, CC100 0, CC6 semitones.
    void AddPitchBendRange(int32_t delta, int32_t channel, int32_t semitones);
    // Velocity 0 marks a placeholder that only carries time; dropped by ToPlayForm.
    void AddNote(int32_t channel, int32_t delta, int32_t note, int32_t velocity, int32_t duration);
    // A bend of 8192 + CentsToPitchBend(cents, divisor) inserted at tick after the events
    // already there.
    void AddPitchBendAt(double cents, int32_t divisor, int32_t channel, int32_t tick);
    void AddEndOfTrack(int32_t delta);
    void AddMasterVolume(int32_t volume, int32_t index);

    // Form conversions (MDTK 0D000001 and nothing done in the wrong state). Returns 1 on
    // success.
    int ToEditForm();
    int ToPlayForm();
    // Rescales deltas and durations from one resolution to another with a carry, so that
    // times never drift. Durations that become 0 become 1 (mode 1) or the note becomes Void
    // (mode 2). Returns whether any duration became 0.
    int Rescale(int32_t fromResolution, int32_t toResolution, int zeroDurationMode = 1);
    // Canonical order at each instant, applied before writing.
    int OrderNonNotesFirst();
    void OrderSysExFirst();
    int OrderNoteOffsFirst();

    // File chunks. ParseTrack builds a track (in play form) from the chunk at position of an
    // image of imageLength bytes; its Length() is the chunk size including the 8-byte header
    // (0 when the chunk could not be read).
    static std::unique_ptr<MidiTrack> ParseTrack(int32_t imageLength, int32_t position,
                                                 const uint8_t* image,
                                                 uint32_t capacity = kMidiCapacity);
    // Writes the chunk of a play-form track ending with End of Track into the track's buffer;
    // state 0 afterwards. Returns 0 (MDTK 0D000001, nothing written) otherwise.
    int WriteTrackChunk(const char id[4]);
    // The file bytes of one event (without its delta); returns their number.
    static int32_t EncodeEvent(MidiEvent& event, std::vector<uint8_t>& out);

    // One-at-a-time forms of the conversions, exactly as the table rules state them; the fast
    // conversions above must give the same table. ToPlayForm uses the stepwise form when a
    // track holds negative deltas, for which the time-sorted merge does not apply.
    int ToPlayFormStepwise();
    int ToEditFormStepwise();

private:
    template <typename Predicate>
    void RemoveWhere(Predicate remove);
    void ShiftUp(int32_t at);
    bool NoteOffTableFull(int32_t& reported);
    void MoveEndOfTrackLast();
    void PrepareNotesForPlay();
    void FinishEditForm();
    void ParseEvents(int32_t chunkSize);

    MidiEvent** events_ = nullptr;
    int32_t slots_ = 0;      // the cap
    int32_t allocated_ = 0;  // slots in events_
    int32_t count_ = 0;
    int32_t state_ = track_state::kNew;
};

// Absolute-time helpers shared by the engine: clamp a 64-bit tick count into an int32 field.
int32_t ClampTicks(int64_t ticks);

// Sets type, value (and for part messages the channel) of a SysEx event from its stored bytes.
void ClassifySystemExclusive(MidiEvent& event);

// The running-status byte of the reader. It is process-wide on purpose: a track (or a file)
// that begins with a data byte continues the status of the track read before it.
uint8_t ReaderRunningStatus();
void SetReaderRunningStatus(uint8_t status);

}  // namespace benirama
