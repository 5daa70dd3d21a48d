// The content parser on raw content streams: display text, caption, case
// rules, numbering, links, targets and the limits.
#include "titles/content_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel {
namespace {

// Feeds short content streams to ContentParser a byte at a time and compares what it leaves
// behind. The parser writes text, links and targets straight into the content it is given, while
// Parse copies the caption and the two flags out before the parser goes away. In the streams 0x01
// encloses a caption, 0x02 ends a paragraph, 0x03 ends the chapter, 0x10 separates the fields of a
// link and 0x11 those of a target. Most tests are tables of such streams; the rest cover counters
// that wrap, the text limit, buffer growth and overlong fields.
struct Parsed {
  CChapterContent content;
  std::string caption;
  // True after the end code and also when the text limit stopped the parser.
  bool ended = false;
  bool limit = false;
};

// Feeds the stream byte by byte, stopping when the parser says the chapter
// ended, as the decompressor does.
void Parse(Parsed& out, const std::string& stream, int format = 2, uint16_t chapterIndex = 4,
           ITitleLookup* lookup = nullptr) {
  // Knows no titles, so a link whose title has to be looked up is dropped unless the test passes
  // its own lookup.
  TitleListLookup none;
  ContentParser parser(out.content, TitleFeatures::Of(format), chapterIndex, lookup ? *lookup : none);
  for (char c : stream) {
    if (parser.Put(static_cast<uint8_t>(c))) break;
  }
  out.caption = parser.Caption();
  out.ended = parser.Ended();
  out.limit = parser.TextLimitReached();
}

// Takes the length from the view, so a zero byte inside the text does not cut the comparison
// short.
std::string Text(const CChapterContent& c) { return std::string(c.TextView()); }

struct TextCase {
  const char* what;
  std::string stream;
  std::string text;
  std::string caption;
};

TEST(ContentParserTest, DisplayTextAndCaption) {
  // Needs the explicit length, since a plain "\0" literal would convert to a string without any
  // bytes.
  const std::string N("\0", 1);
  // The first 0x02 is dropped, so the case where a paragraph end stops capitals opens with one to
  // have the second copied. 0x05 lasts for one byte whatever that is: before 0x0D it is used up
  // and the following a stays small. After 0x06 it also ends the capitals, so "a", 0x05, "bc"
  // gives "ABc". 0x0E and 0x1F take the next byte as their parameter unread, which is why a 0x03
  // or 0x10 there neither ends the chapter nor opens a link.
  const TextCase cases[] = {
      {"caption, first paragraph end dropped", "\x01" "Chapter One\x01\x02Text\x03", "Text",
       "Chapter One"},
      {"later paragraph ends are copied", "\x02" "a\x02" "b\x02\x03", "a\x02" "b\x02", ""},
      {"capitals until a space", "\x06new york\x03", "NEW york", ""},
      {"capitals until a hyphen", "\x06" "ab-cd\x03", "AB-cd", ""},
      {"capitals until a copied paragraph end", "\x02\x06" "ab\x02" "cd\x03", "AB\x02" "cd", ""},
      {"capitals end at a number", "\x06" "a\x18" "b\x03", "A\x18\x01" "b", ""},
      {"capitals end at capitalise-next", "\x06" "a\x05" "bc\x03", "ABc", ""},
      {"capitalise next letter", "\x05x\x03", "X", ""},
      {"capitalise flag spent on a display code", "\x05\x0D" "a\x03", "\x0D" "a", ""},
      {"capitalise flag spent on a digit", "\x05" "1a\x03", "1a", ""},
      {"only a-z change", "\x06\xE9z\x03", "\xE9Z", ""},
      {"automatic numbers", "\x18\x18\x18\x03", "\x18\x01\x18\x02\x18\x03", ""},
      {"parameter codes copied, end code as parameter", "\x0E\x03" "a\x1F\x10" "b\x03",
       "\x0E\x03" "a\x1F\x10" "b", ""},
      {"display codes copied", "\x07\x0D\x12\x13\x14\x15\x16\x17\x19\x1A\x1B\x1C\x1D\x1E\x03",
       "\x07\x0D\x12\x13\x14\x15\x16\x17\x19\x1A\x1B\x1C\x1D\x1E", ""},
      {"a zero byte is copied", "a" + N + "b\x03", "a" + N + "b", ""},
      {"bytes after the end are not parsed", "ab\x03" "cd", "ab", ""},
      {"no end code: text so far", "abc", "abc", ""},
      {"caption is case-ruled and keeps bytes from 0x20", "\x01\x05" "a\x0D" "b\x01\x03", "", "Ab"},
      {"caption keeps its first 32 bytes",
       "\x01" "0123456789012345678901234567890123456789\x01\x03", "",
       "01234567890123456789012345678901"},
      {"a second caption is appended, up to 32 in all",
       "\x01" "First\x01" "x\x01" "Second\x01\x03", "x", "FirstSecond"},
      {"an unclosed caption is not set", "\x01" "abc", "", ""},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.what);
    Parsed p;
    Parse(p, c.stream);
    EXPECT_EQ(Text(p.content), c.text);
    EXPECT_EQ(p.caption, c.caption);
    EXPECT_EQ(p.content.Text()[p.content.TextLength()], 0);
  }
}

