// Reading and writing one track chunk. The reader trusts no length: every byte it reads is
// checked against the end of the chunk, and a length or variable-length quantity that points
// past it ends the chunk with MDTK 0D000001.

#include <atomic>
#include <cstring>

#include "midi/MidiDiagnostics.h"
#include "midi/MidiTrack.h"
#include "support/Conversions.h"

namespace benirama {
namespace {

// The running status is shared by every parse in the process. ParseTrack does not reset it, so a
// chunk that starts without a status byte continues the status left by the track parsed before,
// unless a caller sets it with SetReaderRunningStatus.
std::atomic<uint8_t> runningStatus{0};

// These are negative so they cannot be taken for an event size, which is at least 2 for every
// decoded kind.
constexpr int32_t kUnrecognised = -1;
constexpr int32_t kPastChunk = -2;

// Reads four bytes. ParseTrack calls it only after checking that the eight-byte header lies inside
// the image.
uint32_t ReadBigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// A variable-length quantity of at most four bytes starting at pos; returns its size, or 0
// when it runs past end or is longer than four bytes.
int ReadQuantity(const uint8_t* bytes, int32_t pos, int32_t end, int32_t& value) {
    int64_t v = 0;
    for (int n = 1; n <= 4; ++n) {
        // This is checked before each byte, so a quantity cut off by the chunk end yields 0
        // instead of reading past it.
        if (pos >= end) return 0;
        const uint8_t b = bytes[pos++];
        if ((b & 0x80) == 0) {
            value = static_cast<int32_t>(v + b);
            return n;
        }
        // Subtracting 128 removes the continuation bit, and multiplying by 128 makes room for the
        // next seven bits. For example, bytes 81 00 give v = 128, then value 128 and size 2.
        v = (v + b - 128) * 128;
    }
    // A fifth continuation byte is refused in the same way as a truncated quantity.
    return 0;
}

// Compares the stored bytes from index from onward; a mismatch, or reaching the bound before the
// pattern ends, gives false.
bool SameBytes(const MidiEvent& e, int32_t from, std::initializer_list<uint8_t> expected) {
    int32_t i = from;
    for (uint8_t b : expected) {
        if (i >= e.Length() + 8 || e.Data()[i] != b) return false;
        ++i;
    }
    return true;
}

// Gives 0 when the event holds no data or the index is past the bound, so the classifier can probe
// fixed offsets of any message.
uint8_t ByteAt(const MidiEvent& e, int32_t i) {
    return e.HasData() && i < e.Length() + 8 ? e.Data()[i] : 0;
}

// Called only for statuses 0x80 to 0xEF, so the default branch is 0xE0, pitch bend.
void DecodeChannel(MidiEvent& e, uint8_t status, uint8_t d1, uint8_t d2) {
    e.channel = status & 0x0F;
    switch (status & 0xF0) {
    case 0x90:
    case 0x80:
        // A note-on with velocity 0 is read as a note-off, so 90 3C 00 becomes NoteOff on channel
        // 0 for note 60.
        e.kind = (status & 0xF0) == 0x90 && d2 != 0 ? MidiKind::NoteOn : MidiKind::NoteOff;
        e.data1 = d1;
        e.velocity = d2;
        // A note number with its high bit set is kept as a silent note 0, with a warning rather
        // than an error.
        if (d1 > 127) {
            WarnMidiTrackOnce(mdtk::kNoteNumber);
            e.data1 = 0;
            e.velocity = 0;
        }
        break;
    case 0xA0:
        e.kind = MidiKind::PolyPressure;
        e.data1 = d1;
        e.value = d2;
        break;
    case 0xB0:
        e.kind = MidiKind::ControlChange;
        e.type = d1;
        e.value = d2;
        break;
    case 0xC0:
        e.kind = MidiKind::ProgramChange;
        e.value = d1;
        // An out-of-range program is reported as an error and replaced by program 0.
        if (d1 > 127) {
            ReportMidiTrackError(mdtk::kProgramNumber);
            e.value = 0;
        }
        break;
    case 0xD0:
        e.kind = MidiKind::ChannelPressure;
        e.value = d1;
        break;
    default:
        e.kind = MidiKind::PitchBend;
        e.data1 = d1;
        e.value = d2;
        break;
    }
}

// Meta event at base (the FF byte). The size always follows the event's own length field, which
// for every well-formed fixed-size type equals the size the format prescribes.
int32_t DecodeMeta(MidiEvent& e, const uint8_t* bytes, int32_t base, int32_t end) {
    // The type byte and the first length byte must both lie before end.
    if (base + 2 >= end) return kPastChunk;
    const uint8_t t = bytes[base + 1];
    int32_t dataLength = 0;
    const int n = ReadQuantity(bytes, base + 2, end, dataLength);
    if (n == 0) return kPastChunk;
    const int32_t start = base + 2 + n;
    // The sum is widened to 64 bits so that a huge length cannot wrap it and pass the check.
    if (static_cast<int64_t>(start) + dataLength > end) return kPastChunk;
    const uint8_t* d = bytes + start;
    // For example, FF 51 03 followed by three bytes gives n = 1, start = base + 3 and size 6,
    // counted from the FF byte.
    const int32_t size = start + dataLength - base;

    e.kind = MidiKind::Meta;
    e.channel = kNoChannel;
    e.type = t;
    switch (t) {
    case meta::kTempo: {
        // The tempo is a big-endian 24-bit value from the first three data bytes. A shorter block
        // or a zero tempo is reported and replaced by kDefaultTempo.
        const int32_t tempo = dataLength >= 3 ? (d[0] << 16) | (d[1] << 8) | d[2] : 0;
        if (tempo == 0) ReportMidiTrackError(mdtk::kTempo);
        e.MakeTempo(tempo == 0 ? kDefaultTempo : tempo);
        break;
    }
    case meta::kTimeSignature: {
        const uint8_t nn = dataLength >= 1 ? d[0] : 0;
        const uint8_t dd = dataLength >= 2 ? d[1] : 0;
        // The data is copied and then sized to four bytes, the number EncodeEvent copies back.
        e.SetData(d, dataLength);
        e.ResizeData(4);
        // A denominator beyond 2^7 would not fit the low byte of the value.
        if (nn == 0 || dd == 0 || dd > 7) {
            ReportMidiTrackError(mdtk::kTimeSignature);
            // Falls back to 4/4: the value is 4 * 256 + 4, and the first two stored bytes are 4
            // and the exponent 2.
            e.value = 4 * 256 + 4;
            e.PutByte(0, 4);
            e.PutByte(1, 2);
        } else {
            // For example, nn = 6 and dd = 3 give 6 * 256 + 8 = 1544: the numerator in the high
            // byte and the denominator as a power of two in the low byte.
            e.value = nn * 256 + (1 << dd);
        }
        break;
    }
    case meta::kEndOfTrack:
        break;
    case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07:
    case 0x09: case meta::kSequencerSpecific:
        // Texts keep a terminating zero in the block's spare bytes; an empty one is a block
        // of length 0.
        if (dataLength > 0) {
            e.SetData(d, dataLength);
        } else {
            e.ResizeData(0);
        }
        // Type 0x09 is stored as type 4, so EncodeEvent writes it back as type 4.
        if (t == 0x09) e.type = 4;
        break;
    case meta::kSequenceNumber:
    case meta::kChannelPrefix:
    case meta::kSmpteOffset:
    case meta::kKeySignature:
        e.SetData(d, dataLength);
        break;
    default:
        // Unknown meta types become Void. ParseEvents copies no bytes for them but still advances
        // by size, and EncodeEvent writes nothing for them.
        e.kind = MidiKind::Void;
        break;
    }
    return size;
}

// Decodes the event whose status is `status` and whose data bytes start at base + 1; returns
// its size counted from base.
int32_t DecodeBody(MidiEvent& e, uint8_t status, const uint8_t* bytes, int32_t base, int32_t end) {
    if (status >= 0x80 && status <= 0xEF) {
        // Program change and channel pressure have one data byte and the other channel messages
        // two; the size includes the status position at base.
        const int32_t size = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 2 : 3;
        if (base + size > end) return kPastChunk;
        DecodeChannel(e, status, bytes[base + 1], size == 3 ? bytes[base + 2] : 0);
        return size;
    }
    if (status == 0xF0) {
        // The message runs to the first F7 within the chunk, with both ends included, so F0 7E 7F
        // F7 has size 4.
        const void* f7 = std::memchr(bytes + base + 1, 0xF7, static_cast<size_t>(end - base - 1));
        if (!f7) return kPastChunk;
        const int32_t size = static_cast<int32_t>(static_cast<const uint8_t*>(f7) - (bytes + base)) + 1;
        e.kind = MidiKind::SysEx;
        return size;
    }
    if (status == 0xF7) {
        if (base + 1 >= end) return kPastChunk;
        // This length is a single byte, not a variable-length quantity, so F7 03 followed by three
        // bytes has size 5.
        const int32_t size = bytes[base + 1] + 2;
        if (base + size > end) return kPastChunk;
        e.kind = MidiKind::SysExEscape;
        return size;
    }
    if (status == 0xFF) return DecodeMeta(e, bytes, base, end);
    // Data bytes below 0x80 and the remaining system statuses land here, and ParseEvents then
    // retries them under the running status.
    return kUnrecognised;
}

}  // namespace

uint8_t ReaderRunningStatus() {
    return runningStatus.load();
}

void SetReaderRunningStatus(uint8_t status) {
    runningStatus.store(status);
}

// Matches the stored message from index 2 against fixed patterns, tried in order, so the longer 40
// 00 04 pattern is checked before the shorter 40 prefix. A message that matches none keeps type 0
// and value 0.
void ClassifySystemExclusive(MidiEvent& e) {
    e.type = 0;
    e.value = 0;
    if (SameBytes(e, 2, {0x7F, 0x7F, 0x04, 0x01}) && ByteAt(e, 8) == 0xF7) {
        e.type = 1;
        e.value = ByteAt(e, 7);
    } else if (SameBytes(e, 2, {0x7F, 0x7F, 0x04, 0x02}) && ByteAt(e, 8) == 0xF7) {
        e.type = 40;
        e.value = ByteAt(e, 7);
    } else if (SameBytes(e, 2, {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x04})) {
        e.type = 1;
        e.value = ByteAt(e, 9);
    } else if (SameBytes(e, 2, {0x41, 0x10, 0x42, 0x12, 0x40})) {
        const uint8_t b7 = ByteAt(e, 7);
        const uint8_t b8 = ByteAt(e, 8);
        if (b7 == 0x01) {
            // For example, b8 = 0x32 gives type 22. A b8 outside every range keeps type 0, but the
            // value is still taken from byte 9.
            if (b8 >= 0x30 && b8 <= 0x35) e.type = b8 - 0x30 + 20;
            else if (b8 >= 0x37 && b8 <= 0x40) e.type = b8 - 0x37 + 32;
            else if (b8 >= 0x50 && b8 <= 0x59) e.type = b8 - 0x50 + 48;
            else if (b8 == 0x5A) e.type = 64;
            e.value = ByteAt(e, 9);
        } else if (b7 == 0x02) {
            if (b8 <= 3) e.type = b8 + 65;
            e.value = ByteAt(e, 9);
        } else if (b7 >= 0x10 && b7 <= 0x1F) {
            if (b8 == 0x15) {
                e.type = 18;
                // 0x10 maps to channel 9, 0x11 to 0x19 map to 0 to 8, and 0x1A to 0x1F map to 10
                // to 15.
                e.channel = b7 == 0x10 ? 9 : b7 <= 0x19 ? b7 - 0x11 : b7 - 0x10;
            }
            e.value = ByteAt(e, 9);
        } else if (b7 >= 0x40 && b7 <= 0x4F) {
            if (b8 == 0x20) {
                e.type = 69;
                e.channel = b7 == 0x40 ? 9 : b7 <= 0x49 ? b7 - 0x41 : b7 - 0x40;
            }
            e.value = ByteAt(e, 9);
        }
    } else if (SameBytes(e, 2, {0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x7F})) {
        e.type = 19;
    } else if (SameBytes(e, 2, {0x43, 0x79, 0x06, 0x7F}) && ByteAt(e, 8) == 0xF7) {
        e.type = sysex::kDeviceVoice;
    } else if (SameBytes(e, 2, {0x7E, 0x7F, 0x09, 0x01, 0xF7})) {
        e.type = sysex::kSystemOn;
    }
}

std::unique_ptr<MidiTrack> MidiTrack::ParseTrack(int32_t imageLength, int32_t position,
                                                 const uint8_t* image, uint32_t capacity) {
    auto track = std::make_unique<MidiTrack>(capacity);
    // Once-only warnings are reset, so each parsed track may warn again.
    ResetMidiTrackWarnings();
    track->state_ = track_state::kPlayForm;
    // Every early return hands back an empty track in play form, so callers always receive a track
    // object.
    if (!image || position < 0 || imageLength < 0 || static_cast<int64_t>(position) + 8 > imageLength) {
        ReportMidiTrackError(mdtk::kInternal);
        return track;
    }
    const uint8_t* chunk = image + position;
    // The stored length excludes the eight header bytes; 64 bits keep a length near 2^32 from
    // wrapping the comparison.
    const int64_t chunkSize = int64_t{ReadBigEndian32(chunk + 4)} + 8;
    // The whole chunk must lie inside the image and fit the track's capacity before it is copied.
    if (chunkSize > imageLength - position || chunkSize > track->Capacity()) {
        ReportMidiTrackError(mdtk::kInternal);
        return track;
    }
    track->Assign(chunk, static_cast<size_t>(chunkSize));
    if (std::memcmp(chunk, "MTrk", 4) != 0 && std::memcmp(chunk, "XFIH", 4) != 0 &&
        std::memcmp(chunk, "XFKM", 4) != 0) {
        // The chunk is skipped as a whole, so the reader stays aligned with the next one.
        ReportMidiTrackError(mdtk::kNotMidi);
        return track;
    }
    // The track is kRaw while events are built and becomes kPlayForm afterwards, even when
    // ParseEvents stops early.
    track->state_ = track_state::kRaw;
    track->ParseEvents(static_cast<int32_t>(chunkSize));
    track->state_ = track_state::kPlayForm;
    return track;
}

// Each step reads a delta, decodes one event and appends it. An error that leaves the position
// uncertain ends the walk and keeps the events already appended.
void MidiTrack::ParseEvents(int32_t chunkSize) {
    const uint8_t* bytes = View();
    const int32_t end = chunkSize;
    int32_t pos = 8;
    while (pos < end) {
        // The event table is full, so the rest of the chunk is dropped.
        if (count_ >= slots_) {
            ReportMidiTrackError(mdtk::kTooMuchData);
            return;
        }
        int32_t delta = 0;
        const int n = ReadQuantity(bytes, pos, end, delta);
        if (n == 0) {
            ReportMidiTrackError(mdtk::kInternal);
            return;
        }
        pos += n;
        // A delta was read but no event byte follows it.
        if (pos >= end) {
            ReportMidiTrackError(mdtk::kInternal);
            return;
        }
        auto event = std::make_unique<MidiEvent>(delta);
        uint8_t status = bytes[pos];
        int32_t base = pos;
        int32_t size = DecodeBody(*event, status, bytes, base, end);
        if (size == kUnrecognised) {
            // Running status: the byte read as status is the first data byte.
            status = runningStatus.load();
            // base steps back one byte so that base + 1 is pos, the first data byte. Under status
            // 0x90, the bytes 3C 40 give size 3 and pos advances by 2.
            base = pos - 1;
            size = DecodeBody(*event, status, bytes, base, end);
        }
        if (size == kPastChunk) {
            ReportMidiTrackError(mdtk::kInternal);
            return;
        }
        if (size == kUnrecognised) {
            ReportMidiTrackError(mdtk::kUndefinedEvent);
            // Skip the byte that is neither status nor data of a known status.
            pos += 1;
            // The unreadable event is still appended and carries its delta.
            Append(std::move(event));
            continue;
        }
        if (event->kind != MidiKind::Meta && event->kind != MidiKind::Void) {
            event->SetData(bytes + base, size);
            // Under running status the byte before the data is not the status: store the
            // status itself so the message can be written back from its data.
            event->Data()[0] = status;
            if (event->kind == MidiKind::SysEx) ClassifySystemExclusive(*event);
        }
        // Large events get a warning, except the device-voice system exclusive.
        if (event->Length() >= 256 && !(event->kind == MidiKind::SysEx && event->type == sysex::kDeviceVoice)) {
            WarnMidiTrackOnce(mdtk::kEventTooLarge);
        }
        pos = base + size;
        // Meta events leave the running status unchanged; every other decoded status becomes it,
        // system exclusive included.
        if (status != 0xFF) runningStatus.store(status);
        Append(std::move(event));
    }
}

// Builds one event's bytes, without its delta, into out and returns their count. A count of 0
// means nothing is written, and WriteTrackChunk then carries the delta forward. A bad note number
// is set to 0 in the event itself.
int32_t MidiTrack::EncodeEvent(MidiEvent& e, std::vector<uint8_t>& out) {
    out.clear();
    // Clamps a value to a data byte, so -5 gives 0 and 200 gives 127.
    auto dataByte = [](int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 127 ? 127 : v); };
    auto status = [&e](uint8_t kindBits) {
        if (e.channel < 0 || e.channel > 15) ReportMidiTrackError(mdtk::kChannel);
        // An out-of-range channel is reported but still masked, so channel 17 is written as
        // channel 1.
        return static_cast<uint8_t>(kindBits | (e.channel & 0x0F));
    };
    auto appendData = [&e, &out]() {
        if (e.HasData()) out.insert(out.end(), e.Data(), e.Data() + e.Length());
    };
    switch (e.kind) {
    case MidiKind::NoteOff:
    case MidiKind::NoteOn:
        if (e.data1 < 0 || e.data1 > 127) e.data1 = 0;
        out = {status(e.kind == MidiKind::NoteOn ? 0x90 : 0x80), static_cast<uint8_t>(e.data1),
               e.kind == MidiKind::NoteOn ? dataByte(e.velocity) : uint8_t{64}};
        break;
    case MidiKind::PolyPressure:
        if (e.Length() > 256) ReportMidiTrackError(mdtk::kPolyPressure);
        // Stored poly pressure bytes, which include the status, are written back unchanged.
        if (e.HasData() && e.Length() > 0) {
            appendData();
        } else {
            out = {status(0xA0), dataByte(e.data1), dataByte(e.value)};
        }
        break;
    case MidiKind::ControlChange:
        out = {status(0xB0), dataByte(static_cast<int32_t>(e.type)), dataByte(e.value)};
        break;
    case MidiKind::ProgramChange:
        out = {status(0xC0), dataByte(e.value)};
        break;
    case MidiKind::ChannelPressure:
        out = {status(0xD0), dataByte(e.value)};
        break;
    case MidiKind::PitchBend:
        out = {status(0xE0), dataByte(e.data1), dataByte(e.value)};
        break;
    case MidiKind::SysEx:
    case MidiKind::SysExEscape:
        appendData();
        break;
    case MidiKind::Meta: {
        const uint8_t t = static_cast<uint8_t>(e.type);
        if (e.Length() > 128 && t != meta::kSequencerSpecific) WarnMidiTrackOnce(mdtk::kEventTooLarge);
        if (t == meta::kEndOfTrack) {
            // End of Track always gets an empty block, whatever data is stored.
            out = {0xFF, 0x2F, 0x00};
        } else if (t == meta::kTempo) {
            const uint32_t v = static_cast<uint32_t>(e.value);
            // Only the low 24 bits of the value are written.
            out = {0xFF, 0x51, 0x03, static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                   static_cast<uint8_t>(v)};
        } else if (t == meta::kTimeSignature) {
            uint8_t sig[4] = {};
            int n = 0;
            if (e.HasData()) {
                // Stored bytes take precedence over the value; the reader sizes a parsed signature
                // to four bytes.
                std::memcpy(sig, e.Data(), 4);
            } else {
                TimeSignatureBytes(e.value, sig, n);
            }
            out = {0xFF, 0x58, 0x04, sig[0], sig[1], sig[2], sig[3]};
        } else {
            // Every other type writes its length as a variable-length quantity; below 128
            // bytes that is the single length byte of the fixed-size types.
            uint8_t quantity[4];
            const int n = WriteVarLen(e.Length(), quantity);
            out = {0xFF, t};
            out.insert(out.end(), quantity, quantity + n);
            appendData();
        }
        break;
    }
    default:
        // Void events and any other kind produce no bytes.
        ReportMidiTrackError(mdtk::kUndefinedEvent);
        break;
    }
    return static_cast<int32_t>(out.size());
}

