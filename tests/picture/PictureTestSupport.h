#pragma once
// Helpers of the picture tests: Shift-JIS literals, ink boxes, synthetic mouse input and a
// place to look at results. The test program creates one QApplication (offscreen platform)
// before the first test.

#include <cstdint>
#include <string>
#include <string_view>

#include <QPoint>

#include "picture/COffScreenControl.h"
#include "picture/Surface.h"

namespace benirama::test {

// A UTF-8 literal as the Shift-JIS bytes the pictures take.
std::string Sjis(std::string_view utf8);

// The smallest rectangle (right and bottom exclusive) holding every pixel of area that is
// not background; empty (all 0) when there is none.
PixelRect InkBox(const Surface& surface, Rgb background, const PixelRect& area);
PixelRect InkBox(const Surface& surface, Rgb background);

// Counts the pixels of surface equal to colour.
int CountPixels(const Surface& surface, Rgb colour);

// Sends one mouse event to control as if the pointer were at position (relative to it).
enum class Mouse { kLeftDown, kLeftUp, kMove, kDragMove, kDoubleClick, kRightDown };
void SendMouse(COffScreenControl& control, Mouse what, QPoint position);
void SendLeave(COffScreenControl& control);

// Saves surface, scaled up by factor, as a PNG for a person to look at (when the
// environment variable BENIRAMA_PICTURE_DUMP names a folder; otherwise nothing).
void DumpForViewing(const Surface& surface, const std::string& name, int factor = 4);

}  // namespace benirama::test
