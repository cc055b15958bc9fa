#pragma once
// The measure panels of the score: one measure per panel, up to 32 panels, each an off-screen
// picture (with or without a control on screen), its string rows and note map, and the list of
// drawing items the page builder derives from the song. The renderer places items, draws the
// panels in the horizontal or vertical score and maps clicks to the cursor.
// Invariants: panel count is 1..32 while the renderer lives; every panel holds at most
// kMaxItems items (further items are refused with a diagnostic, never stored).
// UI thread only. The panels' mouse callbacks reach the one active renderer through a
// module-level pointer, so one renderer owns the panel controls at a time.

#include <array>
#include <cstdint>
#include <string_view>

#include <QPointer>

#include "picture/COffScreenControl.h"
#include "picture/COffScreenPicture.h"
#include "picture/Surface.h"
#include "score/StringMap.h"

namespace benirama {

// The process-wide cursor: panel index 0..31 and position in thirds of a cell (0..23), both
// -1 while no cursor is placed.
extern int32_t cursorPanel;
extern int32_t cursorStep;

constexpr int32_t kHorizontalScore = 0;  // 横譜: time runs left to right along 13 string lines
constexpr int32_t kVerticalScore = 1;    // 縦譜: time runs down, notes written as string names

constexpr int32_t kHorizontalPanelWidth = 256;
constexpr int32_t kPanelHeight = 144;
constexpr int32_t kWideVerticalPanelWidth = 108;
constexpr int32_t kNarrowVerticalPanelWidth = 54;

// One drawn event of a panel. Notes: note >= 0; rests and push-only marks: note -1; the
// continued part of a long note: note -2.
struct DrawingItem {
    int32_t note = 0;
    int32_t x = 0;        // position in a horizontal panel
    int32_t y = 0;        // position in a vertical panel
    int32_t string = -1;  // string of the first note, -1 for none
    int32_t push = 0;     // semitones the first string is pushed, or a mark's push code
    char lyric[12] = {};  // Shift-JIS, NUL-terminated, at most 8 bytes
    int32_t beat = 0;     // display tick ÷ 96
    double length = 0.0;  // in cells (eighth notes)
    int32_t note2 = 0;    // second note, 0 for none (-1 on continuation items)
    int32_t string2 = -1;
    int32_t push2 = 0;

    std::string_view Lyric() const { return std::string_view(lyric); }
};

class ScoreRenderer;

struct ScorePanel {
    // 8 beats × 2 cells × 3 slots, each able to carry an event and a mark or a continued part:
    // the most a measure of the grid can produce.
    static constexpr int32_t kMaxItems = 96;

    int32_t kind = kHorizontalScore;
    int32_t measureTicks = 384;
    int32_t itemCount = 0;
    std::array<DrawingItem, kMaxItems> items{};
    COffScreenPicture picture;
    QPointer<COffScreenControl> control;
    void (*owner)(int32_t panel) = nullptr;
    StringMap strings;

    int32_t Width() const { return picture.width; }
    int32_t Height() const { return picture.height; }
};

class ScoreRenderer {
public:
    static constexpr int32_t kMaxPanels = 32;
    static constexpr int32_t beatWidth = 96;   // display ticks per beat
    static constexpr int32_t kClickSteps = 24;  // click slots along a measure: 8 cells × 3

    using PanelCallback = void (*)(int32_t panel);

    // Creates panel 0 on control (null: a panel without a window, as in batch runs and
    // tests) at placement (left, top, right, bottom in the parent's pixels). owner is called
    // with the panel index after a click. firstStringPitch is an index 0..11 (another value
    // keeps the default). Makes this renderer the one the panel controls report to.
    ScoreRenderer(COffScreenControl* control, const PixelRect& placement, PanelCallback owner,
                  int32_t firstStringPitch);
    ~ScoreRenderer();
    ScoreRenderer(const ScoreRenderer&) = delete;
    ScoreRenderer& operator=(const ScoreRenderer&) = delete;

