#pragma once
// Shift-JIS (code page 932) text helpers. Song files and the texts inside them hold
// Shift-JIS bytes; the rest of the program speaks UTF-8. Conversions go through iconv's CP932
// and never drop or replace a character silently: what cannot be converted is reported.
// Any thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace benirama {

// True for the first byte of a double-byte character (0x81-0x9F, 0xE0-0xFC).
constexpr bool IsSjisLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Length in bytes of a NUL-terminated text held in a field of fieldSize bytes: the field is
// read only up to its size when the terminator is missing.
size_t SjisFieldLength(const char* field, size_t fieldSize);

// The longest prefix of text of at most maxBytes bytes that does not split a double-byte
// character.
std::string_view SjisCutAtBoundary(std::string_view text, size_t maxBytes);

// Copies text into a fixed field of fieldSize bytes (fieldSize - 1 bytes of text at most, cut
// at a character boundary), NUL-terminated, the rest of the field zero-filled. Returns true
// when the whole text fitted.
bool SjisCopyToField(char* field, size_t fieldSize, std::string_view text);

// Result of a conversion. ok is false when some input could not be converted; badOffset is
// then the byte offset of the first such input character.
struct TextConversion {
    std::string text;
    bool ok = true;
    size_t badOffset = 0;
};

// Shift-JIS bytes to UTF-8. Undecodable bytes become U+FFFD in text and set ok to false.
TextConversion SjisToUtf8(std::string_view sjis);

// UTF-8 to Shift-JIS bytes. A character CP932 cannot hold (or malformed UTF-8) stops the
// conversion: ok is false, badOffset names it, text holds what came before it.
TextConversion Utf8ToSjis(std::string_view utf8);

// Convenience for drawing and messages: Shift-JIS to UTF-8, bad bytes shown as U+FFFD.
std::string SjisToUtf8Lossy(std::string_view sjis);

}  // namespace benirama
