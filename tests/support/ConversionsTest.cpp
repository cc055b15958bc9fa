/*
 * Tests the conversion helpers: variable-length numbers, big-endian words, tempo and BPM,
 * time-signature bytes, cents to pitch bend, sharp names to flat names, and removing bytes before
 * a header tag. Most tests run a table of cases, and SCOPED_TRACE names the input of a failing
 * case. The tempo test uses DiagnosticCapture to check which coded error lines a bad input writes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/Conversions.h"
#include "support/Diagnostics.h"

namespace benirama {
namespace {

// Returns only the bytes that WriteVarLen reports written. Four bytes hold every case below.
std::vector<uint8_t> VarLen(int32_t value) {
    uint8_t out[4] = {};
    const int n = WriteVarLen(value, out);
    return {out, out + n};
}

// Each byte carries seven bits, and the high bit is set on all but the last. So 128 is 0x81 0x00
// (1 × 128 + 0), and 16384 needs three bytes. 0x0FFFFFFF fills four bytes. A negative value writes
// a single zero byte.
TEST(WriteVarLen, KeepsTheThreeByteFormsAndWritesFourBytesAbove) {
    const struct {
        int32_t value;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x81, 0x00}},
        {16383, {0xFF, 0x7F}},
        {16384, {0x81, 0x80, 0x00}},
        {2097151, {0xFF, 0xFF, 0x7F}},
        {2097152, {0x81, 0x80, 0x80, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
        {-5, {0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(VarLen(c.value), c.bytes);
    }
}

TEST(StoreBigEndian32, MostSignificantByteFirst) {
    uint8_t out[4];
    StoreBigEndian32(out, 0x12345678);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{0x12, 0x34, 0x56, 0x78}));
}

// 500000 and 120 convert both ways. BpmToTempo(7) gives 8571000, which equals 60000 / 7 = 8571 in
// integer division times 1000. TempoToBpm(999) and a BPM of 0 both return 0, and each writes one
// coded line, in call order.
TEST(Tempo, ConvertsWithIntegerStepsAndReportsZero) {
    DiagnosticCapture capture;
    EXPECT_EQ(TempoToBpm(500000), 120);
    EXPECT_EQ(BpmToTempo(120), 500000);
    EXPECT_EQ(BpmToTempo(7), 8571000);
    EXPECT_TRUE(capture.Lines().empty());

    EXPECT_EQ(TempoToBpm(999), 0);
    EXPECT_EQ(BpmToTempo(0), 0);
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"GENE01000012 BPM変換でエラーが発生しました。",
                                                          "GENE01000013 テンポ変換でエラーが発生しました。"}));
}

// The numerator sits in the high byte and the denominator in the low byte. 0x0608 writes 6, then 3
// because 2^3 = 8. The last two bytes are 18 and 8 in every case.
TEST(TimeSignatureBytes, NumeratorPowerOfDenominatorAndFixedClocks) {
    const struct {
        int32_t signature;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {0x0608, {6, 3, 18, 8}}, {0x0304, {3, 2, 18, 8}}, {0x0202, {2, 1, 18, 8}}, {0x0401, {4, 0, 18, 8}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signature);
        uint8_t out[4];
        int length = 0;
        TimeSignatureBytes(c.signature, out, length);
        EXPECT_EQ(length, 4);
        EXPECT_EQ(std::vector<uint8_t>(out, out + 4), c.bytes);
    }
}

// The expected values fit 8192 × cents / (200 × log2(divisor)) truncated. For divisor 64 that is
// 8192 × 100 / 1200 = 682.7, giving 682. 1200 cents would reach 8192 and comes back as 8191.
// Negative cents truncate towards zero, to -1142 and -1365.
TEST(CentsToPitchBend, TruncatesTowardsZero) {
    const struct {
        double cents;
        int32_t divisor;
        int32_t bend;
    } cases[] = {
        {100, 12, 1142}, {200, 12, 2284}, {300, 12, 3427}, {-100, 12, -1142}, {50, 12, 571}, {0, 12, 0},
        // The song conversion's divisor: 2^(12/2), so 100 cents give 1/12 of the bend range.
        {100, 64, 682}, {1200, 64, 8191}, {-200, 64, -1365},
        // No logarithm to divide by: nothing sensible to bend.
        {100, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cents << " cents / " << c.divisor);
        EXPECT_EQ(CentsToPitchBend(c.cents, c.divisor), c.bend);
    }
}

// The sharp becomes the flat of the next letter, and any suffix such as m or 7 stays. E#, an empty
// name and names already flat are returned unchanged.
TEST(SharpToFlatName, ReplacesOnlyTheLeadingSharp) {
    const std::pair<const char*, const char*> cases[] = {
        {"E", "E"}, {"F#", "Gb"}, {"C#m", "Dbm"}, {"A#7", "Bb7"}, {"E#", "E#"}, {"", ""}, {"Bb", "Bb"}};
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(SharpToFlatName(in), out);
    }
}

// With the tag at offset 128, everything from there moves to the front. The length drops from 1000
// to 872, so the last byte lands at 871. A length of 100, or a buffer without the tag, returns 0
// and leaves the length unchanged.
TEST(StripPrefixedHeader, MovesTheDataDownWhenTheTagSitsAt128) {
    std::vector<uint8_t> buffer(1000, 0);
    std::copy_n("MThd", 4, buffer.begin() + 128);
    buffer[999] = 0x55;
    int32_t length = 1000;
    EXPECT_EQ(StripPrefixedHeader(buffer.data(), "MThd", length), 1);
    EXPECT_EQ(length, 872);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 4), "MThd");
    EXPECT_EQ(buffer[871], 0x55);

    int32_t shortLength = 100;
    EXPECT_EQ(StripPrefixedHeader(buffer.data(), "MThd", shortLength), 0);
    EXPECT_EQ(shortLength, 100);
    int32_t otherLength = 1000;
    std::vector<uint8_t> other(1000, 1);
    EXPECT_EQ(StripPrefixedHeader(other.data(), "MThd", otherLength), 0);
    EXPECT_EQ(otherLength, 1000);
}

}  // namespace
}  // namespace benirama
