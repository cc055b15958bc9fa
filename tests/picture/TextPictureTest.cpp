/*
 * Tests CTextPicture: how vertical text splits into one item per character and where each item
 * lands, and how item rectangles follow from character size. It also checks what drawing a picture
 * records or leaves on its surface, and the item and picture limits. Pictures here have no
 * control, so results are read from items, a RecordingSurface or the text surface.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "picture/CTextPicture.h"
#include "picture/RecordingSurface.h"
#include "support/Diagnostics.h"
#include "tests/picture/PictureTestSupport.h"

namespace benirama {
namespace {

using test::InkBox;
using test::Sjis;

// Lists the y of each item of picture t, in order.
std::vector<int32_t> ItemYs(const CTextPicture& picture, int32_t t) {
    std::vector<int32_t> ys;
    for (int32_t i = 0; i < picture.ItemCount(t); ++i) ys.push_back(picture.Item(t, i).y);
    return ys;
}

// Double-byte characters, single-byte letters and half-width kana each become one item, 16 pixels
// below the previous one starting from y 15. Empty text still yields one empty item, and a lone
// trailing lead byte becomes its own item.
TEST(TextPictureTest, VerticalTextStepsSixteenPixelsPerCharacter) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> items;
        std::vector<int32_t> ys;
    };
    const std::vector<Case> cases = {
        {"three double-byte", Sjis("六段の"), {Sjis("六"), Sjis("段"), Sjis("の")}, {15, 31, 47}},
        {"letter then kanji", Sjis("A曲"), {"A", Sjis("曲")}, {15, 31}},
        {"half-width kana", Sjis("ｻｸﾗ"), {Sjis("ｻ"), Sjis("ｸ"), Sjis("ﾗ")}, {15, 31, 47}},
        {"empty", "", {""}, {15}},
        {"cut lead byte", std::string("A\x82", 2), {"A", "\x82"}, {15, 31}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTextPicture picture(nullptr, PixelRect{0, 0, 108, 576}, 0);
        EXPECT_EQ(picture.AddVerticalText(0, 15, 15, c.text, 0, 0), 1);
        ASSERT_EQ(picture.ItemCount(0), static_cast<int32_t>(c.items.size()));
        for (size_t i = 0; i < c.items.size(); ++i) {
            EXPECT_EQ(picture.Item(0, static_cast<int32_t>(i)).text, c.items[i]);
            EXPECT_EQ(picture.Item(0, static_cast<int32_t>(i)).x, 15);
        }
        EXPECT_EQ(ItemYs(picture, 0), c.ys);
    }
}

// With size 40 the second character lands at 0 + 40 - 6 = 34.
TEST(TextPictureTest, LargerCharacterSizesStepBySizeMinusSix) {
    CTextPicture picture(nullptr, PixelRect{0, 0, 108, 576}, 0);
    picture.SetCharacterSize(0, 40);
    picture.AddVerticalText(0, 0, 0, Sjis("一二"), 0, 0);
    EXPECT_EQ(ItemYs(picture, 0), (std::vector<int32_t>{0, 34}));
}

TEST(TextPictureTest, ItemRectangleIsCharacterSizePerByte) {
    CTextPicture picture(nullptr, PixelRect{0, 0, 400, 40}, 0);
    // The expected log shows a 120 × 30 text rectangle from 15,15, which is 30 pixels for each of
    // the 4 bytes.
    picture.AddTextItem(0, 15, 15, Sjis("曲名"), 0, 0);  // 4 bytes
    RecordingSurface recording(400, 40);
    picture.DrawTextPicture(0, recording);
    // Drawing sets opaque mode and clears the whole picture to white before drawing the text.
    const std::vector<std::string> expected = {"BackgroundMode opaque", "FillRect 0,0,400,40 #ffffff",
                                               "Text 15,15,135,45 f=0 '曲名'"};
    EXPECT_EQ(recording.Log(), expected);
}

TEST(TextPictureTest, HorizontalTitleStripDrawsTheTitleAtItsPlace) {
    CTextPicture picture(nullptr, PixelRect{0, 0, 1024, 40}, 0);
    picture.AddTextItem(0, 15, 15, Sjis("六段の調"), 0, 0);
    picture.RedrawTextPicture(0);
    const Surface& surface = *picture.TextSurface(0);
    const PixelRect ink = InkBox(surface, kWhite);
    EXPECT_GE(ink.left, 15);
    EXPECT_GE(ink.top, 15);
    // Four characters of 16 pixels from x 15, plus two pixels of slack.
    EXPECT_LE(ink.right, 15 + 4 * 16 + 2);
    EXPECT_LE(ink.bottom, 40);
}

TEST(TextPictureTest, VerticalTitleColumnLooksRight) {
    CTextPicture picture(nullptr, PixelRect{0, 0, 108, 576}, 0);
    picture.AddVerticalText(0, 15, 15, Sjis("六段の調"), 0, 0);
    picture.RedrawTextPicture(0);
    const Surface& surface = *picture.TextSurface(0);
    test::DumpForViewing(surface, "vertical_title", 2);
    // Each character stays in its own 16-pixel band below the previous one.
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Band i covers rows 15 + 16i to 15 + 16(i + 1); nothing may appear below the fourth band.
        const PixelRect band{0, 15 + 16 * i, 108, 15 + 16 * (i + 1)};
        const PixelRect ink = InkBox(surface, kWhite, band);
        ASSERT_FALSE(ink.IsEmpty());
        EXPECT_GE(ink.left, 15);
        EXPECT_LE(ink.right, 15 + 16 + 1);
    }
    EXPECT_TRUE(InkBox(surface, kWhite, PixelRect{0, 15 + 64, 108, 576}).IsEmpty());
}

TEST(TextPictureTest, EmptyTitleDrawsNothing) {
    CTextPicture picture(nullptr, PixelRect{0, 0, 108, 576}, 0);
    picture.AddVerticalText(0, 15, 15, "", 0, 0);
    picture.RedrawTextPicture(0);
    EXPECT_TRUE(InkBox(*picture.TextSurface(0), kWhite).IsEmpty());
}

TEST(TextPictureTest, CapacitiesAreChecked) {
    CTextPicture picture(nullptr, PixelRect{0, 0, 10, 10}, 0);
    DiagnosticCapture capture;
    // Seventy characters exceed the limit: the call returns 0, keeps 64 items and emits one
    // diagnostic line carrying the checked code.
    EXPECT_EQ(picture.AddVerticalText(0, 0, 0, std::string(70, 'a'), 0, 0), 0);
    EXPECT_EQ(picture.ItemCount(0), 64);
    EXPECT_EQ(capture.Lines().size(), 1u);
    EXPECT_TRUE(capture.Contains("GNLL00000001"));
    // The constructor's picture is number 0, so this loop fills the rest. The next add fails, and
    // the count of 33 shows that kCapacity is 33.
    for (int32_t t = 1; t < CTextPicture::kCapacity; ++t) {
        ASSERT_EQ(picture.AddPicture(nullptr, PixelRect{0, 0, 10, 10}, 0), 1);
    }
    EXPECT_EQ(picture.AddPicture(nullptr, PixelRect{0, 0, 10, 10}, 0), 0);
    EXPECT_EQ(picture.PictureCount(), 33);
    // Picture 40 is beyond the count, so the add is refused.
    EXPECT_EQ(picture.AddTextItem(40, 0, 0, "a", 0, 0), 0);
    // Release drops every surface and every item.
    picture.ReleaseTextPictures();
    EXPECT_EQ(picture.TextSurface(0), nullptr);
    EXPECT_EQ(picture.ItemCount(0), 0);
}

}  // namespace
}  // namespace benirama
