/*
 * Provides the path, folder and whole-file helpers on top of POSIX calls: open, read and stat for
 * reading and checking, mkdir for folders, readlink and getcwd for the program and current
 * folders, and AtomicFileWriter for replacing files. Failed opens go through ReportCannotOpen, and
 * short or capped reads go through ReportTooLarge, which also shows a user message. Failures come
 * back as 0 or an empty string. GetSettingsFolder and GetProgramFolder are built from JoinPath,
 * GetParentFolder and CreateFolderPath, so those functions' edge cases carry over to them. No
 * state is kept between calls.
 */
#include "support/Files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/AtomicFileWriter.h"
#include "support/Diagnostics.h"
#include "support/UserMessage.h"

namespace benirama {
namespace {

// Writes two lines: first lead plus path, verbatim as its own diagnostic line, then the coded GENE
// 01000007 line with the path as its detail. Callers choose whether lead starts with a space.
void ReportCannotOpen(const std::string& path, const std::string& lead) {
    // WriteDiagnostic puts the line feed in front: "\n file_name=<path>".
    WriteDiagnostic(lead + path);
    ReportGeneralError(gene::kCannotOpen, path.c_str());
}

// Used both when a capped read filled its buffer and when an exact read came up short. The user
// message names the file.
void ReportTooLarge(const std::string& path) {
    ReportGeneralError(gene::kTooLarge);
    ShowUserMessage(path + "を削除すると問題が解決することがあります。");
}

// Reads until size bytes or the end of the file; returns the bytes read.
size_t ReadAll(int fd, void* buffer, size_t size) {
    // Loops because read may return fewer bytes than asked. EINTR retries; any other error or end
    // of file stops with done at what arrived, e.g. a 10-byte file read with size 16 returns 10.
    size_t done = 0;
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (done < size) {
        const ssize_t n = ::read(fd, bytes + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

}  // namespace

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string out(folder);
    // Adds a separator only after a non-empty folder that lacks one: ("a", "b") and ("a/", "b")
    // both give "a/b", and ("", "b") gives "b".
    if (!out.empty() && out.back() != '/') out += '/';
    out += name;
    return out;
}

std::string ProgramFolderOf(std::string_view executablePath) {
    std::string folder = GetParentFolder(executablePath);
    // A plain substring match at the first occurrence: "/opt/x/Release/bin" becomes "/opt/x".
    const size_t release = folder.find("/Release");
    if (release != std::string::npos) folder.resize(release);
    return folder;
}

std::string GetProgramFolder() {
    std::string path(PATH_MAX, '\0');
    for (;;) {
        // readlink does not NUL-terminate. A result that fills the whole buffer may be cut short,
        // so the buffer doubles and the call repeats until the link fits with room left. On
        // failure, GetParentFolder(".") finds no '/' and returns the current folder.
        const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
        if (n < 0) return GetParentFolder(".");
        if (static_cast<size_t>(n) < path.size()) {
            path.resize(static_cast<size_t>(n));
            break;
        }
        path.resize(path.size() * 2);
    }
    return ProgramFolderOf(path);
}

std::string GetSettingsFolder(std::string_view name) {
    std::string base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // Only an absolute XDG_CONFIG_HOME is used. Empty or relative values fall through to
    // $HOME/.config, and to /tmp/.config when HOME is unset or empty.
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = JoinPath(home && *home ? home : "/tmp", ".config");
    }
    std::string folder = JoinPath(base, name);
    // The folder is created only when nothing exists at that path; its path is returned either
    // way.
    if (!PathExists(folder)) CreateFolderPath(folder);
    return folder;
}

int CreateFolderPath(std::string_view path) {
    std::string built;
    size_t pos = 0;
    // An absolute path keeps its leading "/" so that built starts at the root. Empty parts are
    // skipped: "/a//b/" makes "/a" and then "/a/b".
    if (!path.empty() && path[0] == '/') {
        built = "/";
        pos = 1;
    }
    // Uses <= so the part after the last '/' is handled; next is then size, and pos becomes size +
    // 1, which ends the loop.
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string_view::npos) next = path.size();
        const std::string_view part = path.substr(pos, next - pos);
        if (!part.empty()) {
            if (!built.empty() && built.back() != '/') built += '/';
            built += part;
            ::mkdir(built.c_str(), 0777);  // an existing folder is fine
        }
        pos = next + 1;
    }
    struct stat st {};
    // mkdir results are ignored; success is judged only by whether the final path is a folder. An
    // empty path returns 0, and "/" returns 1.
    return (!built.empty() && ::stat(built.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ? 1 : 0;
}

std::string GetParentFolder(std::string_view path) {
    const size_t slash = path.rfind('/');
    // A '/' at index 0 means the parent is the root: "/song.kcn" gives "/", while "a/b/c" gives
    // "a/b".
    if (slash == 0) return "/";
    if (slash != std::string_view::npos) return std::string(path.substr(0, slash));
    // With no '/' the parent is the current folder. getcwd fails with ERANGE when the buffer is
    // too small, so the buffer doubles and the call is retried; any other error reports GENE
    // 0100000C.
    std::string cwd(PATH_MAX, '\0');
    for (;;) {
        if (::getcwd(cwd.data(), cwd.size())) {
            cwd.resize(std::strlen(cwd.c_str()));
            return cwd;
        }
        if (errno != ERANGE) break;
        cwd.resize(cwd.size() * 2);
    }
    ReportGeneralError(gene::kNoCurrentFolder);
    return {};
}

void StripExtension(std::string& path) {
    // Finds the last '.' anywhere in the path, including inside a folder name: "dir.v2/song"
    // becomes "dir".
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos) path.resize(dot);
}

int PathExists(const std::string& path) {
    struct stat st {};
    // Any kind of entry counts, folders included.
    return ::stat(path.c_str(), &st) == 0 ? 1 : 0;
}

int CanOpenFile(const std::string& path) {
    // Opening for reading shows the file is readable; fstat on the open descriptor then rejects
    // folders, which a read-only open can succeed on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st {};
    const bool isFile = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    ::close(fd);
    return isFile ? 1 : 0;
}

int32_t GetFileSizeOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return 0;
    const auto size = static_cast<uint64_t>(st.st_size);
    // The shift tests the high 32 bits, so any size from 0x100000000 up is reported.
    if (size >> 32) ReportGeneralError(gene::kFileSize);
    return static_cast<int32_t>(static_cast<uint32_t>(size));
}

