// Fuzz target: any bytes as a chapter's content stream. The first byte
// picks the format and the link lookup's answers, the next two the chapter
// index; the bytes after the end code, read backwards, give annotation
// positions. Handed over byte by byte or phrase by phrase, the stream
// gives the same chapter, which must keep its invariants: the text within
// its limit and zero-terminated, every offset inside the text, every
// marker on a 0x07.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "titles/annotation_source.h"
#include "titles/chapter_content.h"
#include "titles/content_parser.h"
#include "titles/title_lookup.h"

namespace {

// Installed or not by the target title's first byte and a mask.
class MaskLookup final : public quorvel::ITitleLookup {
 public:
  explicit MaskLookup(uint8_t mask) : mask_(mask) {}
  bool IsInstalled(std::string_view target) override {
    CHECK(!target.empty() && target.size() <= quorvel::ContentParser::kMaxTargetTitle);
    return (static_cast<uint8_t>(target[0]) & mask_) != 0;
  }

 private:
  uint8_t mask_;
};

void CheckContent(const quorvel::CChapterContent& c) {
  const size_t n = c.TextLength();
  CHECK(n <= quorvel::CChapterContent::kMaxTextLength);
  CHECK(n < c.TextCapacity() && c.TextCapacity() % quorvel::CChapterContent::kTextStep == 0);
  CHECK(c.Text()[n] == 0);
  for (const quorvel::CLinkRec& l : c.links) {
    CHECK(l.textOffset <= n);
    CHECK(l.targetName.size() <= quorvel::ContentParser::kMaxName);
  }
  for (const quorvel::CTargetRec& t : c.targets) {
    CHECK(t.textOffset <= n);
    CHECK(t.name.size() <= quorvel::ContentParser::kMaxName && t.label.size() <= quorvel::ContentParser::kMaxName);
  }
  CHECK(c.annotationIds.size() == c.markerOffsets.size());
  for (uint16_t m : c.markerOffsets) CHECK(m < n && c.Text()[m] == 0x07);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int format = data[0] % 5;
  const uint16_t chapter = static_cast<uint16_t>(data[1] << 8 | data[2]);
  MaskLookup lookup(data[0]);
  quorvel::CChapterContent content;
  quorvel::ContentParser parser(content, quorvel::TitleFeatures::Of(format), chapter, lookup);
  size_t used = 3;
  while (used < size && !parser.Put(data[used])) ++used;

  CHECK(parser.Caption().size() <= quorvel::ContentParser::kMaxCaption);
  CheckContent(content);

  // The same stream handed over in phrases (lengths 0-63 taken from the
  // chapter index bytes) must give the same chapter.
  {
    quorvel::CChapterContent runs;
    quorvel::ContentParser byRuns(runs, quorvel::TitleFeatures::Of(format), chapter, lookup);
    size_t at = 3;
    for (unsigned step = 0; at < size; ++step) {
      const size_t n = std::min<size_t>((data[1 + step % 2] + step) % 64, size - at);
      uint8_t block[quorvel::kRunReadable] = {};
      std::memcpy(block, data + at, n);
      at += n;
      if (byRuns.PutRun(block, n)) break;
    }
    CHECK(runs.TextView() == content.TextView());
    CHECK(runs.links == content.links && runs.targets == content.targets);
    CHECK(byRuns.Caption() == parser.Caption() && byRuns.Ended() == parser.Ended());
  }

  std::vector<quorvel::AnnotationMark> marks;
  for (size_t i = size; i > used + 1 && marks.size() < 64; i -= 2) {
    marks.push_back({static_cast<uint32_t>(i), static_cast<int16_t>(data[i - 1] << 8 | data[i - 2])});
  }
  const size_t before = content.TextLength();
  const size_t inserted = quorvel::InsertAnnotationMarkers(content, marks);
  CHECK(content.TextLength() == before + inserted);
  CheckContent(content);
  return 0;
}
