/*
 * Exercises the renderer without page building. It covers where AddItem places items along each
 * layout's time axis, how the string and push come from a panel's note map, lyric cutting, item
 * and panel limits with their diagnostics, and how a click moves the cursor and paints the cell
 * green. The cursor lives in process-wide variables, so the fixture clears it before and after
 * every test to keep clicks from leaking between tests.
 */
#include <gtest/gtest.h>

#include "render/PageBuilder.h"
#include "render/ScoreRenderer.h"
#include "support/Diagnostics.h"
#include "tests/render/RenderTestSupport.h"

namespace benirama {
namespace {

using test::MakeRenderer;

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override { test::ResetCursor(); }
    void TearDown() override { test::ResetCursor(); }
};

TEST_F(RendererTest, PlacesItemsAlongTheTimeAxisOfEachLayout) {
    const auto horizontal = MakeRenderer(kHorizontalScore);
    ASSERT_EQ(horizontal->PanelCount(), 16);
    horizontal->ClearItems();
    // Horizontal x leaves the first 26 pixels free and spreads 384 ticks over the other 230: tick
    // 192 lands at 26 + 192 × 230 ÷ 384 = 141 and tick 383 at 255. Its beat is 192 ÷ 96 = 2.
    horizontal->AddItem(0, 0, 62, {}, 1.0, 0, 0, 0, 0, 0);
    horizontal->AddItem(0, 192, 62, {}, 1.0, 0, 0, 0, 0, 0);
    horizontal->AddItem(0, 383, 62, {}, 1.0, 0, 0, 0, 0, 0);
    const ScorePanel& h = horizontal->Panel(0);
    EXPECT_EQ(h.items[0].x, 26);  // the first tenth of the panel stays free
    EXPECT_EQ(h.items[1].x, 141);
    EXPECT_EQ(h.items[2].x, 255);
    EXPECT_EQ(h.items[1].beat, 2);

    const auto vertical = MakeRenderer(kVerticalScore);
    ASSERT_EQ(vertical->PanelCount(), 32);
    vertical->ClearItems();
    // Vertical y is tick × 144 ÷ measure ticks: 96 of 384 gives 36, and the same tick gives 48
    // once panel 6 has 288 ticks.
    vertical->AddItem(5, 96, 62, {}, 1.0, 0, 0, 0, 0, 0);
    vertical->SetMeasureTicks(6, 3 * 96);
    vertical->AddItem(6, 96, 62, {}, 1.0, 0, 0, 0, 0, 0);
    EXPECT_EQ(vertical->Panel(5).items[0].y, 36);
    EXPECT_EQ(vertical->Panel(6).items[0].y, 48);
}

TEST_F(RendererTest, ItemsTakeStringAndPushFromThePanelsNoteMap) {
    const auto renderer = MakeRenderer(kHorizontalScore);
    renderer->ClearItems();
    // 平調子 on D: 62 is 一 (and 五 as the alternative), 64 is 六 pushed one semitone.
    renderer->AddItem(0, 0, 62, {}, 1.0, 0, 0, 0, 0, 0);
    // This differs from the first item only in the ninth argument, and that argument picks the
    // alternative string for 62.
    renderer->AddItem(0, 48, 62, {}, 1.0, 0, 0, 0, 1, 0);
    renderer->AddItem(0, 96, 64, {}, 1.0, 57, 2, 1, 0, 0);
    renderer->AddItem(0, 144, -1, {}, 1.0, 0, 5, 0, 0, 0);
    const ScorePanel& panel = renderer->Panel(0);
    EXPECT_EQ(panel.items[0].string, 0);
    EXPECT_EQ(panel.items[1].string, 4);
    EXPECT_EQ(panel.items[2].string, 5);
    EXPECT_EQ(panel.items[2].push, 3);  // one semitone from the map and push code 2
    EXPECT_EQ(panel.items[2].string2, 2);
    EXPECT_EQ(panel.items[2].push2, 1);
    EXPECT_EQ(panel.items[3].string, -1);
    EXPECT_EQ(panel.items[3].push, 5);  // a mark keeps its push code as it is

    // A new first-string pitch maps the same notes again; 一 on E no longer plays 62.
    ASSERT_EQ(renderer->SetFirstStringPitch(4), 1);
    // Pitch 12 is refused and E stays in effect, which is why 64 still maps to string 0.
    EXPECT_EQ(renderer->SetFirstStringPitch(12), 0);
    renderer->ClearItems();
    renderer->AddItem(0, 0, 64, {}, 1.0, 0, 0, 0, 0, 0);
    EXPECT_EQ(renderer->Panel(0).items[0].string, 0);
    int32_t lowest = 0;
    int32_t highest = 0;
    renderer->StringPitchRange(15, lowest, highest);
    EXPECT_EQ(lowest, 57);
    EXPECT_EQ(highest, 83);
}

TEST_F(RendererTest, LyricsAreCutToEightBytesAtACharacterBoundary) {
    const auto renderer = MakeRenderer(kHorizontalScore);
    renderer->ClearItems();
    // Four kana take 8 bytes, so the x is cut. After a leading a, the fourth kana would end at
    // byte 9, so the whole kana is dropped and 7 bytes remain.
    const std::string nine = test::Sjis("あいうえ") + "x";
    renderer->AddItem(0, 0, 62, nine, 1.0, 0, 0, 0, 0, 0);
    renderer->AddItem(0, 48, 62, "a" + test::Sjis("あいうえ"), 1.0, 0, 0, 0, 0, 0);
    EXPECT_EQ(renderer->Panel(0).items[0].Lyric(), test::Sjis("あいうえ"));
    EXPECT_EQ(renderer->Panel(0).items[1].Lyric(), "a" + test::Sjis("あいう"));
}

TEST_F(RendererTest, AFullPanelRefusesItemsWithOneDiagnostic) {
    const auto renderer = MakeRenderer(kHorizontalScore);
    renderer->ClearItems();
    DiagnosticCapture capture;
    for (int32_t i = 0; i < ScorePanel::kMaxItems; ++i) {
        ASSERT_EQ(renderer->AddRest(3, i, 0.5), 1);
    }
    // The two refusals count as two drops but log one line. Panel 32, past the 16 horizontal
    // panels, is refused without counting.
    EXPECT_EQ(renderer->AddRest(3, 0, 0.5), 0);
    EXPECT_EQ(renderer->AddRest(3, 0, 0.5), 0);
    EXPECT_EQ(renderer->AddRest(32, 0, 0.5), 0);
    EXPECT_EQ(renderer->Panel(3).itemCount, ScorePanel::kMaxItems);
    EXPECT_EQ(renderer->DroppedItems(), 2);
    EXPECT_EQ(capture.Lines().size(), 1u);
    EXPECT_TRUE(capture.Contains("SCRD00000000"));
    renderer->DrawAll();  // a full panel draws without trouble
    renderer->ClearItems();
    EXPECT_EQ(renderer->DroppedItems(), 0);
}

TEST_F(RendererTest, AddingA33rdPanelIsRefused) {
    const auto renderer = MakeRenderer(kVerticalScore);
    DiagnosticCapture capture;
    EXPECT_EQ(renderer->AddPanel(nullptr, PixelRect{0, 0, 108, 144}, nullptr, 2), 0);
    EXPECT_EQ(renderer->PanelCount(), 32);
    EXPECT_TRUE(capture.Contains("SCRD00000001"));
}

// Stores the panel index passed to the click callback so the test can check which panel it was
// called with.
int32_t clickedPanel = -1;
void RememberClick(int32_t panel) { clickedPanel = panel; }

TEST_F(RendererTest, AClickSetsTheCursorToTheSlotUnderThePoint) {
    struct Case {
        int32_t layout;
        int32_t verticalWidth;
        int32_t x, y;
        int32_t expectedStep;
    };
    // A measure has 24 slots, and the per-slot size is cut to whole pixels. A position past the
    // last slot stays at 23, as x 250 ÷ 10 = 25 shows.
    const Case cases[] = {
        {kHorizontalScore, 0, 100, 70, 10},  // 256 ÷ 24 = 10 pixels per slot
        {kHorizontalScore, 0, 0, 0, 0},
        {kHorizontalScore, 0, 239, 0, 23},
        {kHorizontalScore, 0, 250, 0, 23},  // the strip past 24 slots stays in the measure
        {kVerticalScore, 0, 100, 36, 6},     // 144 ÷ 24 = 6 pixels per slot
        {kVerticalScore, 1, 50, 143, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layout << " " << c.x << "," << c.y);
        const auto renderer = BuildPanels(c.layout, c.verticalWidth, 2, 0, {}, RememberClick, nullptr);
        clickedPanel = -1;
        renderer->Click(c.x, c.y, 2);
        EXPECT_EQ(cursorPanel, 2);
        EXPECT_EQ(cursorStep, c.expectedStep);
        EXPECT_EQ(clickedPanel, 2);
    }
}

TEST_F(RendererTest, TheCursorCellIsGreenOnTheClickedPanelOnly) {
    const auto renderer = MakeRenderer(kHorizontalScore);
    // Clicking panel 2 repaints panel 1 white, so only the cursor's panel shows the green cell.
    renderer->Click(100, 70, 1);  // slot 10: the cell of slots 9..11, x = 90 .. 119
    renderer->Click(100, 70, 2);
    const Surface& old = *renderer->PanelSurface(1);
    const Surface& now = *renderer->PanelSurface(2);
    EXPECT_EQ(old.PixelAt(95, 5), kWhite);
    EXPECT_EQ(now.PixelAt(90, 5), (Rgb{0, 255, 0}));
    EXPECT_EQ(now.PixelAt(119, 140), (Rgb{0, 255, 0}));
    EXPECT_EQ(now.PixelAt(89, 5), kWhite);
    EXPECT_EQ(now.PixelAt(120, 5), kWhite);

    const auto vertical = MakeRenderer(kVerticalScore);
    vertical->Click(50, 40, 0);  // slot 6: cell of slots 6..8, y = 36 .. 53
    const Surface& v = *vertical->PanelSurface(0);
    EXPECT_EQ(v.PixelAt(50, 37), (Rgb{0, 255, 0}));
    EXPECT_EQ(v.PixelAt(50, 53), (Rgb{0, 255, 0}));
    EXPECT_EQ(v.PixelAt(100, 54), kWhite);
}

TEST_F(RendererTest, TuningChangesReachEveryPanel) {
    // The tuning reaches all 32 panels' string tables. An unknown id falls back to id 0, whose
    // second string is 55.
    const auto renderer = MakeRenderer(kVerticalScore, 0, 2, 4);
    EXPECT_EQ(renderer->TuningId(), 4);
    for (int32_t p = 0; p < renderer->PanelCount(); ++p) {
        EXPECT_EQ(renderer->Panel(p).strings.Row(1).pitch, 67) << p;  // 古今調子: 二 is G
    }
    renderer->SetTuning(99);  // unknown id: the first row
    EXPECT_EQ(renderer->TuningId(), 0);
    EXPECT_EQ(renderer->Panel(31).strings.Row(1).pitch, 55);
}

}  // namespace
}  // namespace benirama
