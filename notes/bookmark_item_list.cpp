/*
 * Keeps a sorted list of texts with values and one selected index. Add and Remove shift that index
 * so that it follows the selected item, and Selected relies on it being kNone or within the list.
 */
#include "notes/bookmark_item_list.h"

#include "platform/case_fold.h"

namespace quorvel {

void BookmarkItemList::Clear() {
  items_.clear();
  selection_ = kNone;
}

int BookmarkItemList::Add(std::u16string text, int32_t value) {
  size_t at = items_.size();
  for (size_t i = 0; i < items_.size(); ++i) {
    // The strict comparison places a new item after those equal to it.
    if (platform::CompareFolded(text, items_[i].text) < 0) {
      at = i;
      break;
    }
  }
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), Item{std::move(text), value});
  // With item 1 of two selected, an insertion at 0 or 1 moves the selection to 2.
  if (selection_ != kNone && static_cast<size_t>(selection_) >= at) ++selection_;
  return static_cast<int>(at);
}

void BookmarkItemList::Remove(int index) {
  if (index < 0 || static_cast<size_t>(index) >= items_.size()) return;
  items_.erase(items_.begin() + index);
  if (selection_ == index)
    selection_ = kNone;
  else if (selection_ > index)
    --selection_;
}

void BookmarkItemList::Select(int index) {
  selection_ = index >= 0 && static_cast<size_t>(index) < items_.size() ? index : kNone;
}

// The pointer leads into items_, so it must not be kept across an Add, Remove or Clear.
const BookmarkItemList::Item* BookmarkItemList::Selected() const {
  return selection_ == kNone ? nullptr : &items_[static_cast<size_t>(selection_)];
}

int BookmarkItemList::FindExact(std::u16string_view text) const {
  const size_t n = items_.size();
  for (size_t step = 1; step <= n; ++step) {
    // For three items the order is 1, 2, 0. An empty list skips the loop, so n is never zero here.
    const size_t i = step % n;
    if (platform::EqualsFolded(items_[i].text, text)) return static_cast<int>(i);
  }
  return kNone;
}

int BookmarkItemList::FindValue(int32_t value) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].value == value) return static_cast<int>(i);
  return kNone;
}

bool BookmarkItemList::HasText(std::u16string_view text) const {
  for (const Item& item : items_)
    if (item.text == text) return true;
  return false;
}

}  // namespace quorvel
