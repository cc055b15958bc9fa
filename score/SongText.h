#pragma once
// Clean-up of the Shift-JIS texts a song carries in fixed fields. Both functions read a field
// only up to its size when its terminator is missing and never make a text longer.

#include <cstddef>
#include <string_view>

namespace benirama {

// True when text at offset i starts a space: ASCII 0x20 or the full-width space 0x81 0x40.
// Sets width to the bytes the space takes.
bool SjisSpaceAt(std::string_view text, size_t i, size_t& width);

// Cuts trailing spaces (ASCII and full-width) from the text in field; a text of spaces only
// becomes empty. The cut bytes are zeroed.
void TrimTrailingSpaces(char* field, size_t fieldSize);

// A run of spaces becomes one ASCII space when something other than a line break follows;
// runs at the very start, before a line break and at the end disappear.
void TidyNotesText(char* field, size_t fieldSize);

}  // namespace benirama
