/*
 * Turns a Standard MIDI File image into a sequence with one track and writes it back. Loading
 * reads the file into the image buffer, tries the format-0 header and track, and otherwise builds
 * an empty edit-form track that the format-1 reader fills. Saving goes through Serialize, which
 * puts the header and track chunk into the image and drops the track, and then parses that image
 * back, so the track the caller sees after a save is the one that was written. The state field
 * (raw, play form, edit form) decides which conversions and saves are allowed.
 */
#include "midi/MidiSequence.h"

#include <cmath>
#include <cstring>

#include "midi/MidiDiagnostics.h"
#include "midi/MidiFormat1File.h"
#include "support/Diagnostics.h"
#include "support/Files.h"

namespace benirama {
namespace {

constexpr int32_t kHeaderSize = 14;

// True only when all four tag bytes lie inside the image; the 64-bit sum keeps at + 4 from
// overflowing near INT32_MAX.
bool HasTag(const uint8_t* bytes, int32_t length, int32_t at, const char* tag) {
    return at >= 0 && static_cast<int64_t>(at) + 4 <= length && std::memcmp(bytes + at, tag, 4) == 0;
}

int32_t ReadBigEndian16(const uint8_t* p) {
    return (p[0] << 8) | p[1];
}

}  // namespace

int ReadMidiImageFile(const std::string& path, uint32_t capacity, std::vector<uint8_t>& data) {
    // One byte more than the capacity is read, so a count of capacity + 1 shows that the file is
    // too large rather than exactly full.
    data.assign(static_cast<size_t>(capacity) + 1, 0);
    int32_t count = 0;
    if (!ReadFileUpTo(path, data.data(), count, static_cast<int32_t>(data.size()))) {
        data.clear();
        return 0;
    }
    data.resize(static_cast<size_t>(count));
    return 1;
}

MidiSequence::MidiSequence(uint32_t capacity) : MidiByteBuffer(capacity) {}

MidiSequence::~MidiSequence() {
    // A copy that is still being played is stopped before it goes.
    DestroyPlayCopy();
}

std::unique_ptr<MidiSequence> MidiSequence::CreateEmpty(uint32_t capacity) {
    auto sequence = std::make_unique<MidiSequence>(capacity);
    sequence->resolution_ = kBuildResolution;
    sequence->state_ = sequence_state::kEditForm;
    sequence->track_ = std::make_unique<MidiTrack>(capacity);
    sequence->track_->SetState(track_state::kEditForm);
    return sequence;
}

std::unique_ptr<MidiSequence> MidiSequence::Load(const std::string& path, uint32_t capacity) {
    std::vector<uint8_t> data;
    ReadMidiImageFile(path, capacity, data);
    return LoadImage(data.data(), data.size(), capacity, path.c_str(), true);
}

std::unique_ptr<MidiSequence> MidiSequence::LoadFromMemory(const uint8_t* data, size_t size,
                                                           uint32_t capacity,
                                                           const char* pathForReports) {
    return LoadImage(data, size, capacity, pathForReports, true);
}

// Format 0 first; anything else goes to the format-1 reader, which reads a file that is not
// format 1 through this function again with the fallback switched off, so the two readers
// call each other once at most.
std::unique_ptr<MidiSequence> MidiSequence::LoadImage(const uint8_t* data, size_t size,
                                                      uint32_t capacity, const char* path,
                                                      bool format1Fallback) {
    auto sequence = std::make_unique<MidiSequence>(capacity);
    ResetFormat0Warnings();
    // The size is only reported here; loading carries on with the same bytes.
    if (size > sequence->Capacity()) ReportGeneralError(gene::kTooLarge, path);
    if (data) sequence->Assign(data, size);
    // ReadFormat0Header reads from position, so it must start at the front of the image.
    sequence->position = 0;
    sequence->state_ = sequence_state::kRaw;

    if (sequence->ReadFormat0Header(0)) {
        // The track chunk is parsed from just past the 14-byte header; it arrives in play form, so
        // the sequence is marked play form before being turned into edit form.
        sequence->track_ = MidiTrack::ParseTrack(sequence->Length(), kHeaderSize, sequence->View(), capacity);
        sequence->state_ = sequence_state::kPlayForm;
        sequence->ToEditForm();
        return sequence;
    }
    // Reached for format 1, for a foreign file and for an empty one; the sequence gets an empty
    // edit-form track for the format-1 reader to merge into.
    sequence->track_ = std::make_unique<MidiTrack>(capacity);
    sequence->track_->SetState(track_state::kEditForm);
    // The format-1 reader calls back into LoadImage with false, which stops the two readers from
    // calling each other without end.
    if (format1Fallback) {
        MidiFormat1File reader(capacity);
        reader.LoadImage(data, size, path);
        reader.MergeInto(*sequence);
    }
    sequence->state_ = sequence_state::kEditForm;
    return sequence;
}

int MidiSequence::ReadFormat0Header(int report) {
    const int32_t length = Length();
    if (length <= 0 || position < 0) return 0;
    const uint8_t* bytes = View();
    if (!HasTag(bytes, length, position, "MThd")) {
        // Two chances to find "MThd": at position, or 128 bytes later behind a MacBinary header.
        if (!HasTag(bytes, length, position + 128, "MThd")) {
            if (report) ReportFormat0Error(m0dt::kNotMidi);
            return 0;
        }
        // A MacBinary header in front of the file.
        uint8_t* writable = Bytes();
        // Shifts the rest of the image down over the 128-byte prefix, so every later offset is the
        // same as in a file without one.
        std::memmove(writable + position, writable + position + 128, static_cast<size_t>(length - position - 128));
        SetLength(length - 128);
        bytes = writable;
    }
    if (static_cast<int64_t>(position) + kHeaderSize > Length()) {
        if (report) ReportFormat0Error(m0dt::kNotMidi);
        return 0;
    }
    const uint8_t* header = bytes + position;
    // Header words are big-endian: offset 8 is the format (0 required), offset 10 the track count
    // (1 required) and offset 12 the ticks per quarter note.
    if (ReadBigEndian16(header + 8) != 0) {
        if (report) ReportFormat0Error(m0dt::kNotFormat0);
        return 0;
    }
    if (ReadBigEndian16(header + 10) != 1) {
        if (report) ReportFormat0Error(m0dt::kTrackCount);
        return 0;
    }
    resolution_ = ReadBigEndian16(header + 12);
    // Leaves position at the first byte after the header, where the track chunk starts.
    position += kHeaderSize;
    return 1;
}

std::unique_ptr<MidiSequence> MidiSequence::Copy(const MidiSequence& source) {
    // The copy always has the default capacity, whatever the source's capacity is.
    auto copy = std::make_unique<MidiSequence>(kMidiCapacity);
    copy->resolution_ = source.resolution_;
    copy->state_ = source.state_;
    if (!source.track_) return copy;
    if (source.track_->State() == track_state::kPlayForm) {
        // A play-form track is copied as it stands; CopyFrom takes only edit form.
        copy->track_ = std::make_unique<MidiTrack>(kMidiCapacity);
        for (int32_t i = 0; i < source.track_->Count(); ++i) {
            // Each event is cloned, so the copy shares no events with the source.
            copy->track_->Append(source.track_->Event(i)->Clone());
        }
        copy->track_->SetState(track_state::kPlayForm);
    } else {
        copy->track_ = MidiTrack::CopyFrom(*source.track_, kMidiCapacity);
    }
    return copy;
}

int MidiSequence::ToPlayForm() {
    if (state_ != sequence_state::kEditForm || !track_) {
        ReportFormat0Error(m0dt::kInternal);
        return 0;
    }
    if (!track_->ToPlayForm()) return 0;
    state_ = sequence_state::kPlayForm;
    return 1;
}

int MidiSequence::ToEditForm() {
    if (state_ != sequence_state::kPlayForm || !track_) {
        ReportFormat0Error(m0dt::kInternal);
        return 0;
    }
    if (!track_->ToEditForm()) return 0;
    state_ = sequence_state::kEditForm;
    return 1;
}

int MidiSequence::SetResolution(int32_t ticksPerQuarter) {
    if (ticksPerQuarter <= 0 || !track_) {
        ReportMidiTrackError(mdtk::kInternal);
        return 0;
    }
    if (ticksPerQuarter == resolution_) return 1;
    // A sequence without a usable resolution has nothing to rescale from.
    if (resolution_ > 0) {
        if (track_->State() != track_state::kEditForm) {
            ReportMidiTrackError(mdtk::kInternal);
            return 0;
        }
        // Rescaling from the old resolution to the new one with carry on (the final 1), as the
        // header describes; a track that is not in edit form is refused before anything changes.
        track_->Rescale(resolution_, ticksPerQuarter, 1);
    }
    resolution_ = ticksPerQuarter;
    return 1;
}

int32_t MidiSequence::MeasureLength() const {
    constexpr int32_t kDefaultMeasure = 384;
    if (!track_ || resolution_ == 0) return kDefaultMeasure;
    const std::optional<int32_t> signature = track_->TimeSignature();
    if (!signature || *signature == 0) return kDefaultMeasure;
    // The signature packs numerator * 256 + denominator, the denominator being the note value
    // itself: 3/4 is 772, giving 3 and 4.
    const int32_t numerator = *signature / 256;
    const int32_t denominator = *signature % 256;
    if (denominator <= 0 || numerator <= 0) return kDefaultMeasure;
    // Ticks per measure are 4 / denominator * numerator quarters: 3/4 at 960 gives 1 * 3 * 960 =
    // 2880, and 6/8 at 96 gives 0.5 * 6 * 96 = 288.
    const double ticks = std::trunc(4.0 / denominator * numerator * resolution_);
    // Also catches NaN and results below one tick, which fall back to 384.
    if (!(ticks >= 1.0 && ticks <= 2147483647.0)) return kDefaultMeasure;
    return static_cast<int32_t>(ticks);
}

int MidiSequence::Serialize(int orderFlag) {
    if (state_ != sequence_state::kPlayForm) ReportFormat0Error(m0dt::kInternal);
    uint8_t* bytes = Bytes();
    if (!bytes || Capacity() < static_cast<uint32_t>(kHeaderSize)) return 0;
    // Format 0, one track, header length 6, resolution stored big-endian in the last two bytes.
    const uint8_t header[kHeaderSize] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1,
                                         static_cast<uint8_t>(resolution_ >> 8),
                                         static_cast<uint8_t>(resolution_)};
    std::memcpy(bytes, header, kHeaderSize);
    SetLength(kHeaderSize);
    int written = 0;
    if (track_) {
        // Canonical order at each tick is applied only in play form with order flag 0: non-notes
        // first, then SysEx, then note-offs ahead of note-ons.
        if (orderFlag == 0 && track_->State() == track_state::kPlayForm) {
            track_->OrderNonNotesFirst();
            track_->OrderSysExFirst();
            track_->OrderNoteOffsFirst();
        }
        if (track_->WriteTrackChunk("MTrk")) {
            // The track chunk has to fit behind the header in this image; if it does not, written
            // stays 0 and only the header is left.
            if (static_cast<int64_t>(track_->Length()) + kHeaderSize <= Capacity()) {
                std::memcpy(bytes + kHeaderSize, track_->Bytes(), static_cast<size_t>(track_->Length()));
                SetLength(kHeaderSize + track_->Length());
                written = 1;
            } else {
                ReportMidiTrackError(mdtk::kAppendFailed);
            }
        }
    }
    // The track is dropped whether or not the chunk was written, so the sequence always ends raw
    // with position 0.
    track_.reset();
    state_ = sequence_state::kRaw;
    position = 0;
    return written;
}

