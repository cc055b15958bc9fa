/*
 * Exports whole songs as BMP images through ExportVerticalScoreImage and
 * ExportHorizontalScoreImage and checks the saved pixels with QImage. Each test builds a
 * ScoreOutputSource from a renderer, an empty song of a given length with test::PutNote for notes,
 * and a title flag. Vertical sheets put four 108 by 144 measures in each column, filling columns
 * from right to left with a title column at the right; horizontal sheets put four 256 by 144
 * measures in each row, below an optional 40-pixel title band. ScoreSheet::ForMeasures is tested
 * directly for the same layout, and failures are checked through DiagnosticCapture.
 */
#include <string>

#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include "render/ScoreOutput.h"
#include "support/Diagnostics.h"
#include "support/Files.h"
#include "tests/common/TempFolder.h"
#include "tests/render/RenderTestSupport.h"

namespace benirama {
namespace {

using test::EmptySong;
using test::MakeRenderer;

QImage Load(const std::string& path) {
    QImage image(QString::fromStdString(path));
    // A null image means the file is missing or unreadable; the path is printed with the failure.
    EXPECT_FALSE(image.isNull()) << path;
    return image;
}

// The colour the tests expect where a sheet has no measure.
bool IsGrey(const QImage& image, int x, int y) { return image.pixel(x, y) == qRgb(230, 230, 230); }

// Every row of the panel at (left, top) shows its frame, so measures are found by their edges.
bool HasVerticalPanelAt(const QImage& image, int left, int width) {
    // Rows 0 and 143 are skipped; only the two side edges between them are checked.
    for (int y = 1; y < 143; ++y) {
        if (image.pixel(left, y) != qRgb(0, 0, 0) || image.pixel(left + width - 1, y) != qRgb(0, 0, 0)) {
            return false;
        }
    }
    return true;
}

class OutputTest : public ::testing::Test {
protected:
    void SetUp() override { test::ResetCursor(); }

    ScoreOutputSource Source(ScoreRenderer& renderer, const CSongData& song, int32_t title) {
        ScoreOutputSource source;
        source.renderer = &renderer;
        source.song = &song;
        // The export is given the fixture's topMeasure of 7, so tests can check it is unchanged
        // after the export returns.
        source.topMeasure = &topMeasure;
        source.outputTitle = title;
        return source;
    }

    test::TempFolder folder;
    int32_t topMeasure = 7;
};

TEST_F(OutputTest, VerticalImageOfTenMeasuresWithAndWithoutTitle) {
    auto song = EmptySong(10);
    ASSERT_EQ(song->SetHeaderText(HeaderText::Title, test::Sjis("さくら")), 1);
    test::PutNote(*song, 0, 0, 62, test::kQuarter);
    const auto renderer = MakeRenderer(kVerticalScore);
    const std::string withTitle = folder.File("title.bmp");
    ASSERT_EQ(ExportVerticalScoreImage(Source(*renderer, *song, 1), withTitle), 1);
    EXPECT_EQ(topMeasure, 7);  // restored after the walk
    const QImage image = Load(withTitle);
    // Ten measures at four per column need three columns of 108, plus the 108-pixel title column:
    // 432.
    ASSERT_EQ(image.width(), 3 * 108 + 108);
    ASSERT_EQ(image.height(), 576);
    // Measures 0-3 fill the rightmost score column, next to the title; 8 and 9 the top of
    // the leftmost one, whose lower half stays background.
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        // Each 144-pixel row strip of the column at x = 216 holds a measure, so measures 0 to 3
        // run down it.
        EXPECT_TRUE(HasVerticalPanelAt(image.copy(0, row * 144, 432, 144), 216, 108));
    }
    // The leftmost column holds measure 9 in its second row.
    EXPECT_TRUE(HasVerticalPanelAt(image.copy(0, 144, 432, 144), 0, 108));
    // Below measures 8 and 9, the leftmost column's third and fourth rows show the background.
    EXPECT_TRUE(IsGrey(image, 50, 2 * 144 + 70));
    EXPECT_TRUE(IsGrey(image, 50, 575));
    // The title column is white with the title's ink from (15, 15) down.
    EXPECT_EQ(image.pixel(324 + 2, 2), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(431, 575), qRgb(255, 255, 255));
    int ink = 0;
    // Three characters of 16 pixels stacked from y = 15 in the title column at x = 324.
    for (int y = 15; y < 15 + 3 * 16; ++y) {
        for (int x = 324 + 15; x < 324 + 45; ++x) ink += image.pixel(x, y) != qRgb(255, 255, 255);
    }
    EXPECT_GT(ink, 20);
    // The note of measure 0 is in the rightmost column's first panel.
    int noteInk = 0;
    for (int y = 1; y < 17; ++y) {
        // x = 254 to 285 is the 32-pixel name rectangle centred in the panel at 216.
        for (int x = 216 + 38; x < 216 + 70; ++x) noteInk += image.pixel(x, y) == qRgb(0, 0, 0);
    }
    EXPECT_GT(noteInk, 5);

