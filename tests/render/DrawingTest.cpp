/*
 * Checks what ScoreRenderer draws for one panel in the horizontal and the vertical score layouts.
 * Most tests build a renderer with test::MakeRenderer, clear its items, add notes and rests with
 * AddItem and AddRest, and then either read pixels from the panel's surface after DrawPanel, or
 * replay the panel into a RecordingSurface and inspect the recorded draw calls. The fixture's
 * Texts and Calls helpers do that replay and keep one kind of call. In the horizontal tests a tick
 * maps to x = 26 + tick * 230 / 384, and string n lies at y = 16 + 8 * n on a 256 by 144 panel.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "picture/RecordingSurface.h"
#include "render/RestSymbols.h"
#include "render/ScoreRenderer.h"
#include "tests/render/RenderTestSupport.h"

namespace benirama {
namespace {

using test::MakeRenderer;
using test::Sjis;

class DrawingTest : public ::testing::Test {
protected:
    // Runs test::ResetCursor before every test so each one starts from the same state.
    void SetUp() override { test::ResetCursor(); }

    // The texts drawn on panel p, in drawing order, each with its rectangle and font.
    static std::vector<DrawCall> Texts(const ScoreRenderer& renderer, int32_t p) {
        const ScorePanel& panel = renderer.Panel(p);
        // The recording surface gets the panel's own size, so recorded rectangles can be compared
        // with panel coordinates.
        RecordingSurface recording(panel.Width(), panel.Height());
        renderer.DrawPanelOn(p, recording);
        std::vector<DrawCall> texts;
        for (const DrawCall& call : recording.Calls()) {
            if (call.op == DrawOp::kDrawText) texts.push_back(call);
        }
        return texts;
    }

    // Like Texts, but keeps the calls of any one operation, such as the kLineTo calls of bars,
    // strings and stems.
    static std::vector<DrawCall> Calls(const ScoreRenderer& renderer, int32_t p, DrawOp op) {
        const ScorePanel& panel = renderer.Panel(p);
        RecordingSurface recording(panel.Width(), panel.Height());
        renderer.DrawPanelOn(p, recording);
        std::vector<DrawCall> calls;
        for (const DrawCall& call : recording.Calls()) {
            if (call.op == op) calls.push_back(call);
        }
        return calls;
    }
};

// --- Horizontal score -----------------------------------------------------------------------

TEST_F(DrawingTest, HorizontalStringLinesLieEveryEightPixelsFrom16To112) {
    const auto renderer = MakeRenderer(kHorizontalScore);
    renderer->ClearItems();
    renderer->DrawPanel(0);
    const Surface& s = *renderer->PanelSurface(0);
    ASSERT_EQ(s.Width(), 256);
    ASSERT_EQ(s.Height(), 144);
    for (int32_t y = 0; y < 144; ++y) {
        // Thirteen lines, at y = 16, 24, ... 112; string 12 therefore lies at 16 + 8 * 12 = 112.
        const bool line = y >= 16 && y <= 112 && y % 8 == 0;
        SCOPED_TRACE(y);
        EXPECT_EQ(s.PixelAt(100, y), line ? kBlack : kWhite);
        // The columns at x = 0 and x = 255 are black over the whole string range, so both bar
        // lines run from 16 to 112.
        EXPECT_EQ(s.PixelAt(0, y), y >= 16 && y <= 112 ? kBlack : kWhite);
        EXPECT_EQ(s.PixelAt(255, y), y >= 16 && y <= 112 ? kBlack : kWhite);
    }
}

// One note placed under a given tuning and first-string pitch, with the string the note map is
// expected to choose.
struct HeadCase {
    int32_t tuningId;
    int32_t firstStringPitch;
    int32_t note;
    int32_t string;  // expected line 0..12
};

class HeadPlacement : public DrawingTest, public ::testing::WithParamInterface<HeadCase> {};

// An eighth note's head is a black disc 10 pixels across whose top is 4 pixels above the line
// of the string the note map chose.
TEST_P(HeadPlacement, AnEighthNoteHeadSitsOnItsString) {
    const HeadCase c = GetParam();
    const auto renderer = MakeRenderer(kHorizontalScore, 0, c.firstStringPitch, c.tuningId);
    renderer->ClearItems();
    renderer->AddItem(0, 96, c.note, {}, 1.0, 0, 0, 0, 0, 0);
    // Asserting the chosen string first makes a wrong note map fail here rather than as a run of
    // pixel mismatches.
    ASSERT_EQ(renderer->Panel(0).items[0].string, c.string);
    renderer->DrawPanel(0);
    const Surface& s = *renderer->PanelSurface(0);
    // Tick 96 gives 26 + 22080 / 384 = 26 + 57 = 83 after integer division.
    const int32_t x0 = 26 + 96 * 230 / 384;
    const int32_t line = 16 + 8 * c.string;
    // Every column from x0 + 2 to x0 + 7 is inked one row below the line, across the middle of the
    // head.
    for (int32_t dx = 2; dx <= 7; ++dx) EXPECT_EQ(s.PixelAt(x0 + dx, line + 1), kBlack) << dx;
    EXPECT_EQ(s.PixelAt(x0 + 5, line - 4), kBlack);  // top row of the head
    EXPECT_EQ(s.PixelAt(x0 + 5, line + 5), kBlack);  // bottom row
    // The rows just outside the ten-row head stay white, bounding it from line - 4 to line + 5.
    EXPECT_EQ(s.PixelAt(x0 + 5, line - 6), kWhite);
    EXPECT_EQ(s.PixelAt(x0 + 5, line + 7), kWhite);
    EXPECT_EQ(s.PixelAt(x0 - 2, line + 1), kWhite);
}

// All eight parameter sets differ, so every generated test name is unique.
INSTANTIATE_TEST_SUITE_P(
    NotesTuningsAndFirstStrings, HeadPlacement,
    ::testing::Values(HeadCase{0, 2, 62, 0},   // 平調子 on D: 一
                      HeadCase{0, 2, 57, 2},   // 三
                      HeadCase{0, 2, 81, 12},  // 巾
                      HeadCase{0, 4, 64, 0},   // first string on E: 64 is 一
                      HeadCase{0, 4, 69, 6},   // ... and 69 is 七
                      HeadCase{1, 2, 68, 7},   // 雲井調子: 八 is 68
                      HeadCase{4, 2, 67, 1},   // 古今調子: 67 is 二, above 一
                      HeadCase{2, 0, 62, 5}),  // 楽調子 on C: 六 is 62
    [](const ::testing::TestParamInfo<HeadCase>& info) {
        // The name is built only from letters and digits, as Google Test requires of parameter
        // names.
        const HeadCase& c = info.param;
        return "Tuning" + std::to_string(c.tuningId) + "FirstString" +
               std::to_string(c.firstStringPitch) + "Note" + std::to_string(c.note);
    });

TEST_F(DrawingTest, LongNotesHaveWhiteHeadsAndDottedNotesDots) {
    struct Case {
        double length;
        bool whiteHead;
        int32_t dots;
    };
    // Lengths 1.0 to 3.5 give black heads and 4.0 and longer give white ones; the dot count is
    // checked separately, for example 3.5 with two dots and 8.0 with none.
    const Case cases[] = {{1.0, false, 0}, {1.5, false, 1}, {3.0, false, 1}, {3.5, false, 2},
                          {4.0, true, 0},  {6.0, true, 1},  {7.0, true, 2},  {8.0, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const auto renderer = MakeRenderer(kHorizontalScore);
        renderer->ClearItems();
        renderer->AddItem(0, 0, 69, {}, c.length, 0, 0, 0, 0, 0);  // 八, line at 72
        renderer->DrawPanel(0);
        const Surface& s = *renderer->PanelSurface(0);
        const int32_t x0 = 26;
        // The head's top is 4 pixels above the line at 72.
        const int32_t top = 68;
        EXPECT_EQ(s.PixelAt(x0 + 5, top + 3), c.whiteHead ? kWhite : kBlack);
        EXPECT_EQ(s.PixelAt(x0, top + 5), kBlack);  // the outline
        // The first dot is expected 13 pixels right of the head and a second 19 pixels right.
        EXPECT_EQ(s.PixelAt(x0 + 13, top + 5), c.dots >= 1 ? kBlack : kWhite);
        EXPECT_EQ(s.PixelAt(x0 + 19, top + 5), c.dots >= 2 ? kBlack : kWhite);
    }
}

TEST_F(DrawingTest, StemsGoUpOnTheLowerLinesAndDownOnTheUpperOnes) {
    const auto renderer = MakeRenderer(kHorizontalScore);
    renderer->ClearItems();
    renderer->AddItem(0, 0, 75, {}, 2.0, 0, 0, 0, 0, 0);   // 斗, top 92: up at x0 + 10
    renderer->AddItem(0, 96, 57, {}, 2.0, 0, 0, 0, 0, 0);  // 三, top 28: down at x0
    const std::vector<DrawCall> lines = Calls(*renderer, 0, DrawOp::kLineTo);
    // The stem length, 1296 / 40 = 32 after integer division.
    const int32_t s = 144 * 9 / 40;
    const int32_t x1 = 26 + 96 * 230 / 384;
    auto has = [&](int32_t x, int32_t y) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const DrawCall& c) { return c.x == x && c.y == y; });
    };
    // The up stem rises from x0 + 10 = 36 to 92 - 32 = 60.
    EXPECT_TRUE(has(36, 92 - s));
    // The down stem at x1 = 83 ends 32 + 6 pixels below the head's top, at 28 + 38 = 66.
    EXPECT_TRUE(has(x1, 28 + s + 6));
}

TEST_F(DrawingTest, EighthsOfOneBeatAreBeamedAndALoneEighthIsFlagged) {
    const auto renderer = MakeRenderer(kHorizontalScore);
    renderer->ClearItems();
    // Tick 96 is one beat, so ticks 0 and 48 share beat 0 and ticks 96 and 144 share beat 1.
    renderer->AddItem(0, 0, 75, {}, 1.0, 0, 0, 0, 0, 0);    // beat 0: two eighths
    renderer->AddItem(0, 48, 74, {}, 1.0, 0, 0, 0, 0, 0);
    renderer->AddItem(0, 96, 75, {}, 1.0, 0, 0, 0, 0, 0);   // beat 1: eighth, rest
    renderer->AddRest(0, 144, 1.0);
    renderer->DrawPanel(0);
    const Surface& surface = *renderer->PanelSurface(0);
    const int32_t s = 144 * 9 / 40;
    const int32_t xa = 26 + 10;
    // 48 * 230 / 384 = 28, so xb = 26 + 28 + 10 = 64, and xc = 83 + 10 = 93.
    const int32_t xb = 26 + 48 * 230 / 384 + 10;
    const int32_t xc = 26 + 96 * 230 / 384 + 10;
    // The beam joins the two stem ends (both heads at top 92 and 84).
    EXPECT_EQ(surface.PixelAt(xa, 92 - s), kBlack);
    EXPECT_EQ(surface.PixelAt(xb, 84 - s), kBlack);
    // The point halfway between the stem ends, (50, 56), is black only if a straight beam joins
    // them.
    EXPECT_EQ(surface.PixelAt((xa + xb) / 2, (92 - s + 84 - s) / 2), kBlack);
    // No flag on the beamed heads; the lone eighth has one going down and right.
    EXPECT_EQ(surface.PixelAt(xa + 5, 92 - s + 10), kWhite);
    EXPECT_EQ(surface.PixelAt(xc + 5, 92 - s + 10), kBlack);
}

TEST_F(DrawingTest, AWholeNoteOpeningTheMeasureHasNoStem) {
    const auto renderer = MakeRenderer(kHorizontalScore);
    renderer->ClearItems();
    renderer->AddItem(0, 0, 75, {}, 8.0, 0, 0, 0, 0, 0);
    renderer->AddItem(0, 96, 75, {}, 2.0, 0, 0, 0, 0, 0);
    // Two bars and 13 strings give the 15 lines; any stem would add to this count, including one
    // on the quarter note at tick 96.
    EXPECT_TRUE(Calls(*renderer, 0, DrawOp::kLineTo).size() == 2 + 13);  // bars and strings
}

TEST_F(DrawingTest, RestsDrawTheirSymbolAndACircleInTheNameRow) {
    const auto renderer = MakeRenderer(kHorizontalScore);
    renderer->ClearItems();
    renderer->AddRest(0, 0, 2.0);
    // RestSymbolFor returns null for 0.25, so this rest adds no symbol pixels.
    renderer->AddRest(0, 192, 0.25);  // too short for a symbol
    renderer->DrawPanel(0);
    const Surface& s = *renderer->PanelSurface(0);
    const RestSymbol* quarter = RestSymbolFor(2.0);
    ASSERT_NE(quarter, nullptr);
    EXPECT_EQ(quarter->size, 32);
    int32_t checked = 0;
    for (int32_t row = 0; row < quarter->size; ++row) {
        for (int32_t column = 0; column < quarter->size; ++column) {
            if (!quarter->IsBlack(column, row)) continue;
            EXPECT_EQ(s.PixelAt(26 + column, 72 - 16 + row), kBlack) << column << "," << row;
            ++checked;
        }
    }
    // Guards against a near-empty bitmap passing the loop trivially.
    EXPECT_GT(checked, 50);
    const std::vector<DrawCall> texts = Texts(*renderer, 0);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, Sjis("○"));
    // The name row spans y = 120 to 132, 24 and 12 pixels above the panel's bottom.
    EXPECT_EQ(texts[0].rect, (PixelRect{26, 120, 38, 132}));
    EXPECT_EQ(RestSymbolFor(0.25), nullptr);
}

TEST_F(DrawingTest, RestSymbolsAreChosenByLengthAtTheirSizes) {
    struct Case {
        double length;
        int32_t size;
        bool halfSize;
    };
    // Seven lengths map to five distinct symbols, so some lengths share one; only lengths of 1.5
    // and below use the half-size form.
    const Case cases[] = {{8.0, 24, false}, {6.0, 24, false}, {4.0, 24, false}, {2.0, 32, false},
                          {1.5, 24, true},  {1.0, 24, true},  {0.5, 24, true}};
    std::vector<const RestSymbol*> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const RestSymbol* symbol = RestSymbolFor(c.length);
        ASSERT_NE(symbol, nullptr);
        EXPECT_EQ(symbol->size, c.size);
        EXPECT_EQ(symbol->halfSize, c.halfSize);
        // Symbols are compared by address, counting each table entry once.
        if (std::find(seen.begin(), seen.end(), symbol) == seen.end()) seen.push_back(symbol);
    }
    EXPECT_EQ(seen.size(), 5u);  // whole, half, quarter, eighth and sixteenth all differ
}

TEST_F(DrawingTest, NameRowShowsNamesUnderlinesPushMarksAndLyrics) {
    const auto renderer = MakeRenderer(kHorizontalScore);
    renderer->ClearItems();
    // The arguments after the lyric are the length, a second note and a push code; this item has
    // length 0.5, second note 69 and push code 0.
    renderer->AddItem(0, 0, 64, Sjis("さ"), 0.5, 69, 0, 0, 0, 0);  // 六 pushed 1 + 八
    renderer->AddItem(0, 96, 62, "-", 2.0, 0, 0, 0, 0, 0);
    const std::vector<DrawCall> texts = Texts(*renderer, 0);
    std::vector<std::string> shown;
    for (const DrawCall& c : texts) shown.push_back(c.text);
    // These six texts come from two items, in drawing order.
    const std::vector<std::string> expected = {
        Sjis("×"), Sjis("○"), Sjis("六八"), Sjis("▲"), Sjis("さ"), Sjis("一")};
    EXPECT_EQ(shown, expected);  // the lyric "-" is not drawn
    // The first text sits 10 pixels left of the head at x = 26.
    EXPECT_EQ(texts[0].rect, (PixelRect{16, 52, 26, 62}));     // left of the head
    // The two-character name is 48 pixels wide, starting at the note's x.
    EXPECT_EQ(texts[2].rect, (PixelRect{26, 120, 26 + 48, 132}));
    EXPECT_EQ(texts[3].rect, (PixelRect{26, 108, 50, 120}));    // above the name
    // The lyric lies in the 12-pixel row below the names, ending at the panel's bottom.
    EXPECT_EQ(texts[4].rect, (PixelRect{26, 132, 50, 144}));

    renderer->DrawPanel(0);
    const Surface& s = *renderer->PanelSurface(0);
    EXPECT_EQ(s.PixelAt(30, 132), kBlack);  // one underline at H - 12 ...
    EXPECT_EQ(s.PixelAt(30, 134), kBlack);  // ... and a second at H - 10 for a sixteenth
    // The item at tick 96 has length 2.0, so no underline pixel appears under it.
    EXPECT_EQ(s.PixelAt(30 + 96 * 230 / 384, 132), kWhite);  // a quarter has none

    // After the flag is set to 0, the lyric is no longer among the drawn texts.
    renderer->SetLyricsFlag(0);
    for (const DrawCall& c : Texts(*renderer, 0)) EXPECT_NE(c.text, Sjis("さ"));
}

TEST_F(DrawingTest, APushOnlyMarkDrawsItsMarkAndNoRest) {
    const auto renderer = MakeRenderer(kHorizontalScore);
    renderer->ClearItems();
    renderer->AddItem(0, 0, 75, {}, 1.0, 0, 0, 0, 0, 0);
    // A note of -1 with push code 2 is a push-only mark: it draws △ and, as the count below shows,
    // adds no rest.
    renderer->AddItem(0, 16, -1, {}, 1.0, 0, 2, 0, 0, 0);
    renderer->AddItem(0, 48, 75, {}, 1.0, 0, 0, 0, 0, 0);
    const std::vector<DrawCall> texts = Texts(*renderer, 0);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1].text, Sjis("△"));
    // kSetPixel is counted because a rest symbol would add its own calls to that count.
    EXPECT_EQ(Calls(*renderer, 0, DrawOp::kSetPixel).size(), 1u);  // only the beam's end
}

// --- Vertical score -------------------------------------------------------------------------

TEST_F(DrawingTest, VerticalFrameAndBeatGrid) {
    for (const int32_t verticalWidth : {0, 1}) {
        SCOPED_TRACE(verticalWidth);
        const auto renderer = MakeRenderer(kVerticalScore, verticalWidth);
        renderer->ClearItems();
        // 288 ticks make a three-beat measure, mapped over the panel's 144 pixel height: 48 pixels
        // a beat.
        renderer->SetMeasureTicks(0, 3 * 96);
        renderer->DrawPanel(0);
        const Surface& s = *renderer->PanelSurface(0);
        // Width setting 1 halves the column from 108 to 54 pixels.
        const int32_t w = verticalWidth == 1 ? 54 : 108;
        ASSERT_EQ(s.Width(), w);
        for (int32_t y = 0; y < 144; ++y) {
            EXPECT_EQ(s.PixelAt(0, y), kBlack);
            EXPECT_EQ(s.PixelAt(w - 1, y), kBlack);
        }
        for (int32_t x = 0; x < w; ++x) {
            EXPECT_EQ(s.PixelAt(x, 0), kBlack);
            EXPECT_EQ(s.PixelAt(x, 143), kBlack);
        }
        // 3/4: beats at y = 48 and 96 across; half beats at 24, 72, 120 over two thirds.
        for (const int32_t y : {48, 96}) EXPECT_EQ(s.PixelAt(w - 2, y), kBlack) << y;
        for (const int32_t y : {24, 72, 120}) {
            // Half-beat lines end at two thirds of the width: for w = 108, x = 71 is black and x =
            // 73 white.
            EXPECT_EQ(s.PixelAt(2 * w / 3 - 1, y), kBlack) << y;
            EXPECT_EQ(s.PixelAt(2 * w / 3 + 1, y), kWhite) << y;
        }
        // y = 36 is neither a beat nor a half beat, so it stays white.
        EXPECT_EQ(s.PixelAt(w / 2, 36), kWhite);
    }
}

TEST_F(DrawingTest, VerticalNotesAreStringNamesWithPushMarks) {
    const auto renderer = MakeRenderer(kVerticalScore);
    renderer->ClearItems();
    // With no measure ticks set, y = tick * 144 / 384: ticks 96, 192 and 288 give 36, 72 and 108.
    renderer->AddItem(0, 0, 62, {}, 2.0, 0, 0, 0, 0, 0);     // 一
    renderer->AddItem(0, 96, 64, {}, 2.0, 57, 1, 0, 0, 0);   // 六 pushed 1 + code 1, and 三
    renderer->AddItem(0, 192, 63, {}, 2.0, 0, 5, 0, 0, 0);   // 六 with a delayed push
    renderer->AddItem(0, 288, -1, {}, 1.0, 0, 7, 0, 0, 0);   // a push-only mark
    const std::vector<DrawCall> texts = Texts(*renderer, 0);
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0].text, Sjis("一"));
    // One full-width character is 32 pixels wide and 16 high, centred on x = 54.
    EXPECT_EQ(texts[0].rect, (PixelRect{54 - 16, 0, 54 + 16, 16}));
    EXPECT_EQ(texts[1].text, Sjis("ｵ六三"));
    // One half-width mark of 16 plus two full-width names of 32 each gives 80.
    EXPECT_EQ(texts[1].rect, (PixelRect{54 - 40, 36, 54 - 40 + 80, 52}));
    EXPECT_EQ(texts[2].text, Sjis("六"));
    EXPECT_EQ(texts[3].text, Sjis("ｦ"));  // the delayed mark, 8 pixels lower
    EXPECT_EQ(texts[3].rect, (PixelRect{54 - 8, 80, 54 + 8, 96}));
    EXPECT_EQ(texts[4].text, Sjis("ﾂ"));
    EXPECT_EQ(texts[4].rect, (PixelRect{54 - 8, 108, 54 + 8, 124}));
}

// The rest at tick 192 is between the second and third 八, so the third is written out again.
TEST_F(DrawingTest, RepeatedNotesShowTheRepeatSignButNotAfterARest) {
    const auto renderer = MakeRenderer(kVerticalScore);
    renderer->ClearItems();
    renderer->AddItem(0, 0, 69, {}, 2.0, 0, 0, 0, 0, 0);
    renderer->AddItem(0, 96, 69, {}, 2.0, 0, 0, 0, 0, 0);
    renderer->AddRest(0, 192, 2.0);
    renderer->AddItem(0, 288, 69, {}, 2.0, 0, 0, 0, 0, 0);
    renderer->AddItem(1, 0, 69, {}, 2.0, 0, 0, 0, 0, 0);  // repeats across panels too
    std::vector<std::string> shown;
    for (const DrawCall& c : Texts(*renderer, 0)) shown.push_back(c.text);
    const std::vector<std::string> expected = {Sjis("八"), Sjis("ゝ"), Sjis("○"), Sjis("八")};
    EXPECT_EQ(shown, expected);
    // The first note of panel 1 repeats the last of panel 0, so only the repeat sign is drawn
    // there.
    ASSERT_EQ(Texts(*renderer, 1).size(), 1u);
    EXPECT_EQ(Texts(*renderer, 1)[0].text, Sjis("ゝ"));
    // Panel 0 forgets what came before it.
    renderer->ClearItems();
    renderer->AddItem(0, 0, 69, {}, 2.0, 0, 0, 0, 0, 0);
    EXPECT_EQ(Texts(*renderer, 0)[0].text, Sjis("八"));
}

TEST_F(DrawingTest, RestsAndContinuationsUseTriangleCircleAndDot) {
    const auto renderer = MakeRenderer(kVerticalScore);
    renderer->ClearItems();
    renderer->AddRest(0, 0, 1.0);
    renderer->AddRest(0, 48, 2.0);
    renderer->AddItem(0, 144, -2, {}, 2.0, -1, 0, 0, 0, 0);
    std::vector<std::string> shown;
    for (const DrawCall& c : Texts(*renderer, 0)) shown.push_back(c.text);
    // Three entries produce four texts in this order.
    const std::vector<std::string> expected = {Sjis("△"), Sjis("○"), Sjis("○"), Sjis(" ・")};
    EXPECT_EQ(shown, expected);
}

TEST_F(DrawingTest, CloseNotesShiftRightAndBottomNotesShrink) {
    const auto renderer = MakeRenderer(kVerticalScore);
    renderer->ClearItems();
    renderer->AddItem(0, 240, 62, Sjis("あ"), 0.5, 0, 0, 0, 0, 0);  // y = 90
    // Tick 256 gives y = 96, only 6 pixels below the previous note.
    renderer->AddItem(0, 256, 69, Sjis("い"), 0.5, 0, 0, 0, 0, 0);  // y = 96: 6 below, shifted
    renderer->AddItem(0, 272, 62, {}, 0.5, 0, 0, 0, 0, 0);           // y = 102: not shifted again
    renderer->AddItem(0, 376, 74, {}, 0.5, 0, 0, 0, 0, 0);           // y = 141: at the bottom
    const ScorePanel& panel = renderer->Panel(0);
    RecordingSurface recording(panel.Width(), panel.Height());
    renderer->DrawPanelOn(0, recording);
    std::vector<DrawCall> texts;
    for (const DrawCall& c : recording.Calls()) {
        if (c.op == DrawOp::kDrawText) texts.push_back(c);
    }
    ASSERT_EQ(texts.size(), 6u);
    // Texts alternate between note names and their lyrics, so indices 0, 2 and 4 are the three
    // names.
    EXPECT_EQ(texts[0].rect.left, 54 - 16);
    // The lyric column starts at 108 * 13 / 16 - 8 = 87 - 8 = 79, and the lyric's rectangle is 16
    // pixels square.
    EXPECT_EQ(texts[1].rect, (PixelRect{108 * 13 / 16 - 8, 90, 108 * 13 / 16 + 8, 106}));
    // The shifted name moves 24 pixels right, to 62, while the next close note stays at 38.
    EXPECT_EQ(texts[2].rect.left, 54 - 16 + 24);
    EXPECT_EQ(texts[3].rect.left, 108 * 13 / 16 + 8);  // its lyric moves along
    EXPECT_EQ(texts[4].rect.left, 54 - 16);
    // At tick 376 the name would start at y = 141; its rectangle is lifted to end at the panel's
    // bottom, 144.
    EXPECT_EQ(texts[5].rect, (PixelRect{54 - 16, 128, 54 + 16, 144}));
    EXPECT_EQ(texts[5].font.pixelHeight, 10);
    // The smaller font used for the bottom note must not remain set on the surface afterwards.
    EXPECT_EQ(recording.Font().pixelHeight, kDefaultSurfaceFont.pixelHeight);  // restored
}

TEST_F(DrawingTest, VerticalLyricsStandUpright) {
    const auto renderer = MakeRenderer(kVerticalScore);
    renderer->ClearItems();
    renderer->AddItem(0, 0, 62, Sjis("さー"), 2.0, 0, 0, 0, 0, 0);
    renderer->AddItem(0, 96, 69, Sjis("な－く"), 2.0, 0, 0, 0, 0, 0);
    renderer->AddItem(0, 192, 62, Sjis("か") + "-", 2.0, 0, 0, 0, 0, 0);
    renderer->AddItem(0, 288, 69, "la", 2.0, 0, 0, 0, 0, 0);
    // Keeping texts whose left edge is at least 63 picks the lyrics, since note names start at 62
    // or less.
    const int32_t left = 108 * 13 / 16 - 8;
    std::vector<std::pair<std::string, PixelRect>> lyrics;
    for (const DrawCall& c : Texts(*renderer, 0)) {
        if (c.rect.left >= left - 16) lyrics.emplace_back(c.text, c.rect);
    }
    // Each character gets its own cell, 10 pixels below the last; the long marks in さー and か- are
    // drawn as vertical bars, the one in な－く is not drawn, and the Latin lyric la stays as one
    // 32-pixel-wide text.
    const std::vector<std::pair<std::string, PixelRect>> expected = {
        {Sjis("さ"), {left, 0, left + 16, 16}},     {Sjis("｜"), {left, 10, left + 16, 26}},
        {Sjis("な"), {left, 36, left + 16, 52}},    {Sjis("く"), {left, 46, left + 16, 62}},
        {Sjis("か"), {left, 72, left + 16, 88}},    {"|", {left, 82, left + 16, 98}},
        {"la", {left - 16, 108, left + 16, 124}},
    };
    EXPECT_EQ(lyrics, expected);
}

}  // namespace
}  // namespace benirama
