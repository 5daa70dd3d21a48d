/*
 * Turns a chapter's byte stream into display text, links and targets in a CChapterContent. Step
 * takes one byte: codes change the state, while other bytes go through PutOrdinary to the caption,
 * the open target, the open link or the text, in that order of precedence. PutRunSlow takes many
 * bytes at once and relies on into_, which UpdateInto derives from the same state, so that a run
 * ends up where single steps would put it. A link or target is recorded only when its last
 * delimiter arrives.
 */
#include "titles/content_parser.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "titles/content_codes.h"

namespace quorvel {
namespace {

using namespace content_code;

// What the parser writes itself.
constexpr uint8_t kPlain = 0x19;
constexpr uint8_t kBoldUnderline[] = {0x1A, 0x1E};
constexpr uint8_t kBlue[] = {0x1F, 0x02, '0', '0', '0', '0', 'F', 'F'};
constexpr uint8_t kDefaultColour[] = {0x1F, 0x04};
constexpr uint8_t kWebKind = 3;

// Bytes past the limit are dropped silently; the parser carries on.
void AppendLimited(std::string& buffer, uint8_t c, size_t limit) {
  if (buffer.size() < limit) buffer += static_cast<char>(c);
}

// Reads a decimal number the way a C decimal conversion does: leading
// white space, an optional sign, digits up to the first non-digit. Values
// beyond the 32-bit range saturate.
int64_t ReadDecimal(std::string_view s, size_t pos) {
  while (pos < s.size() && (s[pos] == ' ' || (s[pos] >= '\t' && s[pos] <= '\r'))) ++pos;
  bool negative = false;
  if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) negative = s[pos++] == '-';
  int64_t value = 0;
  for (; pos < s.size() && s[pos] >= '0' && s[pos] <= '9'; ++pos) {
    value = value * 10 + (s[pos] - '0');
    // Stopping one past the 32-bit maximum keeps long digit strings from overflowing, and still
    // lets a negative one reach -2147483648 exactly; a positive one is clamped to 2147483647
    // below.
    if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max() + int64_t{1};
  }
  if (negative) value = -value;
  return std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                             std::numeric_limits<int32_t>::max());
}

}  // namespace

ContentParser::ContentParser(CChapterContent& content, const TitleFeatures& features, uint16_t chapterIndex,
                             ITitleLookup& lookup)
    : content_(content),
      lookup_(lookup),
      kindDigits_(features.linkKinds),
      chapterNumber_(static_cast<int32_t>(chapterIndex) + 1) {}

// Sets both flags, so a chapter cut off by the limit can be told from one closed by kEnd, which
// sets ended_ alone.
bool ContentParser::LimitReached() {
  ended_ = true;
  limitReached_ = true;
  return false;
}

bool ContentParser::Step(uint8_t c) {
  if (ended_) return true;
  // A parameter byte is written unexamined: a parameter of 0x03 must not end the chapter, nor one
  // of 0x10 open a link.
  if (literalNext_) {
    literalNext_ = false;
    Write(c);
    return ended_;
  }
  switch (c) {
    case kCaption:
      if (captionMode_) {
        captionMode_ = false;
        caption_ = captionBuffer_;
        hasCaption_ = true;
      } else {
        captionMode_ = true;
      }
      break;
    case kEnd:
      capitals_ = false;
      ended_ = true;
      break;
    case kCapitaliseNext:
      capitals_ = false;
      capitaliseNext_ = true;
      break;
    case kCapitalsOn:
      capitals_ = true;
      break;
    case kParamCode:
    case kColourCode:
      // The code and its parameter stay together.
      if (HasRoom(2)) {
        Write(c);
        literalNext_ = true;
      }
      break;
    case kNumber: {
      capitals_ = false;
      const uint8_t number[] = {kNumber, counter_};
      // The number is used up only if it was really written.
      if (Write(number, 2)) ++counter_;
      break;
    }
    case kLink:
      OnLinkDelimiter();
      break;
    case kTarget:
      OnTargetDelimiter();
      break;
    default:
      PutOrdinary(c);
      break;
  }
  return ended_;
}

// CChapterContent::AppendRun may read a whole kRunBlock however short the run is, so the two sizes
// have to agree.
static_assert(CChapterContent::kRunBlock == kRunReadable);

