/*
 * Tests CCanvasPicture and the bitmap and image writers. CreateCanvas makes a surface filled with
 * one colour, and AddCanvasTile queues source surfaces with height, width, top and left.
 * ComposeCanvas copies the queued tiles onto the canvas in order, and SaveCanvas writes the result
 * as a bottom-up 24-bit BMP. EncodeBitmapFile builds BMP bytes in memory and serves as the
 * reference that WriteBitmapFile and SaveCanvas must match byte for byte. OpenWrittenImage and
 * ConvertWrittenImage then rewrite a written file in the format chosen by its extension, using a
 * handle that works only once.
 */
#include <memory>
#include <string>

#include <QImage>
#include <gtest/gtest.h>

#include "picture/BitmapFile.h"
#include "picture/CCanvasPicture.h"
#include "picture/ImageLibrary.h"
#include "support/Diagnostics.h"
#include "support/Files.h"
#include "tests/common/TempFolder.h"
#include "tests/picture/PictureTestSupport.h"

namespace benirama {
namespace {

using test::CountPixels;
using test::InkBox;
using test::TempFolder;

const Rgb kLightGrey{230, 230, 230};

// Reads a little-endian 32-bit field. The loop goes from the highest byte down, so the bytes 36 00
// 00 00 give 0x36, which is 54.
uint32_t Le32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

TEST(CanvasPictureTest, NewCanvasIsUniformBackgroundOfItsSize) {
    CCanvasPicture canvas;
    ASSERT_EQ(canvas.CreateCanvas(1000, 800, kLightGrey), 1);
    ASSERT_TRUE(canvas.CanvasSurface());
    EXPECT_EQ(canvas.CanvasSurface()->Width(), 1000);
    EXPECT_EQ(canvas.CanvasSurface()->Height(), 800);
    EXPECT_EQ(CountPixels(*canvas.CanvasSurface(), kLightGrey), 1000 * 800);

    TempFolder folder;
    const std::string path = folder.File("score.bmp");
    ASSERT_EQ(canvas.SaveCanvas(path), 1);
    const std::string bytes = TempFolder::Read(path);
    // A 1000-pixel row takes 3000 bytes, a multiple of 4, so no row padding is added after the
    // 54-byte header.
    ASSERT_EQ(bytes.size(), 54u + 3000u * 800u);
    const QImage read(QString::fromStdString(path));
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.size(), QSize(1000, 800));
    EXPECT_EQ(read.pixel(0, 0), qRgb(230, 230, 230));
    EXPECT_EQ(read.pixel(999, 799), qRgb(230, 230, 230));
}

TEST(CanvasPictureTest, TileChangesOnlyItsOwnArea) {
    CCanvasPicture canvas;
    canvas.CreateCanvas(700, 500, kLightGrey);
    Surface panel(108, 400);
    panel.FillRect(PixelRect{0, 0, 108, 400}, Rgb{0, 0, 0});
    // The arguments after the surface are height 400, width 108, top 30 and left 500, so the ink
    // box is {500,30,608,430}.
    canvas.AddCanvasTile(&panel, 400, 108, 30, 500);
    canvas.ComposeCanvas();
    // InkBox gives the bounding rect, as left, top, right, bottom, of pixels that differ from the
    // given colour.
    EXPECT_EQ(InkBox(*canvas.CanvasSurface(), kLightGrey), (PixelRect{500, 30, 608, 430}));
    // Composing again without clearing copies the same tiles: same picture.
    const QImage once = canvas.CanvasSurface()->Image().copy();
    canvas.ComposeCanvas();
    EXPECT_EQ(canvas.CanvasSurface()->Image(), once);
}

TEST(CanvasPictureTest, LaterTilesOverwriteEarlierOnesAndClearingKeepsThePicture) {
    CCanvasPicture canvas;
    canvas.CreateCanvas(100, 100, kLightGrey);
    Surface red(50, 50);
    red.FillRect(PixelRect{0, 0, 50, 50}, Rgb{255, 0, 0});
    Surface blue(50, 50);
    blue.FillRect(PixelRect{0, 0, 50, 50}, Rgb{0, 0, 255});
    canvas.AddCanvasTile(&red, 50, 50, 0, 0);
    canvas.AddCanvasTile(&blue, 50, 50, 25, 25);
    // Only the 20x20 corner from (80,80) to (99,99) lands on the 100x100 canvas.
    canvas.AddCanvasTile(&blue, 50, 50, 80, 80);  // partly outside: clipped
    canvas.ComposeCanvas();
    // Pixel (30,30) is covered by both the red and the first blue tile. Blue wins because it was
    // added later.
    EXPECT_EQ(canvas.CanvasSurface()->PixelAt(30, 30), (Rgb{0, 0, 255}));
    EXPECT_EQ(canvas.CanvasSurface()->PixelAt(10, 10), (Rgb{255, 0, 0}));
    EXPECT_EQ(canvas.CanvasSurface()->PixelAt(99, 99), (Rgb{0, 0, 255}));
    // Clearing empties the tile list but not the canvas pixels, so composing an empty list changes
    // nothing.
    canvas.ClearCanvasTiles();
    EXPECT_EQ(canvas.TileCount(), 0);
    canvas.ComposeCanvas();
    EXPECT_EQ(canvas.CanvasSurface()->PixelAt(10, 10), (Rgb{255, 0, 0}));
}

TEST(CanvasPictureTest, The193rdTileIsRefusedWithTheGnllLine) {
    CCanvasPicture canvas;
    canvas.CreateCanvas(192, 2, kLightGrey);
    Surface dot(1, 1);
    dot.SetPixel(0, 0, kBlack);
    DiagnosticCapture capture;
    // Tile i goes to top 0, left i, which fills row 0 of the 192-wide canvas one pixel at a time
    // with no diagnostics.
    for (int32_t i = 0; i < 192; ++i) ASSERT_EQ(canvas.AddCanvasTile(&dot, 1, 1, 0, i), 1);
    EXPECT_TRUE(capture.Lines().empty());
    // The 193rd tile is refused with a return of 0. The captured text begins with a newline before
    // the code.
    EXPECT_EQ(canvas.AddCanvasTile(&dot, 1, 1, 1, 0), 0);
    EXPECT_EQ(capture.Text(), "\nGNLL00000000 画像保存でエラーがおきました。");
    canvas.ComposeCanvas();
    EXPECT_EQ(CountPixels(*canvas.CanvasSurface(), kBlack), 192);
    // The refused tile would have covered (0,1), so that pixel keeps the background.
    EXPECT_EQ(canvas.CanvasSurface()->PixelAt(0, 1), kLightGrey);
}

TEST(CanvasPictureTest, FailedCreationIsReportedAndSavingFails) {
    CCanvasPicture canvas;
    DiagnosticCapture capture;
    // A zero width makes CreateCanvas fail with a diagnostic. Composing afterwards still runs, but
    // saving returns 0 and creates no file.
    EXPECT_EQ(canvas.CreateCanvas(0, 10, kLightGrey), 0);
    EXPECT_TRUE(capture.Contains("GNLL00000000"));
    canvas.ComposeCanvas();
    TempFolder folder;
    EXPECT_EQ(canvas.SaveCanvas(folder.File("none.bmp")), 0);
    EXPECT_FALSE(PathExists(folder.File("none.bmp")));
}

// A surface of w x h with a pattern of `colours` different colours (gradients and greys),
// drawn so that runs of equal pixels and single pixels alternate.
std::unique_ptr<Surface> Pattern(int32_t w, int32_t h, int32_t colours) {
    // n=(x/3+y*7)%colours gives runs three pixels wide. Even n draws grey {v,v,v}, and odd n draws
    // {v,255-v,n/256*90}, so values past 255 differ in blue. For example, with 40 colours at x=7,
    // y=1, n=9 gives {9,246,0}.
    auto surface = std::make_unique<Surface>(w, h);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const int32_t n = (x / 3 + y * 7) % colours;
            const uint8_t v = static_cast<uint8_t>(n % 256);
            surface->SetPixel(x, y, n % 2 == 0 ? Rgb{v, v, v} : Rgb{v, static_cast<uint8_t>(255 - v), static_cast<uint8_t>(n / 256 * 90)});
        }
    }
    // Fills the block from (w/4,h/4) to (w/2,h/2) with one extra colour, adding a large uniform
    // area.
    surface->FillRect(PixelRect{w / 4, h / 4, w / 2, h / 2}, Rgb{0, 120, 255});
    return surface;
}

