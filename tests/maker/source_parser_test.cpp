// The title source language: what good sources describe, and the line and
// reason the parser gives for bad ones.
#include <gtest/gtest.h>

#include "maker/content_stream.h"
#include "maker/source_error.h"
#include "maker/source_parser.h"

namespace quorvel::testing {
namespace {

using maker::ContentsNode;

// One source that uses the header commands, nesting, escapes and chapter options together, so that
// they are also seen not to disturb each other.
TEST(SourceParser, HeaderContentsAndText) {
  const maker::TitleDescription d = maker::ParseTitleSource(
      "% a comment\n"
      "\\title Atlas of Caf\xC3\xA9s\n"
      "\\format 4\n"
      "\\id 77\n"
      "\\indexfirst\n"
      "\\cover Hello\n"
      "\n"
      "\\book Atlas\n"
      "\\chapter Intro\n"
      "First line\n"
      "  continues here.\n"
      "\n"
      "Second \\{para\\} \\\\ 100\\% done.\n"
      "\\section Part\n"
      "\\section Inner\n"
      "\\chapter Deep\n"
      "\\caption Deep down\n"
      "Text.\n"
      "\\end\n"
      "\\end\n"
      "\\chapter Last\n"
      "\\caption\n"
      "\\end\n"
      "\\chapter[hidden] Notes\n"
      "Only by link.\n");
  // Names are converted to the code page like text: the UTF-8 bytes C3 A9 become the single byte
  // E9.
  EXPECT_EQ(d.name, "Atlas of Caf\xE9s");
  EXPECT_EQ(d.format, 4);
  EXPECT_EQ(d.titleId, 77u);
  // Compared as a whole, so \indexfirst must set this flag and nothing else may set another.
  EXPECT_EQ(d.flags, maker::kOpensOnIndexFlag);
  EXPECT_EQ(d.coverCaption, "Hello");
  // Chapters are numbered in source order at any depth: Intro 0, Deep 1, Last 2. The hidden
  // chapter Notes takes index 3 but has no place in the tree. The tree keeps the name "Deep"
  // although the caption says "Deep down".
  const std::vector<ContentsNode> tree = {ContentsNode::Section(
      "Atlas", {ContentsNode::Chapter(0, "Intro"),
                ContentsNode::Section("Part", {ContentsNode::Section("Inner", {ContentsNode::Chapter(1, "Deep")})}),
                ContentsNode::Chapter(2, "Last")})};
  EXPECT_EQ(d.contents, tree);
  ASSERT_EQ(d.chapters.size(), 4u);
  // Lines of a paragraph are joined by one space with their indent dropped, and a blank line
  // starts the next paragraph.
  EXPECT_EQ(d.chapters[0], maker::MakeChapterStream("Intro", {"First line continues here.", "Second {para} \\ 100% done."}));
  EXPECT_EQ(d.chapters[1], maker::MakeChapterStream("Deep down", {"Text."}));
  // A \caption without an argument empties the caption; with no \caption at all, as in Notes, the
  // chapter's name is used.
  EXPECT_EQ(d.chapters[2], maker::MakeChapterStream("", {}));
  EXPECT_EQ(d.chapters[3], maker::MakeChapterStream("Notes", {"Only by link."}));
}

// Without \format and \id the title gets format 4 and id 0. Sections still open when the source
// ends are closed, and the last line needs no line break.
TEST(SourceParser, DefaultsAndSectionsClosedAtTheEnd) {
  const maker::TitleDescription d = maker::ParseTitleSource("\\title T\n\\book B\n\\section S\n\\chapter C\nx");
  EXPECT_EQ(d.format, 4);
  EXPECT_EQ(d.titleId, 0u);
  EXPECT_EQ(d.contents, (std::vector<ContentsNode>{ContentsNode::Section(
                            "B", {ContentsNode::Section("S", {ContentsNode::Chapter(0, "C")})})}));
}

struct BadSource {
  const char* what;
  const char* source;
  // Zero means that the fault belongs to no one line, as when \title is missing altogether.
  int line;
  const char* message;  // part of the error text
};

class BadSources : public ::testing::TestWithParam<BadSource> {};

// The message is matched in part, so its wording around the reason may change, but the line must
// be exact.
TEST_P(BadSources, ReportLineAndReason) {
  const BadSource& c = GetParam();
  try {
    maker::ParseTitleSource(c.source);
    FAIL() << "no error";
  } catch (const maker::SourceError& e) {
    EXPECT_EQ(e.line(), c.line) << e.what();
    EXPECT_NE(e.message().find(c.message), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadSources,
    ::testing::Values(
        BadSource{"noTitle", "\\book B\n\\chapter C\n", 0, "no \\title"},
        BadSource{"noContents", "\\title T\n", 0, "no contents"},
        BadSource{"formatRange", "\\title T\n\\format 5\n", 2, "number from 0 to 4"},
        BadSource{"formatWord", "\\title T\n\\format four\n", 2, "not \"four\""},
        BadSource{"idTooLarge", "\\title T\n\\id 4294967296\n", 2, "number from 0 to 4294967295"},
        BadSource{"idInFormat1", "\\title T\n\\id 5\n\\format 1\n", 2, "\\id needs format 2, 3 or 4"},
        BadSource{"coverInFormat3", "\\title T\n\\format 3\n\\cover Hi\n", 3, "\\cover needs format 4"},
        BadSource{"longCover", "\\title T\n\\cover 0123456789abcdef\n", 2, "longer than 15"},
        BadSource{"longTitle", "\\title 0123456789012345678901234567890123\n", 1, "longer than 32"},
        BadSource{"headerLate", "\\title T\n\\book B\n\\format 2\n", 3, "before the contents"},
        BadSource{"textOutside", "\\title T\n\\book B\nstray text\n", 3, "outside a chapter"},
        BadSource{"unknownCommand", "\\title T\n\\book B\n\\chapter C\nsome \\bold{x}\n", 4, "unknown command \\bold"},
        BadSource{"misspelledLineCommand", "\\title T\n\\book B\n\\chpater C\n", 3, "unknown command \\chpater"},
        BadSource{"bareBrace", "\\title T\n\\book B\n\\chapter C\na {b}\n", 4, "bare '{'"},
        BadSource{"trailingBackslash", "\\title T\n\\book B\n\\chapter C\nend \\\n", 4, "backslash at the end"},
        BadSource{"unknownEscape", "\\title T\n\\book B\n\\chapter C\na \\7\n", 4, "unknown escape"},
        BadSource{"notInCodePage", "\\title T\n\\book B\n\\chapter C\n\xE2\x86\x92\n", 4, "U+2192"},
        BadSource{"badUtf8", "\\title T\n\\book B\n\\chapter C\n\xC3(\n", 4, "not valid UTF-8"},
        BadSource{"endWithoutSection", "\\title T\n\\book B\n\\chapter C\n\\end\n\\end\n", 5, "without an open"},
        BadSource{"emptySection", "\\title T\n\\book B\n\\section S\n\\end\n", 3, "\"S\" has no items"},
        BadSource{"emptyAtEnd", "\\title T\n\\book B\n", 2, "\"B\" has no items"},
        BadSource{"bookInsideBook", "\\title T\n\\book B\n\\chapter C\n\\book D\n", 4, "close the open sections"},
        BadSource{"chapterNoName", "\\title T\n\\book B\n\\chapter\n", 3, "needs an argument"},
        BadSource{"chapterOption", "\\title T\n\\book B\n\\chapter[secret] C\n", 3, "unknown chapter option"},
        BadSource{"captionOutside", "\\title T\n\\book B\n\\caption X\n", 3, "outside a chapter"},
        BadSource{"captionLate", "\\title T\n\\book B\n\\chapter C\ntext\n\\caption X\n", 5, "before the chapter's text"},
        BadSource{"format1NameLimit",
                  "\\title T\n\\format 1\n\\book 012345678901234567890123456789012345678901234567890123456789\n", 3,
                  "longer than 59"},
        BadSource{"endArgument", "\\title T\n\\book B\n\\chapter C\n\\end now\n", 4, "takes no argument"}),
    [](const ::testing::TestParamInfo<BadSource>& info) { return info.param.what; });

}  // namespace
}  // namespace quorvel::testing
