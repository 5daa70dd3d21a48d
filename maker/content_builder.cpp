/*
 * Builds the byte stream of one chapter, in which control bytes below 0x20 introduce the markup.
 * An optional caption comes first, then the content, then Finish, which hands over the string and
 * closes the builder. Content goes through Code or Ordinary, and both call Start for the opening
 * paragraph mark. Two flags track capitalisation still in effect, so that links, targets and
 * anchors can be refused while it lasts. Invalid input throws MakerError.
 */
#include "maker/content_builder.h"

#include "maker/maker_error.h"

namespace quorvel::maker {
namespace {

constexpr char kCaptionDelimiter = '\x01';
constexpr char kParagraph = '\x02';
constexpr char kEnd = '\x03';
constexpr char kCapNext = '\x05';
constexpr char kCapsOn = '\x06';
constexpr char kLineBreak = '\x0D';
constexpr char kParamCode = '\x0E';
constexpr char kLinkDelimiter = '\x10';
constexpr char kTargetDelimiter = '\x11';
constexpr char kRule = '\x12';
constexpr char kAnchorCode = '\x16';
constexpr char kNumberCode = '\x18';
constexpr char kPlain = '\x19';
constexpr char kColourCode = '\x1F';
constexpr uint8_t kIndentEndParam = 0x99;

void CheckBytes(std::string_view bytes, const char* what) {
  for (char c : bytes) {
    // A control byte inside caller text would act as markup. The cast matters where char is
    // signed: byte 0xE9 would compare as negative and be refused too.
    if (static_cast<uint8_t>(c) < 0x20) {
      throw MakerError(std::string(what) + " \"" + std::string(bytes) + "\" holds a byte below 0x20");
    }
  }
}

// A link or target field: ordinary bytes, at most max of them.
void CheckField(std::string_view bytes, size_t max, const char* what) {
  CheckBytes(bytes, what);
  if (bytes.size() > max) {
    throw MakerError(std::string(what) + " \"" + std::string(bytes) + "\" is longer than " + std::to_string(max) +
                     " bytes");
  }
}

bool IsDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

void CheckChapterField(std::string_view field) {
  if (field.empty()) return;
  // The sign does not count towards the five digits: "+12345" passes, while "123456" and a lone
  // "+" do not. An empty field has already been accepted.
  const std::string_view digits = (field[0] == '+' || field[0] == '-') ? field.substr(1) : field;
  if (!IsDigits(digits) || digits.size() > 5) {
    throw MakerError("link chapter \"" + std::string(field) + "\" is not a chapter number or a signed offset");
  }
}

void CheckKind(uint8_t kind) {
  // A kind is stored as the single character '0' + kind, so 10 would come out as a colon.
  if (kind > 9) throw MakerError("kind " + std::to_string(kind) + " is not a digit 0-9");
}

char HexDigit(uint32_t v) { return "0123456789ABCDEF"[v & 0xF]; }

}  // namespace

// The asterisk test comes first, so "*" with chapter "+2" is still a note. For other text, an
// empty chapter or "+0" gives the chapter kind and "+1" the other-chapter kind.
uint8_t DefaultLinkKind(const LinkSpec& link) {
  if (link.text.find_first_not_of('*') == std::string::npos) return kLinkKindNote;
  if (link.chapter.empty() || link.chapter == "+0" || link.chapter == "-0") return kLinkKindChapter;
  return kLinkKindOtherChapter;
}

ContentBuilder::ContentBuilder(int format) : format_(format) {
  if (format < 0 || format > 4) throw MakerError("format " + std::to_string(format) + " is not 0-4");
}

void ContentBuilder::Start() {
  // Tested before started_, so content calls after Finish throw instead of appending to a string
  // that has been moved away.
  if (finished_) throw MakerError("the chapter stream is already finished");
  if (started_) return;
  started_ = true;
  stream_ += kParagraph;  // the one the reader drops
}

// Leaves both capitalisation flags alone, unlike Ordinary, so callers whose code changes them set
// the flags themselves.
void ContentBuilder::Code(uint8_t code) {
  Start();
  stream_ += static_cast<char>(code);
}

// Bytes the content parser applies its case rules to.
void ContentBuilder::Ordinary(std::string_view bytes) {
  Start();
  for (char c : bytes) {
    // A space or hyphen ends all-capitals mode, whereas the pending single capital is used up by
    // whichever byte comes first. After Capitals(), Text("AB") leaves the mode on and Text("AB ")
    // ends it.
    if (c == ' ' || c == '-') capitals_ = false;
    capitaliseNext_ = false;
  }
  stream_ += bytes;
}

void ContentBuilder::CheckFree(const char* what) const {
  // Either flag would carry over into the fields that follow, so the caller has to end the effect
  // first.
  if (capitaliseNext_ || capitals_) {
    throw MakerError(std::string(what) + " starts while capitalisation is still in effect (end it with a space first)");
  }
}

ContentBuilder& ContentBuilder::Caption(std::string_view caption) {
  if (started_ || finished_) throw MakerError("the caption must come before the chapter's content");
  CheckBytes(caption, "caption");
  stream_ += kCaptionDelimiter;
  stream_ += caption;
  stream_ += kCaptionDelimiter;
  return *this;
}

ContentBuilder& ContentBuilder::Paragraph() {
  // Start writes the first paragraph's mark, so a leading Paragraph() adds no second one:
  // Paragraph().Text("a") and Text("a") give the same stream.
  if (!started_) {
    Start();
    return *this;
  }
  // Ordinary ends this mode only at a space or hyphen, so a paragraph mark has to do it here.
  capitals_ = false;
  // A single char has no terminating zero, hence the explicit length of 1.
  Ordinary(std::string_view(&kParagraph, 1));
  return *this;
}

ContentBuilder& ContentBuilder::Text(std::string_view text) {
  CheckBytes(text, "text");
  Ordinary(text);
  return *this;
}

ContentBuilder& ContentBuilder::Bold() {
  Ordinary("\x1A");
  return *this;
}
ContentBuilder& ContentBuilder::Italic() {
  Ordinary("\x1B");
  return *this;
}
ContentBuilder& ContentBuilder::Underline() {
  Ordinary("\x1E");
  return *this;
}
ContentBuilder& ContentBuilder::Reverse() {
  Ordinary("\x1D");
  return *this;
}
ContentBuilder& ContentBuilder::Plain() {
  Ordinary(std::string_view(&kPlain, 1));
  return *this;
}

ContentBuilder& ContentBuilder::Colour(uint32_t rgb) {
  if (rgb > 0xFFFFFF) throw MakerError("colour " + std::to_string(rgb) + " is not 0xRRGGBB");
  Code(kColourCode);
  stream_ += '\x02';
  std::string digits;
  // Takes the highest four bits first, always giving six digits: 0x12AB0F becomes "12AB0F" and
  // 0xFF becomes "0000FF". Passing them through Ordinary means that they use up a pending
  // CapitaliseNext.
  for (int shift = 20; shift >= 0; shift -= 4) digits += HexDigit(rgb >> shift);
  Ordinary(digits);
  return *this;
}

ContentBuilder& ContentBuilder::DefaultColour() {
  Code(kColourCode);
  stream_ += '\x04';
  return *this;
}

ContentBuilder& ContentBuilder::Align(Alignment alignment) {
  // Indexed by the enum's value, so the values of Alignment must stay 0 to 2 in this table's
  // order.
  static constexpr char kCodes[] = {'\x13', '\x14', '\x15'};
  Ordinary(std::string_view(&kCodes[static_cast<int>(alignment)], 1));
  return *this;
}

ContentBuilder& ContentBuilder::IndentStart(int percent, bool hanging) {
  // Both indents share one parameter byte: plain ones take 1-50 and hanging ones 51-127, so a
  // hanging 10 percent is stored as 60. The limits keep the two ranges apart and below
  // kIndentEndParam.
  const int max = hanging ? 77 : 50;
  if (percent < 1 || percent > max) {
    throw MakerError(std::string(hanging ? "a hanging indent" : "an indent") + " is 1-" + std::to_string(max) +
                     " percent, not " + std::to_string(percent));
  }
  Code(kParamCode);
  stream_ += static_cast<char>(hanging ? 50 + percent : percent);
  return *this;
}

ContentBuilder& ContentBuilder::IndentEnd() {
  Code(kParamCode);
  stream_ += static_cast<char>(kIndentEndParam);
  return *this;
}

ContentBuilder& ContentBuilder::Rule(RuleKind kind) {
  const char bytes[] = {kRule, static_cast<char>(kind)};
  Ordinary(std::string_view(bytes, 2));
  return *this;
}

ContentBuilder& ContentBuilder::Bullet() {
  Ordinary("\x95");
  return *this;
}

ContentBuilder& ContentBuilder::Number() {
  capitals_ = false;
  Code(kNumberCode);
  return *this;
}

ContentBuilder& ContentBuilder::LineBreak() {
  Ordinary(std::string_view(&kLineBreak, 1));
  return *this;
}

ContentBuilder& ContentBuilder::CapitaliseNext() {
  Code(kCapNext);
  // A single pending capital replaces all-capitals mode.
  capitals_ = false;
  capitaliseNext_ = true;
  return *this;
}

ContentBuilder& ContentBuilder::Capitals() {
  Code(kCapsOn);
  capitals_ = true;
  return *this;
}

ContentBuilder& ContentBuilder::Link(const LinkSpec& link) {
  CheckFree("a link");
  if (link.text.empty()) throw MakerError("a link needs text");
  CheckBytes(link.text, "link text");
  CheckField(link.title, kMaxLinkTitle, "link title");
  CheckField(link.target, kMaxTargetName, "link target");
  CheckChapterField(link.chapter);
  Code(kLinkDelimiter);
  // Format 4 puts the kind digit directly before the text, so "See" with kind 2 is stored as
  // "2See". Other formats have no place for it, and an explicit kind is refused instead of being
  // dropped silently.
  if (format_ == 4) {
    const uint8_t kind = link.kind.value_or(DefaultLinkKind(link));
    CheckKind(kind);
    stream_ += static_cast<char>('0' + kind);
  } else if (link.kind) {
    throw MakerError("links of format " + std::to_string(format_) + " store no kind (format 4 does)");
  }
  stream_ += link.text;
  stream_ += kLinkDelimiter;
  stream_ += link.title;
  stream_ += kLinkDelimiter;
  stream_ += link.chapter;
  stream_ += kLinkDelimiter;
  stream_ += link.target;
  stream_ += kLinkDelimiter;
  // The link's fields are ordinary bytes to the case rules.
  capitals_ = false;
  capitaliseNext_ = false;
  return *this;
}

ContentBuilder& ContentBuilder::Target(const TargetSpec& target) {
  CheckFree("a link target");
  if (target.name.empty()) throw MakerError("a link target needs a name");
  CheckField(target.name, kMaxTargetName, "target name");
  CheckField(target.label, kMaxTargetName, "target label");
  CheckKind(target.kind);
  Code(kTargetDelimiter);
  // In format 4 the kind digit and label precede the name, and the label's delimiter is written
  // even when it is empty. Other formats hold the name alone, so a label or non-zero kind is an
  // error.
  if (format_ == 4) {
    stream_ += static_cast<char>('0' + target.kind);
    stream_ += target.label;
    stream_ += kTargetDelimiter;
  } else if (!target.label.empty() || target.kind != 0) {
    throw MakerError("link targets of format " + std::to_string(format_) + " have no label or kind (format 4 does)");
  }
  stream_ += target.name;
  stream_ += kTargetDelimiter;
  capitals_ = false;
  capitaliseNext_ = false;
  return *this;
}

ContentBuilder& ContentBuilder::Anchor(uint16_t number, uint8_t kind) {
  CheckFree("a picture anchor");
  if (number > kMaxAnchorNumber) throw MakerError("picture number " + std::to_string(number) + " is not 0-999");
  CheckKind(kind);
  Code(kAnchorCode);
  // Fixed width, three digits and then the kind: picture 7 of kind 2 is stored as "0072". The
  // range check above keeps the hundreds to one digit.
  stream_ += static_cast<char>('0' + number / 100);
  stream_ += static_cast<char>('0' + number / 10 % 10);
  stream_ += static_cast<char>('0' + number % 10);
  stream_ += static_cast<char>('0' + kind);
  stream_ += kAnchorCode;
  return *this;
}

// Moves the string out, so it works only once. It does not call Start: a chapter without content
// is just its caption, if any, and the end byte.
std::string ContentBuilder::Finish() {
  if (finished_) throw MakerError("the chapter stream is already finished");
  finished_ = true;
  stream_ += kEnd;
  return std::move(stream_);
}

}  // namespace quorvel::maker
