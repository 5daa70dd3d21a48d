// The hits of a library search grouped by title, as the search window
// shows them: one group per title in the order of each title's best hit,
// its hits in rank order beneath it. Notes whose title the index does not
// hold are grouped by the title name they carry.
#pragma once

#include <string>
#include <vector>

#include "search/search_index.h"

namespace quorvel {

struct SearchGroup {
  std::string title;    // the title's name (UTF-8)
  uint32_t titleId = 0;
  std::string file;     // device path of the title file; "" for notes of a title not indexed
  std::vector<size_t> hits;  // indexes into the hits grouped, best first
};

// hits as Search returns them (best first).
std::vector<SearchGroup> GroupHitsByTitle(const std::vector<SearchHit>& hits);

// The hit's text as the snippet marks it (between its first "[" and the
// "]" after it); "" when the snippet marks none.
std::string MarkedHitText(const std::string& snippet);

}  // namespace quorvel
