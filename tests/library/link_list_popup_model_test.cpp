// The link list popup without its window: what a choice and a dismissal
// give, and where the Cancel strip and the list lie.
#include <gtest/gtest.h>

#include "library/link_list_popup_model.h"

namespace quorvel {
namespace {

TEST(LinkListPopupModelTest, ChoosingAndDismissing) {
  int values[3] = {10, 20, 30};
  auto make = [&] {
    return LinkListPopupModel({u"one", u"two", u"three"}, {&values[0], &values[1], &values[2]}, {},
                              {40, 50, 240, 130});
  };
  LinkListPopupModel popup = make();
  popup.Choose(1);
  EXPECT_TRUE(popup.Answered());
  EXPECT_EQ(popup.ChosenA(), std::optional<LinkListPopupModel::Value>(&values[1]));
  EXPECT_FALSE(popup.ChosenB());
  popup.Choose(2);  // answered once
  EXPECT_EQ(popup.ChosenA(), std::optional<LinkListPopupModel::Value>(&values[1]));

  LinkListPopupModel dismissed = make();
  dismissed.Choose(7);  // no such label
  EXPECT_FALSE(dismissed.Answered());
  dismissed.Dismiss();
  EXPECT_TRUE(dismissed.Answered());
  EXPECT_FALSE(dismissed.ChosenA());
  EXPECT_FALSE(dismissed.ChosenB());

  EXPECT_EQ(popup.CancelRect(), (platform::Rect{0, 0, 200, 20}));
  EXPECT_EQ(popup.ListRect(), (platform::Rect{0, 20, 200, 80}));
}

}  // namespace
}  // namespace quorvel
