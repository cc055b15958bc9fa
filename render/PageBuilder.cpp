#include "render/PageBuilder.h"

#include <algorithm>
#include <cmath>

namespace benirama {

namespace {

constexpr int32_t kHalfBeat = ScoreRenderer::beatWidth / 2;  // display ticks of one cell
constexpr int32_t kThirdCell = kHalfBeat / 3;

double FractionOf(double value) { return value - std::floor(value); }

bool IsZero(double value) { return std::fabs(value) < 1e-9; }

int32_t TicksOf(double cells) { return static_cast<int32_t>(std::trunc(kHalfBeat * cells)); }

// The items of one measure. panel may be -1 for the measure just before the page: only the
// continued parts of its notes that reach into panel 0 and later are added then.
class MeasureItems {
public:
    MeasureItems(ScoreRenderer& renderer, const CSongData& song, int32_t panelCount)
        : renderer_(renderer),
          song_(song),
          panelCount_(panelCount),
          measureTicks_(song.beatsPerMeasure() * ScoreRenderer::beatWidth) {}

    void Add(int32_t panel, int32_t measure) {
        const int32_t beats = song_.beatsPerMeasure();
        if (measure < 0 || measure >= song_.measureCount() || beats <= 0) return;
        const bool continuationsOnly = panel < 0;
        for (int32_t k = 0; k < beats; ++k) {
            for (int32_t h = 0; h < 2; ++h) {
                const int32_t cellInMeasure = k * 2 + h;
                const int32_t cell = song_.CellIndex(measure, cellInMeasure);
                if (cell < 0) continue;
                for (int32_t s = 0; s < kSlotsPerCell; ++s) {
                    const int32_t tick = ScoreRenderer::beatWidth * k + kHalfBeat * h + kThirdCell * s;
                    AddSlot(panel, measure, cellInMeasure, cell, h, s, tick, continuationsOnly);
                }
            }
        }
    }

private:
    void AddSlot(int32_t panel, int32_t measure, int32_t cellInMeasure, int32_t cell, int32_t h,
                 int32_t s, int32_t tick, bool continuationsOnly) {
        NoteWord word;
        const SlotValue value = song_.Slot(cell, s);
        const int32_t note = song_.DecodeSlot(cell, s, &word);
        const std::string_view lyric = song_.Cell(cell).Lyric(s);
        // Values below SLOT_NONE come only from damaged files; in the first two slots they
        // read as a rest, as everywhere else the grid is played or drawn.
        const bool rest = value == SLOT_REST || (value < SLOT_NONE && s < 2);
        if (value >= 0 && note == 0 && word.push != 0) {
            if (!continuationsOnly) renderer_.AddItem(panel, tick, -1, lyric, 1.0, 0, word.push, 0, 0, 0);
            return;
        }
        if (rest) {
            if (!continuationsOnly) AddRests(panel, measure, cellInMeasure, h, s, tick);
            return;
        }
        if (value < 0) return;

        const double length = song_.NoteLength(measure, cellInMeasure, s > 0 ? 1 : 0);
        if (!continuationsOnly) {
            renderer_.AddItem(panel, tick, note, lyric, length, word.note2, word.push, word.push2,
                              word.alt, word.alt2);
        }
        if (length <= 1.0) return;

        // The continued part beyond the note's own beat. From a later slot of a cell the
        // note keeps its whole cells when its length has a fraction; a whole length keeps one
        // cell, so the first continuation never lands on the note itself.
        double continued = 0.0;
        if (s == 0 && h == 0) {
            continued = length - 2.0;
        } else if (s == 0) {
            continued = length - 1.0;
        } else {
            const double fraction = FractionOf(length);
            continued = IsZero(fraction) ? length - 1.0 : fraction;
        }
        int32_t x = tick + TicksOf(length - continued);
        int32_t target = panel;
        while (continued > 1e-9) {
            if (x >= measureTicks_) {
                target += 1;
                x -= measureTicks_;
            }
            if (target >= panelCount_) return;
            const double portion = continued >= 2.0 ? 2.0 : continued >= 1.0 ? 1.0 : continued;
            if (target >= 0) renderer_.AddItem(target, x, SLOT_HOLD, {}, portion, -1, 0, 0, 0, 0);
            x += TicksOf(portion);
            continued -= portion;
        }
    }

