#pragma once
// Small stateless conversions between the program's values and the byte-level and musical
// values of Standard MIDI Files. Their exact rounding is part of the file format we write.
// Pure functions: any thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace benirama {

// The four bytes of value, most significant first (chunk lengths of Standard MIDI Files).
void StoreBigEndian32(uint8_t out[4], int32_t value);

// Variable-length quantity. Values below 2^21 take 1 to 3 bytes; larger values (up to
// 2^28 - 1) take the standard 4-byte form instead of losing their high bits. Negative values
// are written as 0. Returns the number of bytes written into out (which holds 4 bytes).
int WriteVarLen(int32_t value, uint8_t out[4]);

// When tag is null or the four bytes at offset 128 equal tag, moves the data from offset 128
// down to 0 and subtracts 128 from length; returns 1. Otherwise changes nothing and returns 0.
int StripPrefixedHeader(uint8_t* buffer, const char* tag, int32_t& length);

// Microseconds per quarter note to beats per minute, with the integer steps of the file
// format (500000 -> 120). Below 1000 microseconds: GENE 01000012 and 0.
int32_t TempoToBpm(int32_t microsecondsPerQuarter);

// Beats per minute to microseconds per quarter note: (60000 / bpm) * 1000, so 7 gives
// 8571000. For 0: GENE 01000013 and 0.
int32_t BpmToTempo(int32_t bpm);

// Time-signature meta data from 0xNNDD (numerator in the second byte, denominator in the low
// byte): numerator, log2(denominator), 18 clocks per click, 8 thirty-seconds per quarter.
void TimeSignatureBytes(int32_t signature, uint8_t out[4], int& length);

// trunc(8191 * 6 * ln(2^(cents/100/12)) / ln(divisor)), in this order in double precision.
int32_t CentsToPitchBend(double cents, int32_t divisor);

// "C#" -> "Db", ..., "A#" -> "Bb"; what follows the first two characters is kept ("C#m" ->
// "Dbm"); other names are returned unchanged.
std::string SharpToFlatName(std::string_view name);

}  // namespace benirama
