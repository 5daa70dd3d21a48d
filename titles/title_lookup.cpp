/*
 * Decides whether a link's target names a title. A leading "#" selects the ID comparison, anything
 * else the name comparison, and the list search makes that choice once, then takes the first entry
 * that matches.
 */
#include "titles/title_lookup.h"

#include "platform/case_fold.h"
#include "platform/code_page.h"

namespace quorvel {
bool TargetMatchesTitleId(std::string_view targetTitle, uint32_t titleId) {
  if (!IsTitleIdTarget(targetTitle)) return false;
  // The cast prints 4294967295 as "-1", so the target "#-1" matches it. The texts are compared,
  // not the numbers: "#05" does not match ID 5.
  std::string printed = std::to_string(static_cast<int32_t>(titleId));
  if (printed == "0") return false;
  return targetTitle.substr(1) == printed;
}

bool TargetMatchesTitleName(std::string_view targetTitle, std::u16string_view titleName) {
  // A zero byte cannot be part of a name; the whole field is compared.
  std::u16string target;
  target.reserve(targetTitle.size());
  for (char c : targetTitle) {
    uint8_t b = static_cast<uint8_t>(c);
    if (b == 0) return false;
    target += platform::AnsiToWide(&b, 1);
  }
  return platform::EqualsFolded(target, titleName);
}

int TitleListLookup::Find(std::string_view targetTitle) const {
  bool byId = IsTitleIdTarget(targetTitle);
  for (size_t i = 0; i < titles_.size(); ++i) {
    const Entry& t = titles_[i];
    if (byId ? TargetMatchesTitleId(targetTitle, t.titleId)
             : TargetMatchesTitleName(targetTitle, t.name)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace quorvel