// Picks the place where ordinary bytes can go in bulk. kStep is the fallback while the next byte
// needs individual treatment: a parameter, a caption, a case change, a kind digit or the first
// byte of a link. Call it after each Step that may have changed that state, or the next run goes
// to the wrong place.
void ContentParser::UpdateInto() {
  into_ = Into::kStep;
  if (ended_ || literalNext_ || captionMode_ || capitals_ || capitaliseNext_) return;
  if (target_.state == 2) {
    into_ = Into::kField;
    field_ = &targetName_;
  } else if (target_.state == 1) {
    if (!target_.kindPending) {
      into_ = Into::kField;
      field_ = &targetLabel_;
    }
  } else if (link_.state == 0) {
    into_ = Into::kText;
  } else if (link_.state == 1) {
    if (!link_.kindPending && !link_.startPending) into_ = Into::kLinkText;
  } else {
    into_ = Into::kField;
    field_ = link_.state == 2 ? &linkTitle_ : link_.state == 3 ? &linkChapter_ : &linkName_;
  }
}

// Alternates between a run of ordinary bytes, moved in one piece, and the single code that ends
// it, which goes to Step. Paragraph ends count as codes here, so Step still gets to drop the
// chapter's first one.
bool ContentParser::PutRunSlow(const uint8_t* bytes, size_t n) {
  // into_ is kept up to date after every step.
  size_t i = 0;
  while (i < n && !ended_) {
    if (into_ == Into::kStep) {
      Step(bytes[i++]);
      UpdateInto();
      continue;
    }
    // The ordinary bytes up to the next code go in one piece.
    size_t j = i;
    while (j < n && (bytes[j] >= 0x20 || !(kActedOn >> bytes[j] & 1))) ++j;
    if (into_ == Into::kField) {
      field_->Append(bytes + i, j - i);
    } else if (j - i > content_.TextRoom()) {
      // Byte by byte up to the limit, so the chapter ends where Put ends it.
      while (i < j && !ended_) Step(bytes[i++]);
      UpdateInto();
      continue;
    } else {
      if (into_ == Into::kLinkText) {
        // Wraps modulo 256, just as the byte-by-byte count in PutLinkText does.
        link_.textCount = static_cast<uint8_t>(link_.textCount + (j - i));
        for (size_t k = i; k < j && link_.onlyAsterisks; ++k) {
          if (bytes[k] >= 0x20 && bytes[k] != '*') link_.onlyAsterisks = false;
        }
      }
      AppendText(bytes + i, j - i);
    }
    i = j;
    if (i < n) {
      Step(bytes[i++]);
      UpdateInto();
    }
  }
  return ended_;
}

// Capitals last until a space or hyphen, so kCapitalsOn before "new york" gives "NEW york".
// kCapitaliseNext is used up by the next byte even if that is not a letter. Only ASCII letters
// change.
uint8_t ContentParser::ApplyCase(uint8_t c) {
  if (c == ' ' || c == '-') capitals_ = false;
  if ((capitaliseNext_ || capitals_) && c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 0x20);
  capitaliseNext_ = false;
  return c;
}

void ContentParser::PutOrdinary(uint8_t c) {
  if (captionMode_) {
    c = ApplyCase(c);
    // Control bytes are left out of captions, and a paragraph end here does not count as the
    // chapter's first.
    if (c >= 0x20) AppendLimited(captionBuffer_, c, kMaxCaption);
    return;
  }
  if (c == kParagraphEnd) {
    if (firstParagraphEnd_) {
      firstParagraphEnd_ = false;
      return;
    }
    capitals_ = false;
  }
  c = ApplyCase(c);

  // The target is tested before the link, so a target opened inside link text takes its own bytes
  // and the link resumes afterwards.
  if (target_.state == 1) {
    if (target_.kindPending) {
      target_.kind = static_cast<uint8_t>(c - '0');
      target_.kindPending = false;
    } else {
      targetLabel_.Append(c);
    }
    return;
  }
  if (target_.state == 2) {
    targetName_.Append(c);
    return;
  }
  switch (link_.state) {
    case 0:
    case 1:
      PutLinkText(c);
      break;
    case 2:
      linkTitle_.Append(c);
      break;
    case 3:
      linkChapter_.Append(c);
      break;
    default:
      linkName_.Append(c);
      break;
  }
}

// Writes a byte of plain text or link text. The kind digit is consumed here without reaching the
// text or the count, and the style codes wait for the first byte after it.
void ContentParser::PutLinkText(uint8_t c) {
  if (link_.kindPending) {
    link_.kind = static_cast<uint8_t>(c - '0');
    link_.kindPending = false;
    return;
  }
  if (link_.state == 1) ++link_.textCount;
  if (link_.startPending) {
    bool web = link_.kind == kWebKind;
    // The style codes go in only together with the link's first byte.
    if (!HasRoom(sizeof kBoldUnderline + (web ? sizeof kBlue : 0) + 1)) return;
    link_.startPending = false;
    // FinishLink needs this position if it has to blank the style codes.
    link_.stylePos = content_.TextLength();
    link_.styled = true;
    Write(kBoldUnderline, sizeof kBoldUnderline);
    if (web) Write(kBlue, sizeof kBlue);
    // Taken after the style codes, so it names the link text itself: with 100 bytes of text before
    // the link, 102, or 110 for a web link.
    link_.textOffset = static_cast<uint32_t>(content_.TextLength());
  }
  if (c >= 0x20 && c != '*') link_.onlyAsterisks = false;
  Write(c);
}

