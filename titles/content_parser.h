// The content parser: turns a chapter's content stream into its display
// text, links and link targets.
//
// DecompressChapter hands the parser every byte of the stream. Structure
// codes are acted on: 0x01 caption delimiter, 0x03 end of chapter, 0x05
// capitalise the next letter, 0x06 capitals on, 0x10 link delimiter, 0x11
// target delimiter, 0x18 automatic number, and the first 0x02 of a chapter
// is dropped. 0x0E and 0x1F are copied with their parameter byte; every
// other byte is copied unchanged. Links get bold-underline codes around
// their text (web addresses blue as well); a link whose target title the
// ITitleLookup does not know is dropped, its text left plain behind two
// spaces.
//
// Limits, all safe for any stream:
// - The text stops at CChapterContent::kMaxTextLength bytes: when a byte,
//   or a group the parser writes together (a code with its parameter, the
//   link style codes with the link's first byte, a number), would pass it,
//   the chapter ends there as if the end code had come (TextLimitReached).
// - The caption keeps its first 32 bytes of 0x20 and above; target names,
//   labels and link target names their first 32 bytes; a link's target
//   title its first kMaxTargetTitle bytes and its target chapter field its
//   first kMaxTargetChapter bytes. Later bytes are dropped.
// - A link or target still open when the chapter ends is dropped.
// - A link with empty text records the text position where it started;
//   its bold-underline codes are never written.
//
// Put takes the stream a byte at a time; PutRun takes a phrase at a time
// (the phrase decoder's whole-phrase sink) with the same result, copying
// plain text between codes in one piece; Plain and EndPlain let the
// title's phrase decoder copy phrases without codes straight into the text
// or the field being read (PhraseTextSink), again with the same result.
//
// One parser decodes one chapter; not thread-safe.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "titles/chapter_content.h"
#include "titles/content_sink.h"
#include "titles/phrase_decoder.h"
#include "titles/title_features.h"
#include "titles/title_lookup.h"

namespace quorvel {

class ContentParser final : public IContentSink {
 public:
  static constexpr size_t kMaxCaption = 32;
  static constexpr size_t kMaxName = 32;
  static constexpr size_t kMaxTargetTitle = 1024;
  static constexpr size_t kMaxTargetChapter = 32;

  // Parses into content (which must be empty) the stream of chapter index
  // chapterIndex of a title with `features` (kind digits in links and
  // targets when it has link kinds). lookup is asked once per link with a target title; both must
  // outlive the parser. Throws std::bad_alloc when its field buffers cannot
  // be allocated.
  ContentParser(CChapterContent& content, const TitleFeatures& features, uint16_t chapterIndex, ITitleLookup& lookup);
  ContentParser(const ContentParser&) = delete;
  ContentParser& operator=(const ContentParser&) = delete;

  // Takes one byte; true once the chapter has ended (at its end code or at
  // the text limit). Bytes after the end are ignored.
  bool Put(uint8_t c) override {
    const bool ended = Step(c);
    UpdateInto();
    return ended;
  }
  // Takes n bytes (n < kRunReadable), as n calls of Put would; true once
  // the chapter has ended. bytes[0 .. kRunReadable) must be readable, as
  // the phrase decoder guarantees (titles/phrase_decoder.h).
  bool PutRun(const uint8_t* bytes, size_t n) {
    // Most phrases are plain text: copied as one block.
    if (into_ == Into::kText && !HasControlByte(bytes, n) && content_.AppendRun(bytes, n)) return false;
    return PutRunSlow(bytes, n);
  }

  // The decoder's plain copies (titles/phrase_decoder.h), for phrases
  // without codes the parser acts on: open while the parser copies such
  // bytes as they are into the text (up to where a phrase still fits the
  // text's limit, and a block the buffer) or into a link's or target's
  // field (up to the field's limit).
  PlainWindow Plain() {
    const uint32_t refuse = PhraseDecoder::kHoldsCode | (firstParagraphEnd_ ? PhraseDecoder::kHoldsParagraphEnd : 0);
    if (into_ == Into::kText) {
      const size_t end = std::min(content_.TextCapacity() - kRunReadable, CChapterContent::kMaxTextLength);
      return {content_.TextEnd(), reinterpret_cast<uintptr_t>(content_.Text() + end), refuse};
    }
    if (into_ == Into::kField) return {field_->End(), reinterpret_cast<uintptr_t>(field_->Limit()), refuse};
    return {content_.TextEnd(), 0, 0};
  }
  void EndPlain(const uint8_t* pos) {
    if (into_ == Into::kText) {
      content_.SetTextEnd(pos);
    } else if (into_ == Into::kField) {
      field_->SetEnd(pos);
    }
  }

  bool Ended() const { return ended_; }
  bool TextLimitReached() const { return limitReached_; }
  // Whether a caption has been closed by its second 0x01.
  bool HasCaption() const { return hasCaption_; }
  // The caption as of its last closing 0x01, one character per byte.
  const std::string& Caption() const { return caption_; }