    // Adds the next panel: horizontal, 384 measure ticks, the tuning of id 0, drawn once.
    // Returns 0 (and adds nothing) when 32 panels exist.
    int AddPanel(COffScreenControl* control, const PixelRect& placement, PanelCallback owner,
                 int32_t firstStringPitch);
    int32_t PanelCount() const { return panelCount_; }
    bool IsPanel(int32_t panel) const { return panel >= 0 && panel < panelCount_; }
    const ScorePanel& Panel(int32_t panel) const { return panels_[static_cast<size_t>(panel)]; }
    // The panel's rendered picture; null for an index that is not a panel.
    const Surface* PanelSurface(int32_t panel) const;

    void SetKind(int32_t panel, int32_t kind);
    void SetMeasureTicks(int32_t panel, int32_t ticks);
    // 1: lyrics are drawn; 0: not.
    void SetLyricsFlag(int32_t flag) { lyricsFlag_ = flag; }
    int32_t LyricsFlag() const { return lyricsFlag_; }

    // Empties every panel's item list.
    void ClearItems();
    // Places one item at display tick `tick` of the panel's measure. note >= 0 takes string
    // and push from the panel's note map (second choice when alt is 1) plus the push code;
    // note < 0 keeps the push codes as they are. lyric is copied up to 8 bytes. Returns 0
    // when the panel does not exist or is full (the item is then dropped, and the first drop
    // since ClearItems writes a diagnostic).
    int AddItem(int32_t panel, int32_t tick, int32_t note, std::string_view lyric, double length,
                int32_t note2, int32_t pushCode, int32_t push2Code, int32_t alt, int32_t alt2);
    // A rest: note -1, no lyric, no second note.
    int AddRest(int32_t panel, int32_t tick, double length);
    // Items refused since the last ClearItems.
    int32_t DroppedItems() const { return droppedItems_; }

    // Fills the panel white and draws it by its kind into its own picture.
    void DrawPanel(int32_t panel);
    void DrawAll();
    // Draws the panel onto any surface of the panel's size (screen picture, printer page,
    // recording surface in tests); the surface is not cleared first.
    void DrawPanelOn(int32_t panel, DrawingSurface& surface) const;
    // Copies every panel's picture to its control.
    void PresentAll();

    // Every panel takes the tuning of that id (row 0 for an unknown id).
    void SetTuning(int32_t id);
    int32_t TuningId() const;
    // Every panel takes first-string pitch f; returns 0 and changes nothing unless f is 0..11.
    int SetFirstStringPitch(int32_t f);
    // Lowest and highest pitch of the panel's 13 strings (0 and 0 for no such panel).
    void StringPitchRange(int32_t panel, int32_t& lowest, int32_t& highest) const;

    // A press at (x, y) in a panel: sets the cursor to the click slot under the point,
    // redraws and presents the previous and the new cursor panel and calls the panel's owner.
    void Click(int32_t x, int32_t y, int32_t panel);
    // The click slot (0..23) of a point in a panel, by its kind; -1 for no such panel.
    int32_t StepAt(int32_t x, int32_t y, int32_t panel) const;

    // Frees every panel's picture; the renderer stays usable only for deletion.
    void Release();

    // Selects a score font of that pixel height and returns the previous font.
    static SurfaceFont SelectFont(DrawingSurface& surface, int32_t height);

private:
    void InitPanel(ScorePanel& panel, COffScreenControl* control, const PixelRect& placement,
                   PanelCallback owner, int32_t firstStringPitch);
    // The item drawn last before panel `panel` in drawing order (panels 0, 1, ...), the
    // reference of the vertical score's repeat sign; null when there is none.
    const DrawingItem* ItemBefore(int32_t panel) const;

    std::array<ScorePanel, kMaxPanels> panels_;
    int32_t panelCount_ = 0;
    int32_t lyricsFlag_ = 1;
    int32_t droppedItems_ = 0;
};

}  // namespace benirama
