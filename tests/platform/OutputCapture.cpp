/*
 * Redirects file descriptors 1 and 2 into an anonymous temporary file from construction until
 * Finish, which puts them back and returns what was written.
 */
#include "tests/platform/OutputCapture.h"

#include <unistd.h>

#include <iostream>

namespace benirama::test {

OutputCapture::OutputCapture() {
    // Flushing first keeps output written before the capture from landing in it.
    std::fflush(stdout);
    std::fflush(stderr);
    std::cout.flush();
    file_ = std::tmpfile();
    if (!file_) return;
    savedOut_ = ::dup(1);
    savedErr_ = ::dup(2);
    ::dup2(::fileno(file_), 1);
    ::dup2(::fileno(file_), 2);
}

OutputCapture::~OutputCapture() {
    Finish();
}

std::string OutputCapture::Finish() {
    // If the temporary file could not be made, nothing was redirected. A second call also lands
    // here and returns the same text.
    if (!file_) return text_;
    std::fflush(stdout);
    std::fflush(stderr);
    std::cout.flush();
    std::cerr.flush();
    ::dup2(savedOut_, 1);
    ::dup2(savedErr_, 2);
    ::close(savedOut_);
    ::close(savedErr_);
    std::rewind(file_);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text_.append(buffer, n);
    std::fclose(file_);
    file_ = nullptr;
    return text_;
}

}  // namespace benirama::test
