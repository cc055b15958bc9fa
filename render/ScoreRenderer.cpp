/*
 * Keeps up to 32 measure panels in a fixed array, each with its own off-screen picture, string map
 * and item list, and draws each one as a horizontal or vertical score. Callers fill the lists
 * through AddItem and AddRest after ClearItems, then call DrawAll and PresentAll. The vertical
 * score also reads the last item of an earlier panel. A press on a panel control reaches the
 * active renderer through a file-level pointer and ends in Click, which moves the shared cursor
 * globals, redraws and presents the affected panels and notifies the panel's owner.
 */
#include "render/ScoreRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/RenderErrors.h"
#include "render/ScoreDrawing.h"
#include "support/ShiftJis.h"

namespace benirama {

int32_t cursorPanel = -1;
int32_t cursorStep = -1;

namespace {

// The renderer whose panels the controls report to; the callbacks are plain functions that
// only receive the control's id (the panel index).
ScoreRenderer* activeRenderer = nullptr;

// Presses are forwarded only while a renderer is active and the control id names one of its
// current panels; any other id is dropped.
void OnPanelLeftDown(int32_t x, int32_t y, int32_t id) {
    if (activeRenderer != nullptr && activeRenderer->IsPanel(id)) activeRenderer->Click(x, y, id);
}

// The release does nothing: the press alone moves the cursor.
void OnPanelLeftUp(int32_t, int32_t, int32_t) {}

}  // namespace

// The last renderer constructed takes over the controls. panelCount_ is set to 1 before InitPanel
// because InitPanel ends by drawing panel 0, which IsPanel must accept.
ScoreRenderer::ScoreRenderer(COffScreenControl* control, const PixelRect& placement,
                             PanelCallback owner, int32_t firstStringPitch) {
    activeRenderer = this;
    panelCount_ = 1;
    InitPanel(panels_[0], control, placement, owner, firstStringPitch);
}

// The pointer is cleared only if it still names this renderer, so destroying an older renderer
// leaves a newer one connected.
ScoreRenderer::~ScoreRenderer() {
    Release();
    if (activeRenderer == this) activeRenderer = nullptr;
}

void ScoreRenderer::InitPanel(ScorePanel& panel, COffScreenControl* control,
                              const PixelRect& placement, PanelCallback owner,
                              int32_t firstStringPitch) {
    // The picture is attached first because Width and Height read it, and the string map below is
    // sized from the height.
    AttachPicture(control, placement, OnPanelLeftDown, OnPanelLeftUp, nullptr, nullptr,
                  panel.picture);
    panel.control = control;
    // The control's id is the panel's index in panels_, computed from the element's address, so
    // panel must be an element of panels_. OnPanelLeftDown hands that id back as the panel index.
    if (control != nullptr) control->SetId(static_cast<int32_t>(&panel - panels_.data()));
    panel.owner = owner;
    panel.kind = kHorizontalScore;
    // 4 beats of 96 ticks gives 384 ticks for a measure.
    panel.measureTicks = 4 * beatWidth;
    panel.itemCount = 0;
    panel.strings = StringMap(panel.Height(), firstStringPitch);
    panel.strings.SetTuning(0);
    // The empty panel is drawn at once, so a new panel shows a blank score before any item is
    // added.
    DrawPanel(static_cast<int32_t>(&panel - panels_.data()));
}

int ScoreRenderer::AddPanel(COffScreenControl* control, const PixelRect& placement,
                            PanelCallback owner, int32_t firstStringPitch) {
    if (panelCount_ >= kMaxPanels) {
        ReportRenderError(scrd::kTooManyPanels);
        return 0;
    }
    // The panel counts once it exists, so drawing it in InitPanel sees a valid index.
    ++panelCount_;
    InitPanel(panels_[static_cast<size_t>(panelCount_ - 1)], control, placement, owner,
              firstStringPitch);
    return 1;
}

const Surface* ScoreRenderer::PanelSurface(int32_t panel) const {
    if (!IsPanel(panel)) return nullptr;
    return Panel(panel).picture.surface.get();
}

void ScoreRenderer::SetKind(int32_t panel, int32_t kind) {
    if (IsPanel(panel)) panels_[static_cast<size_t>(panel)].kind = kind;
}

void ScoreRenderer::SetMeasureTicks(int32_t panel, int32_t ticks) {
    if (IsPanel(panel)) panels_[static_cast<size_t>(panel)].measureTicks = ticks;
}

void ScoreRenderer::ClearItems() {
    // All 32 slots are cleared, not only the panels in use. The drop count restarts so that the
    // next overflow reports again.
    for (ScorePanel& panel : panels_) panel.itemCount = 0;
    droppedItems_ = 0;
}

int ScoreRenderer::AddItem(int32_t panel, int32_t tick, int32_t note, std::string_view lyric,
                           double length, int32_t note2, int32_t pushCode, int32_t push2Code,
                           int32_t alt, int32_t alt2) {
    if (!IsPanel(panel)) return 0;
    ScorePanel& p = panels_[static_cast<size_t>(panel)];
    if (p.itemCount >= ScorePanel::kMaxItems) {
        // Every refusal is counted, but only the first one since ClearItems writes the diagnostic.
        if (droppedItems_++ == 0) ReportRenderError(scrd::kTooManyItems);
        return 0;
    }
    DrawingItem& item = p.items[static_cast<size_t>(p.itemCount)];
    // Resetting the reused slot zeroes lyric, so the copied text keeps a terminator and nothing of
    // an earlier item remains.
    item = DrawingItem{};
    item.note = note;
    // Positions are truncated, not rounded, so that a tick never lands past the slot it
    // belongs to; the first tenth of a horizontal panel stays free for the bar.
    if (p.measureTicks > 0) {
        // Example with width 256: a = 230 and b = 26, so tick 192 of 384 gives x = 115 + 26 = 141.
        // With height 144 it gives y = 72. Both stay 0 when measureTicks is not positive.
        const int32_t a = p.Width() * 9 / 10;
        const int32_t b = p.Width() - a;
        item.x = static_cast<int32_t>(std::trunc(static_cast<double>(tick) / p.measureTicks * a)) + b;
        item.y = static_cast<int32_t>(
            std::trunc(static_cast<double>(tick) / p.measureTicks * p.Height()));
    }
    // Integer division: tick 200 gives beat 2.
    item.beat = tick / beatWidth;
    item.length = length;
    // The lyric ends at its first NUL and is then cut to at most 8 bytes without splitting a
    // Shift-JIS character. The 12-byte field keeps its zero tail.
    const std::string_view text = SjisCutAtBoundary(lyric.substr(0, lyric.find('\0')), 8);
    // An item without a lyric may come with a view of no storage at all (null data).
    if (!text.empty()) std::memcpy(item.lyric, text.data(), text.size());
    item.note2 = note2;
    if (note >= 0) {
        // String and push come from the note map, and the caller's push code is added to the
        // pushed semitones. The second note is looked up the same way, whatever its value.
        p.strings.StringOf(note, alt, item.string, item.push);
        item.push += pushCode;
        p.strings.StringOf(note2, alt2, item.string2, item.push2);
        item.push2 += push2Code;
    } else {
        // Without a note no string is drawn, and the codes stand as marks.
        item.string = -1;
        item.string2 = -1;
        item.push = pushCode;
        item.push2 = push2Code;
    }
    ++p.itemCount;
    return 1;
}

int ScoreRenderer::AddRest(int32_t panel, int32_t tick, double length) {
    // A rest passes a lyric with no storage, which the empty check before the copy allows for.
    return AddItem(panel, tick, -1, {}, length, 0, 0, 0, 0, 0);
}

const DrawingItem* ScoreRenderer::ItemBefore(int32_t panel) const {
    // Starting at min(panel, panelCount_) - 1, the loop walks back through the earlier panels and
    // skips empty ones, so the reference may lie several panels back. An index past the end
    // searches from the last panel.
    for (int32_t p = std::min(panel, panelCount_) - 1; p >= 0; --p) {
        const ScorePanel& before = Panel(p);
        if (before.itemCount > 0) return &before.items[static_cast<size_t>(before.itemCount - 1)];
    }
    return nullptr;
}

void ScoreRenderer::DrawPanelOn(int32_t panel, DrawingSurface& surface) const {
    if (!IsPanel(panel)) return;
    const ScorePanel& p = Panel(panel);
    // Any kind other than vertical is drawn as horizontal; only the vertical score gets the
    // preceding item.
    if (p.kind == kVerticalScore) {
        DrawVerticalPanel(p, panel, lyricsFlag_, ItemBefore(panel), surface);
    } else {
        DrawHorizontalPanel(p, panel, lyricsFlag_, surface);
    }
}

void ScoreRenderer::DrawPanel(int32_t panel) {
    if (!IsPanel(panel)) return;
    Surface* surface = panels_[static_cast<size_t>(panel)].picture.surface.get();
    // A panel without a surface or without an image is skipped.
    if (surface == nullptr || !surface->HasImage()) return;
    surface->FillRect(PixelRect{0, 0, surface->Width(), surface->Height()}, kWhite);
    DrawPanelOn(panel, *surface);
}

void ScoreRenderer::DrawAll() {
    for (int32_t panel = 0; panel < panelCount_; ++panel) DrawPanel(panel);
}

void ScoreRenderer::PresentAll() {
    for (int32_t panel = 0; panel < panelCount_; ++panel) {
        const ScorePanel& p = Panel(panel);
        // control is a QPointer, so data() yields null once its control has been destroyed.
        PresentPicture(p.picture.surface.get(), p.control.data());
    }
}

void ScoreRenderer::SetTuning(int32_t id) {
    for (int32_t panel = 0; panel < panelCount_; ++panel) {
        panels_[static_cast<size_t>(panel)].strings.SetTuning(id);
    }
}

// Panel 0 always exists and SetTuning gives every panel the same id, so panel 0 stands for all of
// them.
int32_t ScoreRenderer::TuningId() const { return Panel(0).strings.tuningId(); }

int ScoreRenderer::SetFirstStringPitch(int32_t f) {
    if (f < 0 || f >= 12) return 0;
    for (int32_t panel = 0; panel < panelCount_; ++panel) {
        panels_[static_cast<size_t>(panel)].strings.SetFirstStringPitch(f);
    }
    return 1;
}

void ScoreRenderer::StringPitchRange(int32_t panel, int32_t& lowest, int32_t& highest) const {
    // The outputs are zeroed first, so an invalid panel reads as 0 and 0.
    lowest = 0;
    highest = 0;
    if (!IsPanel(panel)) return;
    lowest = Panel(panel).strings.LowestPitch();
    highest = Panel(panel).strings.HighestPitch();
}

int32_t ScoreRenderer::StepAt(int32_t x, int32_t y, int32_t panel) const {
    if (!IsPanel(panel)) return -1;
    const ScorePanel& p = Panel(panel);
    const bool vertical = p.kind == kVerticalScore;
    // A vertical panel divides its height and a horizontal one its width: 144 ÷ 24 = 6 pixels, and
    // 256 ÷ 24 = 10 pixels, so x = 125 lands in slot 12.
    const int32_t slotSize = (vertical ? p.Height() : p.Width()) / kClickSteps;
    // A panel under 24 pixels along its time axis has no slot size, and every point in it maps to
    // slot 0.
    if (slotSize <= 0) return 0;
    // The last slots do not fill the panel exactly (256 ÷ 24 leaves 16 pixels): a press in
    // that strip stays in the measure's last slot instead of naming a cell of the next one.
    return std::clamp((vertical ? y : x) / slotSize, 0, kClickSteps - 1);
}

void ScoreRenderer::Click(int32_t x, int32_t y, int32_t panel) {
    if (!IsPanel(panel)) return;
    // The previous panel is read before the cursor moves, and both globals are set before any
    // redraw, so each redrawn panel sees the new cursor.
    const int32_t previous = cursorPanel;
    cursorPanel = panel;
    cursorStep = StepAt(x, y, panel);
    // The old panel is redrawn only when the cursor has left it; a click in the same panel redraws
    // that panel once.
    if (previous != panel && IsPanel(previous)) {
        DrawPanel(previous);
        PresentPicture(Panel(previous).picture.surface.get(), Panel(previous).control.data());
    }
    DrawPanel(panel);
    PresentPicture(Panel(panel).picture.surface.get(), Panel(panel).control.data());
    // The owner runs last, after both panels are presented.
    if (Panel(panel).owner != nullptr) Panel(panel).owner(panel);
}

void ScoreRenderer::Release() {
    // Only the pictures are freed; panelCount_ and the item lists stay as they are.
    for (int32_t panel = 0; panel < panelCount_; ++panel) {
        ReleasePicture(panels_[static_cast<size_t>(panel)].picture);
    }
}

SurfaceFont ScoreRenderer::SelectFont(DrawingSurface& surface, int32_t height) {
    return surface.SelectFont(SurfaceFont{FontFace::kScore, height});
}

}  // namespace benirama
