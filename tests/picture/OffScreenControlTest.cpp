/*
 * Checks how the off-screen control turns synthetic Qt mouse and leave events into plain callbacks
 * that take x, y and the control's id. It also checks how AttachPicture, PresentPicture and
 * ReleasePicture tie a surface to a control. Each callback appends one formatted line to a shared
 * event list, and each test compares that list with the lines it expects after driving the control
 * through the test helpers. The fixture clears the list and gives the control an 88 × 30 area
 * before every test, so pointer positions beyond x 87 lie outside it.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "picture/COffScreenControl.h"
#include "picture/COffScreenPicture.h"
#include "tests/picture/PictureTestSupport.h"

namespace benirama {
namespace {

using test::Mouse;
using test::SendLeave;
using test::SendMouse;

// A function-local static, so every callback in every test writes to the same list; SetUp must
// clear it, or lines from an earlier test would remain.
std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

// Formats one call as, for example, "down 10,12 id=3", the form the expected vectors spell out.
void Record(const char* what, int32_t x, int32_t y, int32_t id) {
    Events().push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y) +
                       " id=" + std::to_string(id));
}

void OnDown(int32_t x, int32_t y, int32_t id) { Record("down", x, y, id); }
void OnUp(int32_t x, int32_t y, int32_t id) { Record("up", x, y, id); }
void OnMove(int32_t x, int32_t y, int32_t id) { Record("move", x, y, id); }
void OnDouble(int32_t x, int32_t y, int32_t id) { Record("double", x, y, id); }
void OnRight(int32_t x, int32_t y, int32_t id) { Record("right", x, y, id); }

class OffScreenControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        Events().clear();
        control_.setGeometry(0, 0, 88, 30);
    }
    // Declared before control_, so it is built first and destroyed last. Members are destroyed in
    // reverse order, so the child control leaves parent_ before the parent's destructor would
    // delete its children.
    QWidget parent_;
    COffScreenControl control_{&parent_};
};

// With SetId(3) every callback gets id 3; the other tests never set an id and see -1. Pressed()
// reads 1 between press and release and 0 after.
TEST_F(OffScreenControlTest, PressAndReleaseReachTheCallbacksWithTheId) {
    control_.SetId(3);
    control_.SetMouseCallbacks(OnDown, OnUp, OnMove, OnDouble);
    control_.SetRightDownCallback(OnRight);
    SendMouse(control_, Mouse::kLeftDown, {10, 12});
    EXPECT_EQ(control_.Pressed(), 1);
    SendMouse(control_, Mouse::kDragMove, {11, 12});
    SendMouse(control_, Mouse::kLeftUp, {12, 13});
    EXPECT_EQ(control_.Pressed(), 0);
    SendMouse(control_, Mouse::kDoubleClick, {5, 6});
    SendMouse(control_, Mouse::kRightDown, {7, 8});
    const std::vector<std::string> expected = {"down 10,12 id=3", "move 11,12 id=3",
                                               "up 12,13 id=3", "double 5,6 id=3",
                                               "right 7,8 id=3"};
    EXPECT_EQ(Events(), expected);
}

// The geometry is 88 wide, so x 120 lies outside. Across the edge crossing, the release outside
// and the leave, the test expects exactly one release notification, with -1,-1 as its position,
// and no release at 130,10.
TEST_F(OffScreenControlTest, LeavingWhilePressedReleasesOnceWithMinusOne) {
    control_.SetMouseCallbacks(OnDown, OnUp, nullptr, nullptr);
    SendMouse(control_, Mouse::kLeftDown, {10, 10});
    SendMouse(control_, Mouse::kDragMove, {120, 10});  // the pointer crosses the edge
    SendMouse(control_, Mouse::kDragMove, {130, 10});
    SendMouse(control_, Mouse::kLeftUp, {130, 10});  // released outside
    SendLeave(control_);
    const std::vector<std::string> expected = {"down 10,10 id=-1", "up -1,-1 id=-1"};
    EXPECT_EQ(Events(), expected);
    EXPECT_EQ(control_.Pressed(), 0);
}

// A leave event alone, with no motion outside, also ends the press; the second leave finds nothing
// pressed and adds no line.
TEST_F(OffScreenControlTest, LeaveEventWhilePressedAlsoReleases) {
    control_.SetMouseCallbacks(OnDown, OnUp, nullptr, nullptr);
    SendMouse(control_, Mouse::kLeftDown, {10, 10});
    SendLeave(control_);
    SendLeave(control_);  // one notification per press
    const std::vector<std::string> expected = {"down 10,10 id=-1", "up -1,-1 id=-1"};
    EXPECT_EQ(Events(), expected);
}

// Without a left-down callback the press still counts in Pressed(), but a leave neither notifies
// nor clears it, and the later release reports its real position.
TEST_F(OffScreenControlTest, WithoutLeftDownCallbackNoLeaveIsTracked) {
    control_.SetMouseCallbacks(nullptr, OnUp, nullptr, nullptr);
    SendMouse(control_, Mouse::kLeftDown, {10, 10});
    EXPECT_EQ(control_.Pressed(), 1);
    SendLeave(control_);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(control_.Pressed(), 1);
    SendMouse(control_, Mouse::kLeftUp, {20, 21});
    const std::vector<std::string> expected = {"up 20,21 id=-1"};
    EXPECT_EQ(Events(), expected);
}

// After a normal click the leave adds nothing to its two lines.
TEST_F(OffScreenControlTest, LeaveWhileNotPressedDoesNothing) {
    control_.SetMouseCallbacks(OnDown, OnUp, nullptr, nullptr);
    SendMouse(control_, Mouse::kLeftDown, {1, 1});
    SendMouse(control_, Mouse::kLeftUp, {1, 1});
    SendLeave(control_);
    EXPECT_EQ(Events().size(), 2u);
}

TEST_F(OffScreenControlTest, AttachPlacesTheControlAndMakesItsSurface) {
    COffScreenPicture picture;
    // The rectangle 960,590 to 1048,620 has exclusive right and bottom edges, giving 1048 - 960 =
    // 88 by 620 - 590 = 30 for the picture, its surface and the control's geometry.
    EXPECT_EQ(AttachPicture(&control_, PixelRect{960, 590, 1048, 620}, OnDown, OnUp, nullptr,
                            nullptr, picture),
              1);
    EXPECT_EQ(picture.width, 88);
    EXPECT_EQ(picture.height, 30);
    EXPECT_EQ(control_.geometry(), QRect(960, 590, 88, 30));
    ASSERT_TRUE(picture.surface);
    EXPECT_EQ(picture.surface->Width(), 88);
    EXPECT_EQ(picture.surface->Height(), 30);

    picture.surface->FillRect(PixelRect{0, 0, 88, 30}, Rgb{1, 2, 3});
    PresentPicture(picture.surface.get(), &control_);
    EXPECT_EQ(control_.ShownPicture().pixel(40, 20), qRgb(1, 2, 3));
    // The control keeps what was presented; later drawing shows at the next present.
    picture.surface->FillRect(PixelRect{0, 0, 88, 30}, kWhite);
    EXPECT_EQ(control_.ShownPicture().pixel(40, 20), qRgb(1, 2, 3));
    // ReleasePicture drops the surface, yet the callbacks given to AttachPicture still reach
    // OnDown below.
    ReleasePicture(picture);
    EXPECT_FALSE(picture.surface);

    SendMouse(control_, Mouse::kLeftDown, {4, 5});
    EXPECT_EQ(Events(), (std::vector<std::string>{"down 4,5 id=-1"}));
}

// With a null control AttachPicture still succeeds and makes the surface, sized from the
// rectangle.
TEST_F(OffScreenControlTest, PictureWithoutControlHasASurfaceOnly) {
    COffScreenPicture picture;
    EXPECT_EQ(AttachPicture(nullptr, PixelRect{0, 0, 108, 576}, nullptr, nullptr, nullptr,
                            nullptr, picture),
              1);
    ASSERT_TRUE(picture.surface);
    EXPECT_EQ(picture.surface->Height(), 576);
    PresentPicture(picture.surface.get(), nullptr);  // nothing to present on, no harm
}

}  // namespace
}  // namespace benirama
