#pragma once
// The user's choices kept between runs: a 288-byte little-endian record stored raw in
// "setup.ini". Offsets and sizes are fixed so files move between installations unchanged.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace benirama {

struct SettingsBlock {
    static constexpr size_t kSize = 288;
    static constexpr size_t kSongPathSize = 260;

    int32_t scoreLayout = 0;       // 0 horizontal score, 1 vertical score
    int32_t tuningId = 0;          // row of the tuning table; 0 is the standard tuning
    int32_t firstStringPitch = 4;  // 0..11 from "C"; 4 is "E"
    int32_t libraryFilter = 4;     // library category 0..3, 4 all songs
    int32_t outputTitle = 1;
    int32_t outputLyrics = 1;
    std::array<char, kSongPathSize> songPath{};  // NUL-terminated; bytes after it unspecified
    int32_t verticalWidth = 0;     // 0 wide (108-pixel columns), 1 narrow (54)

    // The record as stored: every byte of the 288, in file order.
    std::array<uint8_t, kSize> ToBytes() const;
    static SettingsBlock FromBytes(const uint8_t* bytes);

    // songPath as text (up to its terminator or the end of the field).
    std::string SongPath() const;
    // Stores path when it fits the field with its terminator and returns true; a longer path
    // cannot be kept whole, so the field is cleared instead of holding a wrong path.
    bool SetSongPath(std::string_view path);
};

// Loads a SettingsBlock from a file when constructed and writes it back when destroyed.
// Holds a reference to the caller's record, which must outlive it. UI thread only.
class CConfigControl {
public:
    CConfigControl(std::string path, SettingsBlock& record, const SettingsBlock& defaults);
    virtual ~CConfigControl();
    CConfigControl(const CConfigControl&) = delete;
    CConfigControl& operator=(const CConfigControl&) = delete;

    // Writes the record now; returns 1 on success. The destructor calls it.
    int Save() const;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    SettingsBlock& record_;
};

}  // namespace benirama
