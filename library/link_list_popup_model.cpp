/*
 * Keeps the popup's answer to a single choice or dismissal, and splits its placement into two
 * stacked rectangles measured from the popup's own corner.
 */
#include "library/link_list_popup_model.h"

#include <algorithm>

namespace quorvel {

LinkListPopupModel::LinkListPopupModel(std::vector<std::u16string> labels, std::vector<Value> a,
                                       std::vector<Value> b, platform::Rect placement)
    : labels_(std::move(labels)), a_(std::move(a)), b_(std::move(b)), placement_(placement) {}

platform::Rect LinkListPopupModel::CancelRect() const {
  return {0, 0, placement_.Width(), std::min(kLinkListCancelHeight, std::max(placement_.Height(), 0))};
}

// Height 100 gives a list from 20 to 100; height 15 gives an empty one at 15, never a negative
// height.
platform::Rect LinkListPopupModel::ListRect() const {
  return {0, CancelRect().bottom, placement_.Width(), std::max(placement_.Height(), CancelRect().bottom)};
}

void LinkListPopupModel::Choose(size_t i) {
  if (answered_ || i >= labels_.size()) return;
  answered_ = true;
  if (i < a_.size()) chosenA_ = a_[i];
  if (i < b_.size()) chosenB_ = b_[i];
}

void LinkListPopupModel::Dismiss() {
  if (answered_) return;
  answered_ = true;
}

}  // namespace quorvel
