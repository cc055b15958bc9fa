#pragma once
// The reader of format-1 files, used only while loading: it parses every track chunk into a
// track of its own (at most 63), and merges them into the single track of a sequence. A file
// that is not format 1 is read as format 0 and split by channel instead, so the merge always
// has tracks to work on.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "midi/MidiByteBuffer.h"
#include "midi/MidiTrack.h"

namespace benirama {

class MidiSequence;

class MidiFormat1File : public MidiByteBuffer {
public:
    static constexpr int32_t kMaxTracks = 63;

    explicit MidiFormat1File(uint32_t capacity = kMidiCapacity);
    ~MidiFormat1File();

    // Reads the file at path (Load) or an image in memory (LoadImage). Always ends with the
    // tracks in edit form (state 2); returns 1 when the image was a format-1 file.
    int Load(const std::string& path, uint32_t capacity = kMidiCapacity);
    int LoadImage(const uint8_t* data, size_t size, const char* pathForReports = nullptr);

    // Merges all tracks into the destination's track, events of equal time alternating one
    // per track in track order, and copies the resolution. The reader's tracks are used up.
    int MergeInto(MidiSequence& destination);

    int32_t Resolution() const { return resolution_; }
    int32_t State() const { return state_; }
    int32_t TrackCount() const { return static_cast<int32_t>(tracks_.size()); }
    MidiTrack* TrackAt(int32_t index) const;

private:
    void SplitFormat0(const MidiSequence& sequence);
    void AddMissingMasterVolume();

    uint32_t trackCapacity_;
    int32_t resolution_ = 0;
    int32_t state_ = 0;
    std::vector<std::unique_ptr<MidiTrack>> tracks_;
};

}  // namespace benirama
