#pragma once
// Catches what is written to the process's standard output and standard error (file
// descriptors 1 and 2, so libraries writing on their own are caught too) while it lives.

#include <cstdio>
#include <string>

namespace benirama::test {

class OutputCapture {
public:
    OutputCapture();
    ~OutputCapture();
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;
    // Ends the capture and returns everything written meanwhile.
    std::string Finish();

private:
    std::FILE* file_ = nullptr;
    int savedOut_ = -1;
    int savedErr_ = -1;
    std::string text_;
};

}  // namespace benirama::test
