/*
 * Builds annotation keys from a title name and two padded numbers, and splits them by counting
 * back from the end. Full keys extend MakeChapterPrefix, so a search by prefix matches them.
 */
#include "notes/annotation_key.h"

#include <algorithm>

namespace quorvel {
namespace {

void AppendRightAligned(std::u16string& out, long value, size_t width) {
  const std::string digits = std::to_string(value);
  // 42 in width 5 gets three spaces; a number longer than the width is written whole, not cut.
  if (digits.size() < width) out.append(width - digits.size(), u' ');
  out.append(digits.begin(), digits.end());
}

bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

long ReadNumber(std::u16string_view s) {
  size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  // Callers pass at most 8 characters, so the value fits even a 32-bit long.
  long value = 0;
  for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) value = value * 10 + (s[i] - u'0');
  return negative ? -value : value;
}

}  // namespace

std::u16string MakeChapterPrefix(std::u16string_view titleName, uint16_t chapter) {
  std::u16string key(titleName);
  AppendRightAligned(key, chapter, 5);
  return key;
}

std::u16string MakeAnnotationKey(std::u16string_view titleName, uint16_t chapter, int32_t position) {
  std::u16string key = MakeChapterPrefix(titleName, chapter);
  AppendRightAligned(key, position, 8);
  return key;
}

AnnotationKeyParts SplitAnnotationKey(std::u16string_view key) {
  AnnotationKeyParts parts;
  const size_t n = key.size();
  // In an 18-character key the position starts at 10 and the chapter at 5, leaving 5 characters of
  // title. A start that would fall below 0 becomes 0.
  const size_t positionStart = n >= 8 ? n - 8 : 0;
  const size_t chapterStart = positionStart >= 5 ? positionStart - 5 : 0;
  parts.position = static_cast<int32_t>(ReadNumber(key.substr(positionStart)));
  parts.chapter = static_cast<uint16_t>(ReadNumber(key.substr(chapterStart, positionStart - chapterStart)));
  if (n >= 13) parts.titleName = std::u16string(key.substr(0, n - 13));
  return parts;
}

}  // namespace quorvel
