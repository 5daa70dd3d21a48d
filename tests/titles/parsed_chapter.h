// Test helpers for the content parser: a title lookup and what a parsed
// chapter comes to, for comparing two ways of feeding the parser.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "titles/chapter_content.h"
#include "titles/content_parser.h"
#include "titles/title_lookup.h"

namespace quorvel::testing {

// Installed titles: those whose name starts with 'A'.
class InstalledIfA : public ITitleLookup {
 public:
  bool IsInstalled(std::string_view title) override { return title.front() == 'A'; }
};

struct ParsedChapter {
  std::string text;
  std::vector<CLinkRec> links;
  std::vector<CTargetRec> targets;
  std::string caption;
  bool ended = false, limit = false;
  bool operator==(const ParsedChapter&) const = default;
};

inline ParsedChapter Parsed(const CChapterContent& content, const ContentParser& parser) {
  return {std::string(content.TextView()), content.links, content.targets, parser.Caption(), parser.Ended(),
          parser.TextLimitReached()};
}

}  // namespace quorvel::testing
