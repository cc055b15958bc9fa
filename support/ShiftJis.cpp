/*
 * Implements the fixed-field helpers with plain byte scans and both conversions with one iconv
 * loop, Convert, which fills a 256-byte output buffer at a time and records the first bad input
 * offset. SjisToUtf8 passes a replacement, so it runs to the end of its input; Utf8ToSjis passes
 * none, so it stops at the first bad character. Each conversion opens and closes its own iconv
 * descriptor, so calls share nothing.
 */
#include "support/ShiftJis.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace benirama {

size_t SjisFieldLength(const char* field, size_t fieldSize) {
    const void* nul = std::memchr(field, 0, fieldSize);
    return nul ? static_cast<size_t>(static_cast<const char*>(nul) - field) : fieldSize;
}

std::string_view SjisCutAtBoundary(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    size_t i = 0;
    // Scans from the start, so a lead byte is tested only where a character begins and a trail
    // byte is never taken for a lead. Example: bytes 41 82 A0 with maxBytes 2 keep only 41,
    // because the pair starting at 1 would end at 3.
    while (i < text.size()) {
        const size_t width = IsSjisLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
        if (i + width > maxBytes) break;
        i += width;
    }
    return text.substr(0, i);
}

bool SjisCopyToField(char* field, size_t fieldSize, std::string_view text) {
    // A zero-sized field has no room for a terminator, so only empty text counts as fitting.
    if (fieldSize == 0) return text.empty();
    const std::string_view kept = SjisCutAtBoundary(text, fieldSize - 1);
    std::memset(field, 0, fieldSize);
    std::memcpy(field, kept.data(), kept.size());
    return kept.size() == text.size();
}

namespace {

// Runs iconv from one code to another. On an invalid or unconvertible sequence: when
// replacement is given it is appended and one input byte skipped; otherwise conversion stops.
TextConversion Convert(const char* to, const char* from, std::string_view input,
                       const char* replacement) {
    TextConversion result;
    iconv_t cd = iconv_open(to, from);
    // An unsupported code pair gives (iconv_t)-1: text stays empty, ok is false and badOffset is
    // 0.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        result.ok = false;
        return result;
    }
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char buffer[256];
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        // iconv advances in and shrinks inLeft itself. Whatever it wrote is appended before the
        // error is examined, so output produced before a bad byte is kept.
        const size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
        result.text.append(buffer, static_cast<size_t>(out - buffer));
        if (rc != static_cast<size_t>(-1)) continue;
        // E2BIG only means the 256-byte buffer filled; the next pass starts a fresh buffer.
        if (errno == E2BIG) continue;
        // EILSEQ (unconvertible) or EINVAL (cut off at the end)
        if (result.ok) {
            result.ok = false;
            // Recorded for the first bad byte only; later ones do not move it.
            result.badOffset = static_cast<size_t>(in - input.data());
        }
        if (!replacement) break;
        result.text += replacement;
        ++in;
        --inLeft;
        // After skipping one byte, the conversion state is reset to its initial state before the
        // next pass.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return result;
}

}  // namespace

TextConversion SjisToUtf8(std::string_view sjis) {
    return Convert("UTF-8", "CP932", sjis, "\xEF\xBF\xBD");
}

TextConversion Utf8ToSjis(std::string_view utf8) {
    // Without a replacement, the loop breaks at the first character CP932 cannot hold.
    return Convert("CP932", "UTF-8", utf8, nullptr);
}

std::string SjisToUtf8Lossy(std::string_view sjis) {
    return SjisToUtf8(sjis).text;
}

}  // namespace benirama
