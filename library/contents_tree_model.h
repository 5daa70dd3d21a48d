// What the contents tree (CContentsTreeDlg) shows and does, without the
// widget: the title's sections and chapters as a tree under an item with
// the title's name, the item to select first, and the chosen chapter.
//
// The tree shows the children of the title's first top-level entry (the
// book). When that entry is a chapter, there is no book: every top-level
// entry is shown under the title. Empty contents give the title's item
// alone. An item knows whether it is a chapter, so chapter 65535 is a
// chapter like any other. Built without recursion (the depth of a title's
// sections is the file's to choose). User-interface thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "titles/contents_tree.h"

namespace quorvel {

class CTitle;

struct ContentsTreeItem {
  std::u16string text;
  bool isChapter = false;
  uint16_t chapter = 0;  // for chapters
  std::vector<ContentsTreeItem> children;
};

class ContentsTreeModel {
 public:
  // preselect: the chapter whose item is selected first (the last such
  // item wins); none selects nothing.
  ContentsTreeModel(const CTitle& title, std::optional<uint16_t> preselect);
  // The same for a title's name and top-level contents list.
  ContentsTreeModel(std::u16string titleName, const ContentsList& contents, std::optional<uint16_t> preselect);
  ContentsTreeModel(const ContentsTreeModel&) = delete;
  ContentsTreeModel& operator=(const ContentsTreeModel&) = delete;

  const ContentsTreeItem& Root() const { return root_; }
  // The item to select first, or null.
  const ContentsTreeItem* Preselected() const { return preselected_; }

  // The selection changed (by any means): the chosen chapter follows it.
  void SelectionChanged(const ContentsTreeItem* item);
  // A single tap on an item's label or icon: a chapter without children
  // is chosen; true when the owner is to be told. A section only selects.
  bool Tapped(const ContentsTreeItem* item);
  // A double tap or OK: true when a chapter is chosen.
  bool Confirm() const { return chosen_.has_value(); }
  std::optional<uint16_t> Chosen() const { return chosen_; }

 private:
  ContentsTreeItem root_;
  const ContentsTreeItem* preselected_ = nullptr;
  std::optional<uint16_t> chosen_;
};

}  // namespace quorvel
