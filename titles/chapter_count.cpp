/*
 * Takes the records from the first chapter on, cuts off what the header or index list says is not
 * a chapter, and checks the result once at the end.
 */
#include "titles/chapter_count.h"

#include "titles/title_error.h"

namespace quorvel {

int16_t ComputeChapterCount(const TitleHeader& header, uint16_t recordCount, uint32_t firstChapterRecord,
                            const ListHeader* indexHeader, const std::string& path) {
  // Signed 64-bit arithmetic lets a bad record number show up as a negative count instead of
  // wrapping.
  const int64_t n = recordCount;
  const int64_t f = firstChapterRecord;
  int64_t count = n - f;
  const TitleFeatures features = header.Features();
  if (features.singleIndex) {
    if (indexHeader) {
      count -= int64_t{indexHeader->entryRecords} + indexHeader->nameRecords + indexHeader->targetRecords + 1;
    }
  } else if (features.listDirectory) {
    // The chapters end at the list directory, the intro image or the intro text.
    if (header.listRecord != kNoListRecord) {
      count = int64_t{header.listRecord} - f;
    } else if (header.introImageRecord != 0) {
      count = int64_t{header.introImageRecord} - f;
    } else if (header.introTextRecord != 0) {
      count = int64_t{header.introTextRecord} - f;
    }
  }
  // With 50 records and a first chapter record of 4, a list record of 60 gives 56, more than the
  // 46 possible, and one of 3 gives -1.
  if (count < 0 || count > n - f) {
    ThrowBadTitle(path, "its chapter count " + std::to_string(count) + " does not fit its " +
                            std::to_string(n) + " records (first chapter record " + std::to_string(f) + ")");
  }
  if (count > INT16_MAX) ThrowBadTitle(path, "it has more than 32767 chapters");
  return static_cast<int16_t>(count);
}

}  // namespace quorvel
