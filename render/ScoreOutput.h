#pragma once
// The whole score as one picture or as printed pages. The panels show one page of measures at
// a time, so the output walks the song page by page: it points the panels at the next measures
// (RefreshPage), and hands every rendered panel to a sheet, an image canvas or a printer page,
// with an optional title strip. The walk restores topMeasure at the end. UI thread only.

#include <cstdint>
#include <memory>
#include <string>

#include <QImage>

#include "picture/CTextPicture.h"
#include "picture/COffScreenControl.h"
#include "render/PageBuilder.h"
#include "render/ScoreRenderer.h"
#include "score/CSongData.h"

namespace benirama {

constexpr Rgb kCanvasBackground{230, 230, 230};
constexpr int32_t kVerticalTitleWidth = 108;
constexpr int32_t kHorizontalTitleHeight = 40;

// What the output reads from the main window. renderer must hold the panels of the layout
// being output; topMeasure is moved through the song and restored.
struct ScoreOutputSource {
    ScoreRenderer* renderer = nullptr;
    const CSongData* song = nullptr;
    int32_t* topMeasure = nullptr;
    int32_t measuresPerLine = kMeasuresPerLine;
    int32_t outputTitle = 1;   // 1: the title strip is part of the output
    int32_t outputLyrics = 1;  // the lyrics flag of the page refreshes
    COffScreenControl* titleControl = nullptr;  // the title strip's control; null off screen
};

// Where the measures sit on one sheet: the whole image, or one printed page. Vertical score:
// columns of measuresPerLine measures read right to left, the title column at the right.
// Horizontal score: rows of measuresPerLine measures read top down, the title band on top.
struct ScoreSheet {
    int32_t layout = kHorizontalScore;
    int32_t lines = 0;  // columns (vertical) or rows (horizontal) of measures
    int32_t panelWidth = 0;
    int32_t panelHeight = 0;
    int32_t measuresPerLine = kMeasuresPerLine;
    bool title = false;

    // The sheet holding all of measureCount measures (rounded up to whole lines).
    static ScoreSheet ForMeasures(int32_t layout, int32_t measureCount, int32_t panelWidth,
                                  int32_t panelHeight, int32_t measuresPerLine, bool title);
    int32_t Width() const;
    int32_t Height() const;
    // Place of the measure with that index on the sheet (0 = the sheet's first).
    PixelRect MeasureRect(int32_t index) const;
    PixelRect TitleRect() const;
};

// Receives the walk's pages. BeginPage comes after the panels were refreshed for the page
// starting at firstMeasure; returning 0 stops the walk.
class ScorePageVisitor {
public:
    virtual ~ScorePageVisitor() = default;
    virtual int BeginPage(int32_t firstMeasure) = 0;
    // index is the measure's place on the current page; panel is its rendered picture.
    virtual void PlaceMeasure(int32_t measure, int32_t index, const Surface& panel) = 0;
    virtual void EndPage() = 0;
};

// Walks every measure of the song, pageSize measures at a time (at most the panel count).
// Returns 0 with an SCRD line when the renderer does not hold pageSize panels of layout, or
// when the visitor stopped; 1 otherwise. topMeasure is restored either way.
int WalkScorePages(const ScoreOutputSource& source, int32_t layout, int32_t pageSize,
                   ScorePageVisitor& visitor);

// The title strip of layout: the song's title written down a 108-pixel column (vertical) or
// across a 40-pixel band (horizontal), at (15, 15), rendered once. The family has one owner
// at a time; the caller keeps the object until its surface was copied.
std::unique_ptr<CTextPicture> MakeTitlePicture(const ScoreOutputSource& source, int32_t layout);

// Builds the image of the whole score and writes it as a 24-bit bitmap file at path.
// Returns 1 when the file was written, 0 otherwise (with the diagnostic of what failed).
// written, when given, receives the pixels the file was written from (on success only).
int ExportVerticalScoreImage(const ScoreOutputSource& source, const std::string& path,
                             QImage* written = nullptr);
int ExportHorizontalScoreImage(const ScoreOutputSource& source, const std::string& path,
                               QImage* written = nullptr);

}  // namespace benirama
