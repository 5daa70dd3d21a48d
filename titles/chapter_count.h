// The chapter count of a title, from its record map.
#pragma once

#include <cstdint>
#include <string>

#include "titles/header_record.h"
#include "titles/list_header.h"

namespace quorvel {

// The number of chapters: n - 4 for formats 0 and 1; for 2 and 3, n - F,
// less the index list's header record and its a + b + c records when the
// title has a list record (indexHeader); for 4, the distance from F to the
// list record, else the intro image record, else the intro text record,
// else n. Throws TitleFormatError (naming path) unless the count lies in
// 0 .. min(n - F, 32767), so chapter records F .. F + count - 1 all exist.
int16_t ComputeChapterCount(const TitleHeader& header, uint16_t recordCount, uint32_t firstChapterRecord,
                            const ListHeader* indexHeader, const std::string& path);

}  // namespace quorvel
