/*
 * Sorts entries by a key computed once for each, so that code-page conversion and case folding are
 * not repeated at every comparison.
 */
#include "maker/index_list_description.h"

#include <algorithm>

#include "platform/case_fold.h"
#include "platform/code_page.h"

namespace quorvel::maker {

void SortIndexEntries(std::vector<IndexEntryDescription>& entries) {
  std::vector<std::pair<std::u16string, IndexEntryDescription>> keyed;
  keyed.reserve(entries.size());
  for (IndexEntryDescription& e : entries) {
    // std::move is a mere cast here: e is moved from inside emplace_back, after the key was made
    // from e.name.
    keyed.emplace_back(platform::FoldCase(platform::AnsiToWide(e.name)), std::move(e));
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < entries.size(); ++i) entries[i] = std::move(keyed[i].second);
}

}  // namespace quorvel::maker