int WriteWholeFile(const std::string& path, const void* data, size_t size, FileSync sync) {
    AtomicFileWriter writer;
    // A failed Begin returns before any bytes are sent. Write's result is not checked here; Commit
    // gives the 1 or 0 and applies sync.
    if (!writer.Begin(path)) return 0;
    writer.Write(data, size);
    return writer.Commit(sync);
}

int ReadFileUpTo(const std::string& path, void* buffer, int32_t& count, int32_t maximum) {
    // count is zeroed first, so a failed open leaves it at 0.
    count = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ReportCannotOpen(path, " file_name=");
        return 0;
    }
    // A maximum of zero or below reads nothing and still returns 1.
    count = static_cast<int32_t>(ReadAll(fd, buffer, maximum > 0 ? static_cast<size_t>(maximum) : 0));
    ::close(fd);
    // Filling a buffer of kLargeReadLimit bytes exactly is taken to mean more bytes were left. A
    // read with any other maximum is never reported.
    if (maximum == kLargeReadLimit && count == maximum) ReportTooLarge(path);
    return 1;
}

int ReadFileExact(const std::string& path, void* buffer, int32_t size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // This lead has no leading space, unlike the one in ReadFileUpTo.
        ReportCannotOpen(path, "file_name=");
        return 0;
    }
    const size_t wanted = size > 0 ? static_cast<size_t>(size) : 0;
    const size_t got = ReadAll(fd, buffer, wanted);
    ::close(fd);
    // Any short read, from a smaller file or a read error, is reported and still returns 1. The
    // unread tail of buffer keeps its earlier contents.
    if (got < wanted) ReportTooLarge(path);
    return 1;
}

void* AllocZeroed(size_t bytes) {
    // calloc of zero bytes may return null, so at least one byte is requested; a null result then
    // means memory ran out.
    void* block = std::calloc(bytes ? bytes : 1, 1);
    if (!block) ReportGeneralError(gene::kOutOfMemory);
    return block;
}

void FreeBlock(void* block) {
    std::free(block);
}

}  // namespace benirama
