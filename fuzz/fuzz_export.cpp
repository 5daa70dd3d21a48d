// Fuzz target: any bytes as a decoded chapter's display text, with links
// and targets at offsets the input chooses, made into blocks and written as
// HTML and as text. The HTML must parse back as well-formed XML, every link
// start must name a link, and nothing may read outside the text.
//
// Input: byte 0 the number of links (low nibble) and targets (high
// nibble); then per link three bytes (offset high, offset low, length),
// per target two (offset high, offset low); then a web address up to the
// first zero byte; the rest is the text.
#include <libxml/parser.h>

#include <cstdint>
#include <set>
#include <string>

#include "export/book_writers.h"
#include "export/book_reader.h"
#include "export/chapter_blocks.h"
#include "fuzz/fuzz_check.h"
#include "titles/chapter_content.h"

using namespace quorvel;
using namespace quorvel::exporter;

namespace {

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  uint8_t Byte() { return pos < size ? data[pos++] : 0; }
};

void CheckHtml(const std::string& html) {
  xmlDoc* doc = xmlReadMemory(html.data(), static_cast<int>(html.size()), "f.html", "UTF-8",
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  CHECK(doc != nullptr);
  xmlFreeDoc(doc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const uint8_t counts = in.Byte();
  CChapterContent content;
  for (int i = 0; i < (counts & 15); ++i) {
    CLinkRec link;
    link.textOffset = static_cast<uint32_t>(in.Byte()) << 8;
    link.textOffset |= in.Byte();
    link.length = in.Byte();
    link.kind = static_cast<uint8_t>(i % 4);
    content.links.push_back(link);
  }
  std::vector<PlacedItem> places;
  for (int i = 0; i < counts >> 4; ++i) {
    PlacedItem place;
    place.position = static_cast<size_t>(in.Byte()) << 8;
    place.position |= in.Byte();
    place.item.kind = Inline::Kind::kTarget;
    place.item.text = "t1c0-" + std::to_string(i);
    places.push_back(place);
  }
  std::string address;
  while (in.pos < size && data[in.pos] != 0) address += static_cast<char>(data[in.pos++]);
  in.Byte();
  const size_t n = std::min(size - std::min(in.pos, size), CChapterContent::kMaxTextLength);
  if (n > 0) CHECK(content.AppendText(data + in.pos, n));

  Book book;
  BookTitle& title = book.titles.emplace_back();
  title.name = DeviceText(address);
  title.id = "t1";
  BookChapter& chapter = title.chapters.emplace_back();
  chapter.id = "t1c0";
  chapter.name = chapter.heading = DeviceText(address);
  chapter.blocks = ChapterBlocks(content, places);
  for (size_t i = 0; i < content.links.size(); ++i) {
    LinkDestination d;
    switch (i % 3) {
      case 0:
        d.kind = LinkDestination::Kind::kPlace;
        if (!places.empty()) d.targetId = places[i % places.size()].item.text;
        break;
      case 1:
        d.href = WebHref(address);
        d.kind = d.href.empty() ? LinkDestination::Kind::kNowhere : LinkDestination::Kind::kWeb;
        break;
      default:
        d.kind = LinkDestination::Kind::kOtherTitle;
        d.titleName = DeviceText(address);
        break;
    }
    chapter.links.push_back(d);
  }
  title.contents.push_back({chapter.name, false, 0, {}});
  for (const Block& b : chapter.blocks) {
    for (const Inline& item : b.items) {
      if (item.kind == Inline::Kind::kLinkStart) CHECK(item.number < content.links.size());
    }
  }
  CheckHtml(BookHtml(book));
  BookText(book);
  return 0;
}
