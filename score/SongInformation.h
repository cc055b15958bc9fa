#pragma once
// Reads the song information of a song file without loading the song: only the 320-byte
// header (and, when asked for, the last 512 bytes of the notes text) are read. Used by the
// library's listing thread; it keeps no state, so any thread may call it.

#include <cstdint>
#include <string>

namespace benirama {

// Texts are Shift-JIS bytes, each at most its field size.
struct SongInformation {
    std::string title;           // header 0x100
    std::string composer;        // header 0x00
    std::string titleSecond;     // header 0x121
    std::string composerSecond;  // header 0x21
    int32_t libraryGrade = 0;    // byte 0xED
    int32_t libraryKind = 0;     // byte 0xE2
    int32_t libraryValue = 0;    // int16 0xE0
    std::string notesTail1;      // the two 256-byte texts at file offset 91980, when asked for
    std::string notesTail2;
};

// Reads the file at folder/subfolder/fileName (an empty folder means the program's folder).
// Returns 1 and fills info when the file could be opened; 0 and leaves info alone otherwise.
// A file shorter than the header (the oldest layouts) gives empty texts and zero values.
int ReadSongInformation(const std::string& folder, const std::string& subfolder,
                        const std::string& fileName, SongInformation& info,
                        bool withNotesTail = false);
int ReadSongInformationAt(const std::string& path, SongInformation& info,
                          bool withNotesTail = false);

}  // namespace benirama
