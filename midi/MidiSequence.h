#pragma once
// A song in memory: the image of a Standard MIDI File plus its single track. In state 0 only
// the image is valid (no track); in state 1 the track is in play form, in state 2 in edit
// form. Load always ends in state 2 with a track (possibly empty), whatever the input.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "midi/MidiByteBuffer.h"
#include "midi/MidiTrack.h"
#include "midi/PlaybackCallbacks.h"

namespace benirama {

namespace sequence_state {
constexpr int32_t kRaw = 0;
constexpr int32_t kPlayForm = 1;
constexpr int32_t kEditForm = 2;
}  // namespace sequence_state

constexpr int32_t kBuildResolution = 960;  // ticks per quarter note of a new sequence
constexpr int32_t kPlayResolution = 96;    // ticks per quarter note of a play copy

class MidiSequence : public MidiByteBuffer {
public:
    // A raw sequence (state 0, no track) with an image buffer of that capacity.
    explicit MidiSequence(uint32_t capacity = kMidiCapacity);
    ~MidiSequence();

    // Resolution 960, state 2, one empty track in edit form.
    static std::unique_ptr<MidiSequence> CreateEmpty(uint32_t capacity = kMidiCapacity);
    // Reads a Standard MIDI File of format 0 or 1 (a 128-byte MacBinary prefix is skipped);
    // faults are reported and repaired. A missing, empty or foreign file gives a sequence in
    // state 2 with a track that holds at most a master volume and End of Track.
    static std::unique_ptr<MidiSequence> Load(const std::string& path,
                                              uint32_t capacity = kMidiCapacity);
    // Load from bytes in memory; Load reads the file and calls this. An image larger than the
    // capacity is reported and only its first capacity bytes are looked at.
    static std::unique_ptr<MidiSequence> LoadFromMemory(const uint8_t* data, size_t size,
                                                        uint32_t capacity = kMidiCapacity,
                                                        const char* pathForReports = nullptr);
    // A sequence of capacity 393216 with the source's resolution, state and a copy of its
    // track; no play copy.
    static std::unique_ptr<MidiSequence> Copy(const MidiSequence& source);

    // Writes a format-0 file with one track (order flag 0: canonical order at each tick).
    // Afterwards the sequence is in the state it had (1 or 2), its track parsed back from the
    // written bytes: event pointers held before the call are no longer valid. Returns 1 when
    // the file and the track were written. FileSync::kFast suits files made again before each
    // use, such as the one written for playback.
    int Save(const std::string& path, int orderFlag = 0, FileSync sync = FileSync::kDurable);
    // State 1 to state 0: header and track chunk in the image, the track destroyed.
    int Serialize(int orderFlag = 0);
    // Checks the format-0 header at the current position and takes the resolution; with
    // report 0 nothing is reported. Skips a 128-byte prefix in front of "MThd".
    int ReadFormat0Header(int report);

    int ToPlayForm();
    int ToEditForm();
    // Rescales the track (edit form) to a new resolution, with the carry that keeps times
    // from drifting; notes that would last 0 ticks last 1.
    int SetResolution(int32_t ticksPerQuarter);
    // Ticks of one measure from the first time signature; 384 without one.
    int32_t MeasureLength() const;

    int32_t Resolution() const { return resolution_; }
    int32_t State() const { return state_; }
    MidiTrack* Track() const { return track_.get(); }
    void SetTrack(std::unique_ptr<MidiTrack> track) { track_ = std::move(track); }
    void SetResolutionValue(int32_t resolution) { resolution_ = resolution; }
    void SetStateValue(int32_t state) { state_ = state; }

    // Plays the sequence (edit form) on the embedded synthesizer: a play copy at 96 ticks per
    // quarter in play form, with fromFirstNote 1 cut by the whole measures before the first
    // note, is played by the playback thread. Waits for a playback that still runs (asking it
    // to stop after 5 s, giving up after 10 s) and returns once the new one has its player;
    // 0 when it could not start, the end callback having run. One playback at a time in the
    // process. UI thread.
    int Play(PlaybackEndCallback endCallback, PlaybackEventCallback eventCallback,
             int fromFirstNote, int loop);
    // Ends the running playback (the one of any sequence) and waits for its thread, then
    // destroys this sequence's play copy; returns 1. From the UI thread, or from the end
    // callback on the playback thread.
    int Stop();
    // Starts the playback thread on this sequence (play form). startTick is the tick of the
    // untrimmed song where it begins; startPosition (ticks, 0 = the beginning) first restores
    // the channel state the song has there; endTick -1 plays to the end. With deleteWhenDone
    // 1 the engine owns this object (made with new) and deletes it at the end. UI thread.
    int StartThread(PlaybackEndCallback endCallback, PlaybackEventCallback eventCallback,
                    int32_t startTick, int deleteWhenDone, int32_t startPosition,
                    int32_t endTick, int loop);
    // Moves the events of the whole measures before the first note-on (play form) to tick 0
    // and returns the ticks cut.
    int32_t TrimToFirstNote();

    // The copy being played (96 ticks per quarter, play form). Replacing or destroying it
    // first stops the playback when that copy is being played.
    MidiSequence* PlayCopy() const { return playCopy_.get(); }
    void SetPlayCopy(std::unique_ptr<MidiSequence> copy);
    void DestroyPlayCopy();

private:
    static std::unique_ptr<MidiSequence> LoadImage(const uint8_t* data, size_t size,
                                                   uint32_t capacity, const char* path,
                                                   bool format1Fallback);
    int SaveParsedBack(const std::string& path, int orderFlag, FileSync sync);

    int32_t resolution_ = kBuildResolution;
    int32_t state_ = sequence_state::kRaw;
    std::unique_ptr<MidiSequence> playCopy_;
    std::unique_ptr<MidiTrack> track_;

    friend class MidiFormat1File;
};

// Reads at most capacity + 1 bytes of a file into data, so that a file larger than the
// capacity can be told apart. GENE 01000007 with the path when it cannot be opened (data is
// then empty and 0 returned).
int ReadMidiImageFile(const std::string& path, uint32_t capacity, std::vector<uint8_t>& data);

}  // namespace benirama
