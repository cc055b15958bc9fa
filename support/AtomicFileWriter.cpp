/*
 * Begin clears any earlier attempt and creates an exclusive temporary file beside the target.
 * Write appends to it and marks failed_ on error, and Commit syncs, closes and renames it over the
 * target, or else abandons and reports. Abandon, also run by the destructor, closes the descriptor
 * and unlinks whatever temporary file temp_ still names. Calls go Begin, then Write any number of
 * times, then Commit.
 */
#include "support/AtomicFileWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <random>

#include "support/Diagnostics.h"
#include "support/Files.h"

namespace benirama {
namespace {

void ReportCannotWrite(const std::string& path) {
    WriteDiagnostic(" file_name=" + path);
    ReportGeneralError(gene::kCannotOpen, path.c_str());
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

AtomicFileWriter::~AtomicFileWriter() {
    Abandon();
}

void AtomicFileWriter::Abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

int AtomicFileWriter::Begin(const std::string& path) {
    // Clearing first keeps a reused writer from leaking the descriptor or temporary file of an
    // unfinished attempt.
    Abandon();
    path_ = path;
    failed_ = false;
    // The static counter is shared by every writer and thread, so names differ within a process;
    // the pid separates processes and the random part avoids leftovers.
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    const std::string folder = GetParentFolder(path);
    // O_EXCL with a fresh name rather than mkstemp: the file gets the mode a plain create
    // would give (0666 less the umask) without touching the process's umask.
    for (int attempt = 0; attempt < 16; ++attempt) {
        // The hidden name sits in the target's own folder, so the final rename stays within one
        // file system.
        std::string name = ".";
        name += BaseName(path);
        name += '.';
        name += std::to_string(::getpid());
        name += '-';
        name += std::to_string(counter++);
        name += '-';
        name += std::to_string(random() & 0xFFFFFF);
        const std::string temp = JoinPath(folder, name);
        fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            temp_ = temp;
            return 1;
        }
        // Only a name clash is retried, at most 16 times; any other open error ends at once.
        if (errno != EEXIST) break;
    }
    ReportCannotWrite(path);
    return 0;
}

int AtomicFileWriter::Write(const void* data, size_t size) {
    if (fd_ < 0 || failed_) return 0;
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            // failed_ makes every later Write return 0 and makes Commit abandon instead of
            // renaming.
            failed_ = true;
            return 0;
        }
        // write may take fewer bytes than asked; the loop continues with the rest.
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return 1;
}

int AtomicFileWriter::Commit(FileSync sync) {
    if (fd_ < 0) return 0;
    // kFast skips fsync; with kDurable a failed fsync counts as failure.
    const bool synced = !failed_ && (sync == FileSync::kFast || ::fsync(fd_) == 0);
    // The descriptor is closed and set to -1 before any Abandon, so it is never closed twice.
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!synced || !closed || ::rename(temp_.c_str(), path_.c_str()) != 0) {
        Abandon();
        ReportCannotWrite(path_);
        return 0;
    }
    // With temp_ cleared, the destructor's Abandon has nothing left to unlink.
    temp_.clear();
    if (sync == FileSync::kFast) return 1;
    // Make the rename itself durable.
    const int folder = ::open(GetParentFolder(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return 1;
}

}  // namespace benirama
