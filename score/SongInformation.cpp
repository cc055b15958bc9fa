/*
 * Reads a song file's fixed-size header, and optionally the two notes-tail texts, using positioned
 * reads. It then turns each Shift-JIS field into a string cut at its terminator or field size.
 * ReadSongInformation builds the path from folder, subfolder and file name and passes it to
 * ReadSongInformationAt. That function opens, reads and closes the file, and only then fills info.
 */
#include "score/SongInformation.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "score/SongFileLayout.h"
#include "support/Files.h"
#include "support/ShiftJis.h"

namespace benirama {
namespace {

using namespace songfile;

// Reads up to size bytes at offset; what lies past the end of the file stays zero.
void ReadAt(int fd, uint8_t* buffer, size_t size, off_t offset) {
    // Zeroing first means a short file or a failed read leaves zeros, so fields past the end
    // decode as empty texts and zero values.
    std::memset(buffer, 0, size);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, buffer + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        // End of file (0) or any error other than an interrupted call stops the loop and keeps the
        // zeros already in place.
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

std::string FieldText(const uint8_t* field, size_t size) {
    const char* text = reinterpret_cast<const char*>(field);
    // The length comes from SjisFieldLength given the field size, so a field without a terminator
    // is read only to its size.
    return std::string(text, SjisFieldLength(text, size));
}

}  // namespace

int ReadSongInformationAt(const std::string& path, SongInformation& info, bool withNotesTail) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st {};
    // Folders, devices and other non-regular files are refused with 0 before anything is read, and
    // info is left as it was.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return 0;
    }
    uint8_t header[kHeaderSize];
    ReadAt(fd, header, sizeof header, kHeaderOffset);
    uint8_t tail[2 * kNotesTailSize];
    // Both tail texts lie back to back and are read in one call; without withNotesTail the buffer
    // is never touched.
    if (withNotesTail) ReadAt(fd, tail, sizeof tail, kNotesTailOffset);
    ::close(fd);

    // Every header field of info is overwritten here; notesTail1 and notesTail2 keep their earlier
    // values when the tail was not asked for.
    info.title = FieldText(header + kTitle, kMainTextSize);
    info.composer = FieldText(header + kComposer, kMainTextSize);
    info.titleSecond = FieldText(header + kTitleSecond, kSecondTextSize);
    info.composerSecond = FieldText(header + kComposerSecond, kSecondTextSize);
    info.libraryGrade = header[kLibraryGrade];
    info.libraryKind = header[kLibraryKind];
    int16_t value;
    // memcpy reads the two bytes in host byte order without an aligned access, and the assignment
    // below sign-extends them to 32 bits.
    std::memcpy(&value, header + kLibraryValue, sizeof value);
    info.libraryValue = value;
    if (withNotesTail) {
        info.notesTail1 = FieldText(tail, kNotesTailSize);
        info.notesTail2 = FieldText(tail + kNotesTailSize, kNotesTailSize);
    }
    return 1;
}

int ReadSongInformation(const std::string& folder, const std::string& subfolder,
                        const std::string& fileName, SongInformation& info, bool withNotesTail) {
    const std::string base = folder.empty() ? GetProgramFolder() : folder;
    return ReadSongInformationAt(JoinPath(JoinPath(base, subfolder), fileName), info, withNotesTail);
}

}  // namespace benirama