TEST(ContentParserTest, NumberWrapsAfter255) {
  Parsed p;
  // Each 0x18 becomes two text bytes, the code and its number, so the nth number stands at index
  // 2n - 1: the 255th at 509, the 256th at 511 and the 257th at 513.
  Parse(p, std::string(257, '\x18') + "\x03");
  ASSERT_EQ(p.content.TextLength(), 514u);
  EXPECT_EQ(p.content.Text()[509], 255);
  EXPECT_EQ(p.content.Text()[511], 0);  // the 256th number
  EXPECT_EQ(p.content.Text()[513], 1);
}

struct LinkCase {
  const char* what;
  int format;
  std::string stream;
  std::string text;
  // Fields in order: kind, title, chapter, name, offset, length. The offset is that of the first
  // byte of link text, after the codes put before it, so a link at the very start has 2.
  std::vector<CLinkRec> links;
};

TEST(ContentParserTest, Links) {
  // Current chapter index 4 (chapter number 5); "Atlas" and "#1234" are installed.
  const std::string on = "\x1A\x1E";
  // Eight bytes long, so together with the two in on it puts the text of a web link at offset 10.
  const std::string blue = "\x1F\x02" "0000FF";
  // A signed chapter field is added to the current number 5: +1 gives 6, -2 gives 3 and +5 gives
  // 10. The sum decides the kind, so +0 is the same chapter, kind 1, while +5 is another one, kind
  // 2, although its digits equal the current number. Link text with nothing but asterisks and
  // display codes, or no text at all, gives kind 0. In format 4 a leading digit 2 or 3 is kept as
  // the kind. The huge chapter number stops at a maximum whose low 16 bits are all set, which is
  // stored as -1.
  const LinkCase cases[] = {
      {"same chapter", 2, "\x10see\x10\x10" "5\x10\x10\x03", on + "see\x19",
       {{1, "", 5, "", 2, 3}}},
      {"empty chapter is the same chapter", 2, "\x10see\x10\x10\x10x\x10\x03", on + "see\x19",
       {{1, "", 0, "x", 2, 3}}},
      {"relative forward", 2, "\x10see\x10\x10+1\x10\x10\x03", on + "see\x19",
       {{2, "", 6, "", 2, 3}}},
      {"relative back", 2, "\x10see\x10\x10-2\x10\x10\x03", on + "see\x19",
       {{2, "", 3, "", 2, 3}}},
      {"relative to the current chapter itself is kind 1", 2, "\x10see\x10\x10+0\x10\x10\x03",
       on + "see\x19", {{1, "", 5, "", 2, 3}}},
      {"relative number equal to the chapter number is another chapter", 2,
       "\x10see\x10\x10+5\x10\x10\x03", on + "see\x19", {{2, "", 10, "", 2, 3}}},
      {"other chapter", 2, "ab\x10see\x10\x10" "12\x10tgt\x10\x03", "ab" + on + "see\x19",
       {{2, "", 12, "tgt", 4, 3}}},
      {"asterisks only: note link", 2, "\x10**\x10\x10" "7\x10\x10\x03", on + "**\x19",
       {{0, "", 7, "", 2, 2}}},
      {"asterisks with display codes: still a note link", 2, "\x10*\x0D*\x10\x10\x10\x10\x03",
       on + "*\x0D*\x19", {{0, "", 0, "", 2, 3}}},
      {"installed title by name, any case", 3, "\x10go\x10" "aTLAS\x10" "2\x10\x10\x03",
       on + "go\x19", {{2, "aTLAS", 2, "", 2, 2}}},
      {"installed title by id", 3, "\x10go\x10#1234\x10" "2\x10\x10\x03", on + "go\x19",
       {{2, "#1234", 2, "", 2, 2}}},
      {"title not installed: dropped, plain behind two spaces", 2,
       "x\x10go\x10Nowhere\x10" "1\x10\x10y\x03", "x  go\x19y", {}},
      {"dropped link blanks its own codes, not a copied 0x1A in its text", 2,
       "\x10" "a\x1A" "b\x10Nowhere\x10\x10\x10\x03", "  a\x1A" "b\x19", {}},
      {"dropped empty link leaves an earlier link alone", 2,
       "\x10" "a\x10\x10\x10\x10\x10\x10Nowhere\x10\x10\x10\x03", on + "a\x19\x19",
       {{1, "", 0, "", 2, 1}}},
      {"format 4 web link: blue, no lookup", 4, "\x10" "3site\x10http://x.org\x10\x10\x10\x03",
       on + blue + "site\x19\x1F\x04", {{3, "http://x.org", 0, "", 10, 4}}},
      {"format 4 keeps the stored kind", 4, "\x10" "2see\x10\x10" "5\x10\x10\x03", on + "see\x19",
       {{2, "", 5, "", 2, 3}}},
      {"format 4 looks up other kinds", 4, "\x10" "1see\x10Gone\x10" "5\x10\x10\x03",
       "  see\x19", {}},
      {"empty link text: offset where it started, nothing pending after", 2,
       "ab\x10\x10\x10\x10\x10" "cd\x03", "ab\x19" "cd", {{0, "", 0, "", 2, 0}}},
      {"format 4 empty link: the next byte is text, not a kind digit", 4,
       "\x10\x10\x10\x10\x10" "7\x03", "\x19" "7", {{0, "", 0, "", 0, 0}}},
      {"parameter codes in link text are copied, not counted", 2,
       "\x10" "a\x0E\x05" "b\x10\x10\x10\x10\x03", on + "a\x0E\x05" "b\x19", {{1, "", 0, "", 2, 2}}},
      {"target fields are case-ruled and not shown", 2, "\x10" "a\x10\x10\x10\x06xy\x10\x03",
       on + "a\x19", {{1, "", 0, "XY", 2, 1}}},
      {"target name keeps its first 32 bytes", 2,
       "\x10" "a\x10\x10\x10" "0123456789012345678901234567890123456789\x10\x03", on + "a\x19",
       {{1, "", 0, "01234567890123456789012345678901", 2, 1}}},
      {"unterminated link is dropped", 2, "\x10see\x10\x10" "5\x10", on + "see\x19", {}},
      {"huge chapter numbers saturate, then wrap to 16 bits", 2,
       "\x10" "a\x10\x10" "99999999999\x10\x10\x03", on + "a\x19", {{2, "", -1, "", 2, 1}}},
      {"chapter field with leading spaces", 2, "\x10" "a\x10\x10  5x\x10\x10\x03", on + "a\x19",
       {{1, "", 5, "", 2, 1}}},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.what);
    TitleListLookup lookup;
    // Atlas has id 0 and is reached by name; the title with id 1234 is reached as "#1234".
    lookup.Add(u"Atlas", 0);
    lookup.Add(u"Other", 1234);
    Parsed p;
    Parse(p, c.stream, c.format, 4, &lookup);
    // The text matters for dropped links too. The opening codes go in with the first byte of link
    // text, before the title field has been read, so dropping the link overwrites them with two
    // spaces and later offsets stay valid. The closing 0x19 remains. An empty link never gets
    // opening codes, so it has nothing to blank.
    EXPECT_EQ(Text(p.content), c.text);
    EXPECT_EQ(p.content.links, c.links);
  }
}