    const std::string without = folder.File("plain.bmp");
    ASSERT_EQ(ExportVerticalScoreImage(Source(*renderer, *song, 0), without), 1);
    const QImage plain = Load(without);
    // Without a title the sheet is just the three score columns: 324.
    EXPECT_EQ(plain.width(), 324);
    EXPECT_EQ(plain.height(), 576);
    EXPECT_TRUE(HasVerticalPanelAt(plain, 216, 108));
    EXPECT_TRUE(HasVerticalPanelAt(plain, 0, 108));
}

TEST_F(OutputTest, NarrowVerticalColumnsKeepAFullWidthTitle) {
    auto song = EmptySong(5);
    const auto renderer = MakeRenderer(kVerticalScore, 1);
    const std::string path = folder.File("narrow.bmp");
    ASSERT_EQ(ExportVerticalScoreImage(Source(*renderer, *song, 1), path), 1);
    const QImage image = Load(path);
    // Five measures take two 54-pixel columns, while the title column keeps 108.
    EXPECT_EQ(image.width(), 2 * 54 + 108);
    EXPECT_TRUE(HasVerticalPanelAt(image, 54, 54));
}

TEST_F(OutputTest, HorizontalImageOfSeventeenMeasures) {
    auto song = EmptySong(17);
    // Measure 16 at four per row lands in row 4, column 0, at y = 576.
    test::PutNote(*song, 16, 0, 69, test::kQuarter);  // measure 16 comes from the second page
    const auto renderer = MakeRenderer(kHorizontalScore);
    const std::string path = folder.File("yoko.bmp");
    ASSERT_EQ(ExportHorizontalScoreImage(Source(*renderer, *song, 0), path), 1);
    const QImage image = Load(path);
    // Four measures of 256 across and five rows of 144 give 1024 by 720.
    ASSERT_EQ(image.width(), 1024);
    ASSERT_EQ(image.height(), 720);
    // Measure 16 at (0, 576): its string lines, and its note head on 八 (line 72).
    EXPECT_EQ(image.pixel(100, 576 + 16), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(100, 576 + 112), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(26 + 5, 576 + 73), qRgb(0, 0, 0));
    // x = 300 in row 4 is where measure 17 would be, so it shows the background.
    EXPECT_TRUE(IsGrey(image, 300, 576 + 50));  // no measure 17
    EXPECT_EQ(image.pixel(26 + 5, 73), qRgb(255, 255, 255));  // measure 0 has a rest only

    const std::string titled = folder.File("yoko-title.bmp");
    ASSERT_EQ(ExportHorizontalScoreImage(Source(*renderer, *song, 1), titled), 1);
    const QImage withTitle = Load(titled);
    // The title band adds 40 pixels and every row moves down by it.
    EXPECT_EQ(withTitle.height(), 760);
    EXPECT_EQ(withTitle.pixel(100, 40 + 16), qRgb(0, 0, 0));  // rows move down by the band
    EXPECT_EQ(withTitle.pixel(1000, 5), qRgb(255, 255, 255));  // the white title band
    EXPECT_EQ(withTitle.pixel(26 + 5, 40 + 576 + 73), qRgb(0, 0, 0));
}

TEST_F(OutputTest, ASheetPlacesMeasuresAndTitle) {
    const ScoreSheet vertical = ScoreSheet::ForMeasures(kVerticalScore, 33, 108, 144, 4, true);
    // 33 measures at four per line need 9 lines.
    EXPECT_EQ(vertical.lines, 9);
    EXPECT_EQ(vertical.Width(), 9 * 108 + 108);
    // Measure 0 takes the rightmost line; measure 32, the first of the ninth line, lands at the
    // far left.
    EXPECT_EQ(vertical.MeasureRect(0), (PixelRect{8 * 108, 0, 9 * 108, 144}));
    EXPECT_EQ(vertical.MeasureRect(32), (PixelRect{0, 0, 108, 144}));
    EXPECT_EQ(vertical.TitleRect(), (PixelRect{9 * 108, 0, 10 * 108, 576}));
    const ScoreSheet horizontal = ScoreSheet::ForMeasures(kHorizontalScore, 5, 256, 144, 4, true);
    EXPECT_EQ(horizontal.Height(), 2 * 144 + 40);
    // Measure 4 begins the second row, below the 40-pixel band: y = 40 + 144 = 184.
    EXPECT_EQ(horizontal.MeasureRect(4), (PixelRect{0, 184, 256, 328}));
    EXPECT_EQ(horizontal.TitleRect(), (PixelRect{0, 0, 1024, 40}));
}

TEST_F(OutputTest, ExportNeedsThePanelsOfItsLayout) {
    auto song = EmptySong(2);
    const auto renderer = MakeRenderer(kHorizontalScore);
    DiagnosticCapture capture;
    const std::string path = folder.File("wrong.bmp");
    // A horizontal renderer given to the vertical export fails, writes no file and leaves
    // topMeasure at 7.
    EXPECT_EQ(ExportVerticalScoreImage(Source(*renderer, *song, 1), path), 0);
    EXPECT_TRUE(capture.Contains("SCRD00000002"));
    EXPECT_EQ(PathExists(path), 0);
    EXPECT_EQ(topMeasure, 7);
}

TEST_F(OutputTest, AnUnwritablePathIsReported) {
    auto song = EmptySong(2);
    const auto renderer = MakeRenderer(kHorizontalScore);
    DiagnosticCapture capture;
    // The missing folders make the write fail; both codes below are expected in the captured
    // diagnostics.
    EXPECT_EQ(ExportHorizontalScoreImage(Source(*renderer, *song, 1),
                                         folder.File("missing/folder/x.bmp")),
              0);
    EXPECT_TRUE(capture.Contains("GNLL00000000"));
    EXPECT_TRUE(capture.Contains("SCRD00000003"));
}

}  // namespace
}  // namespace benirama
