// What the Title Properties dialog (CTitlePropertiesDlg) shows and does,
// without the widgets: the three values of one catalogue title and its
// Delete button. Used on the user-interface thread.
#pragma once

#include <cstddef>
#include <string>

#include "platform/dialog_end.h"
#include "library/library_context.h"

namespace quorvel {

class TitlePropertiesModel {
 public:
  // titleIndex names the catalogue title shown; context must outlive the
  // model.
  TitlePropertiesModel(LibraryContext& context, size_t titleIndex);

  // The value fields: display name, chapter count ("%d" of the signed
  // 16-bit count) and file length in bytes. Empty when the index names no
  // title.
  const std::u16string& TitleName() const { return name_; }
  const std::u16string& Chapters() const { return chapters_; }
  const std::u16string& TotalBytes() const { return bytes_; }

  // The Delete button: asks "Delete this title from your device?" (Yes/No,
  // No the default); on No nothing happens and false is returned. On Yes
  // removes only the title file through the catalogue (a failure is
  // reported there) and ends the dialog with kDeleted, whether or not the
  // removal succeeded; returns true.
  bool Delete();
  // Whether Delete can remove the title: a title read from elsewhere on the
  // computer is the user's own file, not the device's, and is never deleted
  // here (Delete then asks nothing and returns false).
  bool CanDelete() const;
  void Ok() { end_ = DialogEnd::kOk; }
  void Cancel() { end_ = DialogEnd::kCancel; }

  DialogEnd End() const { return end_; }
  // Whether the file was removed (after Delete).
  bool Removed() const { return removed_; }

 private:
  LibraryContext& context_;
  size_t index_;
  std::u16string name_, chapters_, bytes_;
  DialogEnd end_ = DialogEnd::kOpen;
  bool removed_ = false;
};

}  // namespace quorvel