TEST(ContentParserTest, LinkTextCountWrapsAt256) {
  Parsed p;
  // The length is kept in eight bits, so 300 bytes of link text are recorded as 44.
  Parse(p, "\x10" + std::string(300, 'a') + "\x10\x10\x10\x10\x03");
  ASSERT_EQ(p.content.links.size(), 1u);
  EXPECT_EQ(p.content.links[0].length, 300 % 256);
}

struct TargetCase {
  const char* what;
  int format;
  std::string stream;
  std::string text;
  // Fields in order: kind, label, name, offset. The offset is where the next text byte will go, as
  // the target's own fields are not shown: "ab", a target, "cd", a target gives 2 and 4.
  std::vector<CTargetRec> targets;
};

TEST(ContentParserTest, Targets) {
  // Formats 0 to 3 close a target after one field, the name. Format 4 has two, and the first
  // starts with the kind digit: "1Bones" is kind 1 with label "Bones".
  const TargetCase cases[] = {
      {"formats 0-3: name only", 1, "ab\x11here\x11" "cd\x11" "x\x11\x03", "abcd",
       {{0, "", "here", 2}, {0, "", "x", 4}}},
      {"format 4: kind digit and label", 4, "ab\x11" "1Bones\x11" "bones\x11" "cd\x03", "abcd",
       {{1, "Bones", "bones", 2}}},
      {"format 4: label and name keep 32 bytes", 4,
       "\x11" "2" + std::string(40, 'L') + "\x11" + std::string(40, 'n') + "\x11\x03", "",
       {{2, std::string(32, 'L'), std::string(32, 'n'), 0}}},
      {"unterminated target is dropped", 0, "a\x11name", "a", {}},
      {"target inside link text", 2, "\x10" "a\x11t\x11" "b\x10\x10\x10\x10\x03",
       "\x1A\x1E" "ab\x19", {{0, "", "t", 3}}},
  };
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.what);
    Parsed p;
    // The empty default lookup is enough, because the one link in these cases names no title.
    Parse(p, c.stream, c.format);
    EXPECT_EQ(Text(p.content), c.text);
    EXPECT_EQ(p.content.targets, c.targets);
  }
}

