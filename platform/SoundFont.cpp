/*
 * Looks for a usable SoundFont 2 file, first at an optional path the user names and then under
 * three file names in one folder. It takes the first candidate that exists, is a readable regular
 * file and starts with the SoundFont header. Each refusal is collected into one reason that names
 * the candidate and why it was refused.
 */
#include "platform/SoundFont.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/Files.h"

namespace benirama {
namespace {

// A regular file we may read that starts like a SoundFont 2 (RIFF ... sfbk).
bool IsUsableSoundFont(const std::string& path, std::string& why) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        why = "missing";
        return false;
    }
    if (!S_ISREG(info.st_mode) || ::access(path.c_str(), R_OK) != 0) {
        why = "not a readable file";
        return false;
    }
    if (!IsSoundFont2File(path)) {
        why = "not a SoundFont 2 file";
        return false;
    }
    return true;
}

}  // namespace

bool IsSoundFont2File(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char header[12];
    size_t got = 0;
    while (got < sizeof header) {
        const ssize_t n = ::read(fd, header + got, sizeof header - got);
        // A short read is continued, while end of file or an error stops the loop; fewer than 12
        // bytes means the file is not a sound font.
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    // Bytes 4 to 7, which hold the RIFF size, are not checked.
    return got == sizeof header && std::memcmp(header, "RIFF", 4) == 0 &&
           std::memcmp(header + 8, "sfbk", 4) == 0;
}

int FindSoundFontIn(const char* variableValue, const std::string& folder, std::string& path,
                    std::string& reason) {
    std::vector<std::string> candidates;
    // An empty variable value is treated the same as an unset one.
    if (variableValue && *variableValue) candidates.emplace_back(variableValue);
    for (const char* name : {"default-GM.sf2", "FluidR3_GM.sf2", "TimGM6mb.sf2"}) {
        candidates.push_back(JoinPath(folder, name));
    }
    std::string tried;
    for (size_t i = 0; i < candidates.size(); ++i) {
        std::string why;
        if (IsUsableSoundFont(candidates[i], why)) {
            path = candidates[i];
            reason.clear();
            return 1;
        }
        if (!tried.empty()) tried += ", ";
        // Marks the user's candidate, so the reason reads like BENIRAMA_SOUNDFONT=/x.sf2
        // (missing), followed by the folder's entries.
        if (i == 0 && variableValue && *variableValue) tried += std::string(kSoundFontVariable) + "=";
        tried += candidates[i] + " (" + why + ")";
    }
    path.clear();
    reason = "No General MIDI sound font is installed (tried " + tried +
             "). Debian's package fluid-soundfont-gm provides one, or set " + kSoundFontVariable +
             " to a .sf2 file.";
    return 0;
}

int FindSoundFont(std::string& path, std::string& reason) {
    return FindSoundFontIn(std::getenv(kSoundFontVariable), kSystemSoundFontFolder, path, reason);
}

}  // namespace benirama
