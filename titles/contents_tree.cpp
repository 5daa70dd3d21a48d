/*
 * Builds, searches and destroys the contents tree. ContentsTreeBuilder takes entries in stored
 * order and keeps current_, the section that receives the next item, or null for the top level;
 * entry flags open sections and close them again. Search and destruction keep their own pending
 * list in place of the call stack.
 */
#include "titles/contents_tree.h"

namespace quorvel {

const CSectionInfo* CContentsItem::AsSection() const {
  return GetKind() == Kind::kSection ? static_cast<const CSectionInfo*>(this) : nullptr;
}

const CChapterInfo* CContentsItem::AsChapter() const {
  return GetKind() == Kind::kChapter ? static_cast<const CChapterInfo*>(this) : nullptr;
}

CSectionInfo::~CSectionInfo() {
  // Destroys the subtree without recursion: trees from files may be deep.
  ContentsList pending = std::move(children_);
  while (!pending.empty()) {
    std::unique_ptr<CContentsItem> item = std::move(pending.back());
    pending.pop_back();
    if (item->GetKind() == Kind::kSection) {
      // Emptied before item dies, so that its own destructor finds nothing left to walk.
      ContentsList& grandchildren = static_cast<CSectionInfo*>(item.get())->children_;
      for (auto& child : grandchildren) pending.push_back(std::move(child));
      grandchildren.clear();
    }
  }
}

CContentsItem* CSectionInfo::Append(std::unique_ptr<CContentsItem> item) {
  children_.push_back(std::move(item));
  return children_.back().get();
}

const CChapterInfo* FindChapterInfo(const CContentsItem& root, uint16_t k) {
  // Depth first in list order, without recursion: trees from files may be deep.
  std::vector<const CContentsItem*> pending{&root};
  while (!pending.empty()) {
    const CContentsItem* item = pending.back();
    pending.pop_back();
    if (const CChapterInfo* chapter = item->AsChapter()) {
      if (chapter->GetChapterIndex() == k) return chapter;
      continue;
    }
    const ContentsList& children = item->AsSection()->GetChildren();
    // Pushed in reverse because the back is popped first: children A, B are visited as A, then B.
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(it->get());
  }
  return nullptr;
}

void ContentsTreeBuilder::AppendToCurrent(std::unique_ptr<CContentsItem> item) {
  if (current_) {
    current_->Append(std::move(item));
  } else {
    top_.push_back(std::move(item));
  }
}

void ContentsTreeBuilder::Add(ContentsEntry entry) {
  // Tested before the section flag, so 0xC0 opens a book at the top level.
  if (entry.flags & kBookEntryFlag) {
    auto section = std::make_unique<CSectionInfo>(std::move(entry.name));
    current_ = section.get();
    top_.push_back(std::move(section));
    return;
  }
  if (entry.flags & kSectionEntryFlag) {
    // Saves the parent to return to, with this section's own flags, which tell CloseSections
    // whether the parent ends too.
    if (!numbered_) stack_.push_back({current_, entry.flags});
    auto section = std::make_unique<CSectionInfo>(std::move(entry.name));
    CSectionInfo* added = section.get();
    AppendToCurrent(std::move(section));
    current_ = added;
    sectionSinceClose_ = true;
    return;
  }
  const uint16_t index = numbered_ ? nextChapter_++ : entry.chapterIndex;
  AppendToCurrent(std::make_unique<CChapterInfo>(index, std::move(entry.name)));
  if (entry.flags & kLastChildFlag) CloseSections();
}

void ContentsTreeBuilder::CloseSections() {
  if (numbered_) {
    if (sectionSinceClose_ && !top_.empty()) {
      // The first top-level item; a chapter there leaves no section open.
      CContentsItem* first = top_.front().get();
      current_ = first->GetKind() == CContentsItem::Kind::kSection ? static_cast<CSectionInfo*>(first) : nullptr;
      sectionSinceClose_ = false;
    }
    return;
  }
  // A section that was itself a last child closes its parent as well. Take section A (0x80),
  // section B in it (0x81), then a chapter with 0x01: the first pop gives A and goes on, the
  // second gives the top level and stops.
  for (;;) {
    if (stack_.empty()) {
      current_ = nullptr;
      return;
    }
    const Open popped = stack_.back();
    stack_.pop_back();
    current_ = popped.section;
    if (!(popped.flags & kLastChildFlag)) return;
  }
}

ContentsList ContentsTreeBuilder::Take() {
  ContentsList list = std::move(top_);
  top_.clear();
  // The caller now owns the sections, so no pointer to them may stay here.
  current_ = nullptr;
  stack_.clear();
  nextChapter_ = 0;
  sectionSinceClose_ = false;
  return list;
}

}  // namespace quorvel