// The canvas keeps few colours as indexes and turns to 24-bit pixels at the 257th; either
// way its file holds the bytes of the same picture composed on an ordinary 32-bit surface.
// The canvases are large enough for the writer to go to the file in several pieces, and of
// an odd width, so every row is padded.
TEST(CanvasPictureTest, SavedFileIsThePictureWhateverItsColourCount) {
    struct Case {
        const char* name;
        int32_t colours;
    };
    for (const Case c : {Case{"few colours", 40}, Case{"256 with the background", 255},
                         Case{"more than 256", 700}}) {
        SCOPED_TRACE(c.name);
        const Rgb background{230, 200, 10};
        // An odd width of 601 gives 1803 row bytes, padded to 1804.
        const int32_t w = 601;
        const int32_t h = 500;
        CCanvasPicture canvas;
        ASSERT_EQ(canvas.CreateCanvas(w, h, background), 1);
        Surface expected(w, h);
        expected.FillRect(PixelRect{0, 0, w, h}, background);
        const auto tile = Pattern(250, 180, c.colours);
        // Only left and top are used. The first place is negative, so that tile is clipped at the
        // top-left corner.
        const PixelRect places[] = {{-40, -30, 0, 0}, {100, 90, 0, 0}, {480, 400, 0, 0}};
        for (const PixelRect& at : places) {
            // The canvas takes height and width first, while CopyFrom takes a source rect and then
            // left and top. Both calls place the same 250x180 tile at the same spot.
            canvas.AddCanvasTile(tile.get(), 180, 250, at.top, at.left);
            expected.CopyFrom(*tile, PixelRect{0, 0, 250, 180}, at.left, at.top);
        }
        canvas.ComposeCanvas();
        // No tile reaches the bottom-left pixel, so it must still be the background.
        EXPECT_EQ(canvas.CanvasSurface()->PixelAt(0, h - 1), background);
        EXPECT_EQ(canvas.CanvasSurface()->PixelAt(200, 150), expected.PixelAt(200, 150));

        TempFolder folder;
        ASSERT_EQ(canvas.SaveCanvas(folder.File("canvas.bmp")), 1);
        std::string reference;
        // With a palette of 0, the reference is 24-bit BMP bytes of the plain surface. That makes
        // it the same file whatever form the canvas keeps its pixels in.
        ASSERT_EQ(EncodeBitmapFile(expected.Image(), 0, reference), 1);
        // EXPECT_TRUE on == keeps gtest from printing both multi-megabyte strings when they
        // differ.
        EXPECT_TRUE(TempFolder::Read(folder.File("canvas.bmp")) == reference);
    }
}

