/*
 * Turns the song into one picture by walking it a page of measures at a time through the
 * renderer's panels. Each rendered panel is handed to a visitor. ScoreSheet maps measure indices
 * to places on a sheet for either layout. The image export tiles panels onto one canvas and
 * composes after every page, because the next page redraws the same panels. It then adds the title
 * strip and saves. WalkScorePages moves topMeasure while it walks, and a guard restores it on
 * every return path.
 */
#include "render/ScoreOutput.h"

#include "picture/CCanvasPicture.h"
#include "render/RenderErrors.h"

namespace benirama {

namespace {

// Rounds up and gives 0 for a non-positive value or divisor. Example: 10 measures at 4 per line
// give 3 lines.
int32_t CeilDiv(int32_t value, int32_t divisor) {
    return divisor > 0 && value > 0 ? (value + divisor - 1) / divisor : 0;
}

// Restores the window's first shown measure however the walk ends.
class TopMeasureGuard {
public:
    // A null pointer means there is nothing to save or restore.
    explicit TopMeasureGuard(int32_t* topMeasure)
        : topMeasure_(topMeasure), saved_(topMeasure != nullptr ? *topMeasure : 0) {}
    ~TopMeasureGuard() {
        if (topMeasure_ != nullptr) *topMeasure_ = saved_;
    }
    TopMeasureGuard(const TopMeasureGuard&) = delete;
    TopMeasureGuard& operator=(const TopMeasureGuard&) = delete;

private:
    int32_t* topMeasure_;
    int32_t saved_;
};

// The image export: every page's panels are copied onto the canvas before the panels are
// refreshed for the next page, so a score of any length needs only the panels and the canvas.
class CanvasVisitor final : public ScorePageVisitor {
public:
    CanvasVisitor(CCanvasPicture& canvas, const ScoreSheet& sheet) : canvas_(canvas), sheet_(sheet) {}

