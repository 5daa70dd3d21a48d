// Building one chapter's content stream code by code: the caption,
// paragraphs, text, the display codes the line layout reads (styles,
// colours, alignment, indents, rules, bullets, automatic numbers, line
// breaks), capitalisation codes, links, link targets and picture anchors.
//
// The builder writes bytes exactly as the content parser expects them for
// the title's format and refuses (MakerError) what the parser would read
// differently from what was meant:
// - text holds bytes 0x20-0xFF only (smaller bytes are codes);
// - the caption comes first, before any paragraph;
// - link and target fields hold bytes 0x20-0xFF; target names and labels
//   at most 32 bytes, a link's chapter field is empty, digits, or a sign
//   and digits; kind digits and labels exist in format 4 only;
// - a link or target must not start while capitalisation (\x05 or \x06)
//   may still act on the bytes that follow, which would change its fields.
//
// The reader drops a chapter's first paragraph code; the builder writes one
// before the first byte of content (as MakeChapterStream does), so that
// every Paragraph() call starts a paragraph the reader keeps.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::maker {

inline constexpr uint8_t kLinkKindNote = 0;
inline constexpr uint8_t kLinkKindChapter = 1;       // inside the current chapter
inline constexpr uint8_t kLinkKindOtherChapter = 2;  // another chapter, of this or another title
inline constexpr uint8_t kLinkKindWeb = 3;

inline constexpr uint8_t kAnchorKindImage = 0;
inline constexpr uint8_t kAnchorKindTable = 1;
inline constexpr uint16_t kMaxAnchorNumber = 999;

inline constexpr size_t kMaxTargetName = 32;  // target names and labels, link target names
inline constexpr size_t kMaxLinkTitle = 1024;  // a link's target title or web address

enum class Alignment { kLeft, kCentre, kRight };

// Horizontal rules: one or two lines, across the width, across its middle
// third or across its middle half.
enum class RuleKind : uint8_t {
  kFull = 0xDD,
  kThird = 0xDE,
  kHalf = 0xDF,
  kDoubleFull = 0xE0,
  kDoubleThird = 0xE1,
  kDoubleHalf = 0xE2,
};

// One link as the stream stores it.
struct LinkSpec {
  std::string text;     // shown, bytes 0x20-0xFF, not empty
  std::string title;    // target title: name, "#" + title ID, empty = this title; kind 3: the address
  std::string chapter;  // "" (none), "5" (1-based chapter number), "+1" / "-2" (relative)
  std::string target;   // name of a target in the target chapter; empty = none
  // Format 4: the kind digit, 0-9. When not given it is chosen as the
  // reader of formats 0-3 would: 0 for text of asterisks only, 1 for the
  // current chapter (empty field, or "+0" / "-0"), otherwise 2. Formats 0-3
  // store no kind and refuse one.
  std::optional<uint8_t> kind;
};

// One named link target.
struct TargetSpec {
  std::string name;   // what links refer to, bytes 0x20-0xFF, at most 32
  std::string label;  // format 4: shown in lists of targets, at most 32
  uint8_t kind = 0;   // format 4: the kind digit, 0-9
};

class ContentBuilder {
 public:
  // format: the title's format, 0-4 (format 4 stores kind digits).
  explicit ContentBuilder(int format);

  // The chapter caption (bytes 0x20-0xFF; the reader keeps 32). Only
  // before anything else.
  ContentBuilder& Caption(std::string_view caption);
  // Starts a paragraph (0x02).
  ContentBuilder& Paragraph();
  // Bytes 0x20-0xFF.
  ContentBuilder& Text(std::string_view text);

  // Style codes: add bold, italic, underline, reverse; Plain clears all four.
  ContentBuilder& Bold();
  ContentBuilder& Italic();
  ContentBuilder& Underline();
  ContentBuilder& Reverse();
  ContentBuilder& Plain();
  // Text colour as 0xRRGGBB (written as six hex digits, red first).
  ContentBuilder& Colour(uint32_t rgb);
  ContentBuilder& DefaultColour();
  ContentBuilder& Align(Alignment alignment);
  // Indent start: percent of the width, 1-50; with hanging the block's
  // first line keeps the full width (stored as 50 + percent, percent 1-77).
  // Layout starts a new line (not a new paragraph) at an indent start.
  ContentBuilder& IndentStart(int percent, bool hanging = false);
  ContentBuilder& IndentEnd();
  // A rule: ends the paragraph with a line that shows the rule.
  ContentBuilder& Rule(RuleKind kind = RuleKind::kFull);
  ContentBuilder& Bullet();          // 0x95
  ContentBuilder& Number();          // 0x18, numbered 1, 2, ... by the reader
  ContentBuilder& LineBreak();       // 0x0D
  ContentBuilder& CapitaliseNext();  // 0x05: the next letter
  ContentBuilder& Capitals();        // 0x06: letters up to the next space or hyphen

  ContentBuilder& Link(const LinkSpec& link);
  ContentBuilder& Target(const TargetSpec& target);
  // A picture anchor: record `number` (0-999) of the title's picture file,
  // shown as an icon; kind 0 is an image (opened fitted to the viewer),
  // 1-9 a table (opened at actual size). Written as 0x16, the number's
  // three digits, the kind digit, 0x16.
  ContentBuilder& Anchor(uint16_t number, uint8_t kind = kAnchorKindImage);

  // The stream so far, without an end code.
  const std::string& Stream() const { return stream_; }
  // The stream with its end code; the builder is spent afterwards.
  std::string Finish();

  int Format() const { return format_; }

 private:
  void Start();
  void Code(uint8_t code);
  void Ordinary(std::string_view bytes);
  void CheckFree(const char* what) const;

  int format_;
  std::string stream_;
  bool started_ = false;
  bool finished_ = false;
  bool capitaliseNext_ = false;
  bool capitals_ = false;
};

// The kind digit a format 4 link gets when none is given (see LinkSpec).
uint8_t DefaultLinkKind(const LinkSpec& link);

}  // namespace quorvel::maker