// Drawing that needs a painter (ellipses, text) works on the canvas too, with the pixels of an
// ordinary surface.
TEST(CanvasPictureTest, PainterDrawingOnTheCanvasMatchesAnOrdinarySurface) {
    CCanvasPicture canvas;
    ASSERT_EQ(canvas.CreateCanvas(120, 60, kLightGrey), 1);
    Surface expected(120, 60);
    expected.FillRect(PixelRect{0, 0, 120, 60}, kLightGrey);
    // The same drawing calls go to both targets. The const_cast is needed because CanvasSurface
    // returns a const surface.
    for (DrawingSurface* target :
         {static_cast<DrawingSurface*>(const_cast<Surface*>(canvas.CanvasSurface())),
          static_cast<DrawingSurface*>(&expected)}) {
        target->Ellipse(PixelRect{5, 5, 25, 19}, Rgb{255, 0, 0});
        target->SetBackgroundMode(BackgroundMode::kTransparent);
        target->DrawText(PixelRect{30, 10, 110, 40}, test::Sjis("巾為"), kTextVCenter);
        target->MoveTo(0, 50);
        target->LineTo(119, 55);
    }
    // The canvas image is first converted to RGB32, since its own format may differ from the plain
    // surface's.
    EXPECT_TRUE(canvas.CanvasSurface()->Image().convertToFormat(QImage::Format_RGB32) ==
                expected.Image());
}

