// What the navigator dialog "Index" (CIndexDlg) shows and does, without the
// widgets: the list chooser, the Find box with its letter buttons, and the
// choice handed back to the frame.
//
// Chooser entry 0 is "Contents" (the contents tree); entry k >= 1 names
// list k - 1 of the title's directory: for titles below format 4 "My
// Favorites" (when the favourites file has a list) and "Index" (when the
// title has a list record), for format 4 every directory list. The list
// shown in a list mode is read by the chooser entry's text. User-interface
// thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

class CTitle;
class IndexListModel;

// What the dialog ended with.
struct IndexChoice {
  bool ok = false;
  std::u16string selection;   // the chooser's text, for the next run
  int chapter = 0;            // 0-based
  std::u16string targetName;  // a link target in that chapter; empty for none
};

class IndexDialogModel {
 public:
  // preset: the chooser text the frame remembered (may be empty). title
  // must outlive the model.
  IndexDialogModel(CTitle& title, std::u16string preset);

  const std::vector<std::u16string>& Chooser() const { return chooser_; }
  // The entry shown first: the preset when the chooser has it, else entry 1
  // when the title opens on its first list and there is one, else 0.
  int InitialEntry() const { return initial_; }
  static bool ShowsContents(int entry) { return entry == 0; }
  // Whether chooser entry k (>= 1) is the favourites list.
  bool IsFavorites(int entry) const;
  // The list name that chooser entry k (>= 1) reads.
  std::u16string ListName(int entry) const;

  // The Find box: a letter button appends its letter in lower case, "Del"
  // removes the last character; both return the new text.
  const std::u16string& FindText() const { return find_; }
  const std::u16string& AppendLetter(char16_t letter);
  const std::u16string& DeleteLast();
  void SetFindText(std::u16string text) { find_ = std::move(text); }

  // OK with chooser entry `entry` showing: in contents mode the chapter
  // chosen in the tree; in a list mode the list's selected entry (read
  // with its target). False, the dialog staying open, when there is
  // nothing to open (no selection, an entry that names no chapter); an
  // entry that cannot be read throws TitleReadFailure with the reason.
  bool ChooseChapter(int entry, uint16_t chapter);
  bool ChooseEntry(int entry, IndexListModel& list);
  const IndexChoice& Result() const { return result_; }

 private:
  CTitle& title_;
  std::vector<std::u16string> chooser_;
  int initial_ = 0;
  std::u16string find_;
  IndexChoice result_;
};

}  // namespace quorvel
