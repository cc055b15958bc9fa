#pragma once
// The five rest symbols of the horizontal score as tables of black (1) and white (0) pixels,
// chosen by the rest's length in cells. The eighth and sixteenth tables are drawn at half
// size, so they are designed on a doubled grid. Plain data: any thread.

#include <cstdint>

#include "picture/Surface.h"

namespace benirama {

struct RestSymbol {
    int32_t size = 0;       // the table is size × size
    bool halfSize = false;  // table column i, row j go to pixel (x + i / 2, y + j / 2)
    const char* const* rows = nullptr;  // '#' black, '.' white

    bool IsBlack(int32_t column, int32_t row) const { return rows[row][column] == '#'; }
};

// Whole rest for 8 cells, half rest from 4, quarter from 2, eighth from 1, sixteenth from
// 0.5; null for a shorter rest, which draws nothing.
const RestSymbol* RestSymbolFor(double lengthCells);

// Sets the black pixels of symbol with its table's top-left corner at (x, y).
void DrawRestSymbol(DrawingSurface& surface, const RestSymbol& symbol, int32_t x, int32_t y);

}  // namespace benirama