TEST(BitmapFileTest, GoldenBytesOfATinyImageWithPaddedRows) {
    QImage image(3, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(0x11, 0x22, 0x33));
    image.setPixel(1, 0, qRgb(0x44, 0x55, 0x66));
    image.setPixel(2, 0, qRgb(0x77, 0x88, 0x99));
    image.setPixel(0, 1, qRgb(0xAA, 0xBB, 0xCC));
    image.setPixel(1, 1, qRgb(0xDD, 0xEE, 0xFF));
    image.setPixel(2, 1, qRgb(0x01, 0x02, 0x03));
    std::string bytes;
    // A palette of 0 selects 24-bit output. Each 3-pixel row takes 9 bytes, padded to 12, and the
    // file is 54+24=78 bytes.
    ASSERT_EQ(EncodeBitmapFile(image, 0, bytes), 1);
    const std::string expected(
        "BM"
        "\x4E\x00\x00\x00"  // file size 54 + 2 rows x 12 bytes
        "\x00\x00\x00\x00"
        "\x36\x00\x00\x00"  // pixel data at 54
        "\x28\x00\x00\x00"  // header size 40
        "\x03\x00\x00\x00"  // width
        "\x02\x00\x00\x00"  // height, positive: bottom-up
        "\x01\x00"          // planes
        "\x18\x00"          // 24 bits
        "\x00\x00\x00\x00"  // no compression
        "\x18\x00\x00\x00"  // image size 24
        "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
        // bottom row first, blue green red, padded from 9 to 12 bytes
        "\xCC\xBB\xAA\xFF\xEE\xDD\x03\x02\x01\x00\x00\x00"
        "\x33\x22\x11\x66\x55\x44\x99\x88\x77\x00\x00\x00",
        78);
    EXPECT_EQ(bytes, expected);
}

TEST(BitmapFileTest, RowPaddingForEveryWidthModuloFour) {
    for (int width = 1; width <= 5; ++width) {
        SCOPED_TRACE(width);
        QImage image(width, 3, QImage::Format_RGB32);
        image.fill(Qt::white);
        std::string bytes;
        ASSERT_EQ(EncodeBitmapFile(image, 0, bytes), 1);
        // The row length is rounded up to a multiple of 4. Widths 1 to 5 give 4, 8, 12, 12 and 16.
        const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) / 4 * 4;
        // Offset 34 holds the image size and offset 2 the file size.
        EXPECT_EQ(Le32(bytes, 34), stride * 3);
        EXPECT_EQ(Le32(bytes, 2), 54 + stride * 3);
        EXPECT_EQ(bytes.size(), 54 + stride * 3);
    }
}

