#pragma once
// The two drawings of a measure panel: the horizontal score (13 string lines, note heads with
// stems, flags, beams and dots, rest symbols, string names and lyrics underneath) and the
// vertical score (kanji string names with push marks down a beat grid, lyrics in a column at
// the right). Both draw through DrawingSurface only, so the screen, image files and printer
// pages share them. The caller has filled the surface white. UI thread only.

#include <cstdint>

#include "picture/Surface.h"
#include "render/ScoreRenderer.h"

namespace benirama {

constexpr Rgb kCursorGreen{0, 255, 0};

// panelIndex decides whether the cursor is drawn; lyricsFlag 1 draws lyrics.
void DrawHorizontalPanel(const ScorePanel& panel, int32_t panelIndex, int32_t lyricsFlag,
                         DrawingSurface& surface);

// previous is the item drawn last before this panel (the reference of the repeat sign "ゝ"),
// null for panel 0 or when no panel before it holds an item.
void DrawVerticalPanel(const ScorePanel& panel, int32_t panelIndex, int32_t lyricsFlag,
                       const DrawingItem* previous, DrawingSurface& surface);

}  // namespace benirama
