#include "platform/device_path_match.h"

#include <vector>

#include "platform/code_page.h"

namespace quorvel::platform {
namespace {

char16_t FoldChar(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
  if (c < 0x80) return c;
  // Latin-1 capitals except the multiplication sign.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
  // Latin Extended-A: capitals at even code points, except the dotless
  // i range where the pairs are shifted by one.
  if (c >= 0x100 && c <= 0x137) return static_cast<char16_t>(c | 1);
  if (c >= 0x139 && c <= 0x148) return (c & 1) ? static_cast<char16_t>(c + 1) : c;
  if (c >= 0x14A && c <= 0x177) return static_cast<char16_t>(c | 1);
  if (c == 0x178) return 0xFF;
  if (c >= 0x179 && c <= 0x17E) return (c & 1) ? static_cast<char16_t>(c + 1) : c;
  // Greek and Cyrillic capitals.
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return static_cast<char16_t>(c + 32);
  if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 80);
  if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 32);
  return c;
}

// Wildcard match over folded text, iterative with one backtrack point, so
// hostile patterns cost at most |name| x |pattern| steps.
bool Match(const std::u16string& s, const std::u16string& p) {
  size_t i = 0, j = 0, star = std::u16string::npos, mark = 0;
  while (i < s.size()) {
    if (j < p.size() && (p[j] == u'?' || p[j] == s[i])) {
      ++i;
      ++j;
    } else if (j < p.size() && p[j] == u'*') {
      star = j++;
      mark = i;
    } else if (star != std::u16string::npos) {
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
  std::u16string folded = Utf8ToUtf16(name);
  for (char16_t& c : folded) c = FoldChar(c);
  return folded;
}

bool NamesEqualNoCase(std::string_view a, std::string_view b) { return FoldName(a) == FoldName(b); }

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  const std::u16string s = FoldName(name);
  const std::u16string p = FoldName(pattern);
  if (Match(s, p)) return true;
  // A pattern ending in ".*" also matches the name without any extension.
  if (p.size() >= 2 && p.compare(p.size() - 2, 2, u".*") == 0 &&
      s.find(u'.') == std::u16string::npos) {
    return Match(s, p.substr(0, p.size() - 2));
  }
  return false;
}

}  // namespace quorvel::platform
