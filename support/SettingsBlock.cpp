/*
 * Serialises SettingsBlock to and from its fixed 288-byte little-endian layout and ties a block to
 * a file through CConfigControl. Bytes 0 to 23 hold the six leading int32 fields in declaration
 * order, 24 to 283 the song path, and 284 to 287 verticalWidth. CConfigControl reads the file into
 * the caller's record once, when constructed. Save writes the record back, and the destructor
 * calls Save, so changes made to the record in between reach the file.
 */
#include "support/SettingsBlock.h"

#include <cstring>

#include "support/Files.h"
#include "support/ShiftJis.h"
#include "support/UserMessage.h"

namespace benirama {
namespace {

// 24 is six 4-byte fields; 284 is 24 plus the 260-byte path; 284 + 4 = 288 = kSize.
constexpr size_t kSongPathOffset = 24;
constexpr size_t kVerticalWidthOffset = 284;

// Shifts fix the byte order whatever the host's: 0x01020304 is stored as 04 03 02 01.
void PutInt32(uint8_t* at, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
    at[2] = static_cast<uint8_t>(v >> 16);
    at[3] = static_cast<uint8_t>(v >> 24);
}

// Assembled as uint32_t so that the shift into bit 31 is well defined; bytes FF FF FF FF give -1.
int32_t GetInt32(const uint8_t* at) {
    return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                                static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24);
}

}  // namespace

std::array<uint8_t, SettingsBlock::kSize> SettingsBlock::ToBytes() const {
    std::array<uint8_t, kSize> bytes{};
    const int32_t leading[] = {scoreLayout, tuningId, firstStringPitch, libraryFilter, outputTitle, outputLyrics};
    for (size_t i = 0; i < std::size(leading); ++i) PutInt32(bytes.data() + 4 * i, leading[i]);
    // The whole 260-byte field is copied, including the bytes after the terminator.
    std::memcpy(bytes.data() + kSongPathOffset, songPath.data(), kSongPathSize);
    PutInt32(bytes.data() + kVerticalWidthOffset, verticalWidth);
    return bytes;
}

// bytes must point to at least kSize readable bytes; nothing checks this.
SettingsBlock SettingsBlock::FromBytes(const uint8_t* bytes) {
    SettingsBlock b;
    int32_t* leading[] = {&b.scoreLayout, &b.tuningId, &b.firstStringPitch, &b.libraryFilter, &b.outputTitle, &b.outputLyrics};
    for (size_t i = 0; i < std::size(leading); ++i) *leading[i] = GetInt32(bytes + 4 * i);
    std::memcpy(b.songPath.data(), bytes + kSongPathOffset, kSongPathSize);
    b.verticalWidth = GetInt32(bytes + kVerticalWidthOffset);
    return b;
}

std::string SettingsBlock::SongPath() const {
    // Stops at the first NUL, or at 260 bytes when there is none, so an unterminated field is
    // still read within bounds.
    return std::string(songPath.data(), SjisFieldLength(songPath.data(), songPath.size()));
}

bool SettingsBlock::SetSongPath(std::string_view path) {
    // Cleared before the size check, so a refused path leaves an empty field rather than the old
    // path. A 259-byte path fits with its terminator; a 260-byte path is refused.
    songPath.fill(0);
    if (path.size() >= kSongPathSize) return false;
    std::memcpy(songPath.data(), path.data(), path.size());
    return true;
}

CConfigControl::CConfigControl(std::string path, SettingsBlock& record, const SettingsBlock& defaults)
    : path_(std::move(path)), record_(record) {
    if (CanOpenFile(path_)) {
        // A file shorter than 288 bytes, including an empty one, falls through to the message and
        // the defaults.
        if (GetFileSizeOf(path_) >= static_cast<int32_t>(SettingsBlock::kSize)) {
            // A longer file is accepted: only the record's bytes at its start are used. A short
            // read (the file shrank meanwhile) keeps what was read over the defaults.
            std::array<uint8_t, SettingsBlock::kSize> bytes = defaults.ToBytes();
            // The result is ignored; if the open now fails, bytes still hold the defaults.
            ReadFileExact(path_, bytes.data(), SettingsBlock::kSize);
            record_ = SettingsBlock::FromBytes(bytes.data());
            return;
        }
        // Shown only for an existing short file. A missing file takes the defaults without a
        // message.
        ShowUserMessage("iniファイルにエラーがあるため初期化しました。");
    }
    record_ = defaults;
}

CConfigControl::~CConfigControl() {
    // Writes even when nothing changed, so a missing or short file ends up as a full 288-byte
    // record.
    Save();
}

int CConfigControl::Save() const {
    const auto bytes = record_.ToBytes();
    // Uses the default FileSync, kDurable.
    return WriteWholeFile(path_, bytes.data(), bytes.size());
}

}  // namespace benirama
