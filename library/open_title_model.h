// What the Open Title dialog (COpenTitleDlg) lists and chooses, without
// the widgets: the folder scan that fills the catalogue, the path list and
// the sorted title list, the requested title's auto-selection, choosing an
// item, and the library update. The widget shows Items() and forwards the
// user's acts; it ends when End() is no longer kOpen.
//
// Position k of the path list and title index k of the catalogue name the
// same file. Each item carries the 1-based position of its path. Used on the
// user-interface thread.
#pragma once

#include <string>
#include <vector>

#include "platform/dialog_end.h"
#include "library/library_context.h"

namespace quorvel {

struct OpenTitleItem {
  std::u16string name;  // the title's display name
  int data = 0;         // 1-based position of its path in the path list
};

class OpenTitleModel {
 public:
  // requestedFileName: a bare file name ("Atlas.pdb") to choose by itself
  // when the scan finds it; may be empty. context must outlive the model.
  OpenTitleModel(LibraryContext& context, std::string requestedFileName);

  // Opening the dialog: makes "\My Documents" a title folder, then scans.
  // The dialog may have ended (auto-selection) when this returns.
  void Initialise();

  // Empties the list, the path list and the catalogue and refills them from
  // the title folders, reading the start of each title file once. A header
  // that cannot be read is reported once, keeps its catalogue entry and
  // path and gets no item; the folder's other titles are listed. Ends the
  // dialog with OK when a title file named exactly (with case) as requested
  // is listed; the last one found wins.
  void ScanTitleFolders();

  // A tap on an item, a double tap or OK: selectedItem is the position in
  // Items() of the selected item, or -1 for none (which cancels).
  void Choose(int selectedItem);
  void Cancel() { end_ = DialogEnd::kCancel; }

  // The icon button: asks whether to search the whole device; on Yes
  // removes the debug file, searches the device for title folders (added to
  // the settings store) and scans again. Returns whether it searched. The
  // widget shows the wait cursor around it.
  bool UpdateLibrary();

  // Sorted ascending by name without regard to case; equal names in scan
  // order.
  const std::vector<OpenTitleItem>& Items() const { return items_; }
  const std::vector<std::string>& PathList() const { return paths_; }

  // The item the list selects first: the one whose path is the path set
  // here (a title just received, say), else the first; -1 for an empty
  // list.
  void SetFirstSelectionPath(std::string path) { firstPath_ = std::move(path); }
  int FirstSelection() const;

  DialogEnd End() const { return end_; }
  const std::string& ChosenPath() const { return chosenPath_; }
  int ChosenTitleIndex() const { return chosenIndex_; }

 private:
  void ListFolder(const std::string& folder);
  void SortItems();

  LibraryContext& context_;
  std::string requested_;
  std::string firstPath_;
  std::vector<OpenTitleItem> items_;
  std::vector<std::string> paths_;
  DialogEnd end_ = DialogEnd::kOpen;
  std::string chosenPath_;
  int chosenIndex_ = -1;
};

}  // namespace quorvel
