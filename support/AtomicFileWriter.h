#pragma once
// Writes a file piece by piece without ever leaving a half-written one: the bytes go to a
// temporary file in the same folder, which Commit flushes to disk (unless asked not to) and
// renames over the target. Destroying the writer without a successful Commit removes the
// temporary file, so the target keeps whatever it held before. WriteWholeFile is built on it;
// outputs too large to hold in memory use it directly.

#include <cstddef>
#include <string>

#include "support/Files.h"

namespace benirama {

class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the temporary file for path; 0 (with the GENE report) when it cannot be made.
    int Begin(const std::string& path);
    // Appends bytes; 0 when writing failed (the failure is reported by Commit).
    int Write(const void* data, size_t size);
    // Flushes (for FileSync::kDurable), closes and renames over the target; 1 on success, else
    // GENE 01000007 and 0.
    int Commit(FileSync sync = FileSync::kDurable);

private:
    void Abandon();

    std::string path_;
    std::string temp_;
    int fd_ = -1;
    bool failed_ = false;
};

}  // namespace benirama
