#pragma once
// Page building: BuildPanels arranges the 16 horizontal or 32 vertical measure panels of a
// layout, RefreshPage turns the measures of the shown page into drawing items, draws every
// panel and presents them. The main window calls them after every edit; the whole-score
// output walks through the song page by page with them. UI thread only.

#include <cstdint>
#include <memory>
#include <span>

#include "picture/COffScreenControl.h"
#include "render/ScoreRenderer.h"
#include "score/CSongData.h"

namespace benirama {

constexpr int32_t kMeasuresPerLine = 4;

// 32 panels for the vertical score (layout 1), 16 for any other layout.
int32_t PanelCountFor(int32_t layout);
// Size of one panel: 256 × 144 horizontal; 108 × 144 vertical, 54 × 144 when verticalWidth
// is 1.
int32_t PanelWidthFor(int32_t layout, int32_t verticalWidth);

// Where panel i sits in the main window's client area: the horizontal score in four rows of
// four from the top-left, the vertical score in eight columns of four read right to left.
PixelRect PanelPlacement(int32_t layout, int32_t verticalWidth, int32_t panel);

// Creates the renderer with the panels of layout (1 vertical, else horizontal). controls
// holds the panel controls in panel order; missing or null entries make panels without a
// window (batch runs, tests). Each control gets its panel index as id and rightButtonHandler
// as its right-button callback. Ends with the tuning of tuningId and every panel drawn.
std::unique_ptr<ScoreRenderer> BuildPanels(int32_t layout, int32_t verticalWidth,
                                           int32_t firstStringPitch, int32_t tuningId,
                                           std::span<COffScreenControl* const> controls,
                                           ScoreRenderer::PanelCallback clickNotification,
                                           COffScreenControl::MouseCallback rightButtonHandler);

// Rebuilds the items of every panel from measures topMeasure, topMeasure + 1, ... of song,
// draws the panels and presents them. Nothing happens while topMeasure is negative. Panels
// past the song's end stay empty. A note held over from the measure before the page shows its
// continuation at the top of panel 0; a continuation running past the last panel is dropped
// (the next page shows it).
void RefreshPage(ScoreRenderer& renderer, const CSongData& song, int32_t topMeasure,
                 int32_t lyricsFlag, int32_t layout);

}  // namespace benirama
