#pragma once
// A picture family of labelled cell grids (the input tool's palette): each grid shows rows x
// cols cells on one control, the owner marks cells (drawn brighter), and presses report the
// cell under the pointer to the owner's callbacks. Up to 20 grids of at most 24 x 16 cells;
// the tables are module-level, so one owner at a time. Cell bounds are inclusive for hit
// testing; the narrow gaps between cells hit nothing. UI thread only.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "picture/COffScreenControl.h"
#include "picture/Surface.h"

namespace benirama {

// One row of the owner's label table: 16 label slots of 32 bytes (NUL-terminated
// Shift-JIS), whatever the number of columns.
using GridLabelRow = std::array<std::array<char, 32>, 16>;

class CGridPicture {
public:
    using CellCallback = void (*)(int32_t row, int32_t col);
    static constexpr int32_t kCapacity = 20;
    static constexpr int32_t kMaxRows = 24;
    static constexpr int32_t kMaxCols = 16;
    static constexpr Rgb kBackground{150, 200, 150};
    static constexpr Rgb kCellColour{200, 255, 200};
    static constexpr Rgb kMarkedCellColour{150, 255, 150};

    // Resets the family, then adds grid 0 (see AddGrid).
    CGridPicture(COffScreenControl* control, const PixelRect& placement, int32_t rows,
                 int32_t cols, std::span<const GridLabelRow> labels, CellCallback onCellDown,
                 CellCallback onCellUp, CellCallback onCellDoubleClick);

    // Adds grid g = count. More than 24 rows or 16 columns shows the message "error" and
    // gives a grid of 24 x 16 (both limits together); fewer than one row or column likewise
    // gives at least one. Label [i][j] goes to cell (i, j); rows beyond the label table get
    // empty labels. The control's id becomes g. Returns 0 with a GNLL line when 20 grids
    // exist already.
    int AddGrid(COffScreenControl* control, const PixelRect& placement, int32_t rows,
                int32_t cols, std::span<const GridLabelRow> labels, CellCallback onCellDown,
                CellCallback onCellUp, CellCallback onCellDoubleClick);

    // Stores the mark and redraws grid g (no present).
    void SetCellMark(int32_t g, int32_t row, int32_t col, int32_t value);
    // Sets every mark of grid g to 0 (no redraw).
    void ClearCellMarks(int32_t g);
    // The first cell (rows, then columns, in order) whose inclusive bounds hold (x, y);
    // row = col = -1 when none does. Returns 1 on a hit.
    int HitTestCell(int32_t g, int32_t x, int32_t y, int32_t& row, int32_t& col) const;

    void RedrawGrid(int32_t g);
    void RedrawAllGrids();
    void PresentGrid(int32_t g);
    void PresentAllGrids();
    // Frees every grid's surface.
    void ReleaseGrids();

    int32_t GridCount() const;
    int32_t Rows(int32_t g) const;
    int32_t Cols(int32_t g) const;
    // Cell rectangle (inclusive bounds as laid out); all -1 for a cell that does not exist.
    PixelRect CellRect(int32_t g, int32_t row, int32_t col) const;
    int32_t CellMark(int32_t g, int32_t row, int32_t col) const;
    std::string CellText(int32_t g, int32_t row, int32_t col) const;
    const Surface* GridSurface(int32_t g) const;
    void DrawGrid(int32_t g, DrawingSurface& target) const;
};

}  // namespace benirama
