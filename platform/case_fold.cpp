/*
 * Folds single units by an ASCII shortcut or a binary search in a sorted table, and compares texts
 * unit by unit on top of that.
 */
#include "platform/case_fold.h"

#include <algorithm>

#include "platform/case_fold_table.h"

namespace quorvel::platform {

char16_t FoldCase(char16_t c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c;
  const CaseFoldPair* end = kCaseFoldTable + kCaseFoldTableSize;
  const CaseFoldPair* it =
      std::lower_bound(kCaseFoldTable, end, c, [](const CaseFoldPair& p, char16_t v) { return p.from < v; });
  // The search stops at the first entry not below c, which may belong to a later character.
  return (it != end && it->from == c) ? it->to : c;
}

std::u16string FoldCase(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = FoldCase(c);
  return out;
}

int CompareFolded(std::u16string_view a, std::u16string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;  // equal units fold alike: only differing ones are folded
    const char16_t x = FoldCase(a[i]);
    const char16_t y = FoldCase(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // With a common prefix the shorter text sorts first: "ab" comes before "ABC".
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool EqualsFolded(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && CompareFolded(a, b) == 0;
}

}  // namespace quorvel::platform