int MidiSequence::SaveParsedBack(const std::string& path, int orderFlag, FileSync sync) {
    const int serialized = Serialize(orderFlag);
    const int saved = SaveFile(path, sync);
    // The track is parsed again from the image just written, so any event pointers held before the
    // save point at destroyed events.
    track_ = MidiTrack::ParseTrack(Length(), kHeaderSize, View(), Capacity());
    state_ = sequence_state::kPlayForm;
    // 1 only when the chunk was written and the file was saved.
    return serialized && saved ? 1 : 0;
}

int MidiSequence::Save(const std::string& path, int orderFlag, FileSync sync) {
    switch (state_) {
    case sequence_state::kEditForm: {
        if (!ToPlayForm()) return 0;
        // An edit-form save always uses order flag 0 and the caller's flag is not used; the
        // sequence goes back to edit form afterwards.
        const int saved = SaveParsedBack(path, 0, sync);
        ToEditForm();
        return saved;
    }
    case sequence_state::kPlayForm:
        return SaveParsedBack(path, orderFlag, sync);
    case sequence_state::kRaw:
        // A raw sequence has no track, so its image is written as it stands.
        return SaveFile(path, sync);
    default:
        ReportFormat0Error(m0dt::kInternal);
        return 0;
    }
}

}  // namespace benirama
