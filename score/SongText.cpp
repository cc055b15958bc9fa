/*
 * Walks Shift-JIS texts in fixed char fields one character at a time. SjisSpaceAt recognises ASCII
 * and full-width spaces, and CharWidth steps over double-byte characters so a trail byte is never
 * taken for a space. TrimTrailingSpaces zeroes the bytes after the last non-space character, while
 * TidyNotesText rebuilds the text in a buffer and copies it back over the field.
 */
#include "score/SongText.h"

#include <cstring>
#include <string>

#include "support/ShiftJis.h"

namespace benirama {
namespace {

// Bytes of the character at i, never reaching past the text.
size_t CharWidth(std::string_view text, size_t i) {
    const bool lead = IsSjisLeadByte(static_cast<unsigned char>(text[i]));
    // A lead byte that is the text's last byte counts as one byte, so the walk never steps past
    // the end.
    return (lead && i + 1 < text.size()) ? 2 : 1;
}

bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

}  // namespace

bool SjisSpaceAt(std::string_view text, size_t i, size_t& width) {
    if (i >= text.size()) return false;
    if (text[i] == ' ') {
        width = 1;
        return true;
    }
    if (i + 1 < text.size() && static_cast<unsigned char>(text[i]) == 0x81 &&
        static_cast<unsigned char>(text[i + 1]) == 0x40) {
        width = 2;
        return true;
    }
    return false;
}

void TrimTrailingSpaces(char* field, size_t fieldSize) {
    const std::string_view text(field, SjisFieldLength(field, fieldSize));
    size_t keep = 0;
    size_t i = 0;
    while (i < text.size()) {
        size_t width = 0;
        if (SjisSpaceAt(text, i, width)) {
            i += width;
            continue;
        }
        i += CharWidth(text, i);
        // keep marks the end of the last non-space character; for "ab" followed by one full-width
        // space, keep is 2 and two bytes are zeroed.
        keep = i;
    }
    std::memset(field + keep, 0, text.size() - keep);
}

void TidyNotesText(char* field, size_t fieldSize) {
    const std::string_view text(field, SjisFieldLength(field, fieldSize));
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        size_t width = 0;
        if (!SjisSpaceAt(text, i, width)) {
            const size_t w = CharWidth(text, i);
            out.append(text.substr(i, w));
            i += w;
            continue;
        }
        const size_t runStart = i;
        while (SjisSpaceAt(text, i, width)) i += width;
        const bool atEnd = i >= text.size();
        // A leading run adds nothing because runStart is 0. For example, "a   b" becomes "a b" and
        // "a  \nb" becomes "a\nb".
        if (runStart != 0 && !atEnd && !IsLineBreak(text[i])) out += ' ';
    }
    // out is never longer than text, so zeroing the old length and copying out leaves the rest of
    // the text zeroed.
    std::memset(field, 0, text.size());
    std::memcpy(field, out.data(), out.size());
}

}  // namespace benirama