    // Rest items along the rest in pieces of at most two cells, aligned to the beat. Pieces
    // that would begin past the measure's end are left out: they belong to no panel.
    void AddRests(int32_t panel, int32_t measure, int32_t cellInMeasure, int32_t h, int32_t s,
                  int32_t tick) {
        double remaining = song_.NoteLength(measure, cellInMeasure, s > 0 ? 1 : 0);
        bool secondHalf = s == 0 && h == 1;
        const bool laterSlot = s > 0;
        int32_t x = tick;
        while (remaining > 1e-9) {
            double portion = remaining;
            if (laterSlot) {
                const double fraction = FractionOf(remaining);
                portion = IsZero(fraction) ? remaining : fraction;
            } else if (secondHalf) {
                if (remaining >= 1.0) {
                    portion = 1.0;
                    secondHalf = false;
                }
            } else if (remaining >= 2.0) {
                portion = 2.0;
            }
            if (x < measureTicks_) renderer_.AddRest(panel, x, portion);
            x += TicksOf(portion);
            remaining -= portion;
        }
    }

    ScoreRenderer& renderer_;
    const CSongData& song_;
    int32_t panelCount_;
    int32_t measureTicks_;
};

}  // namespace

int32_t PanelCountFor(int32_t layout) { return layout == kVerticalScore ? 32 : 16; }

int32_t PanelWidthFor(int32_t layout, int32_t verticalWidth) {
    if (layout != kVerticalScore) return kHorizontalPanelWidth;
    return verticalWidth == 1 ? kNarrowVerticalPanelWidth : kWideVerticalPanelWidth;
}

PixelRect PanelPlacement(int32_t layout, int32_t verticalWidth, int32_t panel) {
    const int32_t d = kMeasuresPerLine;
    const int32_t width = PanelWidthFor(layout, verticalWidth);
    PixelRect rect;
    if (layout == kVerticalScore) {
        rect.left = (PanelCountFor(layout) / d - panel / d) * width;
        rect.top = (panel % d) * kPanelHeight + 10;
    } else {
        rect.left = (panel % d) * width + 10;
        rect.top = (panel / d) * kPanelHeight + 10;
    }
    rect.right = rect.left + width;
    rect.bottom = rect.top + kPanelHeight;
    return rect;
}

std::unique_ptr<ScoreRenderer> BuildPanels(int32_t layout, int32_t verticalWidth,
                                           int32_t firstStringPitch, int32_t tuningId,
                                           std::span<COffScreenControl* const> controls,
                                           ScoreRenderer::PanelCallback clickNotification,
                                           COffScreenControl::MouseCallback rightButtonHandler) {
    const int32_t count = PanelCountFor(layout);
    const int32_t kind = layout == kVerticalScore ? kVerticalScore : kHorizontalScore;
    std::unique_ptr<ScoreRenderer> renderer;
    for (int32_t i = 0; i < count; ++i) {
        COffScreenControl* control =
            static_cast<size_t>(i) < controls.size() ? controls[static_cast<size_t>(i)] : nullptr;
        if (control != nullptr) {
            control->SetId(i);
            control->SetRightDownCallback(rightButtonHandler);
        }
        const PixelRect placement = PanelPlacement(layout, verticalWidth, i);
        if (i == 0) {
            renderer = std::make_unique<ScoreRenderer>(control, placement, clickNotification,
                                                       firstStringPitch);
        } else {
            renderer->AddPanel(control, placement, clickNotification, firstStringPitch);
        }
        renderer->SetKind(i, kind);
    }
    // New panels start with the tuning of id 0; the stored tuning applies once all exist.
    renderer->SetTuning(tuningId);
    renderer->DrawAll();
    return renderer;
}

void RefreshPage(ScoreRenderer& renderer, const CSongData& song, int32_t topMeasure,
                 int32_t lyricsFlag, int32_t layout) {
    if (topMeasure < 0) return;
    renderer.ClearItems();
    renderer.SetLyricsFlag(lyricsFlag);
    const int32_t count = std::min(PanelCountFor(layout), renderer.PanelCount());
    // Every measure length is set first: a continuation is placed in the next panel before
    // that panel's own measure is visited.
    for (int32_t i = 0; i < count; ++i) {
        renderer.SetMeasureTicks(i, song.beatsPerMeasure() * ScoreRenderer::beatWidth);
    }
    MeasureItems items(renderer, song, count);
    items.Add(-1, topMeasure - 1);
    for (int32_t i = 0; i < count; ++i) items.Add(i, topMeasure + i);
    for (int32_t i = 0; i < count; ++i) renderer.DrawPanel(i);
    renderer.PresentAll();
}

}  // namespace benirama