TEST(BitmapFileTest, PaletteFormatsCarryTheirColourTable) {
    QImage image(3, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    image.setPixel(1, 0, qRgb(255, 255, 255));
    image.setPixel(2, 0, qRgb(250, 5, 5));
    struct Case {
        int32_t palette;
        uint16_t bits;
    };
    for (const Case c : {Case{2, 1}, Case{16, 4}, Case{256, 8}}) {
        SCOPED_TRACE(c.palette);
        std::string bytes;
        ASSERT_EQ(EncodeBitmapFile(image, c.palette, bytes), 1);
        // The pixel data follows the header and a 4-byte table entry per palette colour. Byte 28
        // holds the bit count: 1, 4 or 8 for 2, 16 or 256 colours.
        const uint32_t offset = 54 + 4 * static_cast<uint32_t>(c.palette);
        EXPECT_EQ(Le32(bytes, 10), offset);
        EXPECT_EQ(static_cast<unsigned char>(bytes[28]), c.bits);
        EXPECT_EQ(bytes.size(), offset + 4u);  // one row of at most 24 bits: one word
        const QImage read = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()),
                                             static_cast<int>(bytes.size()), "BMP");
        ASSERT_FALSE(read.isNull());
        EXPECT_EQ(read.pixel(0, 0), qRgb(0, 0, 0));
        EXPECT_EQ(read.pixel(1, 0), qRgb(255, 255, 255));
        // Only the 16- and 256-colour cases check the third pixel, which reads back as pure red
        // (255,0,0).
        if (c.palette > 2) {
            EXPECT_EQ(read.pixel(2, 0), qRgb(255, 0, 0));
        }
    }
    std::string bytes;
    // A palette size of 3 is rejected, and so is a null image.
    EXPECT_EQ(EncodeBitmapFile(image, 3, bytes), 0);
    EXPECT_EQ(EncodeBitmapFile(QImage(), 0, bytes), 0);
}

// The writer goes to the file in pieces straight from the image's rows; whatever the
// image's format and the file's, the file holds the bytes the whole-file encoder makes.
TEST(BitmapFileTest, WrittenFileEqualsTheEncodedBytesForEveryPixelFormat) {
    // The full picture has 300 pattern colours, above the 256 an exact palette can hold, while
    // fewColours has 60.
    const QImage picture = Pattern(333, 1100, 300)->Image();
    const QImage fewColours = Pattern(333, 1100, 60)->Image();
    struct Case {
        const char* name;
        QImage image;
        int32_t palette;
    };
    const Case cases[] = {
        {"32-bit", picture, 0},
        {"24-bit", picture.convertToFormat(QImage::Format_BGR888), 0},
        {"indexed", ToExactPalette(fewColours), 0},
        {"indexed to 8 bits", ToExactPalette(fewColours), 256},
        {"24-bit to 4 bits", picture.convertToFormat(QImage::Format_BGR888), 16},
        {"32-bit to 1 bit", picture, 2},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.image.isNull());
        std::string expected;
        // With a palette of 0, the expected bytes come from the 32-bit picture, because its 24-bit
        // form holds the same pixels. The indexed case replaces them with bytes from fewColours,
        // which its image was built from.
        ASSERT_EQ(EncodeBitmapFile(c.palette == 0 ? picture : c.image, c.palette, expected), 1);
        if (c.palette == 0 && c.image.format() == QImage::Format_Indexed8) {
            ASSERT_EQ(EncodeBitmapFile(fewColours, 0, expected), 1);
        }
        const std::string path = folder.File("written.bmp");
        // Every case writes to the same path, and the file is overwritten each time.
        ASSERT_EQ(WriteBitmapFile(c.image, path, c.palette), 1);
        EXPECT_TRUE(TempFolder::Read(path) == expected);
    }
}

TEST(BitmapFileTest, AFileThatCannotBeWrittenIsReportedAsFailure) {
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    DiagnosticCapture capture;
    // A folder that does not exist makes the write return 0 and log a diagnostic.
    EXPECT_EQ(WriteBitmapFile(image, "/nonexistent-folder/x.bmp", 0), 0);
    EXPECT_TRUE(capture.Contains("GNLL00000000"));
}

