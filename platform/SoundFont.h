#pragma once
// Finding the General MIDI sound font the embedded synthesizer plays with. The user may name
// one in $BENIRAMA_SOUNDFONT; otherwise the system's default GM font is taken, then the two
// fonts Debian packages under /usr/share/sounds/sf2. Any thread: nothing is cached.

#include <string>

namespace benirama {

constexpr const char* kSoundFontVariable = "BENIRAMA_SOUNDFONT";
constexpr const char* kSystemSoundFontFolder = "/usr/share/sounds/sf2";

// Looks in the order described above; 1 with path set to the first readable sound font, else
// 0 with reason saying what was tried and which package provides one.
int FindSoundFont(std::string& path, std::string& reason);

// The same search with the variable's value (null when unset) and the folder given.
int FindSoundFontIn(const char* variableValue, const std::string& folder, std::string& path,
                    std::string& reason);

// Whether path is a file that starts as a SoundFont 2 does: "RIFF", a size, "sfbk". Checked by
// hand because FluidSynth's own test hands other files to its DLS loader, which leaks and logs.
bool IsSoundFont2File(const std::string& path);

}  // namespace benirama
