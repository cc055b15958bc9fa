/*
 * Checks the Shift-JIS helpers: lead-byte tests, cutting a string without splitting a double-byte
 * character, copying into fixed char fields, and conversion to and from UTF-8 that reports where
 * it stopped.
 */
#include <gtest/gtest.h>

#include "support/ShiftJis.h"

namespace benirama {
namespace {

// "さくら" in Shift-JIS.
const std::string kSakura = "\x82\xB3\x82\xAD\x82\xE7";

TEST(ShiftJis, LeadBytesAndBoundaries) {
    EXPECT_TRUE(IsSjisLeadByte(0x81));
    EXPECT_TRUE(IsSjisLeadByte(0x9F));
    EXPECT_TRUE(IsSjisLeadByte(0xE0));
    EXPECT_TRUE(IsSjisLeadByte(0xFC));
    EXPECT_FALSE(IsSjisLeadByte(0x80));
    EXPECT_FALSE(IsSjisLeadByte(0xA0));  // half-width katakana are single bytes
    EXPECT_FALSE(IsSjisLeadByte('A'));

    const std::string mixed = "a" + kSakura;  // 7 bytes: a + three double-byte characters
    EXPECT_EQ(SjisCutAtBoundary(mixed, 7), mixed);
    // A cut at 6 would leave the lead byte at index 5 without its trail byte, so the cut falls
    // back to 5 bytes.
    EXPECT_EQ(SjisCutAtBoundary(mixed, 6), mixed.substr(0, 5));
    // A limit of 2 would take 'a' plus a lone lead byte, so only "a" is kept.
    EXPECT_EQ(SjisCutAtBoundary(mixed, 2), "a");
    EXPECT_EQ(SjisCutAtBoundary(mixed, 0), "");
    // A trail byte may be 0x5C ('\'): it stays with its lead byte.
    const std::string so = "\x83\x5C\x83\x5C";  // "ソソ"
    EXPECT_EQ(SjisCutAtBoundary(so, 3), so.substr(0, 2));
}

TEST(ShiftJis, FieldsAreReadOnlyUpToTheirSize) {
    char field[8];
    EXPECT_TRUE(SjisCopyToField(field, sizeof field, kSakura));
    EXPECT_EQ(SjisFieldLength(field, sizeof field), 6u);
    // An 8-byte field holds 7 bytes plus NUL. The 8-byte input fails, but the part that ends on a
    // character boundary is still copied.
    EXPECT_FALSE(SjisCopyToField(field, sizeof field, "a" + kSakura + "b"));
    EXPECT_EQ(std::string(field), "a" + kSakura);
    EXPECT_EQ(field[7], 0);
    const char unterminated[4] = {'a', 'b', 'c', 'd'};
    // With no terminator, the length is capped at the field size.
    EXPECT_EQ(SjisFieldLength(unterminated, 4), 4u);
}

TEST(ShiftJis, ConvertsBothWaysAndReportsWhatCannotBeHeld) {
    EXPECT_EQ(SjisToUtf8(kSakura).text, "さくら");
    const TextConversion toSjis = Utf8ToSjis("一二三 ｱ ①");
    EXPECT_TRUE(toSjis.ok);
    EXPECT_EQ(SjisToUtf8(toSjis.text).text, "一二三 ｱ ①");

    const TextConversion emoji = Utf8ToSjis("ab🎵c");
    EXPECT_FALSE(emoji.ok);
    // The emoji starts at UTF-8 byte 2, and text keeps what was converted before it.
    EXPECT_EQ(emoji.badOffset, 2u);
    EXPECT_EQ(emoji.text, "ab");

    const TextConversion broken = SjisToUtf8(std::string("a\x82", 2));  // lead byte without trail
    EXPECT_FALSE(broken.ok);
    EXPECT_EQ(broken.badOffset, 1u);
    // The lone lead byte becomes the UTF-8 replacement character U+FFFD.
    EXPECT_EQ(broken.text, "a\xEF\xBF\xBD");
}

}  // namespace
}  // namespace benirama
