#include "search/search_groups.h"

#include <map>
#include <tuple>

namespace quorvel {

std::vector<SearchGroup> GroupHitsByTitle(const std::vector<SearchHit>& hits) {
  std::vector<SearchGroup> groups;
  // A title is its file; a note of a title the index does not hold, its name.
  std::map<std::tuple<std::string, std::string>, size_t> at;
  for (size_t i = 0; i < hits.size(); ++i) {
    const SearchHit& h = hits[i];
    const auto key = std::make_tuple(h.file, h.file.empty() ? h.title : std::string());
    auto [it, added] = at.emplace(key, groups.size());
    if (added) groups.push_back({h.title, h.titleId, h.file, {}});
    groups[it->second].hits.push_back(i);
  }
  return groups;
}

std::string MarkedHitText(const std::string& snippet) {
  const size_t open = snippet.find('[');
  if (open == std::string::npos) return {};
  const size_t close = snippet.find(']', open + 1);
  if (close == std::string::npos) return {};
  return snippet.substr(open + 1, close - open - 1);
}

}  // namespace quorvel
