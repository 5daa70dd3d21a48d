// What the link list popup (CLinkListPopup) holds and answers, without the
// window: its labels, the owner's two lists of target values, and the values
// chosen.
//
// Choosing label i gives A[i] and B[i], each only when its list is long
// enough; dismissing (Cancel, or the popup losing activation) gives none
// for both. Either ends the question: the popup hides. User-interface
// thread only.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics.h"

namespace quorvel {

// The popup's look.
inline constexpr platform::Colour kLinkListBackground = 0x00BEF8FF;  // RGB(255, 248, 190)
inline constexpr platform::Colour kLinkListText = platform::kBlack;
inline constexpr int kLinkListCancelHeight = 20;  // the Cancel strip across the top
inline constexpr int kLinkListFontTenths = 100;   // 10-point Arial, underlined
inline constexpr char16_t kLinkListFace[] = u"Arial";
inline constexpr char kLinkListCancel[] = "&Cancel";

class LinkListPopupModel {
 public:
  using Value = const void*;
  LinkListPopupModel(std::vector<std::u16string> labels, std::vector<Value> a, std::vector<Value> b,
                     platform::Rect placement);

  const std::vector<std::u16string>& Labels() const { return labels_; }
  const platform::Rect& Placement() const { return placement_; }
  // The list's part of the placement: below the Cancel strip.
  platform::Rect ListRect() const;
  platform::Rect CancelRect() const;

  // The list's selection moved to label i (out of range: nothing).
  void Choose(size_t i);
  void Dismiss();
  bool Answered() const { return answered_; }
  std::optional<Value> ChosenA() const { return chosenA_; }
  std::optional<Value> ChosenB() const { return chosenB_; }

 private:
  std::vector<std::u16string> labels_;
  std::vector<Value> a_, b_;
  platform::Rect placement_;
  bool answered_ = false;
  std::optional<Value> chosenA_, chosenB_;
};

}  // namespace quorvel
