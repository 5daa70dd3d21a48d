#include "library/contents_tree_model.h"

#include <utility>

#include "titles/contents_tree.h"
#include "titles/title.h"

namespace quorvel {

ContentsTreeModel::ContentsTreeModel(const CTitle& title, std::optional<uint16_t> preselect)
    : ContentsTreeModel(title.GetName(), title.GetContents(), preselect) {}

ContentsTreeModel::ContentsTreeModel(std::u16string titleName, const ContentsList& top,
                                     std::optional<uint16_t> preselect) {
  root_.text = std::move(titleName);
  const ContentsList* shown = &top;
  if (!top.empty() && top.front()->AsSection() != nullptr) shown = &top.front()->AsSection()->GetChildren();

  // Each step copies one list of items into one tree item's children;
  // sections queue their own lists. The children vectors are sized before
  // anything points into them.
  std::vector<std::pair<const ContentsList*, ContentsTreeItem*>> work{{shown, &root_}};
  while (!work.empty()) {
    auto [items, into] = work.back();
    work.pop_back();
    into->children.resize(items->size());
    for (size_t k = 0; k < items->size(); ++k) {
      const CContentsItem& item = *(*items)[k];
      ContentsTreeItem& node = into->children[k];
      node.text = item.GetName();
      if (const CChapterInfo* chapter = item.AsChapter()) {
        node.isChapter = true;
        node.chapter = chapter->GetChapterIndex();
      } else if (const CSectionInfo* section = item.AsSection()) {
        work.emplace_back(&section->GetChildren(), &node);
      }
    }
  }
  if (!preselect) return;
  // The last chapter item of that number in the tree's order.
  std::vector<const ContentsTreeItem*> order{&root_};
  while (!order.empty()) {
    const ContentsTreeItem* item = order.back();
    order.pop_back();
    if (item->isChapter && item->chapter == *preselect) {
      // Chapters are leaves, met here last to first.
      if (preselected_ == nullptr) preselected_ = item;
    }
    for (const ContentsTreeItem& child : item->children) order.push_back(&child);
  }
}

void ContentsTreeModel::SelectionChanged(const ContentsTreeItem* item) {
  if (item != nullptr && item->isChapter) {
    chosen_ = item->chapter;
  } else {
    chosen_.reset();
  }
}

bool ContentsTreeModel::Tapped(const ContentsTreeItem* item) {
  if (item == nullptr || !item->children.empty()) return false;
  SelectionChanged(item);
  return chosen_.has_value();
}

}  // namespace quorvel
