// The annotation key: how an annotation record names its place.
//
// The key is the title name, then the chapter number right-aligned in 5
// characters, then the position right-aligned in 8 characters (printf's
// "%s%5ld%8ld", the chapter taken as unsigned 16-bit). Because the fields
// are right-aligned, keys of one title and chapter sort by position for
// positions 0 to 99,999,999. A key is taken apart from its end, so a title
// name ending in digits or spaces comes back exactly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel {

// The positions the key's 8 characters hold. A position outside them would
// be read back as another title, chapter and position, so it is refused
// where it comes in (qtitle annotate, a restored backup file).
inline constexpr int32_t kMinAnnotationPosition = -9'999'999;
inline constexpr int32_t kMaxAnnotationPosition = 99'999'999;
constexpr bool IsStorableAnnotationPosition(int32_t position) {
  return position >= kMinAnnotationPosition && position <= kMaxAnnotationPosition;
}

std::u16string MakeAnnotationKey(std::u16string_view titleName, uint16_t chapter, int32_t position);

// The chapter prefix "%s%5ld": every key of that title and chapter begins
// with it and sorts after it.
std::u16string MakeChapterPrefix(std::u16string_view titleName, uint16_t chapter);

struct AnnotationKeyParts {
  std::u16string titleName;
  uint16_t chapter = 0;
  int32_t position = 0;
};

// Takes a key apart: the position is the number read from the last 8
// characters, the chapter the number read from the 5 before them (as
// unsigned 16-bit), the title name everything before those 13. Numbers
// are read as a decimal conversion reads them (leading white space, an
// optional sign, digits up to the first other character; none gives 0).
// A key shorter than 13 characters gives an empty title name and the
// numbers of whatever characters there are.
AnnotationKeyParts SplitAnnotationKey(std::u16string_view key);

}  // namespace quorvel
