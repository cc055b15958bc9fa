/*
 * Tests CGridPicture. It lays out a grid of labelled cells on a control, turns mouse positions
 * into cell row and column, and reports presses, releases and double-clicks to plain callbacks.
 * The first grid is index 0, and each AddGrid adds the next index and gives its control that index
 * as id. Labels come from GridLabelRow tables, and cells can be marked so that they draw brighter.
 * A grid larger than 24 rows or 16 columns brings up an error message and is clamped.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "picture/CGridPicture.h"
#include "support/UserMessage.h"
#include "tests/picture/PictureTestSupport.h"

namespace benirama {
namespace {

using test::Mouse;
using test::SendMouse;
using test::Sjis;

std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

void Record(const char* what, int32_t row, int32_t col) {
    Calls().push_back(std::string(what) + " " + std::to_string(row) + "," + std::to_string(col));
}
void OnCellDown(int32_t row, int32_t col) { Record("down", row, col); }
void OnCellUp(int32_t row, int32_t col) { Record("up", row, col); }
void OnCellDouble(int32_t row, int32_t col) { Record("double", row, col); }

// Each row's 16 label slots are first filled with zeros, because memcpy copies only the text bytes
// and the zero fill ends each label. Only the first three slots get text: the names cycle every 13
// rows and the second texts every 3.
std::vector<GridLabelRow> PaletteLabels(int rows) {
    const char* names[] = {"一", "二", "三", "四", "五", "六", "七",
                           "八", "九", "十", "斗", "為", "巾"};
    const char* pushes[] = {"ヲ", "オ", "ﾉｵ"};
    std::vector<GridLabelRow> labels(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < 16; ++j) labels[i][j].fill('\0');
        const std::string texts[3] = {Sjis(names[i % 13]), Sjis(pushes[i % 3]), Sjis("後")};
        for (int j = 0; j < 3; ++j) std::memcpy(labels[i][j].data(), texts[j].data(), texts[j].size());
    }
    return labels;
}

class GridPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        Calls().clear();
        labels_ = PaletteLabels(13);
        // A 150x390 area split into 13 rows and 3 columns, with callbacks for down, up and
        // double-click.
        grid_ = std::make_unique<CGridPicture>(&control_, PixelRect{0, 0, 150, 390}, 13, 3,
                                               labels_, OnCellDown, OnCellUp, OnCellDouble);
    }
    QWidget window_;
    COffScreenControl control_{&window_};
    std::vector<GridLabelRow> labels_;
    std::unique_ptr<CGridPicture> grid_;
};

TEST_F(GridPictureTest, CellsAreLaidOutWithFractionalPitch) {
    EXPECT_EQ(control_.Id(), 0);
    // Column lefts are 2, 51 and 100, and row tops 2, 31 and 61. The steps are not one whole
    // number, so cell sizes differ by a pixel.
    EXPECT_EQ(grid_->CellRect(0, 0, 0), (PixelRect{2, 2, 49, 29}));
    EXPECT_EQ(grid_->CellRect(0, 0, 1), (PixelRect{51, 2, 98, 29}));
    EXPECT_EQ(grid_->CellRect(0, 0, 2), (PixelRect{100, 2, 147, 29}));
    EXPECT_EQ(grid_->CellRect(0, 1, 0).top, 31);
    EXPECT_EQ(grid_->CellRect(0, 1, 0).bottom, 58);
    EXPECT_EQ(grid_->CellRect(0, 2, 0).top, 61);
    EXPECT_EQ(grid_->CellRect(0, 2, 0).bottom, 88);
    EXPECT_EQ(grid_->CellText(0, 12, 0), Sjis("巾"));
    // A row past the last one gives a rect of all -1.
    EXPECT_EQ(grid_->CellRect(0, 13, 0), (PixelRect{-1, -1, -1, -1}));
}

TEST_F(GridPictureTest, HitTestUsesInclusiveBoundsAndGapsHitNothing) {
    struct Case {
        int32_t x, y, row, col;
    };
    // Bounds are inclusive, so (49,29) still hits cell 0,0. x=50 lies between columns, and y=30
    // and y=60 lie between rows. A miss returns 0 and writes -1 to both outputs, replacing the
    // preset 7s.
    const Case cases[] = {{2, 2, 0, 0},   {49, 29, 0, 0}, {50, 10, -1, -1}, {51, 10, 0, 1},
                          {147, 31, 1, 2}, {148, 31, -1, -1}, {10, 30, -1, -1}, {10, 60, -1, -1},
                          {10, 61, 2, 0}, {-1, -1, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        int32_t row = 7;
        int32_t col = 7;
        EXPECT_EQ(grid_->HitTestCell(0, c.x, c.y, row, col), c.row >= 0 ? 1 : 0);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(col, c.col);
    }
}

TEST_F(GridPictureTest, PressReportsTheCellAndReleaseOutsideReportsNothing) {
    SendMouse(control_, Mouse::kLeftDown, {60, 40});
    EXPECT_EQ(Calls(), (std::vector<std::string>{"down 1,1"}));
    // Dragging out and releasing outside reports nothing. Only a release inside a cell, as at
    // (12,12), produces an up call.
    SendMouse(control_, Mouse::kDragMove, {400, 40});  // leaves: (-1, -1) hits no cell
    SendMouse(control_, Mouse::kLeftUp, {400, 40});
    EXPECT_EQ(Calls(), (std::vector<std::string>{"down 1,1"}));
    SendMouse(control_, Mouse::kLeftDown, {10, 10});
    SendMouse(control_, Mouse::kLeftUp, {12, 12});
    EXPECT_EQ(Calls(), (std::vector<std::string>{"down 1,1", "down 0,0", "up 0,0"}));
    SendMouse(control_, Mouse::kLeftDown, {50, 10});  // a gap: no call
    EXPECT_EQ(Calls().size(), 3u);
}

TEST_F(GridPictureTest, DoubleClickReportsGapsToo) {
    // Double-clicks are reported even in a gap, as -1,-1. (120,70) falls in column 2 (100 to 147)
    // and row 2 (61 to 88).
    SendMouse(control_, Mouse::kDoubleClick, {50, 10});
    SendMouse(control_, Mouse::kDoubleClick, {120, 70});
    EXPECT_EQ(Calls(), (std::vector<std::string>{"double -1,-1", "double 2,2"}));
}

TEST_F(GridPictureTest, MarkedCellsAreBrighterGreen) {
    grid_->SetCellMark(0, 4, 1, 1);
    // ShownPicture has the marked colours only after the grid is presented again.
    grid_->PresentGrid(0);
    const QImage& shown = control_.ShownPicture();
    const PixelRect marked = grid_->CellRect(0, 4, 1);
    // The marked cell is (150,255,150), an unmarked cell (200,255,200), and gaps and edges take
    // the background (150,200,150).
    EXPECT_EQ(shown.pixel(marked.left + 1, marked.bottom - 2), qRgb(150, 255, 150));
    const PixelRect normal = grid_->CellRect(0, 4, 0);
    EXPECT_EQ(shown.pixel(normal.left + 1, normal.bottom - 2), qRgb(200, 255, 200));
    EXPECT_EQ(shown.pixel(50, 10), qRgb(150, 200, 150));  // background in the gap
    EXPECT_EQ(shown.pixel(0, 0), qRgb(150, 200, 150));
    // Text: centred, from the top edge of its cell.
    const PixelRect ink = test::InkBox(*grid_->GridSurface(0), Rgb{200, 255, 200},
                                       PixelRect{2, 2, 49, 29});
    // The label ink must start within the top 20 rows of its cell and be centred within 3 pixels.
    EXPECT_GE(ink.top, 2);
    EXPECT_LE(ink.bottom, 20);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, (2 + 49) / 2.0, 3.0);
    test::DumpForViewing(*grid_->GridSurface(0), "palette_grid", 2);

    grid_->ClearCellMarks(0);
    EXPECT_EQ(grid_->CellMark(0, 4, 1), 0);
}

TEST_F(GridPictureTest, OversizedGridIsClampedAfterTheErrorMessage) {
    UserMessageCapture messages;
    COffScreenControl second(&window_);
    const std::vector<GridLabelRow> labels = PaletteLabels(30);
    // Asking for 30 rows brings up one "error" message but still returns 1. The grid is clamped to
    // 24 rows and 16 columns, even though only 3 columns were asked for.
    EXPECT_EQ(grid_->AddGrid(&second, PixelRect{0, 0, 300, 500}, 30, 3, labels, OnCellDown,
                             nullptr, nullptr),
              1);
    EXPECT_EQ(messages.Messages(), (std::vector<std::string>{"error"}));
    EXPECT_EQ(grid_->Rows(1), 24);
    EXPECT_EQ(grid_->Cols(1), 16);
    EXPECT_EQ(second.Id(), 1);
    // A short label table with a clamped grid: the rows it lacks stay empty.
    COffScreenControl third(&window_);
    // labels_ has only 13 rows, so in this clamped 24-row grid, rows 13 and up have empty text.
    EXPECT_EQ(grid_->AddGrid(&third, PixelRect{0, 0, 300, 500}, 3, 20, labels_, nullptr, nullptr,
                             nullptr),
              1);
    EXPECT_EQ(grid_->Rows(2), 24);
    EXPECT_EQ(grid_->CellText(2, 20, 0), "");
    EXPECT_EQ(grid_->CellText(2, 12, 0), Sjis("巾"));
}

TEST_F(GridPictureTest, SecondGridControlReportsToItsOwnGrid) {
    COffScreenControl second(&window_);
    const std::vector<GridLabelRow> labels = PaletteLabels(2);
    // Here the grid's down callback is OnCellUp. A press at (70,70) hits cell 1,1 of this 2x2 grid
    // and is recorded as "up".
    grid_->AddGrid(&second, PixelRect{0, 0, 100, 100}, 2, 2, labels, OnCellUp, nullptr, nullptr);
    SendMouse(second, Mouse::kLeftDown, {70, 70});
    EXPECT_EQ(Calls(), (std::vector<std::string>{"up 1,1"}));
}

}  // namespace
}  // namespace benirama
