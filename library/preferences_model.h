// PreferencesModel without widgets: the drop-down list of what the Up and
// Down arrow keys do in the reader's page (scroll a line or a page), read from and written to the setting ActionButton of
// section Preferences. User-interface thread only.
#pragma once

#include <array>
#include <string>

#include "platform/dialog_end.h"
#include "platform/registry.h"

namespace quorvel {

inline constexpr char16_t kPreferencesCaption[] = u"Preferences";
inline constexpr char16_t kActionButtonsLabel[] = u"&Up and Down arrow keys:";
// The list's items; item i stores the value i.
inline constexpr std::array<const char16_t*, 2> kActionButtonItems = {u"Scroll 1 Line", u"Scroll 1 Page"};

class PreferencesModel {
 public:
  explicit PreferencesModel(platform::IRegistry& registry) : registry_(registry) {}

  // Reads ActionButton (default 1) and selects its item; a value that is
  // not 0 or 1 selects nothing.
  void Open();
  int Selection() const { return selection_; }  // -1: none
  void Select(int item) { selection_ = item >= 0 && item < static_cast<int>(kActionButtonItems.size()) ? item : -1; }

  // OK writes the selection (-1 when nothing is selected) as ActionButton.
  void Ok();
  // The close button closes without writing.
  void Close() { end_ = DialogEnd::kCancel; }
  DialogEnd End() const { return end_; }

 private:
  platform::IRegistry& registry_;
  int selection_ = -1;
  DialogEnd end_ = DialogEnd::kOpen;
};

}  // namespace quorvel
