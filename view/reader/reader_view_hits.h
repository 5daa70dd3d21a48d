// Marking the occurrences of a search text in a loaded chapter, so that
// the reader finds them again and draws them highlighted. The marking codes
// change neither the layout nor the style of the text around them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "view/reader/engine.h"
#include "view/render/chapter_layout.h"

namespace quorvel::reader {

inline constexpr size_t kSearchPatternMaxChars = 31;
// The codes marking one hit: two before it, one after it.
inline constexpr size_t kSearchHitCodes = 3;

// The search text as it is matched: lower case, 8-bit, at most 31 bytes.
std::string SearchPattern(std::u16string_view searchText);

// Whether MarkSearchHits would mark at least one occurrence of pattern in
// the chapter, without changing it.
bool HoldsSearchText(const CChapterContent& chapter, std::string_view pattern);

// Inserts 0x1F 0x01 before and 0x01 after every occurrence of pattern in
// the text (codes the layout reads as having no effect), scanning left to right from the start and going on behind each
// occurrence; a text byte A-Z matches its lower-case letter, every other
// byte only itself. onHit (may be empty) gets each occurrence's position as
// it is found: after the codes inserted for earlier ones, before its own.
// Links, link targets and annotation markers keep pointing at the same
// text. An empty pattern marks nothing; marking stops where the codes would
// take the text past CChapterContent::kMaxTextLength. Returns the number of
// occurrences marked. Throws std::bad_alloc when the text cannot grow.
size_t MarkSearchHits(LaidOutChapter& chapter, std::string_view pattern,
                      const std::function<void(uint32_t position)>& onHit);

}  // namespace quorvel::reader