TEST(ContentParserTest, TextStopsAtItsLimit) {
  const size_t max = CChapterContent::kMaxTextLength;
  struct Case {
    const char* what;
    std::string stream;
    size_t length;  // text length reached
  };
  // What belongs together goes in whole or not at all. At max - 1 one byte is free, too few for a
  // code and its parameter or for 0x18 and its number. At max - 2 two are free, but a link's first
  // byte brings two codes with it and needs three.
  const Case cases[] = {
      {"plain text", std::string(max + 100, 'a'), max},
      {"exactly at the limit, then the end code", std::string(max, 'a') + "\x03", max},
      {"a code with its parameter is not split", std::string(max - 1, 'a') + "\x1F\x02" "b", max - 1},
      {"a number is not split", std::string(max - 1, 'a') + "\x18", max - 1},
      {"link codes go in with the first byte only", std::string(max - 2, 'a') + "\x10xy", max - 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Parsed p;
    Parse(p, c.stream);
    EXPECT_TRUE(p.ended);
    EXPECT_EQ(p.content.TextLength(), c.length);
    EXPECT_EQ(p.content.Text()[c.length], 0);
    EXPECT_EQ(p.content.TextCapacity(), 4 * CChapterContent::kTextStep);
  }
  // Filling the text exactly is not yet reaching the limit: the flag needs something that did not
  // fit, and here only the end code follows.
  Parsed p;
  Parse(p, std::string(max, 'a') + "\x03");
  EXPECT_FALSE(p.limit);
}

TEST(ContentParserTest, BufferGrowsInSteps) {
  Parsed p;
  // One byte short of a step, because the terminating zero takes the last place; the full step of
  // text below therefore needs a second one.
  Parse(p, std::string(CChapterContent::kTextStep - 1, 'a'));
  EXPECT_EQ(p.content.TextCapacity(), CChapterContent::kTextStep);
  Parsed q;
  Parse(q, std::string(CChapterContent::kTextStep, 'a'));
  EXPECT_EQ(q.content.TextCapacity(), 2 * CChapterContent::kTextStep);
  EXPECT_EQ(q.content.Text()[CChapterContent::kTextStep], 0);
}

TEST(ContentParserTest, LongTargetFieldsAreBounded) {
  Parsed p;
  // Both long fields must be read through to the end code without harm; the link then goes because
  // the default lookup has no titles.
  Parse(p, "\x10" "a\x10" + std::string(5000, 't') + "\x10" + std::string(5000, '1') +
               "\x10\x10\x03");
  ASSERT_TRUE(p.content.links.empty());  // no such title
  TitleListLookup all;
  // The only installed title is exactly as long as the field may get, so the link survives only if
  // the 5000 bytes were cut to that length before the lookup.
  all.Add(std::u16string(ContentParser::kMaxTargetTitle, u't'), 0);
  Parsed q;
  Parse(q, "\x10" "a\x10" + std::string(5000, 't') + "\x10\x10\x10\x03", 2, 4, &all);
  ASSERT_EQ(q.content.links.size(), 1u);
  EXPECT_EQ(q.content.links[0].targetTitle.size(), ContentParser::kMaxTargetTitle);
}

}  // namespace

// Readable failure output (internal linkage, found by argument lookup).
static void PrintTo(const CLinkRec& l, std::ostream* os) {
  *os << "{kind " << int(l.kind) << ", title '" << l.targetTitle << "', chapter " << l.targetChapter
      << ", name '" << l.targetName << "', offset " << l.textOffset << ", length " << int(l.length)
      << "}";
}

// gtest calls this for each element when a vector of targets differs. The int() makes the kind
// print as a number, since a byte-sized integer would be streamed as a character.
static void PrintTo(const CTargetRec& t, std::ostream* os) {
  *os << "{kind " << int(t.kind) << ", label '" << t.label << "', name '" << t.name << "', offset "
      << t.textOffset << "}";
}

}  // namespace quorvel
