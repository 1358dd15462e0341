/*
 * Checks the geometry that LayOutMessage computes, without creating a widget. Sizes go in through
 * a TMessageLayoutInput, which the helpers fill, and rectangles for the icon, the message, the
 * check box row and the buttons come out with the client size. Expected values are written as sums
 * of the margin of 16, the gap of 8 and the part sizes, so a failure shows which term moved.
 */
#include "ui/dialogs/message_layout.h"

#include <gtest/gtest.h>

namespace zelvane {
namespace {

constexpr QSize kIcon{32, 32};
constexpr QSize kButton{75, 25};

TMessageLayoutInput Input(QSize label, int buttons) {
  TMessageLayoutInput in;
  in.Icon = kIcon;
  in.Label = label;
  in.ButtonCount = buttons;
  in.Button = kButton;
  return in;
}

TMessageLayoutInput WithDontAsk(TMessageLayoutInput in, QSize box, QSize text) {
  in.ShowCheckBox = true;
  in.CheckBox = box;
  in.ShowCheckLabel = true;
  in.CheckLabel = text;
  return in;
}

// QRect::right() is left + width - 1, hence the extra 1. For a client width of 372 and a last
// button from 190 to 264 the margin is 107. At least one button is required.
int RightMargin(const TMessageLayout& layout) {
  return layout.Client.width() - layout.Buttons.back().right() - 1;
}

TEST(MessageLayout, WideMessageWidensTheWindowAndButtonsStayCentredUnderIt) {
  // Two buttons need 158; the message and icon need 300 + 32 + 8 = 340.
  const TMessageLayout layout = LayOutMessage(Input({300, 15}, 2));
  EXPECT_EQ(layout.Client.width(), 340 + 32);
  EXPECT_EQ(layout.Icon, QRect(16, 16, 32, 32));
  EXPECT_EQ(layout.Label, QRect(64, 16, 300, 15));
  ASSERT_EQ(layout.Buttons.size(), 2u);
  // The icon is taller than the text, so 32 sets the content height and the row starts at 64. The
  // spare width of 182 is halved: 16 + 91 = 107.
  EXPECT_EQ(layout.Buttons[0], QRect(16 + (340 - 158) / 2, 32 + 32, 75, 25));
  EXPECT_EQ(layout.Buttons[1].left(), layout.Buttons[0].left() + 75 + 8);
  EXPECT_EQ(layout.Buttons[0].left(), RightMargin(layout));
  EXPECT_EQ(layout.Client.height(), 64 + 25 + 16);
}

TEST(MessageLayout, NarrowMessageTakesTheButtonRowWidth) {
  // Four buttons: 4 × 75 + 3 × 8 = 324, more than 50 + 32 + 8.
  const TMessageLayout layout = LayOutMessage(Input({50, 15}, 4));
  EXPECT_EQ(layout.Client.width(), 324 + 32);
  EXPECT_EQ(layout.Buttons.front().left(), 16);
  EXPECT_EQ(RightMargin(layout), 16);
}

TEST(MessageLayout, TallMessageSetsTheButtonRowBelowIt) {
  // Here the text is taller than the icon, so 90 replaces 32: buttons at 122, client height 163.
  const TMessageLayout layout = LayOutMessage(Input({200, 90}, 1));
  EXPECT_EQ(layout.Buttons[0].top(), 90 + 32);
  EXPECT_EQ(layout.Client.height(), 90 + 32 + 25 + 16);
}

TEST(MessageLayout, DontAskRowSitsBetweenMessageAndButtons) {
  const TMessageLayout layout = LayOutMessage(WithDontAsk(Input({200, 15}, 2), {13, 13}, {100, 15}));
  const int y = 32 + 32;
  EXPECT_EQ(layout.CheckBox, QRect(16, y, 13, 13));
  EXPECT_EQ(layout.CheckLabel, QRect(40, y + 2, 100, 15));
  EXPECT_EQ(layout.Buttons[0].top(), y + 2 + 15);
}

TEST(MessageLayout, LongDontAskTextWidensTheWindow) {
  const TMessageLayout layout = LayOutMessage(WithDontAsk(Input({60, 15}, 2), {13, 13}, {400, 15}));
  EXPECT_EQ(layout.CheckLabel.right() + 1 + 16, layout.Client.width());
  EXPECT_EQ(layout.Buttons[0].left(), RightMargin(layout));
}

TEST(MessageLayout, TallOrWideCheckBoxIsNeitherCoveredNorOverlapped) {
  // The box reaches from 64 to 94 while the text ends at 81, so the box must set the button row;
  // it also ends at 46, past the usual text position of 40.
  const TMessageLayout layout = LayOutMessage(WithDontAsk(Input({200, 15}, 2), {30, 30}, {100, 15}));
  EXPECT_GE(layout.Buttons[0].top(), layout.CheckBox.bottom() + 1);
  EXPECT_GT(layout.CheckLabel.left(), layout.CheckBox.right());
}

TEST(MessageLayout, NoButtonsGiveAnEmptyRow) {
  const TMessageLayout layout = LayOutMessage(Input({100, 15}, 0));
  EXPECT_TRUE(layout.Buttons.empty());
  // The height keeps the 25 of a button row even when there is none.
  EXPECT_EQ(layout.Client, QSize(100 + 32 + 8 + 32, 64 + 25 + 16));
}

}  // namespace
}  // namespace zelvane
