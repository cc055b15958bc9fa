/*
 * Integer and floating-point helpers produce the byte forms and musical values written into MIDI
 * chunks and events. Invalid inputs are reported through ReportGeneralError and give 0.
 */
#include "support/Conversions.h"

#include <cmath>
#include <cstring>

#include "support/Diagnostics.h"

namespace benirama {

void StoreBigEndian32(uint8_t out[4], int32_t value) {
    // Shifting the unsigned copy keeps negative values defined: -1 gives FF FF FF FF.
    const uint32_t v = static_cast<uint32_t>(value);
    out[0] = static_cast<uint8_t>(v >> 24);
    out[1] = static_cast<uint8_t>(v >> 16);
    out[2] = static_cast<uint8_t>(v >> 8);
    out[3] = static_cast<uint8_t>(v);
}

int WriteVarLen(int32_t value, uint8_t out[4]) {
    uint32_t v = value < 0 ? 0u : static_cast<uint32_t>(value);
    // For example, 200 gives 0x81 (200 >> 7 is 1, with the continuation bit) and then 0x48 (200 &
    // 0x7F is 72).
    if (v > 0x0FFFFFFF) v = 0x0FFFFFFF;  // the largest quantity four bytes can hold
    if (v < 0x80) {
        out[0] = static_cast<uint8_t>(v);
        return 1;
    }
    if (v < 0x4000) {
        out[0] = static_cast<uint8_t>((v >> 7) | 0x80);
        out[1] = static_cast<uint8_t>(v & 0x7F);
        return 2;
    }
    if (v < 0x200000) {
        out[0] = static_cast<uint8_t>((v >> 14) | 0x80);
        out[1] = static_cast<uint8_t>(((v >> 7) & 0x7F) | 0x80);
        out[2] = static_cast<uint8_t>(v & 0x7F);
        return 3;
    }
    out[0] = static_cast<uint8_t>((v >> 21) | 0x80);
    out[1] = static_cast<uint8_t>(((v >> 14) & 0x7F) | 0x80);
    out[2] = static_cast<uint8_t>(((v >> 7) & 0x7F) | 0x80);
    out[3] = static_cast<uint8_t>(v & 0x7F);
    return 4;
}

int StripPrefixedHeader(uint8_t* buffer, const char* tag, int32_t& length) {
    // Fewer than 128 bytes cannot hold the prefix, and a tag check needs 132 bytes to compare.
    if (length < 128) return 0;
    if (tag && (length < 132 || std::memcmp(buffer + 128, tag, 4) != 0)) return 0;
    // memmove is needed because the source and destination ranges overlap.
    std::memmove(buffer, buffer + 128, static_cast<size_t>(length - 128));
    length -= 128;
    return 1;
}

int32_t TempoToBpm(int32_t microsecondsPerQuarter) {
    // Milliseconds are truncated before dividing: 512345 gives 512 ms and 60000 / 512 = 117.
    const int32_t milliseconds = microsecondsPerQuarter / 1000;
    if (milliseconds == 0) {
        ReportGeneralError(gene::kBpmConversion);
        return 0;
    }
    return 60000 / milliseconds;
}

int32_t BpmToTempo(int32_t bpm) {
    if (bpm == 0) {
        ReportGeneralError(gene::kTempoConversion);
        return 0;
    }
    // Dividing before multiplying drops the remainder: 120 gives 500 * 1000 = 500000.
    return (60000 / bpm) * 1000;
}

void TimeSignatureBytes(int32_t signature, uint8_t out[4], int& length) {
    // 0x0304 gives numerator 3 and denominator 4, which halves to 2 and then 1, so power is 2; a
    // non-power-of-two like 6 also gives 2.
    const int numerator = (signature >> 8) & 0xFF;
    int denominator = signature & 0xFF;
    int power = 0;
    while (denominator > 1) {
        denominator >>= 1;
        ++power;
    }
    out[0] = static_cast<uint8_t>(numerator);
    out[1] = static_cast<uint8_t>(power);
    out[2] = 18;  // MIDI clocks per metronome click, as the files we read and write carry it
    out[3] = 8;
    length = 4;
}

int32_t CentsToPitchBend(double cents, int32_t divisor) {
    // With cents 100 and divisor 2, the value is 8191 * 6 / 12 = 4095.5, which truncates to 4095.
    const double value = 8191.0 * 6.0 * std::log(std::pow(2.0, cents / 100.0 / 12.0)) /
                         std::log(static_cast<double>(divisor));
    // A divisor of 1 or less has no logarithm to divide by; no caller passes one.
    if (!std::isfinite(value)) return 0;
    // The clamp comes before the cast because converting an out-of-range double to int32_t is
    // undefined.
    if (value > 2147483647.0) return 2147483647;
    if (value < -2147483648.0) return -2147483647 - 1;
    return static_cast<int32_t>(std::trunc(value));
}

std::string SharpToFlatName(std::string_view name) {
    std::string out(name);
    // Only a '#' second character is looked at; "E#" and "B#" are not in the map and come back
    // unchanged.
    if (out.size() < 2 || out[1] != '#') return out;
    static constexpr struct {
        char sharp;
        const char* flat;
    } kMap[] = {{'C', "Db"}, {'D', "Eb"}, {'F', "Gb"}, {'G', "Ab"}, {'A', "Bb"}};
    for (const auto& m : kMap) {
        if (out[0] == m.sharp) {
            out.replace(0, 2, m.flat);
            break;
        }
    }
    return out;
}

}  // namespace benirama
