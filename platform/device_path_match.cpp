#include "platform/device_path_match.h"

#include <algorithm>

#include "platform/case_fold.h"
#include "platform/code_page.h"

namespace quorvel::platform {
namespace {

// Wildcard match over folded text, iterative with one backtrack point, so
// hostile patterns cost at most |name| x |pattern| steps.
bool Match(std::u16string_view s, std::u16string_view p) {
  size_t i = 0, j = 0, star = std::u16string_view::npos, mark = 0;
  while (i < s.size()) {
    // A '*' in the pattern is a wildcard also where the name holds a '*'.
    if (j < p.size() && p[j] == u'*') {
      star = j++;
      mark = i;
    } else if (j < p.size() && (p[j] == u'?' || p[j] == s[i])) {
      ++i;
      ++j;
    } else if (star != std::u16string_view::npos) {
      j = star + 1;
      i = ++mark;
    } else {
      return false;
    }
  }
  while (j < p.size() && p[j] == u'*') ++j;
  return j == p.size();
}

}  // namespace

std::u16string FoldName(std::string_view name) {
  // Names of plain ASCII (nearly all) fold byte by byte, as the conversion
  // and FoldCase would.
  if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::u16string out(name.size(), u'\0');
    for (size_t i = 0; i < name.size(); ++i) {
      const char c = name[i];
      out[i] = static_cast<char16_t>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
    return out;
  }
  return FoldCase(Utf8ToUtf16(name));
}

bool NamesEqualNoCase(std::string_view a, std::string_view b) { return FoldName(a) == FoldName(b); }

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  return MatchesFoldedPattern(FoldName(name), FoldName(pattern));
}

bool MatchesFoldedPattern(std::u16string_view s, std::u16string_view p) {
  if (Match(s, p)) return true;
  // A pattern ending in ".*" also matches the name without any extension.
  if (p.size() >= 2 && p.compare(p.size() - 2, 2, u".*") == 0 &&
      s.find(u'.') == std::u16string_view::npos) {
    return Match(s, p.substr(0, p.size() - 2));
  }
  return false;
}

}  // namespace quorvel::platform
