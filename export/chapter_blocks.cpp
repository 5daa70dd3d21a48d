/*
 * Turns a chapter's display bytes into blocks of styled runs, and text into UTF-8 that XML can
 * hold. BlockWalker makes one pass in which three cursors move forward together: the text
 * position, the places sorted by position and the links sorted by offset. Before each text item it
 * puts the places and links that are due, then lets the item add to the current block, end it or
 * change the state. Runs gather raw device bytes, which go through DeviceText and CleanText when
 * their block ends.
 */
#include "export/chapter_blocks.h"

#include <algorithm>
#include <string_view>
#include <type_traits>

#include "platform/code_page.h"
#include "view/render/chapter_items.h"
#include "view/render/style.h"

namespace quorvel::exporter {
namespace {

using namespace render;  // the item reader and the style byte rule

constexpr uint8_t kPlainLeftStyle = kAlignLeft;
constexpr uint8_t kLineBreakCode = 0x0D;
constexpr int kHangingFrom = 50;  // a percentage above this is a hanging indent of the rest

// Carriage return, DEL and the C1 controls are refused too, although XML 1.0 allows them.
// Surrogates pass here; CleanText, which can see both halves of a pair, judges them.
bool IsXmlChar(char16_t c) {
  if (c < 0x20) return c == 0x09 || c == 0x0A;
  if (c >= 0x7F && c <= 0x9F) return false;
  return c != 0xFFFE && c != 0xFFFF;
}

Alignment AlignmentOf(uint8_t styleByte) {
  // Centre wins when both alignment bits are set.
  if (styleByte & kAlignCentre) return Alignment::kCentre;
  if (styleByte & kAlignRight) return Alignment::kRight;
  return Alignment::kLeft;
}

uint32_t RgbOf(platform::Colour colour) {  // 0x00BBGGRR to 0xRRGGBB
  // Swaps the outer bytes: 0x00112233 becomes 0x332211.
  return (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}

// Walks the text once, building the blocks.
class BlockWalker {
 public:
  BlockWalker(const CChapterContent& content, const std::vector<PlacedItem>& places)
      : text_(content.Text()), end_(TextEndOf(content.Text(), content.TextLength())), links_(content.links) {
    // Indexes are sorted, not the records themselves, so a link keeps the number it has in
    // content.links, which its kLinkStart item carries. The stable sort keeps the given order at
    // equal positions. The walker refers to content and places without copying them, so both must
    // outlive it.
    for (size_t i = 0; i < places.size(); ++i) places_.push_back(i);
    std::stable_sort(places_.begin(), places_.end(), [&](size_t a, size_t b) {
      return places[a].position < places[b].position;
    });
    placeItems_ = &places;
    for (size_t i = 0; i < links_.size(); ++i) {
      if (links_[i].length > 0) linkOrder_.push_back(i);
    }
    std::stable_sort(linkOrder_.begin(), linkOrder_.end(),
                     [&](size_t a, size_t b) { return links_[a].textOffset < links_[b].textOffset; });
  }

  std::vector<Block> Run() {
    size_t pos = 0;
    while (pos < end_) {
      // Places come before a link that starts at the same position, so a target or note there
      // stands outside the link.
      PlaceUpTo(pos);
      StartLinkAt(pos);
      const ChapterItem item = ReadItem(text_, pos, end_);
      Take(pos, item);
      // A rule with a kind byte takes one byte more than its item's length; without the extra step
      // that byte would be read as the next item.
      pos += item.length + (item.kind == ItemKind::kRule && item.kindByte ? 1 : 0);
    }
    // The largest size_t is past every position, so places beyond the text land in the last block
    // before it is closed.
    PlaceUpTo(static_cast<size_t>(-1));
    // For an empty text, Current makes a block here, and the check below keeps a sole block, so
    // the result always has at least one.
    EndBlock(0, false, false);
    // The text's last block counts only when it holds something.
    if (blocks_.size() > 1 && blocks_.back().items.empty() && blocks_.back().rule == 0) blocks_.pop_back();
    return std::move(blocks_);
  }

 private:
  void Take(size_t pos, const ChapterItem& item) {
    switch (item.kind) {
      case ItemKind::kChar:
      case ItemKind::kBullet:
        AppendChar(text_[pos]);
        break;
      case ItemKind::kParagraphEnd:
        // All paragraph ends close the block, but only 0x0D marks it as a line break, which lets a
        // writer set the next block directly below.
        EndBlock(0, text_[pos] == kLineBreakCode);
        break;
      case ItemKind::kRule:
        EndBlock(item.value, false);
        break;
      case ItemKind::kIndent:
        Indent(static_cast<int8_t>(item.value), item.value);
        break;
      case ItemKind::kAlign:
        style_ = AddStyle(style_, item.value);
        break;
      case ItemKind::kStyle:
        style_ = AddStyle(style_, item.value);
        // Style value 0 is the plain style, and it also ends the open link.
        if (item.value == 0) EndLink();
        break;
      case ItemKind::kAnchor: {
        Inline picture;
        picture.kind = Inline::Kind::kPicture;
        picture.number = AnchorNumber(pos);
        // The kind is the one digit after the anchor's number, so '3' gives 3. Neither this read
        // nor AnchorNumber checks end_; both need ReadItem to report an anchor only when it is
        // complete.
        picture.pictureKind = static_cast<uint8_t>(text_[pos + 1 + kAnchorDigits] - '0');
        Push(std::move(picture));
        break;
      }
      case ItemKind::kNumber: {
        Inline number;
        number.kind = Inline::Kind::kNumber;
        number.number = item.value;
        Push(std::move(number));
        break;
      }
      case ItemKind::kColour:
        hasColour_ = true;
        colour_ = RgbOf(item.colour);
        break;
      case ItemKind::kDefaultColour:
        hasColour_ = false;
        break;
      case ItemKind::kMarker:  // notes come from the places
      case ItemKind::kSkip:
        break;
    }
  }

  uint32_t AnchorNumber(size_t pos) const {
    uint32_t n = 0;
    for (size_t i = 1; i <= kAnchorDigits; ++i) {
      const uint8_t d = text_[pos + i];
      // A byte that is not a digit counts as 0 but keeps its place: "12x" reads as 120.
      n = n * 10 + (d >= '0' && d <= '9' ? d - '0' : 0);
    }
    return n;
  }

  void Indent(int8_t percent, uint8_t raw) {
    // The current block already holds its own copy of the indent, so clearing indent_ affects
    // later blocks only. With no indent in force, the same code falls through and starts a block.
    if (raw == kIndentEnd && indent_ > 0) {  // the block goes on; the next ones are not indented
      indent_ = 0;
      return;
    }
    EndBlock(0, false);
    // 30 is a plain indent of 30 percent; 70 is a hanging indent of 20. A negative percentage is
    // held at 0 in the block.
    hangingNext_ = percent > kHangingFrom;
    indent_ = hangingNext_ ? percent - kHangingFrom : percent;
    Current().indent = std::max(indent_, 0);
    Current().hanging = hangingNext_;
  }

  void AppendChar(uint8_t b) {
    Block& block = Current();
    const uint8_t style = static_cast<uint8_t>(style_ & kStyleMask);
    // A run goes on while the style bits and colour stay the same and nothing else was put in
    // between. The alignment is read from the full style_ when the block ends.
    if (block.items.empty() || block.items.back().kind != Inline::Kind::kText || block.items.back().style != style ||
        block.items.back().hasColour != hasColour_ || (hasColour_ && block.items.back().colour != colour_)) {
      Inline run;
      run.style = style;
      run.hasColour = hasColour_;
      run.colour = hasColour_ ? colour_ : 0;
      block.items.push_back(std::move(run));
    }
    block.items.back().text += static_cast<char>(b);  // converted when the block ends
  }

  void Push(Inline item) { Current().items.push_back(std::move(item)); }

  Block& Current() {
    // The first block is made on demand. The reference returned does not survive the next push to
    // blocks_.
    if (blocks_.empty()) blocks_.emplace_back();
    return blocks_.back();
  }

  void PlaceUpTo(size_t pos) {
    while (nextPlace_ < places_.size() && (*placeItems_)[places_[nextPlace_]].position <= pos) {
      Push((*placeItems_)[places_[nextPlace_]].item);
      ++nextPlace_;
    }
  }

  void StartLinkAt(size_t pos) {
    while (nextLink_ < linkOrder_.size() && links_[linkOrder_[nextLink_]].textOffset <= pos) {
      const size_t link = linkOrder_[nextLink_++];
      // With links at 10 and 15 and the first still open at 15, the second is dropped for good.
      // The same happens to an offset that falls inside a longer item, since pos has then gone
      // past it.
      if (links_[link].textOffset < pos || openLink_) continue;  // passed, or inside another link
      Inline start;
      start.kind = Inline::Kind::kLinkStart;
      start.number = static_cast<uint32_t>(link);
      Push(std::move(start));
      openLink_ = true;
    }
  }

  void EndLink() {
    if (!openLink_) return;
    Inline end;
    end.kind = Inline::Kind::kLinkEnd;
    Push(std::move(end));
    openLink_ = false;
  }

  // Ends the current block (with a rule of that kind when not 0) and,
  // unless the text ends, starts the next, plain and left aligned,
  // indented as the indent in force says.
  void EndBlock(uint8_t rule, bool lineBreak, bool startNext = true) {
    // The link end must go in before the block is left, so no link spans two blocks.
    EndLink();
    Block& block = Current();
    for (Inline& item : block.items) {
      if (item.kind == Inline::Kind::kText) item.text = DeviceText(item.text);
    }
    block.align = AlignmentOf(style_);
    block.rule = rule;
    block.lineBreak = lineBreak;
    // Must follow the alignment above, which reads the old style. The colour and indent_ are not
    // reset and carry into the next block.
    style_ = kPlainLeftStyle;
    if (!startNext) return;
    Block next;
    next.indent = std::max(indent_, 0);
    blocks_.push_back(std::move(next));
  }

  const uint8_t* text_;
  size_t end_;
  const std::vector<CLinkRec>& links_;
  std::vector<size_t> linkOrder_;
  // An index into linkOrder_, not into links_.
  size_t nextLink_ = 0;
  bool openLink_ = false;
  const std::vector<PlacedItem>* placeItems_ = nullptr;
  std::vector<size_t> places_;
  size_t nextPlace_ = 0;

  std::vector<Block> blocks_;
  uint8_t style_ = kPlainLeftStyle;
  bool hasColour_ = false;
  uint32_t colour_ = 0;
  int indent_ = 0;
  bool hangingNext_ = false;
};

}  // namespace

std::vector<Block> ChapterBlocks(const CChapterContent& content, const std::vector<PlacedItem>& places) {
  return BlockWalker(content, places).Run();
}

namespace {

// Whether c is a character XML holds that UTF-8 and the device code page
// both write as the one byte c: the most of any title's text.
bool IsPlainAscii(uint32_t c) { return (c >= 0x20 && c < 0x7F) || c == 0x09 || c == 0x0A; }

template <typename Char>
bool AllPlainAscii(std::basic_string_view<Char> text) {
  for (Char c : text) {
    if (!IsPlainAscii(static_cast<std::make_unsigned_t<Char>>(c))) return false;
  }
  return true;
}

}  // namespace

std::string CleanText(std::u16string_view text) {
  if (AllPlainAscii(text)) return std::string(text.begin(), text.end());
  std::u16string clean(text);
  for (size_t i = 0; i < clean.size(); ++i) {
    // Replacement is in place, one unit for one, so the length never changes. A valid surrogate
    // pair is stepped over whole; a lone half becomes U+FFFD, which gives the UTF-8 conversion
    // well-formed input.
    char16_t& c = clean[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < clean.size() && clean[i + 1] >= 0xDC00 && clean[i + 1] <= 0xDFFF) {
      ++i;  // a pair stays
    } else if (!IsXmlChar(c) || (c >= 0xD800 && c <= 0xDFFF)) {
      c = 0xFFFD;
    }
  }
  return platform::Utf16ToUtf8(clean);
}

std::string DeviceText(std::string_view bytes) {
  if (AllPlainAscii(bytes)) return std::string(bytes);
  return CleanText(platform::AnsiToWide(bytes));
}

}  // namespace quorvel::exporter
