/*
 * Tests the Surface drawing primitives pixel by pixel: lines drawn with a moving pen, filled
 * rectangles, ellipses, single pixels, and text placement and clipping. It also covers copies,
 * stretches, dense surfaces drawn at a pixel ratio, surfaces painting through an outside QPainter,
 * and the call log of RecordingSurface. Expected results are exact pixel sets or ink boxes from
 * the shared helpers, with looser boxes only where glyphs vary. One test draws thousands of texts
 * and requires each to match a fresh QPainter::drawText pixel for pixel.
 */
#include <set>
#include <utility>
#include <vector>

#include <QPainter>
#include <gtest/gtest.h>

#include "picture/RecordingSurface.h"
#include "picture/Surface.h"
#include "support/ShiftJis.h"
#include "tests/picture/PictureTestSupport.h"

namespace benirama {
namespace {

using test::CountPixels;
using test::InkBox;
using test::Sjis;

using PixelSet = std::set<std::pair<int32_t, int32_t>>;

// Collects the coordinates of exactly black pixels, so a test can compare a line with a set
// regardless of drawing order.
PixelSet BlackPixels(const Surface& surface) {
    PixelSet pixels;
    for (int32_t y = 0; y < surface.Height(); ++y) {
        for (int32_t x = 0; x < surface.Width(); ++x) {
            if (surface.PixelAt(x, y) == kBlack) pixels.insert({x, y});
        }
    }
    return pixels;
}

struct LineCase {
    const char* name;
    int32_t x0, y0, x1, y1;
    PixelSet expected;
};

// The end point is never set: 2,3 to 6,3 covers x 2 to 5. The shallow case 0,0 to 6,2 gives 0,0
// 1,0 2,1 3,1 4,1 5,2. Zero length sets nothing, and coordinates near the 32-bit limit still yield
// just the eight visible pixels of row 7.
TEST(SurfaceTest, LinesSetExactPixelsAndLeaveOutTheEndPoint) {
    const std::vector<LineCase> cases = {
        {"horizontal", 2, 3, 6, 3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
        {"leftwards", 6, 3, 2, 3, {{6, 3}, {5, 3}, {4, 3}, {3, 3}}},
        {"vertical", 4, 1, 4, 5, {{4, 1}, {4, 2}, {4, 3}, {4, 4}}},
        {"diagonal", 1, 1, 5, 5, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        {"up and right", 1, 5, 4, 2, {{1, 5}, {2, 4}, {3, 3}}},
        {"shallow", 0, 0, 6, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}}},
        {"steep", 0, 0, 2, 6, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 5}}},
        {"one pixel long", 3, 3, 4, 3, {{3, 3}}},
        {"zero length", 3, 3, 3, 3, {}},
        {"clipped", -4, 2, 3, 2, {{0, 2}, {1, 2}, {2, 2}}},
        {"far outside", -2000000000, 7, 2000000000, 7,
         {{0, 7}, {1, 7}, {2, 7}, {3, 7}, {4, 7}, {5, 7}, {6, 7}, {7, 7}}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh 8 × 8 surface, so pixels from one case never reach the next.
        Surface surface(8, 8);
        surface.MoveTo(c.x0, c.y0);
        surface.LineTo(c.x1, c.y1);
        EXPECT_EQ(BlackPixels(surface), c.expected);
    }
}

// The second LineTo starts from 5,1, where the first stopped without setting it, so the corner is
// set exactly once and 5,4 is left out.
TEST(SurfaceTest, JoinedSegmentsSetTheCornerOnceAndMoveThePen) {
    Surface surface(10, 10);
    surface.MoveTo(1, 1);
    surface.LineTo(5, 1);
    surface.LineTo(5, 4);
    EXPECT_EQ(BlackPixels(surface),
              (PixelSet{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {5, 2}, {5, 3}}));
}

TEST(SurfaceTest, FillRectExcludesRightAndBottomEdges) {
    Surface surface(10, 10);
    const Rgb green{0, 255, 0};
    // Right and bottom are exclusive: columns 2 to 5 and rows 3 to 4 give 4 × 2 = 8 pixels.
    surface.FillRect(PixelRect{2, 3, 6, 5}, green);
    EXPECT_EQ(InkBox(surface, kWhite), (PixelRect{2, 3, 6, 5}));
    EXPECT_EQ(CountPixels(surface, green), 8);
    surface.FillRect(PixelRect{6, 6, 4, 8}, kBlack);  // inverted: nothing
    EXPECT_EQ(CountPixels(surface, kBlack), 0);
}

TEST(SurfaceTest, EllipseStaysInsideItsBoxWithBlackOutlineAndFill) {
    Surface surface(30, 30);
    const Rgb fill{255, 0, 0};
    surface.Ellipse(PixelRect{10, 10, 20, 20}, fill);  // a note head, 10 x 10
    // The ink box equals the given box, so the outline touches all four sides yet stays inside.
    EXPECT_EQ(InkBox(surface, kWhite), (PixelRect{10, 10, 20, 20}));
    EXPECT_EQ(surface.PixelAt(15, 15), fill);
    EXPECT_EQ(surface.PixelAt(10, 15), kBlack);
    EXPECT_EQ(surface.PixelAt(19, 14), kBlack);
    EXPECT_EQ(surface.PixelAt(10, 10), kWhite);  // corners stay outside the ellipse

    Surface dot(10, 10);
    dot.Ellipse(PixelRect{2, 2, 6, 6}, kBlack);  // the 4 x 4 dot of a dotted note
    EXPECT_EQ(InkBox(dot, kWhite), (PixelRect{2, 2, 6, 6}));
    test::DumpForViewing(surface, "ellipse", 8);
}

// Writes outside the 4 × 4 surface are dropped, and reading outside returns white.
TEST(SurfaceTest, SetPixelAndReadingOutsideTheSurface) {
    Surface surface(4, 4);
    surface.SetPixel(3, 0, kBlack);
    surface.SetPixel(4, 0, kBlack);   // outside: ignored
    surface.SetPixel(-1, 2, kBlack);  // outside: ignored
    EXPECT_EQ(BlackPixels(surface), (PixelSet{{3, 0}}));
    EXPECT_EQ(surface.PixelAt(7, 7), kWhite);
}

struct TextCase {
    const char* name;
    int32_t format;
    PixelRect rect;
    // Where the ink must lie (a box larger than the glyphs, since fonts vary).
    PixelRect within;
};

// The within boxes follow from two 16-pixel characters, 32 wide. Centred in 10 to 110, they start
// near 44 and end near 76; right-bottom text starts near 110 - 32 = 78 and ends by 50. Transparent
// mode keeps background colour out of the ink box.
TEST(SurfaceTest, TextLandsWhereItsFormatPlacesIt) {
    const std::vector<TextCase> cases = {
        {"top left", kTextLeft | kTextTop, {10, 10, 110, 50}, {10, 10, 43, 28}},
        {"vertically centred", kTextLeft | kTextVCenter, {10, 10, 110, 50}, {10, 20, 43, 40}},
        {"centred", kTextHCenter | kTextTop, {10, 10, 110, 50}, {44, 10, 76, 28}},
        {"right bottom", kTextRight | kTextBottom, {10, 10, 110, 50}, {78, 32, 110, 50}},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        Surface surface(120, 60);
        surface.SetBackgroundMode(BackgroundMode::kTransparent);
        surface.DrawText(c.rect, Sjis("巾為"), c.format);
        const PixelRect ink = InkBox(surface, kWhite);
        ASSERT_FALSE(ink.IsEmpty());
        EXPECT_GE(ink.left, c.within.left);
        EXPECT_GE(ink.top, c.within.top);
        EXPECT_LE(ink.right, c.within.right);
        EXPECT_LE(ink.bottom, c.within.bottom);
        EXPECT_GE(ink.Width(), 20);  // two full-width characters of 16 pixels
    }
}

// Five full-width characters would need 80 pixels; only the 20 × 16 rectangle may receive ink.
TEST(SurfaceTest, TextIsClippedToItsRectangle) {
    Surface surface(100, 40);
    surface.DrawText(PixelRect{0, 0, 20, 16}, Sjis("一二三四五"), kTextLeft);
    const PixelRect ink = InkBox(surface, kWhite);
    EXPECT_LE(ink.right, 20);
    EXPECT_LE(ink.bottom, 16);
}

// At pixel height 16 the score face advances 16 for a full-width character and 8 for both
// half-width kana and ASCII; the family checks pin down the fonts these metrics depend on.
TEST(SurfaceTest, ScoreFaceIsFixedPitchHalfWidthHalfAFullWidth) {
    const QFontMetrics metrics(ToQFont(SurfaceFont{FontFace::kScore, 16}));
    EXPECT_EQ(QFontInfo(ToQFont(SurfaceFont{FontFace::kScore, 16})).family(), "IPAGothic");
    EXPECT_EQ(QFontInfo(ToQFont(SurfaceFont{FontFace::kDialog, 12})).family(), "IPAPGothic");
    EXPECT_EQ(metrics.horizontalAdvance(QString::fromUtf8("一")), 16);
    EXPECT_EQ(metrics.horizontalAdvance(QString::fromUtf8("ｦ")), 8);
    EXPECT_EQ(metrics.horizontalAdvance(QString::fromUtf8("A")), 8);
}

// A fresh surface is opaque: text fills only its character cell with the background colour, not
// its whole rectangle. In transparent mode no grey appears at all.
TEST(SurfaceTest, OpaqueTextFillsItsExtentTransparentTextDoesNot) {
    const Rgb grey{10, 20, 30};
    Surface opaque(80, 30);
    opaque.FillRect(PixelRect{0, 0, 80, 30}, kWhite);
    opaque.SetBackgroundColour(grey);
    opaque.DrawText(PixelRect{5, 5, 75, 25}, Sjis("ゝ"), kTextLeft | kTextTop);
    EXPECT_EQ(opaque.PixelAt(6, 6), grey);     // inside the character cell
    EXPECT_EQ(opaque.PixelAt(60, 6), kWhite);  // the rest of the rectangle is untouched

    Surface transparent(80, 30);
    transparent.SetBackgroundColour(grey);
    transparent.SetBackgroundMode(BackgroundMode::kTransparent);
    transparent.DrawText(PixelRect{5, 5, 75, 25}, Sjis("ゝ"), kTextLeft | kTextTop);
    EXPECT_EQ(CountPixels(transparent, grey), 0);
}

TEST(SurfaceTest, TextColourAndFontHeightApply) {
    Surface surface(80, 40);
    const Rgb red{255, 0, 0};
    // Setters return the previous value: black text and the default font.
    EXPECT_EQ(surface.SetTextColour(red), kBlack);
    EXPECT_EQ(surface.SelectFont(SurfaceFont{FontFace::kScore, 30}), kDefaultSurfaceFont);
    surface.SetBackgroundMode(BackgroundMode::kTransparent);
    surface.DrawText(PixelRect{0, 0, 80, 40}, Sjis("口"), kTextLeft);
    EXPECT_GT(CountPixels(surface, red), 0);
    EXPECT_GE(InkBox(surface, kWhite).Height(), 20);  // a 30-pixel font, not the 16 default
}

// What QPainter::drawText sets for one DrawText call when a fresh painter is opened for it:
// the reference the surface's cached text drawing must match pixel for pixel.
QImage ReferenceText(QImage image, const PixelRect& rect, const std::string& sjis, int32_t format,
                     const SurfaceFont& font, bool opaque) {
    // Horizontal centring wins over right, and vertical centring over bottom; with neither flag
    // the text aligns left or top.
    int flags = Qt::TextSingleLine;
    flags |= (format & kTextHCenter) ? Qt::AlignHCenter
             : (format & kTextRight) ? Qt::AlignRight
                                     : Qt::AlignLeft;
    flags |= (format & kTextVCenter) ? Qt::AlignVCenter
             : (format & kTextBottom) ? Qt::AlignBottom
                                      : Qt::AlignTop;
    const QString text = QString::fromStdString(SjisToUtf8Lossy(sjis));
    const QRect box(rect.left, rect.top, rect.Width(), rect.Height());
    // image is taken by value, so painting detaches it from the shared blank and the caller's copy
    // stays unchanged.
    QPainter painter(&image);
    painter.setClipRect(box, Qt::IntersectClip);
    painter.setFont(ToQFont(font));
    // Opaque text gets its background only over the text's bounding rectangle cut to the box, in
    // the same colour the check sets.
    if (opaque) painter.fillRect(painter.boundingRect(box, flags, text) & box, QColor(10, 200, 30));
    painter.setPen(QColor(200, 0, 90));
    painter.drawText(box, flags, text);
    return image;
}

// Texts are drawn from layouts cached per text and font; the pixels must be those of drawText
// itself, for every placement, font, clip, background and pixel ratio.
TEST(SurfaceTest, CachedTextDrawsExactlyAsTheTextLayoutOfQt) {
    // Full-width and half-width characters, spaces at either end, ASCII, mixed text and a lone
    // byte.
    const std::vector<std::string> texts = {
        Sjis("七"), Sjis("巾為"), Sjis("ｦ"), Sjis("ﾉｵ"), Sjis(" ・"), Sjis("さくら "),
        Sjis("ー"), Sjis("※"), "Ab", "-", "|", "a b  ", Sjis("曲タイトル Title"), "\x82",
    };
    // Pixel height 0 is included alongside the usual sizes.
    const std::vector<SurfaceFont> fonts = {
        {FontFace::kScore, 10}, {FontFace::kScore, 12}, {FontFace::kScore, 16},
        {FontFace::kScore, 30}, {FontFace::kScore, 0},  {FontFace::kDialog, 13},
    };
    // Rectangles that start before the origin or run past the 72 × 48 surface exercise clipping.
    const std::vector<PixelRect> rects = {
        {4, 4, 60, 20}, {3, 5, 44, 26}, {10, 2, 19, 9}, {-6, -3, 40, 45}, {20, 30, 90, 47},
    };
    const int32_t formats[] = {kTextLeft | kTextTop,     kTextLeft | kTextVCenter,
                               kTextLeft | kTextBottom,  kTextHCenter | kTextTop,
                               kTextHCenter | kTextVCenter, kTextHCenter | kTextBottom,
                               kTextRight | kTextTop,    kTextRight | kTextVCenter,
                               kTextRight | kTextBottom};
    // Every mismatch is counted, but only the first five get a failure message, keeping the output
    // short across 2 × 6 × 14 × 5 × 9 × 2 = 15120 checks.
    int32_t mismatches = 0;
    auto check = [&](double ratio, const SurfaceFont& font, const std::string& text,
                     const PixelRect& rect, int32_t format, bool opaque) {
        Surface surface(72, 48, ratio);
        // Copied before drawing, the untouched image becomes the reference's starting image, at
        // the surface's pixel-ratio size.
        const QImage blank = surface.Image().copy();
        surface.SelectFont(font);
        surface.SetTextColour(Rgb{200, 0, 90});
        surface.SetBackgroundColour(Rgb{10, 200, 30});
        surface.SetBackgroundMode(opaque ? BackgroundMode::kOpaque : BackgroundMode::kTransparent);
        surface.DrawText(rect, text, format);
        // Whole images are compared, so any changed pixel outside the rectangle also counts.
        if (surface.Image() == ReferenceText(blank, rect, text, format, font, opaque)) return;
        if (++mismatches > 5) return;
        ADD_FAILURE() << "ratio " << ratio << ", font " << font.pixelHeight << ", text '"
                      << SjisToUtf8Lossy(text) << "', rect " << rect.left << "," << rect.top
                      << "," << rect.right << "," << rect.bottom << ", format " << format
                      << (opaque ? ", opaque" : "");
    };
    for (const double ratio : {1.0, 2.0}) {
        for (const SurfaceFont& font : fonts) {
            for (const std::string& text : texts) {
                for (const PixelRect& rect : rects) {
                    for (const int32_t format : formats) {
                        check(ratio, font, text, rect, format, false);
                        check(ratio, font, text, rect, format, true);
                    }
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// The copy keeps the source's placement: 10 × 10 at 15,5 is cut at the 20-pixel edge to
// 15,5,20,15. With source -2,0,30,4, source column 0 lands at column 2, so only ten columns and
// four rows arrive.
TEST(SurfaceTest, CopiesArePlainAndClipped) {
    Surface source(10, 10);
    source.FillRect(PixelRect{0, 0, 10, 10}, Rgb{0, 0, 255});
    source.SetPixel(0, 0, kBlack);
    Surface target(20, 20);
    target.CopyFrom(source, PixelRect{0, 0, 10, 10}, 15, 5);
    EXPECT_EQ(InkBox(target, kWhite), (PixelRect{15, 5, 20, 15}));
    EXPECT_EQ(target.PixelAt(15, 5), kBlack);
    // A source rectangle beyond the source copies only what the source has.
    Surface other(20, 20);
    other.CopyFrom(source, PixelRect{-2, 0, 30, 4}, 0, 0);
    EXPECT_EQ(InkBox(other, kWhite), (PixelRect{2, 0, 12, 4}));
}

TEST(SurfaceTest, StretchScalesBySimplePixelRepetition) {
    Surface source(2, 1);
    source.SetPixel(0, 0, kBlack);
    Surface target(8, 4);
    // A 2 × 1 source stretched to 8 × 4 repeats each pixel 4 times across and 4 down, so the black
    // pixel becomes a 4 × 4 block of 16.
    target.StretchFrom(source, PixelRect{0, 0, 2, 1}, PixelRect{0, 0, 8, 4});
    EXPECT_EQ(InkBox(target, kWhite), (PixelRect{0, 0, 4, 4}));
    EXPECT_EQ(CountPixels(target, kBlack), 16);
}

TEST(SurfaceTest, DenseSurfaceDrawsInLogicalPixels) {
    // Ratio 2 doubles the image to 40 pixels wide, while drawing and PixelAt keep logical
    // coordinates; 10,2 stays white because the fill's right edge is exclusive.
    Surface surface(20, 10, 2.0);
    EXPECT_EQ(surface.Image().width(), 40);
    surface.FillRect(PixelRect{5, 2, 10, 4}, kBlack);
    surface.MoveTo(0, 8);
    surface.LineTo(20, 8);
    EXPECT_EQ(surface.PixelAt(5, 2), kBlack);
    EXPECT_EQ(surface.PixelAt(10, 2), kWhite);
    EXPECT_EQ(surface.PixelAt(3, 8), kBlack);
    Surface flat(20, 10);
    flat.CopyFrom(surface, PixelRect{0, 0, 20, 10}, 0, 0);  // copied at its logical size
    // Rows 0 to 5 leave out the line drawn at row 8.
    EXPECT_EQ(InkBox(flat, kWhite, PixelRect{0, 0, 20, 6}), (PixelRect{5, 2, 10, 4}));
}

TEST(SurfaceTest, PainterSurfaceDrawsOnAnOutsideDevice) {
    QImage page(40, 20, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        Surface surface(painter, 40, 20);
        EXPECT_FALSE(surface.HasImage());
        surface.FillRect(PixelRect{1, 1, 5, 5}, kBlack);
        surface.MoveTo(10, 10);
        surface.LineTo(30, 10);
        Surface tile(4, 4);
        tile.FillRect(PixelRect{0, 0, 4, 4}, Rgb{0, 0, 255});
        surface.CopyFrom(tile, PixelRect{0, 0, 4, 4}, 30, 1);
    }
    EXPECT_EQ(page.pixel(3, 3), qRgb(0, 0, 0));
    EXPECT_EQ(page.pixel(20, 10), qRgb(0, 0, 0));
    EXPECT_EQ(page.pixel(31, 2), qRgb(0, 0, 255));
    EXPECT_EQ(page.pixel(20, 15), qRgb(255, 255, 255));
}

// Each call is logged as a line and kept as a record. Record 7 is the text call, carrying the
// 12-pixel font selected before it, and record 8 holds the address of the copy source. Setters
// return the prior value, as on Surface.
TEST(RecordingSurfaceTest, RecordsCallsAndKeepsDrawingState) {
    RecordingSurface surface(100, 50);
    Surface source(4, 4);
    surface.MoveTo(0, 1);
    surface.LineTo(99, 1);
    surface.FillRect(PixelRect{0, 0, 10, 50}, Rgb{0, 255, 0});
    surface.Ellipse(PixelRect{26, 12, 36, 22}, kBlack);
    surface.SetPixel(3, 4, kBlack);
    EXPECT_EQ(surface.SelectFont(SurfaceFont{FontFace::kScore, 12}), kDefaultSurfaceFont);
    EXPECT_EQ(surface.SetBackgroundMode(BackgroundMode::kTransparent), BackgroundMode::kOpaque);
    surface.DrawText(PixelRect{26, 26, 38, 38}, Sjis("ゝ"), kTextVCenter);
    surface.CopyFrom(source, PixelRect{0, 0, 4, 4}, 7, 8);
    surface.StretchFrom(source, PixelRect{0, 0, 4, 4}, PixelRect{0, 0, 8, 8});
    const std::vector<std::string> expected = {
        "MoveTo 0,1",
        "LineTo 99,1",
        "FillRect 0,0,10,50 #00ff00",
        "Ellipse 26,12,36,22 #000000",
        "SetPixel 3,4 #000000",
        "Font score 12",
        "BackgroundMode transparent",
        "Text 26,26,38,38 f=4 'ゝ'",
        "Copy 0,0,4,4 to 7,8",
        "Stretch 0,0,4,4 to 0,0,8,8",
    };
    EXPECT_EQ(surface.Log(), expected);
    EXPECT_EQ(surface.Calls()[7].font.pixelHeight, 12);
    EXPECT_EQ(surface.Calls()[8].source, &source);
}

}  // namespace
}  // namespace benirama