// Five delimiters make up a link: they enclose and separate its text, title, chapter and name.
// States 1 to 4 stand for the field being read, and the fifth delimiter records the link and
// returns to state 0.
void ContentParser::OnLinkDelimiter() {
  switch (link_.state) {
    case 0:
      link_ = Link{};
      linkTitle_.Clear();
      linkChapter_.Clear();
      linkName_.Clear();
      link_.state = 1;
      link_.startPending = true;
      link_.onlyAsterisks = true;
      link_.kindPending = kindDigits_;
      // Provisional; it stands only if the link turns out to have no text.
      link_.textOffset = static_cast<uint32_t>(content_.TextLength());
      break;
    case 1: {
      bool web = link_.kind == kWebKind;
      if (!HasRoom(1 + (web ? sizeof kDefaultColour : 0))) return;
      Write(kPlain);
      if (web) Write(kDefaultColour, sizeof kDefaultColour);
      // A link without text leaves nothing pending for the bytes after it.
      link_.startPending = false;
      link_.kindPending = false;
      link_.state = 2;
      break;
    }
    case 2:
    case 3:
      ++link_.state;
      break;
    default:
      FinishLink();
      link_.state = 0;
      break;
  }
}

void ContentParser::FinishLink() {
  const std::string_view title = linkTitle_.View();
  const std::string_view chapter = linkChapter_.View();
  // An empty title means this title, and for a web link the field holds an address, so neither is
  // looked up.
  if (!title.empty() && link_.kind != kWebKind && !lookup_.IsInstalled(title)) {
    // The target title is not installed: the link text stays, in plain
    // style, behind two spaces in place of its style codes.
    if (link_.styled) {
      // Overwriting in place keeps the text length, so offsets recorded since then stay right. No
      // link record is added.
      content_.SetTextByte(link_.stylePos, ' ');
      content_.SetTextByte(link_.stylePos + 1, ' ');
    }
    return;
  }
  int64_t value = 0;
  // A sign makes the number relative: in chapter 5, "+2" gives 7 and "-2" gives 3.
  if (!chapter.empty() && chapter[0] == '+') {
    value = chapterNumber_ + ReadDecimal(chapter, 1);
  } else if (!chapter.empty() && chapter[0] == '-') {
    value = chapterNumber_ - ReadDecimal(chapter, 1);
  } else {
    value = ReadDecimal(chapter, 0);
  }
  // Without kind digits the kind follows from the content. Asterisks win over the chapter number,
  // and a link without text counts as asterisks only.
  if (!kindDigits_) {
    if (link_.onlyAsterisks) {
      link_.kind = 0;
    } else if (chapter.empty() || value == chapterNumber_) {
      link_.kind = 1;
    } else {
      link_.kind = 2;
    }
  }
  CLinkRec rec;
  rec.kind = link_.kind;
  rec.targetTitle = std::string(title);
  // Keeps the low 16 bits: 70000 becomes 4464.
  rec.targetChapter = static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
  rec.targetName = linkName_.String();
  rec.textOffset = link_.textOffset;
  rec.length = link_.textCount;
  content_.links.push_back(std::move(rec));
}

// With kind digits a target has three delimiters, around kind and label and then the name; without
// them it has two, around the name alone.
void ContentParser::OnTargetDelimiter() {
  switch (target_.state) {
    case 0:
      target_ = Target{};
      targetLabel_.Clear();
      targetName_.Clear();
      // Label and name bytes go to their own buffers, not the text, so the position at the opening
      // delimiter also serves for the text after the target.
      target_.textOffset = static_cast<uint32_t>(content_.TextLength());
      if (kindDigits_) {
        target_.state = 1;
        target_.kindPending = true;
      } else {
        target_.state = 2;
      }
      break;
    case 1:
      target_.state = 2;
      break;
    default:
      content_.targets.push_back(
          CTargetRec{target_.kind, targetLabel_.String(), targetName_.String(), target_.textOffset});
      target_.state = 0;
      break;
  }
}

}  // namespace quorvel