    int BeginPage(int32_t) override { return 1; }
    // The sheet covers the whole song, so the measure's global index, not its place on the page,
    // picks the tile.
    void PlaceMeasure(int32_t measure, int32_t, const Surface& panel) override {
        const PixelRect place = sheet_.MeasureRect(measure);
        canvas_.AddCanvasTile(&panel, place.Height(), place.Width(), place.top, place.left);
    }
    // Must compose before the walk refreshes the panels for the next page, or the tiles would show
    // the next measures.
    void EndPage() override {
        canvas_.ComposeCanvas();
        canvas_.ClearCanvasTiles();
    }

private:
    CCanvasPicture& canvas_;
    const ScoreSheet& sheet_;
};

int ExportImage(const ScoreOutputSource& source, int32_t layout, const std::string& path,
                QImage* written) {
    if (source.renderer == nullptr || source.song == nullptr) {
        ReportRenderError(scrd::kPanelsNotBuilt);
        return 0;
    }
    const ScoreRenderer& renderer = *source.renderer;
    const bool title = source.outputTitle == 1;
    // Sized from panel 0, since every panel is taken to share its size.
    const ScoreSheet sheet = ScoreSheet::ForMeasures(
        layout, source.song->measureCount(), renderer.Panel(0).Width(),
        renderer.Panel(0).Height(), source.measuresPerLine, title);

    CCanvasPicture canvas;
    canvas.CreateCanvas(sheet.Width(), sheet.Height(), kCanvasBackground);
    CanvasVisitor visitor(canvas, sheet);
    // The walk reports its own error. The canvas is still released here.
    if (WalkScorePages(source, layout, PanelCountFor(layout), visitor) == 0) {
        canvas.ReleaseCanvas();
        return 0;
    }
    if (title) {
        // The strip must outlive the compose that copies its surface.
        const std::unique_ptr<CTextPicture> strip = MakeTitlePicture(source, layout);
        const PixelRect place = sheet.TitleRect();
        canvas.AddCanvasTile(strip->TextSurface(0), place.Height(), place.Width(), place.top,
                             place.left);
        canvas.ComposeCanvas();
        canvas.ClearCanvasTiles();
        strip->ReleaseTextPictures();
    }
    const int saved = canvas.SaveCanvas(path);
    if (saved == 0) ReportRenderError(scrd::kImageNotWritten, path.c_str());
    // The pixels are copied out before the canvas is released, and only when saving succeeded.
    if (saved != 0 && written != nullptr) *written = canvas.CanvasSurface()->Image();
    canvas.ReleaseCanvas();
    return saved;
}

}  // namespace

ScoreSheet ScoreSheet::ForMeasures(int32_t layout, int32_t measureCount, int32_t panelWidth,
                                   int32_t panelHeight, int32_t measuresPerLine, bool title) {
    ScoreSheet sheet;
    // Any layout other than vertical is treated as horizontal.
    sheet.layout = layout == kVerticalScore ? kVerticalScore : kHorizontalScore;
    sheet.lines = CeilDiv(measureCount, measuresPerLine);
    sheet.panelWidth = panelWidth;
    sheet.panelHeight = panelHeight;
    sheet.measuresPerLine = measuresPerLine;
    sheet.title = title;
    return sheet;
}

int32_t ScoreSheet::Width() const {
    // Example: 3 columns of measures plus the 108-pixel title column give 3 × panelWidth + 108.
    if (layout == kVerticalScore) return lines * panelWidth + (title ? kVerticalTitleWidth : 0);
    return measuresPerLine * panelWidth;
}

int32_t ScoreSheet::Height() const {
    if (layout == kVerticalScore) return measuresPerLine * panelHeight;
    return lines * panelHeight + (title ? kHorizontalTitleHeight : 0);
}

PixelRect ScoreSheet::MeasureRect(int32_t index) const {
    // Guards the divisions below against a zero or negative measuresPerLine.
    const int32_t d = measuresPerLine > 0 ? measuresPerLine : 1;
    PixelRect rect;
    if (layout == kVerticalScore) {
        // Measure 0 sits in the rightmost column. Example: with 3 lines and 4 per line, index 5
        // lands at column 1, row 1.
        rect.left = (lines - 1 - index / d) * panelWidth;
        rect.top = (index % d) * panelHeight;
    } else {
        rect.left = (index % d) * panelWidth;
        // Rows start below the title band when there is a title.
        rect.top = (index / d) * panelHeight + (title ? kHorizontalTitleHeight : 0);
    }
    rect.right = rect.left + panelWidth;
    rect.bottom = rect.top + panelHeight;
    return rect;
}

PixelRect ScoreSheet::TitleRect() const {
    if (layout == kVerticalScore) {
        const int32_t left = lines * panelWidth;
        return PixelRect{left, 0, left + kVerticalTitleWidth, measuresPerLine * panelHeight};
    }
    return PixelRect{0, 0, measuresPerLine * panelWidth, kHorizontalTitleHeight};
}

int WalkScorePages(const ScoreOutputSource& source, int32_t layout, int32_t pageSize,
                   ScorePageVisitor& visitor) {
    ScoreRenderer* renderer = source.renderer;
    // Any layout other than vertical is treated as horizontal. The renderer's panels must have
    // been built for that kind, and there must be at least a page's worth of them.
    const int32_t kind = layout == kVerticalScore ? kVerticalScore : kHorizontalScore;
    if (renderer == nullptr || source.song == nullptr || pageSize <= 0 ||
        renderer->PanelCount() < pageSize || renderer->Panel(0).kind != kind) {
        ReportRenderError(scrd::kPanelsNotBuilt);
        return 0;
    }
    TopMeasureGuard guard(source.topMeasure);
    const int32_t measureCount = source.song->measureCount();
    // The last page may be partial; the inner loop stops at measureCount.
    for (int32_t first = 0; first < measureCount; first += pageSize) {
        // Points the window at this page's first measure before its panels are refreshed.
        if (source.topMeasure != nullptr) *source.topMeasure = first;
        RefreshPage(*renderer, *source.song, first, source.outputLyrics, layout);
        // Returning here still restores topMeasure through the guard.
        if (visitor.BeginPage(first) == 0) return 0;
        for (int32_t i = first; i < measureCount && i < first + pageSize; ++i) {
            const Surface* panel = renderer->PanelSurface(i - first);
            // A panel without a surface is skipped.
            if (panel != nullptr) visitor.PlaceMeasure(i, i - first, *panel);
        }
        visitor.EndPage();
    }
    return 1;
}

std::unique_ptr<CTextPicture> MakeTitlePicture(const ScoreOutputSource& source, int32_t layout) {
    const int32_t d = source.measuresPerLine;
    const ScoreRenderer* renderer = source.renderer;
    // Without a renderer the width falls back to 0 and the height to kPanelHeight.
    const int32_t panelWidth = renderer != nullptr ? renderer->Panel(0).Width() : 0;
    const int32_t panelHeight = renderer != nullptr ? renderer->Panel(0).Height() : kPanelHeight;
    const std::string_view title =
        source.song != nullptr ? source.song->HeaderTextOf(HeaderText::Title) : std::string_view();
    std::unique_ptr<CTextPicture> strip;
    if (layout == kVerticalScore) {
        strip = std::make_unique<CTextPicture>(
            source.titleControl, PixelRect{0, 0, kVerticalTitleWidth, d * panelHeight}, 0);
        strip->AddVerticalText(0, 15, 15, title, 0, 0);
    } else {
        strip = std::make_unique<CTextPicture>(
            source.titleControl, PixelRect{0, 0, d * panelWidth, kHorizontalTitleHeight}, 0);
        strip->AddTextItem(0, 15, 15, title, 0, 0);
    }
    // Rendered once here, so the caller only copies the finished surface.
    strip->RedrawTextPicture(0);
    return strip;
}

int ExportVerticalScoreImage(const ScoreOutputSource& source, const std::string& path,
                             QImage* written) {
    return ExportImage(source, kVerticalScore, path, written);
}

int ExportHorizontalScoreImage(const ScoreOutputSource& source, const std::string& path,
                               QImage* written) {
    return ExportImage(source, kHorizontalScore, path, written);
}

}  // namespace benirama