 private:
  // A link's or target's field: keeps its first `limit` bytes, and has room
  // for a block after them for the decoder's plain copies.
  class Field {
   public:
    explicit Field(size_t limit) : bytes_(limit + kRunReadable), limit_(limit) {}
    std::string_view View() const { return {reinterpret_cast<const char*>(bytes_.data()), size_}; }
    std::string String() const { return std::string(View()); }
    void Clear() { size_ = 0; }
    void Append(const uint8_t* bytes, size_t n) {
      n = std::min(n, limit_ - size_);
      std::memcpy(bytes_.data() + size_, bytes, n);
      size_ += n;
    }
    void Append(uint8_t c) {
      if (size_ < limit_) bytes_[size_++] = c;
    }
    uint8_t* End() { return bytes_.data() + size_; }
    const uint8_t* Limit() const { return bytes_.data() + limit_; }
    void SetEnd(const uint8_t* end) { size_ = static_cast<size_t>(end - bytes_.data()); }

   private:
    std::vector<uint8_t> bytes_;
    size_t size_ = 0;
    size_t limit_;
  };

  // Where the parser puts ordinary bytes (neither codes it acts on nor
  // changed by capitalisation): one by one through Step, as they are into
  // the text, into the text as a link's text, or into field_.
  enum class Into : uint8_t { kStep, kText, kLinkText, kField };
  void UpdateInto();

  // Whether bytes[0 .. n) hold a byte below 0x20 (reads whole 8-byte
  // words of the kRunReadable bytes).
  static bool HasControlByte(const uint8_t* bytes, size_t n) {
    constexpr uint64_t kSpaces = 0x2020202020202020ull;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    if constexpr (std::endian::native != std::endian::little) {
      for (size_t i = 0; i < n; ++i) {
        if (bytes[i] < 0x20) return true;
      }
      return false;
    }
    for (size_t i = 0; i < n; i += 8) {
      uint64_t w;
      std::memcpy(&w, bytes + i, 8);
      // Bit 7 of each byte below 0x20 (bytes above the lowest such byte
      // may be marked too); the bytes past n are masked off.
      uint64_t below = (w - kSpaces) & ~w & kHigh;
      if (n - i < 8) below &= (uint64_t{1} << (8 * (n - i))) - 1;
      if (below) return true;
    }
    return false;
  }
  bool Step(uint8_t c);
  bool PutRunSlow(const uint8_t* bytes, size_t n);
  uint8_t ApplyCase(uint8_t c);
  void PutOrdinary(uint8_t c);
  void PutLinkText(uint8_t c);
  void OnLinkDelimiter();
  void OnTargetDelimiter();
  void FinishLink();
  // Appends bytes to the text; at the limit ends the chapter and returns false.
  bool Write(const uint8_t* bytes, size_t n) {
    if (!HasRoom(n)) return false;
    AppendText(bytes, n);
    return true;
  }
  bool Write(uint8_t b) { return Write(&b, 1); }
  // Appends bytes for which there is room.
  void AppendText(const uint8_t* bytes, size_t n) {
    if (content_.TextLength() + n < content_.TextCapacity()) {
      uint8_t* end = content_.TextEnd();
      std::memcpy(end, bytes, n);
      content_.SetTextEnd(end + n);
    } else {
      content_.AppendText(bytes, n);
    }
  }
  bool HasRoom(size_t n) { return n <= content_.TextRoom() || LimitReached(); }
  bool LimitReached();

  CChapterContent& content_;
  ITitleLookup& lookup_;
  const bool kindDigits_;
  const int32_t chapterNumber_;  // chapter index + 1

  Into into_ = Into::kText;  // as of the last byte taken
  Field* field_ = nullptr;   // for Into::kField
  bool ended_ = false;
  bool limitReached_ = false;
  bool literalNext_ = false;
  bool captionMode_ = false;
  bool hasCaption_ = false;
  std::string captionBuffer_;
  std::string caption_;
  bool capitaliseNext_ = false;
  bool capitals_ = false;
  bool firstParagraphEnd_ = true;
  uint8_t counter_ = 1;

  struct Link {
    int state = 0;  // 0 none, 1 text, 2 title, 3 chapter, 4 target name
    uint8_t kind = 0;
    uint8_t textCount = 0;
    bool startPending = false;
    bool onlyAsterisks = false;
    bool kindPending = false;
    uint32_t textOffset = 0;
    size_t stylePos = 0;  // where its 0x1A 0x1E were written
    bool styled = false;
  } link_;
  Field linkTitle_{kMaxTargetTitle};
  Field linkChapter_{kMaxTargetChapter};
  Field linkName_{kMaxName};

  struct Target {
    int state = 0;  // 0 none, 1 kind and label, 2 name
    uint8_t kind = 0;
    bool kindPending = false;
    uint32_t textOffset = 0;
  } target_;
  Field targetLabel_{kMaxName};
  Field targetName_{kMaxName};
};

}  // namespace quorvel