// Writes the events over the track's own buffer as a chunk with the given id. The header is filled
// in last, once the length is known.
int MidiTrack::WriteTrackChunk(const char id[4]) {
    // The call requires play form, at least one event, an End of Track as the last event, and a
    // capacity of at least 512 bytes.
    if (state_ != track_state::kPlayForm || count_ == 0 || !Last()->IsEndOfTrack() ||
        Capacity() < 512) {
        ReportMidiTrackError(mdtk::kInternal);
        return 0;
    }
    uint8_t* bytes = Bytes();
    if (!bytes) return 0;
    const int64_t capacity = Capacity();
    int64_t written = 8;
    int64_t carried = 0;
    std::vector<uint8_t> encoded;
    encoded.reserve(64);
    for (int32_t i = 0; i < count_; ++i) {
        MidiEvent& e = *events_[i];
        const int32_t size = EncodeEvent(e, encoded);
        if (size == 0) {
            // An event without bytes must not leave a lone delta in the file.
            carried += e.delta;
            continue;
        }
        if (size > static_cast<int32_t>(kMidiCapacity)) WarnMidiTrackOnce(mdtk::kEventTooLarge);
        uint8_t quantity[4];
        // For example, a Void event with delta 10 followed by a note with delta 5 writes the note
        // with delta 15.
        const int n = WriteVarLen(ClampTicks(carried + e.delta), quantity);
        // Four bytes stay free for the End of Track that closes a cut chunk.
        if (capacity - 256 < written + n || written + n + size > capacity - 4) {
            ReportMidiTrackError(mdtk::kAppendFailed);
            // The cut chunk still ends in End of Track, and the call still returns 1.
            static constexpr uint8_t kClose[4] = {0x00, 0xFF, 0x2F, 0x00};
            std::memcpy(bytes + written, kClose, sizeof kClose);
            written += sizeof kClose;
            break;
        }
        carried = 0;
        std::memcpy(bytes + written, quantity, static_cast<size_t>(n));
        written += n;
        std::memcpy(bytes + written, encoded.data(), static_cast<size_t>(size));
        written += size;
    }
    std::memcpy(bytes, id, 4);
    // The length counts only the bytes after the eight-byte header.
    StoreBigEndian32(bytes + 4, static_cast<int32_t>(written - 8));
    SetLength(static_cast<int32_t>(written));
    // The buffer now holds chunk bytes instead of the play form.
    state_ = track_state::kRaw;
    return 1;
}

}  // namespace benirama
