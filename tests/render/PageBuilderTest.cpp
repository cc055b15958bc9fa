/*
 * Checks how page building turns song cells into drawing items on a windowless renderer's panels,
 * and where each panel sits in the window. Each test builds a small song with EmptySong and
 * PutNote, calls RefreshPage with a first measure, and reads panels back through ItemsOf so that
 * expectations read in ticks of 48 per cell. In the expected items, note -2 is a hold continuing
 * an earlier note and -1 is a rest piece or a push-only mark, and lengths count cells.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/PageBuilder.h"
#include "tests/render/RenderTestSupport.h"

namespace benirama {
namespace {

using test::EmptySong;
using test::MakeRenderer;
using test::PutNote;
using test::PutRest;

// Items of a vertical panel read back as (note, tick, length); y = tick × 144 ÷ 384 in 4/4,
// so ticks that are multiples of 8 come back exactly.
struct Seen {
    int32_t note;
    int32_t tick;
    double length;
    friend bool operator==(const Seen&, const Seen&) = default;
};

// Scales each item's y back to a tick through the panel's measure ticks over its height; in 4/4,
// tick 96 is drawn at y 36 and reads back as 36 × 384 ÷ 144 = 96.
std::vector<Seen> ItemsOf(const ScoreRenderer& renderer, int32_t panel) {
    std::vector<Seen> seen;
    const ScorePanel& p = renderer.Panel(panel);
    for (int32_t i = 0; i < p.itemCount; ++i) {
        const DrawingItem& item = p.items[static_cast<size_t>(i)];
        seen.push_back(Seen{item.note, item.y * p.measureTicks / p.Height(), item.length});
    }
    return seen;
}

// gtest finds this overload by argument type and uses it to print Seen values in failure messages.
void PrintTo(const Seen& s, std::ostream* os) {
    *os << "{" << s.note << ", " << s.tick << ", " << s.length << "}";
}

TEST(PageBuilder, PanelsSitWhereTheWindowShowsThem) {
    // Horizontal panels are 256 × 144 in a grid four wide, set in by 10 pixels: panel 5 is column
    // 1, row 1, so it starts at 10 + 256 = 266 and 10 + 144 = 154.
    EXPECT_EQ(PanelPlacement(kHorizontalScore, 0, 0), (PixelRect{10, 10, 266, 154}));
    EXPECT_EQ(PanelPlacement(kHorizontalScore, 0, 5), (PixelRect{266, 154, 522, 298}));
    // Vertical panels are 108 wide and fill columns of four from the right: panel 7 is row 3 of
    // the second column, at 864 − 108 = 756 and 10 + 3 × 144 = 442. Width setting 1 gives 54-pixel
    // panels.
    EXPECT_EQ(PanelPlacement(kVerticalScore, 0, 0), (PixelRect{864, 10, 972, 154}));
    EXPECT_EQ(PanelPlacement(kVerticalScore, 0, 7), (PixelRect{756, 442, 864, 586}));
    EXPECT_EQ(PanelPlacement(kVerticalScore, 1, 31), (PixelRect{54, 442, 108, 586}));
    const auto renderer = MakeRenderer(kVerticalScore, 1);
    EXPECT_EQ(renderer->Panel(31).Width(), 54);
    EXPECT_EQ(renderer->Panel(31).kind, kVerticalScore);
    EXPECT_EQ(MakeRenderer(kHorizontalScore)->Panel(15).kind, kHorizontalScore);
}

// The note item carries the full 8 cells, and each later beat adds a 2-cell hold; 384 ticks are
// four beats of 96.
TEST(PageBuilder, AWholeNoteGivesOneNoteAndThreeHolds) {
    auto song = EmptySong(2);
    PutNote(*song, 0, 0, 69, test::kWhole);
    const auto renderer = MakeRenderer(kVerticalScore);
    RefreshPage(*renderer, *song, 0, 1, kVerticalScore);
    const std::vector<Seen> expected = {{69, 0, 8.0}, {-2, 96, 2.0}, {-2, 192, 2.0}, {-2, 288, 2.0}};
    EXPECT_EQ(ItemsOf(*renderer, 0), expected);
    EXPECT_EQ(renderer->Panel(0).measureTicks, 384);
}

// From cell 7 (tick 336) only one cell fits in measure 0, so panel 1 continues with 2 cells at
// beat 0 and 1 cell at beat 1: 1 + 2 + 1 = 4.
TEST(PageBuilder, AHalfNoteLateInTheMeasureContinuesInTheNextPanel) {
    auto song = EmptySong(2);
    PutNote(*song, 0, 7, 69, test::kHalf);  // second cell of beat 3
    const auto renderer = MakeRenderer(kVerticalScore);
    RefreshPage(*renderer, *song, 0, 1, kVerticalScore);
    EXPECT_EQ(ItemsOf(*renderer, 0).back(), (Seen{69, 336, 4.0}));
    const std::vector<Seen> next = ItemsOf(*renderer, 1);
    ASSERT_GE(next.size(), 2u);
    EXPECT_EQ(next[0], (Seen{-2, 0, 2.0}));
    EXPECT_EQ(next[1], (Seen{-2, 96, 1.0}));
    EXPECT_EQ(renderer->Panel(1).items[0].note2, -1);

    // The page that starts with measure 1 still shows the continued note at its top.
    RefreshPage(*renderer, *song, 1, 1, kVerticalScore);
    const std::vector<Seen> top = ItemsOf(*renderer, 0);
    ASSERT_GE(top.size(), 2u);
    EXPECT_EQ(top[0], (Seen{-2, 0, 2.0}));
    EXPECT_EQ(top[1], (Seen{-2, 96, 1.0}));
}

// The page from measure 0 ends with measure 15 on panel 15, so that panel ends with the note and
// its 2-cell hold at beat 3, and the part in measure 16 has no panel.
TEST(PageBuilder, AHoldPastTheLastPanelIsDropped) {
    auto song = EmptySong(17);
    PutNote(*song, 15, 5, 69, test::kHalf);  // 2 cells in measure 15, 1 in measure 16
    const auto renderer = MakeRenderer(kHorizontalScore);
    RefreshPage(*renderer, *song, 0, 1, kHorizontalScore);
    const ScorePanel& last = renderer->Panel(15);
    ASSERT_GE(last.itemCount, 2);
    EXPECT_EQ(last.items[static_cast<size_t>(last.itemCount - 2)].note, 69);
    EXPECT_EQ(last.items[static_cast<size_t>(last.itemCount - 1)].note, -2);
    EXPECT_EQ(last.items[static_cast<size_t>(last.itemCount - 1)].length, 2.0);
    EXPECT_EQ(renderer->DroppedItems(), 0);  // not a capacity drop
}

// The rest from cell 1 is cut at beat boundaries: one cell up to tick 96, then 2 cells at each
// later beat.
TEST(PageBuilder, RestsArePlacedInPiecesAlignedToTheBeat) {
    auto song = EmptySong(1);
    PutNote(*song, 0, 0, 69, test::kEighth);  // the rest of the measure is a rest from cell 1
    const auto renderer = MakeRenderer(kVerticalScore);
    RefreshPage(*renderer, *song, 0, 1, kVerticalScore);
    const std::vector<Seen> expected = {
        {69, 0, 1.0}, {-1, 48, 1.0}, {-1, 96, 2.0}, {-1, 192, 2.0}, {-1, 288, 2.0}};
    EXPECT_EQ(ItemsOf(*renderer, 0), expected);
}

// Slot 0 holds a sixteenth with second note 74. The dotted quarter covers cells 1..3, so beat 1
// gets a 2-cell continuation. Exactly five items means nothing is drawn for cells 5..7.
TEST(PageBuilder, SixteenthsPushOnlyMarksAndSecondStrings) {
    auto song = EmptySong(1);
    PutNote(*song, 0, 0, 69, test::kSixteenth, 0, 0, 74);
    PutNote(*song, 0, 0, 67, test::kSixteenth, 1);
    PutNote(*song, 0, 1, 62, test::kDottedQuarter);  // runs over its beat: a continuation
    ASSERT_EQ(song->SetPush(song->CellIndex(0, 4), 0, 1, false), 1);  // a push after it
    const auto renderer = MakeRenderer(kVerticalScore);
    RefreshPage(*renderer, *song, 0, 1, kVerticalScore);
    const ScorePanel& panel = renderer->Panel(0);
    ASSERT_EQ(panel.itemCount, 5);
    EXPECT_EQ(panel.items[0].note, 69);
    EXPECT_EQ(panel.items[0].note2, 74);
    EXPECT_EQ(panel.items[0].length, 0.5);
    EXPECT_EQ(panel.items[1].note, 67);
    EXPECT_EQ(panel.items[1].y, 16 * 144 / 384);  // slot 1 sits a third of a cell in
    EXPECT_EQ(panel.items[2].note, 62);
    EXPECT_EQ(panel.items[2].length, 3.0);
    EXPECT_EQ(panel.items[3].note, -2);  // continuation through beat 1
    EXPECT_EQ(panel.items[3].y, 96 * 144 / 384);
    EXPECT_EQ(panel.items[3].length, 2.0);
    EXPECT_EQ(panel.items[4].note, -1);   // the push-only mark
    EXPECT_EQ(panel.items[4].push, 1);
    EXPECT_EQ(panel.items[4].length, 1.0);
}

// In 3/4 a measure is 288 ticks, and starting at measure 2, the last one, fills only panel 0.
TEST(PageBuilder, LyricsReachTheItemsAndMeasuresPastTheEndStayEmpty) {
    auto song = EmptySong(3, 3);
    PutNote(*song, 2, 0, 69, test::kQuarter);
    ASSERT_EQ(song->SetLyric(2, 0, test::Sjis("はな"), 0), 1);
    const auto renderer = MakeRenderer(kHorizontalScore);
    RefreshPage(*renderer, *song, 2, 0, kHorizontalScore);
    EXPECT_EQ(renderer->LyricsFlag(), 0);
    EXPECT_EQ(renderer->Panel(0).items[0].Lyric(), test::Sjis("はな"));
    EXPECT_EQ(renderer->Panel(0).measureTicks, 288);
    for (int32_t p = 1; p < 16; ++p) EXPECT_EQ(renderer->Panel(p).itemCount, 0) << p;

    RefreshPage(*renderer, *song, -1, 1, kHorizontalScore);  // no page: nothing changes
    EXPECT_EQ(renderer->LyricsFlag(), 0);
    EXPECT_EQ(renderer->Panel(0).itemCount, 3);  // the quarter and two rest pieces
}

}  // namespace
}  // namespace benirama
