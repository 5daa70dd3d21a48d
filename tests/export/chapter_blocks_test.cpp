// A chapter's display text as the export's blocks: the codes the maker
// writes, decoded by the reader, come out as the reader shows them; damaged
// text gives blocks without reading past its end.
#include "export/chapter_blocks.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/export/export_fixture.h"

namespace quorvel::exporter {
namespace {

using maker::ContentBuilder;
using testing::Describe;

// The path is the full one: the codes that build writes become a chapter of a title file in
// memory, ReadBook reads that file back, and Describe turns the chapter's blocks into one line of
// text. A case therefore passes only when the maker and the reader agree on a code. The tests
// further down hand bytes or records straight to the export functions instead.
std::string BlocksOf(const std::function<void(ContentBuilder&)>& build) {
  ContentBuilder b(4);
  build(b);
  platform::MemoryFileSystem fs;
  testing::AddTitle(fs, "\\T.pdb", testing::Title("T", {b.Finish()}));
  const Book book = ReadBook(fs, {"\\T.pdb"});
  // at() throws when no title or chapter was read, so a failed read ends the test rather than
  // indexing an empty vector.
  return Describe(book.titles.at(0).chapters.at(0).blocks);
}

// The expected string has a bracketed head for each block and " | " between blocks. A styled run
// starts with its style and a colon, a plain one with nothing: "[l]ab:bbi:cd" is a, bold b, bold
// italic c, plain d.
struct StreamCase {
  const char* name;
  std::function<void(ContentBuilder&)> build;
  const char* blocks;
};

TEST(ChapterBlocks, CodesAsTheReaderShowsThem) {
  const StreamCase cases[] = {
      {"styles add up until plain",
       [](ContentBuilder& b) { b.Text("a").Bold().Text("b").Italic().Text("c").Plain().Text("d"); }, "[l]ab:bbi:cd"},
      {"alignment holds for its paragraph only",
       [](ContentBuilder& b) { b.Align(maker::Alignment::kCentre).Text("mid").Paragraph().Text("next"); },
       "[c]mid | [l]next"},
      {"the last alignment code of a paragraph counts",
       [](ContentBuilder& b) { b.Align(maker::Alignment::kCentre).Text("a").Align(maker::Alignment::kRight).Text("b"); },
       "[r]ab"},
      {"colour carries over a paragraph end, style does not",
       [](ContentBuilder& b) {
         // No style code stands between x and y, so it is the paragraph end that drops the bold.
         // The colour lasts until DefaultColour, after which z has no prefix.
         b.Bold().Colour(0x800080).Text("x").Paragraph().Text("y").DefaultColour().Text("z");
       },
       "[l]b#800080:x | [l]#800080:yz"},
      {"an indented block and the paragraphs inside it",
       [](ContentBuilder& b) {
         // The indent starts in mid-paragraph and closes the block holding a. IndentEnd closes the
         // block of c, and the paragraph end right after it adds no empty block before d.
         b.Text("a").IndentStart(15).Text("b").Paragraph().Text("c").IndentEnd().Paragraph().Text("d");
       },
       "[l]a | [l 15]b | [l 15]c | [l]d"},
      {"a hanging block: first line full width, the rest indented",
       [](ContentBuilder& b) { b.IndentStart(20, true).Text("h").Paragraph().Text("i").IndentEnd(); },
       "[l] | [l 20h]h | [l 20]i"},
      {"a rule ends its paragraph",
       [](ContentBuilder& b) { b.Text("a").Rule(maker::RuleKind::kThird).Text("b"); }, "[l rule222]a | [l]b"},
      {"a line break ends a block without a paragraph's space",
       [](ContentBuilder& b) { b.Text("a").LineBreak().Text("b"); }, "[l br]a | [l]b"},
      {"automatic numbers count within the chapter",
       [](ContentBuilder& b) { b.Number().Text(" x ").Number(); }, "[l]{1} x {2}"},
      {"a link runs over its text, which the reader makes bold and underlined",
       [](ContentBuilder& b) { b.Text("see ").Link({"here", "", "", "", std::nullopt}).Text(" after"); },
       "[l]see [link 0 bu:here] after"},
      {"targets stand where the text after them starts",
       [](ContentBuilder& b) { b.Text("a").Target({"x", "", 0}).Text("b"); }, "[l]a<t1c0-0>b"},
      {"an empty chapter is one empty block", [](ContentBuilder&) {}, "[l]"},
      {"a chapter ending in a paragraph end has no empty last block",
       [](ContentBuilder& b) { b.Text("a").Paragraph(); }, "[l]a"},
  };
  for (const StreamCase& c : cases) EXPECT_EQ(BlocksOf(c.build), c.blocks) << c.name;
}

struct TextCase {
  const char* name;
  std::string text;
  const char* blocks;
};

TEST(ChapterBlocks, DamagedTextStaysInside) {
  // Literals are split where a hex digit follows a hex escape, because the escape would otherwise
  // swallow it. In the first case the bytes 0071 between the anchor codes read as record 007 and
  // kind 1, shown as "pic 7/1"; in the rule case 0xE2 is shown as decimal 226.
  const TextCase cases[] = {
      {"a picture anchor: record and kind digit", std::string("a\x16" "0071" "\x16" "b"), "[l]a(pic 7/1)b"},
      {"an anchor without its closing byte is text", std::string("a\x16" "12"), "[l]a12"},
      {"a colour code cut short", std::string("a\x1F\x02" "12"), "[l]a"},
      {"a code at the very end", std::string("a\x1F"), "[l]a"},
      {"an indent code at the very end", std::string("x\x0E"), "[l]x"},
      {"an indent end with no indent starts a negative one, shown unindented", std::string("\x0E\x99y"),
       "[l] | [l]y"},
      {"a rule with its kind byte", std::string("a\x12\xE2" "b"), "[l rule226]a | [l]b"},
      {"a number at the very end", std::string("a\x18"), "[l]a"},
      {"code page text; undefined bytes become U+FFFD", std::string("\x80\x81\x95"),
       "[l]\xE2\x82\xAC\xEF\xBF\xBD\xE2\x80\xA2"},
  };
  for (const TextCase& c : cases) {
    // Declared inside the loop so that each case starts with no text from the one before.
    CChapterContent content;
    ASSERT_TRUE(content.AppendText(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size()));
    EXPECT_EQ(Describe(ChapterBlocks(content, {})), c.blocks) << c.name;
  }
}

TEST(ChapterBlocks, LinksAndPlacesThatDoNotFit) {
  CChapterContent content;
  const std::string text = "ab\x19" "cd";
  ASSERT_TRUE(content.AppendText(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  CLinkRec empty;  // no text: no link
  CLinkRec inside;
  // Offset 1 with length 1 covers just the b of "ab".
  inside.textOffset = 1;
  inside.length = 1;
  CLinkRec overlapping = inside;  // starts where the first is still open
  CLinkRec beyond;
  beyond.textOffset = 400;
  beyond.length = 3;
  // The number shown for a link is its index here: the empty record takes 0, so the link on b is
  // link 1. Reordering the records changes the expected string.
  content.links = {empty, inside, overlapping, beyond};

  PlacedItem late;
  late.position = 9999;
  late.item.kind = Inline::Kind::kTarget;
  late.item.text = "end";
  PlacedItem early = late;
  early.position = 0;
  early.item.text = "start";
  // The items go in with the late one first, yet "start" comes out ahead of the text. Position
  // 9999, far past the five bytes, lands at the end.
  EXPECT_EQ(Describe(ChapterBlocks(content, {late, early})), "[l]<start>a[link 1 b]cd<end>");
}

TEST(ChapterBlocks, CleanTextKeepsWhatXmlHolds) {
  EXPECT_EQ(CleanText(u"a\tb\nc"), "a\tb\nc");
  // U+0085 is a character XML 1.0 permits but discourages, and it is replaced like the two it
  // forbids.
  EXPECT_EQ(CleanText(std::u16string(u"x\x01y\x85z\xFFFE")), "x\xEF\xBF\xBDy\xEF\xBF\xBDz\xEF\xBF\xBD");
  EXPECT_EQ(CleanText(std::u16string(u"\xD800q")), "\xEF\xBF\xBDq");       // an unpaired surrogate
  EXPECT_EQ(CleanText(u"\U0001F600"), "\xF0\x9F\x98\x80");                  // a pair stays
  EXPECT_EQ(CleanText(u""), "");
}

// The device's bytes as UTF-8: plain ASCII as it is, the code page's
// characters converted, and what XML cannot hold replaced, at either end
// of the ASCII range.
TEST(ChapterBlocks, DeviceTextConvertsAndCleans) {
  // Byte 0xE9 has the same number as its character, but 0x80 becomes U+20AC, so copying byte
  // values as code points would fail these cases.
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"In the beginning ~ {1:1}", "In the beginning ~ {1:1}"},
      {"", ""},
      {"tab\there\nline", "tab\there\nline"},
      {"cr\rhere", "cr\xEF\xBF\xBDhere"},              // a carriage return XML would not keep
      {"del\x7F", "del\xEF\xBF\xBD"},
      {"\x1F start", "\xEF\xBF\xBD start"},
      {"caf\xE9", "caf\xC3\xA9"},                      // é
      {"\x80 and \x93q\x94", "\xE2\x82\xAC and \xE2\x80\x9Cq\xE2\x80\x9D"},  // euro sign, quotes
      {"\xA0", "\xC2\xA0"},
  };
  // The cases have no names, so the input bytes identify a failure.
  for (const auto& c : cases) EXPECT_EQ(DeviceText(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace quorvel::exporter
