/*
 * Checks the fixed 288-byte settings record and CConfigControl, which fills a caller's record from
 * a file and saves it back. The byte-layout tests pin little-endian integers at 4-byte offsets, a
 * path field starting at offset 24 and a last integer at offset 284. The control tests cover three
 * cases: a missing file gives defaults with no message, a too-short file gives defaults with one
 * user message, and a longer file loads its first 288 bytes with no message.
 */
#include <gtest/gtest.h>

#include "support/SettingsBlock.h"
#include "support/UserMessage.h"
#include "tests/common/TempFolder.h"

namespace benirama {
namespace {

using test::TempFolder;

SettingsBlock Sample() {
    SettingsBlock b;
    b.scoreLayout = 1;
    b.tuningId = 2;
    b.firstStringPitch = 7;
    b.libraryFilter = 3;
    b.outputTitle = 0;
    b.outputLyrics = 0;
    b.SetSongPath("/home/koto/曲/六段.kcn");
    b.verticalWidth = 1;
    return b;
}

TEST(SettingsBlock, BytesAtTheirOffsetsLittleEndian) {
    SettingsBlock b = Sample();
    // Distinct bytes make the order visible: little-endian puts 0x04 at offset 4 and 0x01 at
    // offset 7.
    b.tuningId = 0x01020304;
    const auto bytes = b.ToBytes();
    ASSERT_EQ(bytes.size(), 288u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[4], 0x04);
    EXPECT_EQ(bytes[7], 0x01);
    EXPECT_EQ(bytes[8], 7);
    EXPECT_EQ(bytes[12], 3);
    EXPECT_EQ(bytes[16], 0);
    // The path is read as a NUL-terminated string from offset 24, and it ends before the integer
    // at 284.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 24)), "/home/koto/曲/六段.kcn");
    EXPECT_EQ(bytes[284], 1);
    EXPECT_EQ(bytes[287], 0);
    const SettingsBlock back = SettingsBlock::FromBytes(bytes.data());
    EXPECT_EQ(back.ToBytes(), bytes);
    EXPECT_EQ(back.SongPath(), "/home/koto/曲/六段.kcn");
}

TEST(SettingsBlock, DefaultsAndPathsThatDoNotFit) {
    const auto bytes = SettingsBlock{}.ToBytes();
    EXPECT_EQ(bytes[8], 4);   // first string E
    EXPECT_EQ(bytes[12], 4);  // all songs
    EXPECT_EQ(bytes[16], 1);
    EXPECT_EQ(bytes[20], 1);
    SettingsBlock b;
    // The field is 260 bytes, so 259 characters plus the terminator fit. At 260 characters the
    // call fails and leaves the path empty.
    EXPECT_TRUE(b.SetSongPath(std::string(259, 'a')));
    EXPECT_EQ(b.SongPath().size(), 259u);
    EXPECT_FALSE(b.SetSongPath(std::string(260, 'a')));
    EXPECT_EQ(b.SongPath(), "");
}

TEST(CConfigControl, MissingShortLongAndRoundTrip) {
    TempFolder temp;
    const std::string path = temp.File("setup.ini");
    const SettingsBlock defaults;
    UserMessageCapture messages;

    {  // no file: defaults silently, a 288-byte file at the end
        SettingsBlock record = Sample();
        CConfigControl control(path, record, defaults);
        EXPECT_EQ(record.ToBytes(), defaults.ToBytes());
        // Reassigning after construction shows the control keeps a reference to the record and
        // saves it at scope end. The next block reads Sample() back.
        record = Sample();
    }
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(TempFolder::Read(path).size(), 288u);
    {
        SettingsBlock record;
        CConfigControl control(path, record, defaults);
        EXPECT_EQ(record.ToBytes(), Sample().ToBytes());
    }

    // 100 bytes is shorter than the 288-byte record, so the load counts as an error.
    temp.Write("setup.ini", std::string(100, '\x01'));
    {
        SettingsBlock record = Sample();
        CConfigControl control(path, record, defaults);
        EXPECT_EQ(record.ToBytes(), defaults.ToBytes());
    }
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0], "iniファイルにエラーがあるため初期化しました。");
    EXPECT_EQ(TempFolder::Read(path).size(), 288u);

    const auto sample = Sample().ToBytes();
    std::string longer(reinterpret_cast<const char*>(sample.data()), sample.size());
    // The 12 bytes past offset 288 are ignored, and the message count below stays at 1.
    longer += std::string(12, '\x7F');
    temp.Write("setup.ini", longer);
    {
        SettingsBlock record;
        CConfigControl control(path, record, defaults);
        EXPECT_EQ(record.ToBytes(), sample);
    }
    EXPECT_EQ(messages.Messages().size(), 1u);
}

}  // namespace
}  // namespace benirama
