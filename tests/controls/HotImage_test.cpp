// The hover-image control: the hover and normal pictures at enter and leave,
// the linked label, the blur size and the quarter turns.
#include <gtest/gtest.h>

#include "controls/HotImage.h"
#include "support/pictures.h"
#include "support/recording_host.h"

namespace {

class HotImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form_.SetClientWidth(50);
    form_.SetClientHeight(30);
    image_ = new THotImage(&form_);
    image_->SetAutoSize(true);
    image_->SetBounds(10, 10, 5, 5);
    image_->Picture.Assign(Solid(5, 5, 0x111111));
    image_->SetHotImage(PictureOf(Solid(5, 5, 0x222222)));
  }
  void Enter() { form_.MouseMove(12, 12, 0); }
  void Leave() { form_.MouseMove(40, 25, 0); }

  RecordingHost host_;
  TForm form_;
  THotImage* image_ = nullptr;
};

TEST_F(HotImageTest, EnterShowsTheHoverPictureAndLeaveTheNormalOne) {
  Enter();
  EXPECT_EQ(Shown(*image_), 0x222222u);
  Leave();
  EXPECT_EQ(Shown(*image_), 0x111111u);
}

TEST_F(HotImageTest, AnEmptyHoverPictureShowsNothingWhileHovered) {
  image_->SetHotImage(TPicture());
  Enter();
  EXPECT_TRUE(image_->Picture.Empty());
  Leave();
  EXPECT_EQ(Shown(*image_), 0x111111u);
}

TEST_F(HotImageTest, APictureChangedWhileHoveredIsLostAtLeave) {
  Enter();
  image_->Picture.Assign(Solid(5, 5, 0x333333));
  Leave();
  EXPECT_EQ(Shown(*image_), 0x111111u);
}

TEST_F(HotImageTest, WritingTheHoverPictureChangesNothingUntilTheNextEnter) {
  Enter();
  image_->SetHotImage(PictureOf(Solid(5, 5, 0x444444)));
  EXPECT_EQ(Shown(*image_), 0x222222u);
  Leave();
  Enter();
  EXPECT_EQ(Shown(*image_), 0x444444u);
}

TEST_F(HotImageTest, ADisabledControlStillSwaps) {
  image_->SetEnabled(false);
  Enter();
  EXPECT_EQ(Shown(*image_), 0x222222u);
  Leave();
  EXPECT_EQ(Shown(*image_), 0x111111u);
}

TEST_F(HotImageTest, TheLinkedLabelIsHighlightedAndRestored) {
  TLabel* label = new TLabel(&form_);
  label->SetBounds(0, 0, 1, 1);
  label->Font.Color = 0x00FF00;
  label->Font.Bold = true;  // bold before: leaving still takes it off
  image_->SetTextLabel(label);
  image_->SetTextColor(0x0000FF);
  Enter();
  EXPECT_EQ(label->Font.Color, 0x0000FFu);
  EXPECT_TRUE(label->Font.Bold);
  label->Font.Color = 0x123456;  // changed while hovered: the colour of the enter comes back
  Leave();
  EXPECT_EQ(label->Font.Color, 0x00FF00u);
  EXPECT_FALSE(label->Font.Bold);
}

TEST_F(HotImageTest, BlurSizeStoresAnyValueAndOnlyConverts) {
  EXPECT_EQ(image_->BlurSize(), 1);
  image_->Picture.Assign(Solid(5, 5, 0x102030, pf8bit));
  for (uint16_t value : {uint16_t{0}, uint16_t{65535}}) {
    image_->SetBlurSize(value);
    EXPECT_EQ(image_->BlurSize(), value);
    EXPECT_EQ(image_->Picture.BitmapOrNull()->PixelFormat(), pf24bit);
    EXPECT_EQ(Shown(*image_), 0x102030u);
  }
}

// The old picture, column by column: a 3 x 2 picture
//   a b c
//   d e f
// turned once is 2 x 3 with the right column on top (c f / b e / a d), drawn
// over the old picture's top-left 2 x 2; the old third column stays.
TEST_F(HotImageTest, AQuarterTurnOfAThreeByTwoPicture) {
  const TPixel a = 0x0A0A0A, b = 0x0B0B0B, c = 0x0C0C0C, d = 0x0D0D0D, e = 0x0E0E0E, f = 0x0F0F0F;
  TBitmap picture(3, 2, pf24bit);
  const TPixel cells[2][3] = {{a, b, c}, {d, e, f}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) picture.SetPixel(x, y, cells[y][x]);
  image_->Picture.Assign(picture);

  TBitmap turned = picture;
  ASSERT_TRUE(RotateBitmapQuarterTurn(&turned));
  ASSERT_EQ(turned.Width(), 2);
  ASSERT_EQ(turned.Height(), 3);
  const TPixel want[3][2] = {{c, f}, {b, e}, {a, d}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(turned.GetPixel(x, y), want[y][x]) << x << "," << y;

  image_->SetRotate90Degrees(true);
  EXPECT_TRUE(image_->Rotate90Degrees());
  const TBitmap* shown = image_->Picture.BitmapOrNull();
  ASSERT_EQ(shown->Width(), 3);
  ASSERT_EQ(shown->Height(), 2);
  const TPixel after[2][3] = {{c, f, c}, {b, e, f}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(shown->GetPixel(x, y), after[y][x]) << x << "," << y;
}

TEST_F(HotImageTest, FalseAfterTrueChangesNothingAndTrueTwiceTurnsTwice) {
  TBitmap square(2, 2, pf24bit);
  square.SetPixel(0, 0, 1);
  square.SetPixel(1, 0, 2);
  square.SetPixel(0, 1, 3);
  square.SetPixel(1, 1, 4);
  image_->Picture.Assign(square);
  image_->SetRotate90Degrees(true);  // anticlockwise: 2 4 / 1 3
  EXPECT_EQ(image_->Picture.BitmapOrNull()->GetPixel(0, 0), 2u);
  image_->SetRotate90Degrees(false);
  EXPECT_TRUE(image_->Rotate90Degrees());
  EXPECT_EQ(image_->Picture.BitmapOrNull()->GetPixel(0, 0), 2u);
  image_->SetRotate90Degrees(true);  // half a turn in all: 4 3 / 2 1
  const TBitmap* shown = image_->Picture.BitmapOrNull();
  EXPECT_EQ(shown->GetPixel(0, 0), 4u);
  EXPECT_EQ(shown->GetPixel(1, 0), 3u);
  EXPECT_EQ(shown->GetPixel(0, 1), 2u);
  EXPECT_EQ(shown->GetPixel(1, 1), 1u);
}

// An 8-bit picture's colour table lies where the turn takes pixels from: the
// turned image does not read back, and the failure is swallowed.
TEST_F(HotImageTest, AFailedTurnLeavesThePictureAndSetsTheFlag) {
  image_->Picture.Assign(Solid(3, 2, 0x445566, pf8bit));
  const TBitmap before = *image_->Picture.BitmapOrNull();
  TBitmap turned = before;
  EXPECT_FALSE(RotateBitmapQuarterTurn(&turned));
  image_->SetRotate90Degrees(true);
  EXPECT_TRUE(image_->Rotate90Degrees());
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(image_->Picture.BitmapOrNull()->GetPixel(x, y), 0x445566u);
}

}  // namespace
