#pragma once
// The command line decides once whether the program runs interactively or renders one song
// to an image file and quits. The parser works on the command text as one string: two
// quoted paths, then key, tuning, first string and layout separated by blanks.

#include <string>
#include <string_view>
#include <vector>

namespace benirama {

struct CommandLineRequest {
    static constexpr size_t kMaxTokenBytes = 31;

    bool batch = false;
    std::string songPath;
    std::string imagePath;
    int key = 0;              // row of the key table
    std::string tuningName;   // "hira", "kumoi", "gaku", "nogi", "kokin"
    int firstString = 0;      // first-string pitch index 0..11
    std::string layoutName;   // "tate" vertical, anything else horizontal

    // False when a token is longer than kMaxTokenBytes; error then says which.
    bool ok = true;
    std::string error;
};

// Scans the command text with the quote/blank state machine.
CommandLineRequest ParseCommandLine(std::string_view text);

// The shell has taken the quotes off: the first two arguments come back each in double
// quotes, the rest joined by single blanks. No arguments give an empty text.
std::string RebuildCommandLine(const std::vector<std::string>& args);

// Leading decimal digits with an optional sign; 0 when there are none. Saturates.
int ReadLeadingInt(std::string_view token);

// The --help text.
std::string UsageText();

}  // namespace benirama
