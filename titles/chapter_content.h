// One decoded chapter: its display text, links, link targets and the
// markers of its annotations.
//
// DecodeChapter fills a CChapterContent and hands it to the caller, who owns
// it. All offsets it holds are display positions: byte offsets into the text
// as loaded, one 0x07 marker byte included per annotation. The text is at
// most kMaxTextLength bytes and is always followed by a zero byte.
//
// What layout adds to a chapter (line and paragraph tables, picture
// anchors, style fonts) is kept by the reading view beside it
// (view/render/chapter_layout.h).
//
// Not thread-safe; one owner at a time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>


namespace quorvel {

// One hyperlink of a chapter. Text fields hold one character per byte.
struct CLinkRec {
  // 0 note link (text only asterisks), 1 inside the current chapter, 2 to
  // another chapter, 3 web address; titles of format 4 store the kind
  // digit's value.
  uint8_t kind = 0;
  std::string targetTitle;  // title name, "#" + title ID, empty = this title; kind 3: the address
  int16_t targetChapter = 0;  // 1-based chapter number; 0 = the current chapter
  std::string targetName;   // name of a CTargetRec in the target chapter, at most 32 bytes
  uint32_t textOffset = 0;  // display position of the first byte of the link text
  uint8_t length = 0;       // bytes of link text the parser counted (mod 256)

  bool operator==(const CLinkRec&) const = default;
};

// One named link target of a chapter. Text fields hold one character per byte.
struct CTargetRec {
  uint8_t kind = 0;         // the kind digit's value (format 4), else 0
  std::string label;        // shown in lists of targets (format 4), at most 32 bytes
  std::string name;         // the name links refer to, at most 32 bytes
  uint32_t textOffset = 0;  // display position of the text after the target

  bool operator==(const CTargetRec&) const = default;
};

// Whether two link target names are the same name: ASCII letters match
// without regard to case, every other byte only itself.
inline bool SameTargetName(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
           return lower(x) == lower(y);
         });
}

class CChapterContent {
 public:
  static constexpr size_t kTextStep = 16384;     // the buffer grows in these steps
  static constexpr size_t kMaxTextLength = 65535;  // markers included, zero excluded
  static constexpr uint8_t kMarkerByte = 0x07;

  // Allocates the first kTextStep bytes of the text buffer (throws
  // std::bad_alloc when it cannot).
  CChapterContent();

  // ---- text ----
  // The text, followed by a zero byte at TextLength().
  const uint8_t* Text() const { return text_.data(); }
  size_t TextLength() const { return length_; }
  std::string_view TextView() const {
    return {reinterpret_cast<const char*>(text_.data()), length_};
  }
  // Bytes allocated for the text: a multiple of kTextStep, more than TextLength().
  size_t TextCapacity() const { return text_.size(); }
  // How many more bytes the text can take before it reaches kMaxTextLength.
  size_t TextRoom() const { return kMaxTextLength - length_; }
  // Appends n bytes, growing the buffer in kTextStep steps. Returns false,
  // changing nothing, when the text would pass kMaxTextLength. Throws
  // std::bad_alloc when the buffer cannot grow.
  bool AppendText(const uint8_t* bytes, size_t n);
  bool AppendByte(uint8_t b) { return AppendText(&b, 1); }
  // AppendText for a run of n <= kRunBlock bytes of which kRunBlock may be
  // read (a decoded phrase): copies the whole block when the buffer has
  // room for it, which leaves bytes of no meaning after the zero byte.
  static constexpr size_t kRunBlock = 64;
  bool AppendRun(const uint8_t* bytes, size_t n) {
    if (length_ + kRunBlock >= text_.size() || n > TextRoom()) return AppendText(bytes, n);
    std::memcpy(text_.data() + length_, bytes, kRunBlock);
    length_ += n;
    text_[length_] = 0;
    return true;
  }
  // Filling the text in place: bytes written from TextEnd() on, below
  // TextCapacity(), become text with SetTextEnd(end), which puts the zero
  // byte at end (the text must stay within kMaxTextLength).
  uint8_t* TextEnd() { return text_.data() + length_; }
  void SetTextEnd(const uint8_t* end) {
    length_ = static_cast<size_t>(end - text_.data());
    text_[length_] = 0;
  }
  // Replaces the byte at pos (pos < TextLength()).
  void SetTextByte(size_t pos, uint8_t b);

  // Inserts the annotation marker 0x07 for annotation `id` at display
  // position pos (pos <= TextLength()): the text from pos on moves up one
  // byte, every link, target and earlier marker at pos or later moves with
  // it, and (id, pos) is appended to the marker arrays. Returns false,
  // changing nothing, when the text is already kMaxTextLength bytes long.
  bool InsertMarker(size_t pos, uint32_t id);

  // Frees the text buffer; HasText() is false afterwards.
  void FreeText() {
    std::vector<uint8_t>().swap(text_);
    length_ = 0;
  }
  bool HasText() const { return !text_.empty(); }

  // ---- filled by DecodeChapter ----
  uint16_t chapterNumber = 0;           // chapter index + 1
  std::vector<CTargetRec> targets;      // in stream order
  std::vector<CLinkRec> links;          // in stream order, so by text offset
  std::vector<uint32_t> annotationIds;  // one per marker, in insertion order
  std::vector<uint16_t> markerOffsets;  // display positions of the markers, same order

 private:
  void Reserve(size_t length);

  std::vector<uint8_t> text_;  // size() is the allocated capacity
  size_t length_ = 0;
};

}  // namespace quorvel
