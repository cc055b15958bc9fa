/*
 * Tests the button families: a CButtonPicture or CDialogButtonPicture is built around one control
 * and extended with AddButton, and each button draws its face from picture resource 168 when idle
 * and 167 while pressed, with the label on top. A control's id selects the button index that its
 * mouse events reach, and the free callbacks record every press and release into one shared list.
 * The tests check face swaps on press and drag-out, label redraws and clipping, removal rules, the
 * 64-button cap, the dialog variant's enable state, and that a new construction takes over the
 * button tables that all instances share.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "picture/CButtonPicture.h"
#include "picture/CDialogButtonPicture.h"
#include "picture/PictureResources.h"
#include "support/Diagnostics.h"
#include "support/UserMessage.h"
#include "tests/picture/PictureTestSupport.h"

namespace benirama {
namespace {

using test::CountPixels;
using test::Mouse;
using test::SendMouse;
using test::Sjis;

// Both face resources have this colour in their corners, so a face blends into the dialog behind
// it.
const Rgb kDialogBackground{194, 194, 200};
// CountPixels looks for these exact label colours to tell an enabled label from a disabled one.
const Rgb kEnabledText{0, 100, 0};
const Rgb kDisabledText{100, 100, 50};

// The list is a function-local static so that plain function-pointer callbacks, which cannot
// capture, can still record. It outlives each test, so every test or fixture clears it first.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// Each entry has the form "pressed 3", so the tests can compare the exact order of calls with one
// vector.
void OnPressed(int32_t index) { Calls().push_back("pressed " + std::to_string(index)); }
void OnReleased(int32_t index) { Calls().push_back("released " + std::to_string(index)); }

// Blue-violet: clearly more blue than red and green; the silver face is nearly grey.
bool IsBlueViolet(Rgb c) { return c.blue > c.red + 40 && c.blue > c.green + 40; }
// Each channel must be within 16 of red. For example {128,130,135} is grey, while {100,100,200} is
// blue-violet because 200 exceeds both 140s.
bool IsGrey(Rgb c) { return std::abs(c.blue - c.red) < 16 && std::abs(c.green - c.red) < 16; }

TEST(PictureResourcesTest, ButtonFacesAre88By30OnTheDialogBackground) {
    // Both faces must be 88x30, the size of every button rect below, with background-coloured
    // corners.
    for (int32_t number : {167, 168}) {
        SCOPED_TRACE(number);
        const std::unique_ptr<Surface> face = LoadPictureResource(number);
        ASSERT_TRUE(face);
        EXPECT_EQ(face->Width(), 88);
        EXPECT_EQ(face->Height(), 30);
        EXPECT_EQ(face->PixelAt(0, 0), kDialogBackground);
        EXPECT_EQ(face->PixelAt(87, 29), kDialogBackground);
    }
    // The centre pixel tells the two resources apart: 167 is the blue-violet pressed face and 168
    // the grey idle one.
    EXPECT_TRUE(IsBlueViolet(LoadPictureResource(167)->PixelAt(44, 15)));
    EXPECT_TRUE(IsGrey(LoadPictureResource(168)->PixelAt(44, 15)));
    // Only diagnostics logged after this line are captured. An unknown resource number gives a
    // null surface plus a logged line.
    DiagnosticCapture capture;
    EXPECT_FALSE(LoadPictureResource(999));
    EXPECT_TRUE(capture.Contains("GNLL00000000"));
}

// The main window's twelve buttons, built the way the window builds them.
class MainButtonsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Calls().clear();
        // Rects are left, top, right, bottom, each 88 wide and 30 tall. A button's place in this
        // list becomes its index, so index 3 is the fourth label.
        const std::vector<std::pair<const char*, PixelRect>> buttons = {
            {"   終  了", {960, 590, 1048, 620}},   {"   読　込", {560, 590, 648, 620}},
            {"   ﾗｲﾌﾞﾗﾘ", {660, 590, 748, 620}},    {"   再　生", {660, 620, 748, 650}},
            {"   出　力", {860, 590, 948, 620}},   {"   新　規", {460, 590, 548, 620}},
            {"  入力ﾂｰﾙ", {560, 620, 648, 650}},   {"   保　存", {760, 590, 848, 620}},
            {"   設　定", {460, 620, 548, 650}},   {"   曲情報", {360, 620, 448, 650}},
            {"   ヘルプ", {960, 620, 1048, 650}}, {"  やり直し", {210, 620, 298, 650}},
        };
        for (size_t i = 0; i < buttons.size(); ++i) {
            controls_.push_back(std::make_unique<COffScreenControl>(&window_));
            COffScreenControl* control = controls_.back().get();
            // The first button has to construct the family. Every later button joins it through
            // AddButton, which returns 1 on success.
            if (i == 0) {
                family_ = std::make_unique<CButtonPicture>(OnPressed, OnReleased, control,
                                                           buttons[i].second,
                                                           Sjis(buttons[i].first), 168, 167, -1);
            } else {
                EXPECT_EQ(family_->AddButton(control, buttons[i].second, Sjis(buttons[i].first),
                                             168, 167, -1),
                          1);
            }
            // The tests make each control's id equal to its button index. The control id is what
            // routes a mouse event to a button, as the id -1 test shows.
            control->SetId(static_cast<int32_t>(i));
        }
        // Draws every face onto its control, so that ShownPicture has content before any event
        // arrives.
        family_->PresentAllButtons();
    }

    // Members are destroyed in reverse order, so family_ goes first, then the controls, and the
    // parent window last.
    QWidget window_;
    std::vector<std::unique_ptr<COffScreenControl>> controls_;
    std::unique_ptr<CButtonPicture> family_;
};

TEST_F(MainButtonsTest, PressShowsThePressedFaceAndActsAtOnce) {
    const Surface* play = family_->ButtonSurface(3);
    ASSERT_TRUE(play);
    // Pixel (80,15) lies near the right edge, away from the label text, so it samples the face
    // colour alone.
    EXPECT_TRUE(IsGrey(play->PixelAt(80, 15)));
    // The press callback runs on button-down, without waiting for the release.
    SendMouse(*controls_[3], Mouse::kLeftDown, {40, 15});
    EXPECT_EQ(Calls(), (std::vector<std::string>{"pressed 3"}));
    EXPECT_EQ(family_->ButtonPressed(3), 1);
    EXPECT_TRUE(IsBlueViolet(play->PixelAt(80, 15)));
    // Presented on the control before the owner was called.
    const QRgb shown = controls_[3]->ShownPicture().pixel(80, 15);
    EXPECT_TRUE(IsBlueViolet(Rgb{static_cast<uint8_t>(qRed(shown)), static_cast<uint8_t>(qGreen(shown)),
                                 static_cast<uint8_t>(qBlue(shown))}));
    // Writes the face out for a person to look at. It asserts nothing.
    test::DumpForViewing(*play, "button_pressed");
    SendMouse(*controls_[3], Mouse::kLeftUp, {40, 15});
    EXPECT_EQ(Calls(), (std::vector<std::string>{"pressed 3", "released 3"}));
    EXPECT_TRUE(IsGrey(play->PixelAt(80, 15)));
    test::DumpForViewing(*play, "button_normal");
}

// Moving to x=200 leaves the 88-wide button. The face goes back to idle and ButtonPressed becomes
// 0. Across the drag-out and the later left-up, only one release is reported.
TEST_F(MainButtonsTest, DraggingOutRestoresTheFaceOnceWithoutASecondRelease) {
    SendMouse(*controls_[0], Mouse::kLeftDown, {40, 15});
    SendMouse(*controls_[0], Mouse::kDragMove, {200, 15});
    EXPECT_EQ(family_->ButtonPressed(0), 0);
    EXPECT_TRUE(IsGrey(family_->ButtonSurface(0)->PixelAt(80, 15)));
    SendMouse(*controls_[0], Mouse::kLeftUp, {200, 15});
    EXPECT_EQ(Calls(), (std::vector<std::string>{"pressed 0", "released 0"}));
}

TEST_F(MainButtonsTest, LabelIsDrawnInTheEnabledColourAndClippedAtTheEdge) {
    // Button 5 starts with a label in the enabled colour.
    EXPECT_GT(CountPixels(*family_->ButtonSurface(5), kEnabledText), 0);
    family_->SetButtonLabel(5, Sjis("   新　規のとても長いラベル"));
    const Surface& surface = *family_->ButtonSurface(5);
    EXPECT_EQ(surface.Width(), 88);
    // A label longer than the face keeps the surface 88 wide. Ink in columns 80 to 88 shows the
    // text runs to the edge and is cut off there.
    EXPECT_NE(test::InkBox(surface, kDialogBackground, PixelRect{80, 5, 88, 25}), PixelRect{});
}

TEST_F(MainButtonsTest, ChangingOneLabelLeavesTheOtherButtonsAlone) {
    // copy() takes a deep snapshot, so redrawing the buttons cannot change these reference images.
    const QImage before2 = family_->ButtonSurface(2)->Image().copy();
    const QImage before3 = family_->ButtonSurface(3)->Image().copy();
    const QImage before4 = family_->ButtonSurface(4)->Image().copy();
    EXPECT_EQ(family_->SetButtonLabel(3, Sjis("   停　止")), 1);
    EXPECT_EQ(family_->ButtonLabel(3), Sjis("   停　止"));
    EXPECT_NE(family_->ButtonSurface(3)->Image(), before3);
    EXPECT_EQ(family_->ButtonSurface(2)->Image(), before2);
    EXPECT_EQ(family_->ButtonSurface(4)->Image(), before4);
    // SetButtonLabel with an unknown id returns 0.
    EXPECT_EQ(family_->SetButtonLabel(42, Sjis("x")), 0);  // no such id: nothing happens
}

TEST_F(MainButtonsTest, OnlyTheLastButtonCanBeRemoved) {
    UserMessageCapture messages;
    // Removing a button other than the last is refused. It returns 0, shows exactly one user
    // message and leaves all twelve buttons in place.
    EXPECT_EQ(family_->RemoveLastButton(4), 0);
    EXPECT_EQ(messages.Messages(), (std::vector<std::string>{"CButtonPicture::ErrorMsg"}));
    EXPECT_EQ(family_->ButtonCount(), 12);
    EXPECT_EQ(family_->RemoveLastButton(11), 1);
    EXPECT_EQ(family_->ButtonCount(), 11);
    // The removed button's control no longer acts.
    SendMouse(*controls_[11], Mouse::kLeftDown, {40, 15});
    EXPECT_TRUE(Calls().empty());
    // RemoveAllButtons empties the family without any further user message.
    family_->RemoveAllButtons();
    EXPECT_EQ(family_->ButtonCount(), 0);
    EXPECT_EQ(messages.Messages().size(), 1u);
}

TEST_F(MainButtonsTest, ControlWithIdMinusOneIsIgnored) {
    controls_[1]->SetId(-1);
    SendMouse(*controls_[1], Mouse::kLeftDown, {40, 15});
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(family_->ButtonPressed(1), 0);
}

// The fixture's 12 buttons plus 52 more make 64. The 65th AddButton returns 0, logs a diagnostic
// and leaves the count at 64.
TEST_F(MainButtonsTest, TheFamilyHoldsAtMost64Buttons) {
    std::vector<std::unique_ptr<COffScreenControl>> more;
    for (int32_t i = 12; i < 64; ++i) {
        more.push_back(std::make_unique<COffScreenControl>(&window_));
        ASSERT_EQ(family_->AddButton(more.back().get(), PixelRect{0, 0, 88, 30}, Sjis("b"), 168,
                                     167, -1),
                  1);
    }
    DiagnosticCapture capture;
    COffScreenControl extra(&window_);
    EXPECT_EQ(family_->AddButton(&extra, PixelRect{0, 0, 88, 30}, Sjis("b"), 168, 167, -1), 0);
    EXPECT_EQ(family_->ButtonCount(), 64);
    EXPECT_TRUE(capture.Contains("GNLL00000001"));
}

TEST_F(MainButtonsTest, ANewConstructionTakesTheTablesOver) {
    COffScreenControl other(&window_);
    // This construction resets the tables that family_ also reads. That is why family_'s count
    // drops from 12 to 1.
    CButtonPicture second(OnPressed, OnReleased, &other, PixelRect{0, 0, 88, 30}, Sjis("   他"),
                          168, 167, -1);
    other.SetId(0);
    EXPECT_EQ(family_->ButtonCount(), 1);
    // The first owner's button 0 no longer reaches the tables, which belong to `other` now.
    SendMouse(*controls_[0], Mouse::kLeftDown, {40, 15});
    EXPECT_TRUE(Calls().empty());
    SendMouse(other, Mouse::kLeftDown, {40, 15});
    EXPECT_EQ(Calls(), (std::vector<std::string>{"pressed 0"}));
}

TEST(DialogButtonsTest, DisabledButtonShowsTheDisabledColourAndIgnoresClicks) {
    Calls().clear();
    QWidget dialog;
    COffScreenControl print(&dialog);
    COffScreenControl cancel(&dialog);
    CDialogButtonPicture family(OnPressed, OnReleased, &print, PixelRect{20, 70, 108, 100},
                                Sjis("   印　刷"), 168, 167, -1);
    print.SetId(0);
    family.AddButton(&cancel, PixelRect{220, 70, 308, 100}, Sjis("   取　消"), 168, 167, -1);
    cancel.SetId(1);

    // EnableButton returns 1 for a known id and redraws the label in the disabled colour only.
    // Presses on a disabled button are ignored.
    EXPECT_EQ(family.EnableButton(0, false), 1);
    const Surface& surface = *family.ButtonSurface(0);
    EXPECT_GT(CountPixels(surface, kDisabledText), 0);
    EXPECT_EQ(CountPixels(surface, kEnabledText), 0);
    test::DumpForViewing(surface, "button_disabled");
    SendMouse(print, Mouse::kLeftDown, {40, 15});
    EXPECT_TRUE(Calls().empty());

    family.EnableButton(0, true);
    EXPECT_GT(CountPixels(surface, kEnabledText), 0);
    EXPECT_EQ(CountPixels(surface, kDisabledText), 0);
    SendMouse(print, Mouse::kLeftDown, {40, 15});
    SendMouse(cancel, Mouse::kLeftDown, {40, 15});
    EXPECT_EQ(Calls(), (std::vector<std::string>{"pressed 0", "pressed 1"}));
    // An id with no button returns 0.
    EXPECT_EQ(family.EnableButton(7, false), 0);

    // Removing keeps the count until the next dialog's construction resets it.
    family.RemoveAllButtons();
    EXPECT_EQ(family.ButtonCount(), 2);
    // After RemoveAllButtons the surfaces are gone, but the count stays at 2.
    EXPECT_EQ(family.ButtonSurface(0), nullptr);
    COffScreenControl next(&dialog);
    CDialogButtonPicture nextFamily(OnPressed, OnReleased, &next, PixelRect{220, 100, 308, 130},
                                    Sjis("   更　新"), 168, 167, -1);
    EXPECT_EQ(nextFamily.ButtonCount(), 1);
}

}  // namespace
}  // namespace benirama
