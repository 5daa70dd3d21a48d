// What the Path Picker (CPathPickerDlg) does, without the widgets: it
// chooses the title folder in which a received title is stored. The widget
// shows Entries() in order (not sorted, with a horizontal scroll extent of
// the widest entry) when ShouldShow() after Initialise(), and forwards OK
// and Cancel. Used on the user-interface thread.
#pragma once

#include <string>
#include <vector>

#include "platform/dialog_end.h"
#include "library/library_context.h"

namespace quorvel {

class PathPickerModel {
 public:
  // context must outlive the model.
  explicit PathPickerModel(LibraryContext& context) : context_(context) {}

  // Opening: with no title folder shows "No path to store title in." and
  // cancels; with one chooses it and ends with OK; otherwise lists Path1
  // ... PathN (as stored, an empty one as an empty line).
  void Initialise();
  bool ShouldShow() const { return end_ == DialogEnd::kOpen; }

  // OK with the position of the selected entry, -1 for none: without a
  // selection shows "Please select a path or cancel." and stays open.
  void Ok(int selectedEntry);
  void Cancel() { end_ = DialogEnd::kCancel; }

  const std::vector<std::u16string>& Entries() const { return entries_; }
  DialogEnd End() const { return end_; }
  // The chosen folder as stored (a trailing backslash may be missing).
  const std::u16string& ChosenFolder() const { return chosen_; }

 private:
  void Say(const char* text);

  LibraryContext& context_;
  std::vector<std::u16string> entries_;
  std::u16string chosen_;
  DialogEnd end_ = DialogEnd::kOpen;
};

}  // namespace quorvel
