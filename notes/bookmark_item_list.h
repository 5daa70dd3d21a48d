// The items of one list or drop-down list of the bookmark dialogs: texts
// with a 32-bit value each, kept in alphabetical order by the list itself
// (case-folded, items that compare equal in the order they were added), and
// the selected item. Plain data, no database.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

class BookmarkItemList {
 public:
  struct Item {
    std::u16string text;
    int32_t value = 0;
  };
  static constexpr int kNone = -1;

  // Removes every item; nothing is selected.
  void Clear();
  // Inserts the item at its alphabetical place and returns that index. The
  // selected item stays selected.
  int Add(std::u16string text, int32_t value);
  // Removes the item at index (nothing when there is none there); when it
  // was selected, nothing is.
  void Remove(int index);

  size_t Count() const { return items_.size(); }
  const Item& At(size_t index) const { return items_.at(index); }
  const std::vector<Item>& Items() const { return items_; }

  int Selection() const { return selection_; }
  // Selects the item at index; an index outside the list selects nothing.
  void Select(int index);
  const Item* Selected() const;

  // The list's exact-text search: the first item whose text equals text
  // without regard to case, searching from the second item to the end and
  // then the first; kNone when there is none.
  int FindExact(std::u16string_view text) const;
  // The first item with that value, or kNone.
  int FindValue(int32_t value) const;
  // Whether an item's text equals text exactly, case included.
  bool HasText(std::u16string_view text) const;

 private:
  std::vector<Item> items_;
  int selection_ = kNone;
};

}  // namespace quorvel