// Each case is a file name and the bytes the rewritten file must begin with.
class ImageLibraryTest : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(ImageLibraryTest, ReencodesByExtension) {
    const auto [name, magic] = GetParam();
    TempFolder folder;
    const std::string path = folder.File(name);
    QImage image(31, 17, QImage::Format_RGB32);
    image.fill(qRgb(230, 230, 230));
    image.setPixel(3, 4, qRgb(0, 0, 0));
    ASSERT_EQ(WriteBitmapFile(image, path, 0), 1);
    // A positive handle means the file was opened. ConvertWrittenImage then rewrites it in the
    // format its extension names, in either letter case.
    const int32_t handle = OpenWrittenImage(path);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(ConvertWrittenImage(path, handle, 100, 0), 1);
    const std::string bytes = TempFolder::Read(path);
    EXPECT_EQ(bytes.substr(0, std::string(magic).size()), magic);
    const QImage read(QString::fromStdString(path));
    ASSERT_EQ(read.size(), QSize(31, 17));
    // The checks are loose because JPEG is lossy: the black dot must stay dark and the grey fill
    // light.
    EXPECT_LT(qRed(read.pixel(3, 4)), 60);
    EXPECT_GT(qRed(read.pixel(20, 10)), 200);
    // The handle is spent.
    DiagnosticCapture capture;
    // Once used, a handle converts nothing more.
    EXPECT_EQ(ConvertWrittenImage(path, handle, 100, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, ImageLibraryTest,
                         ::testing::Values(std::make_pair("a.png", "\x89PNG"),
                                           std::make_pair("a.JPG", "\xFF\xD8\xFF"),
                                           std::make_pair("a.jpeg", "\xFF\xD8\xFF"),
                                           std::make_pair("a.bmp", "BM"),
                                           std::make_pair("a.gif", "BM")),
                         [](const auto& info) {
                             // "a.JPG" -> "JPG": the extension is the case's name.
                             return std::string(info.param.first).substr(2);
                         });

// A PNG is written from an exact 8-bit palette when the picture has at most 256 colours and
// from full colour otherwise; either way it decodes to the pixels handed over.
TEST(ImageLibraryTest, PngHoldsExactlyThePixelsHandedOver) {
    struct Case {
        const char* name;
        int32_t colours;
        bool palette;
    };
    for (const Case c : {Case{"greys and colours", 200, true}, Case{"too many", 600, false}}) {
        SCOPED_TRACE(c.name);
        const QImage picture = Pattern(300, 200, c.colours)->Image();
        // ToExactPalette gives a null image when the picture has more than 256 colours. Handed an
        // image that is already indexed, it returns it unchanged, with the same pixel buffer.
        const QImage indexed = ToExactPalette(picture);
        EXPECT_EQ(indexed.isNull(), !c.palette);
        if (c.palette) {
            EXPECT_TRUE(indexed.convertToFormat(QImage::Format_RGB32) == picture);
            EXPECT_EQ(ToExactPalette(indexed).constBits(), indexed.constBits());  // as it is
        }
        TempFolder folder;
        const std::string path = folder.File("picture.png");
        // The handed-over pixels are taken as they are, whatever the file says.
        ASSERT_EQ(WriteBitmapFile(QImage(4, 4, QImage::Format_RGB32), path, 0), 1);
        const int32_t handle =
            OpenWrittenImage(path, picture.convertToFormat(QImage::Format_BGR888));
        ASSERT_GT(handle, 0);
        ASSERT_EQ(ConvertWrittenImage(path, handle, 100, 0), 1);
        const QImage read(QString::fromStdString(path));
        EXPECT_TRUE(read.convertToFormat(QImage::Format_RGB32) == picture);
        // The file must be smaller than a quarter of the raw 24-bit size, which is 300*200*3/4 =
        // 45000 bytes.
        EXPECT_LT(GetFileSizeOf(path), 300 * 200 * 3 / 4);
    }
    DiagnosticCapture capture;
    // A PNG whose folder is missing gives no handle and logs a diagnostic.
    EXPECT_EQ(OpenWrittenImage("/nonexistent-folder/x.png", QImage(2, 2, QImage::Format_RGB32)), 0);
    EXPECT_TRUE(capture.Contains("GNLL00000000"));
}

TEST(ImageLibraryTest, MissingFileGivesNoHandle) {
    DiagnosticCapture capture;
    EXPECT_EQ(OpenWrittenImage("/nonexistent-folder/none.bmp"), 0);
    // Handle 0 is never valid, so converting with it fails.
    EXPECT_EQ(ConvertWrittenImage("/nonexistent-folder/none.png", 0, 100, 0), 0);
    EXPECT_TRUE(capture.Contains("GNLL00000000"));
}

}  // namespace
}  // namespace benirama
