/*
 * Keeps every grid in one function-local table: the constructor releases all rows and adds grid 0,
 * and AddGrid lays out the cells, stores the owner's callbacks and sets the control's id to the
 * grid index. The mouse handlers map that id back to a grid through GridForControl, which refuses
 * the grid when a different control is dispatching. Drawing goes to each grid's off-screen
 * surface, and only PresentGrid copies it to the control; a changed mark shows only after a
 * redraw.
 */
#include "picture/CGridPicture.h"

#include <QPointer>

#include "picture/COffScreenPicture.h"
#include "picture/PictureErrors.h"
#include "support/ShiftJis.h"
#include "support/UserMessage.h"

namespace benirama {

namespace {

struct Cell {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    // A fixed Shift-JIS field; readers measure its length within the 256 bytes.
    char text[256] = {};
    int32_t mark = 0;
};

struct Grid {
    // QPointer turns null when the control is destroyed, so presenting to a deleted control passes
    // null and PresentPicture returns early.
    QPointer<COffScreenControl> control;
    COffScreenPicture picture;
    int32_t rows = 0;
    int32_t cols = 0;
    // Always the full 24 x 16 array; AddGrid zeroes the cells outside rows x cols.
    Cell cells[CGridPicture::kMaxRows][CGridPicture::kMaxCols];
    CGridPicture::CellCallback onCellDown = nullptr;
    CGridPicture::CellCallback onCellUp = nullptr;
    CGridPicture::CellCallback onCellDoubleClick = nullptr;
};

struct GridTable {
    Grid grids[CGridPicture::kCapacity];
    int32_t count = 0;
};

GridTable& Table() {
    static GridTable table;
    return table;
}

bool ValidGrid(int32_t g) { return g >= 0 && g < Table().count; }

bool ValidCell(int32_t g, int32_t row, int32_t col) {
    // Row and column are checked against this grid's own size, not against kMaxRows and kMaxCols.
    return ValidGrid(g) && row >= 0 && col >= 0 && row < Table().grids[g].rows &&
           col < Table().grids[g].cols;
}

// The grid a control routine may act on: in range and owned by the control calling.
Grid* GridForControl(int32_t id) {
    if (!ValidGrid(id)) return nullptr;
    Grid& grid = Table().grids[id];
    const COffScreenControl* caller = COffScreenControl::Dispatching();
    // A null caller (no dispatch running) accepts the grid; a different control, for example one
    // whose id still names a row another owner has since taken over, is refused.
    if (caller != nullptr && caller != grid.control.data()) return nullptr;
    return &grid;
}

void DrawGridOn(int32_t g, DrawingSurface& target) {
    const Grid& grid = Table().grids[g];
    // The whole target is filled first, so the 2-pixel gaps the layout leaves between cells show
    // the background colour.
    target.FillRect(PixelRect{0, 0, target.Width(), target.Height()}, CGridPicture::kBackground);
    target.SetBackgroundMode(BackgroundMode::kTransparent);
    for (int32_t i = 0; i < grid.rows; ++i) {
        for (int32_t j = 0; j < grid.cols; ++j) {
            const Cell& cell = grid.cells[i][j];
            const PixelRect rect{cell.left, cell.top, cell.right, cell.bottom};
            target.FillRect(rect, cell.mark != 0 ? CGridPicture::kMarkedCellColour
                                                 : CGridPicture::kCellColour);
            target.DrawText(rect, std::string_view(cell.text, SjisFieldLength(cell.text, sizeof cell.text)),
                            kTextHCenter | kTextTop);
        }
    }
}

void Redraw(int32_t g) {
    // Grids without a surface, for example after ReleaseGrids, are skipped.
    if (!ValidGrid(g) || !Table().grids[g].picture.surface) return;
    DrawGridOn(g, *Table().grids[g].picture.surface);
}

void RedrawAll() {
    for (int32_t g = 0; g < Table().count; ++g) Redraw(g);
}

int HitTest(const Grid& grid, int32_t x, int32_t y, int32_t& row, int32_t& col) {
    for (int32_t i = 0; i < grid.rows; ++i) {
        for (int32_t j = 0; j < grid.cols; ++j) {
            const Cell& cell = grid.cells[i][j];
            // Inclusive bounds on both sides, so a point exactly on a cell's right or bottom edge
            // still hits that cell.
            if (cell.left <= x && x <= cell.right && cell.top <= y && y <= cell.bottom) {
                row = i;
                col = j;
                return 1;
            }
        }
    }
    // On a miss both outputs are -1, which the double-click handler passes straight on.
    row = -1;
    col = -1;
    return 0;
}

// A press redraws every grid but presents nothing: the owner changes the marks it wants and
// presents then.
void OnLeftDown(int32_t x, int32_t y, int32_t id) {
    Grid* grid = GridForControl(id);
    if (grid == nullptr) return;
    // Every grid is redrawn before the callback runs, so marks the callback changes reach the
    // surface only through SetCellMark's own redraw.
    RedrawAll();
    int32_t row = -1;
    int32_t col = -1;
    // The callback runs only on a hit, so a press in a gap reports nothing.
    if (HitTest(*grid, x, y, row, col) && grid->onCellDown != nullptr) grid->onCellDown(row, col);
}

// Also called with (-1, -1) when the pointer leaves a pressed grid, which hits no cell.
void OnLeftUp(int32_t x, int32_t y, int32_t id) {
    Grid* grid = GridForControl(id);
    if (grid == nullptr) return;
    RedrawAll();
    int32_t row = -1;
    int32_t col = -1;
    if (HitTest(*grid, x, y, row, col) && grid->onCellUp != nullptr) grid->onCellUp(row, col);
}

// Double clicks are reported even in the gaps, as (-1, -1).
void OnDoubleClick(int32_t x, int32_t y, int32_t id) {
    Grid* grid = GridForControl(id);
    if (grid == nullptr || grid->onCellDoubleClick == nullptr) return;
    int32_t row = -1;
    int32_t col = -1;
    // The hit result is ignored; on a miss row and col stay -1 and are still reported.
    HitTest(*grid, x, y, row, col);
    grid->onCellDoubleClick(row, col);
}

void ReleaseGrid(Grid& grid) {
    ReleasePicture(grid.picture);
    // The control and callbacks are cleared so a stale row has no owner; the cells are left as
    // they are because AddGrid overwrites all of them.
    grid.control = nullptr;
    grid.rows = 0;
    grid.cols = 0;
    grid.onCellDown = nullptr;
    grid.onCellUp = nullptr;
    grid.onCellDoubleClick = nullptr;
}

}  // namespace

CGridPicture::CGridPicture(COffScreenControl* control, const PixelRect& placement, int32_t rows,
                           int32_t cols, std::span<const GridLabelRow> labels,
                           CellCallback onCellDown, CellCallback onCellUp,
                           CellCallback onCellDoubleClick) {
    GridTable& table = Table();
    // All kCapacity rows are released, not only those below the old count.
    for (Grid& grid : table.grids) ReleaseGrid(grid);
    table.count = 0;
    AddGrid(control, placement, rows, cols, labels, onCellDown, onCellUp, onCellDoubleClick);
}

int CGridPicture::AddGrid(COffScreenControl* control, const PixelRect& placement, int32_t rows,
                          int32_t cols, std::span<const GridLabelRow> labels,
                          CellCallback onCellDown, CellCallback onCellUp,
                          CellCallback onCellDoubleClick) {
    GridTable& table = Table();
    // The capacity check comes before the clamping, so a refused grid changes nothing and shows no
    // message.
    if (table.count >= kCapacity) {
        ReportPictureError(gnll::kCapacity);
        return 0;
    }
    if (rows > kMaxRows || cols > kMaxCols) {
        ShowUserMessage("error");
        // Both limits apply together: rows 30 and cols 4 give a 24 x 16 grid.
        rows = kMaxRows;
        cols = kMaxCols;
    } else if (rows < 1 || cols < 1) {
        // A grid without cells would divide its size by zero; it gets one row or column.
        ShowUserMessage("error");
        // Reached only when neither limit is exceeded; rows 30 with cols 0 takes the first branch
        // and becomes 24 x 16.
        rows = rows < 1 ? 1 : rows;
        cols = cols < 1 ? 1 : cols;
    }
    // g is the index before the increment; count grows only after the layout, and Redraw at the
    // end needs the increment to accept g.
    const int32_t g = table.count;
    Grid& grid = table.grids[g];
    // AttachPicture sets picture.width and height, which the layout below divides; it also
    // registers a null double-click callback, which the control's setup further down replaces.
    AttachPicture(control, placement, OnLeftDown, OnLeftUp, nullptr, nullptr, grid.picture);
    // Stored for GridForControl's owner check and for presenting.
    grid.control = control;
    grid.rows = rows;
    grid.cols = cols;
    grid.onCellDown = onCellDown;
    grid.onCellUp = onCellUp;
    grid.onCellDoubleClick = onCellDoubleClick;
    // The cell pitch keeps its fraction so that the rounding error does not pile up towards
    // the last row and column; each cell leaves 2 pixels of background before the next one.
    const double cellHeight = (grid.picture.height - 2) / static_cast<double>(rows);
    const double cellWidth = (grid.picture.width - 2) / static_cast<double>(cols);
    for (int32_t i = 0; i < kMaxRows; ++i) {
        for (int32_t j = 0; j < kMaxCols; ++j) {
            Cell& cell = grid.cells[i][j];
            // Every cell is reset, including those outside rows x cols, so marks and text from an
            // earlier grid in this row do not survive.
            cell = Cell{};
            if (i >= rows || j >= cols) continue;
            cell.top = static_cast<int32_t>(i * cellHeight + 2);
            cell.bottom = static_cast<int32_t>(cell.top + cellHeight - 2);
            // Example: width 162 and 4 columns give a pitch of 40; column 0 spans 2 to 40 and
            // column 1 starts at 42, so x = 41 hits no cell.
            cell.left = static_cast<int32_t>(j * cellWidth + 2);
            cell.right = static_cast<int32_t>(cell.left + cellWidth - 2);
            if (static_cast<size_t>(i) < labels.size()) {
                // The index j stays in range because cols is at most 16, the width of a label row.
                const std::array<char, 32>& label = labels[i][j];
                // The label is measured within its 32 bytes and then copied into the 256-byte
                // field.
                SjisCopyToField(cell.text, sizeof cell.text,
                                std::string_view(label.data(), SjisFieldLength(label.data(), label.size())));
            }
        }
    }
    if (control != nullptr) {
        control->SetId(g);
        // This must follow AttachPicture, which set the double-click callback to null.
        control->SetDoubleClickCallback(OnDoubleClick);
    }
    ++table.count;
    Redraw(g);
    return 1;
}

void CGridPicture::SetCellMark(int32_t g, int32_t row, int32_t col, int32_t value) {
    if (!ValidCell(g, row, col)) return;
    // Invalid coordinates change nothing and trigger no redraw.
    Table().grids[g].cells[row][col].mark = value;
    Redraw(g);
}

void CGridPicture::ClearCellMarks(int32_t g) {
    if (!ValidGrid(g)) return;
    // Clears all 24 x 16 cells, including unused ones.
    for (auto& cellRow : Table().grids[g].cells) {
        for (Cell& cell : cellRow) cell.mark = 0;
    }
}

int CGridPicture::HitTestCell(int32_t g, int32_t x, int32_t y, int32_t& row, int32_t& col) const {
    // The outputs are set before the validity check, so an invalid g still yields -1, -1.
    row = -1;
    col = -1;
    if (!ValidGrid(g)) return 0;
    return HitTest(Table().grids[g], x, y, row, col);
}

void CGridPicture::RedrawGrid(int32_t g) { Redraw(g); }

void CGridPicture::RedrawAllGrids() { RedrawAll(); }

void CGridPicture::PresentGrid(int32_t g) {
    if (!ValidGrid(g)) return;
    // control.data() is null for a grid with no control or a destroyed one, and PresentPicture
    // then does nothing.
    PresentPicture(Table().grids[g].picture.surface.get(), Table().grids[g].control.data());
}

void CGridPicture::PresentAllGrids() {
    for (int32_t g = 0; g < Table().count; ++g) PresentGrid(g);
}

void CGridPicture::ReleaseGrids() {
    // Only the surfaces are freed; count, controls, callbacks and cells stay, so redraws skip
    // these grids and the mouse handlers still find them.
    for (int32_t g = 0; g < Table().count; ++g) ReleasePicture(Table().grids[g].picture);
}

int32_t CGridPicture::GridCount() const { return Table().count; }

int32_t CGridPicture::Rows(int32_t g) const { return ValidGrid(g) ? Table().grids[g].rows : 0; }

int32_t CGridPicture::Cols(int32_t g) const { return ValidGrid(g) ? Table().grids[g].cols : 0; }

PixelRect CGridPicture::CellRect(int32_t g, int32_t row, int32_t col) const {
    // All -1 also for cells beyond this grid's rows and columns, though their array slots exist.
    if (!ValidCell(g, row, col)) return PixelRect{-1, -1, -1, -1};
    const Cell& cell = Table().grids[g].cells[row][col];
    return PixelRect{cell.left, cell.top, cell.right, cell.bottom};
}

int32_t CGridPicture::CellMark(int32_t g, int32_t row, int32_t col) const {
    return ValidCell(g, row, col) ? Table().grids[g].cells[row][col].mark : 0;
}

std::string CGridPicture::CellText(int32_t g, int32_t row, int32_t col) const {
    if (!ValidCell(g, row, col)) return {};
    const Cell& cell = Table().grids[g].cells[row][col];
    return std::string(cell.text, SjisFieldLength(cell.text, sizeof cell.text));
}

const Surface* CGridPicture::GridSurface(int32_t g) const {
    return ValidGrid(g) ? Table().grids[g].picture.surface.get() : nullptr;
}

void CGridPicture::DrawGrid(int32_t g, DrawingSurface& target) const {
    // The background fills the target's full size, while the cells keep the positions laid out
    // from the placement.
    if (ValidGrid(g)) DrawGridOn(g, target);
}

}  // namespace benirama
