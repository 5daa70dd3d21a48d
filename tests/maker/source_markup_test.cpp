// The title source language's markup: inline commands and paragraph line
// commands become the content stream codes they stand for; index entries,
// favourites and intro records land in the description; faults are
// reported with their line.
#include <gtest/gtest.h>

#include "maker/source_error.h"
#include "maker/source_parser.h"

namespace quorvel::testing {
namespace {

using maker::TitleDescription;

// Chapter "One" (index 0) holds body, from line 5 on; chapter "Two"
// (index 1) has the target "here".
std::string Source(int format, const std::string& body) {
  return "\\title T\n\\format " + std::to_string(format) + "\n\\book B\n\\chapter One\n" + body +
         "\n\\chapter Two\n\\target{here}two\n";
}

// One piece of markup and the codes it must turn into. The name becomes part of the test's name,
// so it has to be unique and made of letters and digits.
struct MarkupCase {
  const char* what;
  // The format changes the codes as well as what is allowed: in format 4 a link or target starts
  // with a digit for its kind, as in "\x10" "2go", while format 2 writes the text straight after
  // the code.
  int format;
  std::string body;
  std::string stream;  // chapter One's stream between its caption and its end code
};

class Markup : public ::testing::TestWithParam<MarkupCase> {};

// The whole stream is compared, caption and end code included, so a stray or missing code anywhere
// fails the case.
TEST_P(Markup, BecomesStreamCodes) {
  const MarkupCase& c = GetParam();
  const TitleDescription d = maker::ParseTitleSource(Source(c.format, c.body));
  ASSERT_EQ(d.chapters.size(), 2u);
  EXPECT_EQ(d.chapters[0], "\x01One\x01" + c.stream + "\x03");
}

// Code 0x19 drops all styles at once, so closing an inner group writes it and then opens the outer
// styles again: after "c" in nestedStyles come 0x19 and 0x1A before " d". A colour group likewise
// restores the outer colour, and 0x1F 0x04 ends the outermost. Chapter numbers in links count from
// 1. Without an option the kind is 2, 1 for a link to the same chapter and 0 for the text "**".
// After 0x0E an indent is its own number (10 is 0x0A), a hanging indent is 50 more (20 gives 70,
// 0x46), and 0x99 ends either.
INSTANTIATE_TEST_SUITE_P(
    Cases, Markup,
    ::testing::Values(
        MarkupCase{"nestedStyles", 4, "a \\b{b \\i{c} d} \\u{u}\\rev{r} e",
                   "\x02" "a \x1A" "b \x1B" "c\x19\x1A d\x19 \x1Eu\x19\x1Dr\x19 e"},
        MarkupCase{"nestedColours", 4, "\\colour{red}{r \\color{00ff00}{g} r}",
                   "\x02\x1F\x02" "FF0000r \x1F\x02" "00FF00g\x1F\x02" "FF0000 r\x1F\x04"},
        // A link ends in plain style: the open styles come back after it.
        MarkupCase{"linkInBold", 4, "\\b{x \\link{go}{Two}}",
                   "\x02\x1Ax \x10" "2go\x10\x10" "2\x10\x10\x19\x1A\x19"},
        MarkupCase{"webLinkInColour", 4, "\\colour{blue}{\\web{w}{http://a.example/}}",
                   "\x02\x1F\x02" "0000FF\x10" "3w\x10http://a.example/\x10\x10\x10\x1F\x02" "0000FF\x1F\x04"},
        MarkupCase{"targetsAndIndex", 4, "\\target{t}x\\target[2]{u}{Label}\\index{Word}",
                   "\x02\x11" "0\x11t\x11x\x11" "2Label\x11u\x11\x11" "0\x11@1\x11"},
        MarkupCase{"singleCodes", 4, "\\bullet{} \\number. \\cap{}x \\caps{}nasa\\br{}end",
                   "\x02\x95 \x18. \x05x \x06nasa\x0D" "end"},
        MarkupCase{"linksFormat2", 2, "\\target{t}\\link{a}{#t}\\link{b}{+1}\\link{*}{-0}\\link{c}{One}",
                   "\x02\x11t\x11\x10" "a\x10\x10\x10t\x10\x10" "b\x10\x10+1\x10\x10\x10*\x10\x10-0\x10\x10"
                   "\x10" "c\x10\x10" "1\x10\x10"},
        MarkupCase{"linksToOtherTitles", 4, "\\link{x}{Atlas::3#y}\\link{z}{#1001::}\\link{r}{Atlas::+2}",
                   "\x02\x10" "2x\x10" "Atlas\x10" "4\x10y\x10\x10" "2z\x10#1001\x10\x10\x10"
                   "\x10" "2r\x10" "Atlas\x10+2\x10\x10"},
        MarkupCase{"linkKinds", 4, "\\link[5]{k}{Two}\\link{same}{One}\\link{**}{Two#here}",
                   "\x02\x10" "5k\x10\x10" "2\x10\x10\x10" "1same\x10\x10" "1\x10\x10\x10" "0**\x10\x10" "2\x10here\x10"},
        MarkupCase{"alignment", 4, "\\align centre\nA\n\nB\n\\align right\nC\n\\align left\nD",
                   "\x02\x14" "A\x02\x14" "B\x02\x15" "C\x02" "D"},
        // An indent start breaks the line itself, in place of a paragraph code.
        MarkupCase{"indentBlock", 4, "P\n\\indent 10\nQ\n\nR\n\\endindent\nS",
                   "\x02P\x0E\x0AQ\x02R\x0E\x99\x02S"},
        // The second paragraph's line keeps its indent when a paragraph
        // code, not the next block's indent start, ends it.
        MarkupCase{"blockAfterBlock", 4, "\\indent 10\nQ\n\nR\n\\endindent\n\\item i",
                   "\x02\x0E\x0AQ\x02R\x0E\x99\x02\x0E\x38\x95 i\x0E\x99"},
        MarkupCase{"hangingFirst", 4, "\\hanging 20\nH\n\\endindent", "\x02\x0E\x46H\x0E\x99"},
        MarkupCase{"emptyIndent", 4, "\\indent 5\n\\endindent\nX", "\x02X"},
        MarkupCase{"items", 4, "\\item one\n\\item[number] two\nmore\n\nafter",
                   "\x02\x0E\x38\x95 one\x0E\x99\x0E\x42\x18 two more\x0E\x99\x02" "after"},
        MarkupCase{"rules", 4, "A\n\\rule\n\\rule double third\nB", "\x02" "A\x02\x12\xDD\x12\xE1" "B"},
        MarkupCase{"ruleFirst", 4, "\\rule half\nB", "\x02\x12\xDF" "B"}),
    [](const ::testing::TestParamInfo<MarkupCase>& info) { return info.param.what; });

// An \index entry leads to an anchor made where it stands. The anchors are numbered through the
// chapter across all lists, so zebra, Paris and Apple get @1, @2 and @3 although Paris is in
// another list. An \entry makes no anchor and uses the destination it names, which may be a
// chapter that comes later. Each list is sorted without regard to case.
TEST(SourceParser, IndexListsAndFavourites) {
  const TitleDescription d = maker::ParseTitleSource(
      "\\title Atlas\n\\format 4\n\\book B\n"
      "\\chapter One\n\\target{top}\\index{zebra}Text.\\index[Places]{Paris} \\index{Apple}\n"
      "\\favorite\n"
      "\\entry{Banana}{Two#mid}\n"
      "\\entry[Places]{Berlin}{#top}\n"
      "\\chapter Two\n\\target{mid}x\n"
      "\\favorite Hidden\n"
      "\\chapter[hidden] Hidden\n\\caption Secret place\n");
  ASSERT_EQ(d.lists.size(), 2u);
  EXPECT_EQ(d.lists[0], (maker::IndexListDescription{
                            "Index", {{"Apple", 0, "@3"}, {"Banana", 1, "mid"}, {"zebra", 0, "@1"}}}));
  EXPECT_EQ(d.lists[1], (maker::IndexListDescription{"Places", {{"Berlin", 0, "top"}, {"Paris", 0, "@2"}}}));
  // A hidden chapter is named by its caption, as the reader names it.
  EXPECT_EQ(d.favorites, (std::vector<maker::FavoriteEntry>{{"One", 0}, {"Secret place", 2}}));
}

// Each \intro adds one line and an empty one gives a blank line. The text is converted from UTF-8
// to the code page, so the bytes C3 A9 become E9.
TEST(SourceParser, IntroTextAndImage) {
  std::vector<std::string> asked;
  const TitleDescription d = maker::ParseTitleSource(
      "\\title T\n\\intro First\n\\intro\n\\intro Last \xC3\xA9\n\\introimage pics/cover.png\n\\book B\n\\chapter C\n",
      [&](const std::string& name) {
        // The reader gets the name just as the source wrote it, and its bytes go into the
        // description unchanged.
        asked.push_back(name);
        return std::vector<uint8_t>{1, 2, 3};
      });
  EXPECT_EQ(d.introText, "First\n\nLast \xE9");
  EXPECT_EQ(d.introImage, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(asked, std::vector<std::string>{"pics/cover.png"});
}

// An anchor holds three digits for the picture's record and one for its kind: 0 for \image, 1 for
// a plain \table, or the digit given in brackets. So "0024" is record 2, kind 4. Three digits
// reach 999, which matches the 1000 pictures a picture file may hold.
TEST(SourceParser, PictureAnchorsAndTheirFiles) {
  std::vector<std::string> asked;
  // The eight signature bytes are enough for the parser to take the data as PNG. The tag after
  // them tells the pictures apart.
  const auto png = [](uint8_t tag) { return std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', tag}; };
  const TitleDescription d = maker::ParseTitleSource(
      Source(4, "\\image{map.png} and \\table{t.png}\n\n\\table[4]{pics/x.png}\\image{map.png}"),
      [&](const std::string& name) {
        asked.push_back(name);
        // The name is already in the list here, so the tags run 1, 2, 3 in the order of asking. A
        // second request for map.png would add a fourth name and fail the check of the names
        // below.
        return png(static_cast<uint8_t>(asked.size()));
      });
  EXPECT_EQ(d.chapters[0], "\x01One\x01\x02\x16" "0000\x16 and \x16" "0011\x16\x02\x16" "0024\x16\x16" "0000\x16\x03");
  // One record per file, in the order first named.
  EXPECT_EQ(asked, (std::vector<std::string>{"map.png", "t.png", "pics/x.png"}));
  EXPECT_EQ(d.pictures, (std::vector<std::vector<uint8_t>>{png(1), png(2), png(3)}));

  // Gives the fault as "line: message" so that the full text can be compared, not just a part. The
  // return type is spelled out because the two returns differ in type.
  const auto fault = [&](const std::string& body, const maker::SourceFileReader& reader) -> std::string {
    try {
      maker::ParseTitleSource(Source(4, body), reader);
    } catch (const maker::SourceError& e) {
      return std::to_string(e.line()) + ": " + e.message();
    }
    return "no error";
  };
  const maker::SourceFileReader text = [](const std::string&) { return std::vector<uint8_t>{'G', 'I', 'F'}; };
  const maker::SourceFileReader good = [&](const std::string&) { return png(0); };
  EXPECT_EQ(fault("a\n\\image{a.gif}", text), "6: a.gif is not a PNG picture");
  // An empty reader stands for a source parsed without its folder, and the fault comes at the
  // first command that names a file.
  EXPECT_EQ(fault("\\image{a.png}", {}), "5: a picture names a file, but this source is read without its folder");
  EXPECT_EQ(fault("\\image{}", good), "5: a picture needs a file name");
  EXPECT_EQ(fault("\\table[0]{a.png}", good), "5: a table's kind is one digit 1-9, not [0]");
  // \caps stays in effect until a space, so an anchor directly after it is refused, as a link is.
  EXPECT_EQ(fault("\\caps{}\\image{a.png}", good),
            "5: a picture anchor starts while capitalisation is still in effect (end it with a space first)");
}

// A body that must be refused, with the place and reason expected.
struct BadCase {
  const char* what;
  int format;
  std::string body;
  int line;
  const char* message;
};

class BadMarkup : public ::testing::TestWithParam<BadCase> {};

// Only a SourceError is caught. Another exception type would end the case as a failure, so the
// parser has to report these faults in its own type.
TEST_P(BadMarkup, ReportsLineAndReason) {
  const BadCase& c = GetParam();
  try {
    maker::ParseTitleSource(Source(c.format, c.body));
    FAIL() << "no error";
  } catch (const maker::SourceError& e) {
    EXPECT_EQ(e.line(), c.line) << e.what();
    EXPECT_NE(e.message().find(c.message), std::string::npos) << e.what();
  }
}

// The ranges fit the indent byte: an indent of 1 to 50 is written as it is and a hanging one of 1
// to 77 as 51 to 127, so the two never overlap. The source has two chapters, which makes 7 and
// "+5" lead nowhere. A repeated target or favourite is reported at the second one.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadMarkup,
    ::testing::Values(
        BadCase{"webInFormat2", 2, "\\web{x}{http://a}", 5, "web links need format 4"},
        BadCase{"unknownChapter", 4, "a\n\\link{x}{Nowhere}", 6, "no chapter is called \"Nowhere\""},
        BadCase{"missingTarget", 4, "a\nb \\link{x}{Two#nope}", 6, "has no target called \"nope\""},
        BadCase{"chapterOutOfRange", 4, "\\link{x}{7}", 5, "there is no chapter 7"},
        BadCase{"relativeOutside", 4, "\\link{x}{+5}", 5, "leads outside"},
        BadCase{"otherTitleByName", 4, "\\link{x}{Atlas::Intro}", 5, "given by its number"},
        BadCase{"noTitle", 4, "\\link{x}{::3}", 5, "no title before"},
        BadCase{"emptyTargetName", 4, "\\link{x}{Two#}", 5, "no target name after '#'"},
        BadCase{"commandInLinkText", 4, "\\link{\\b{x}}{Two}", 5, "holds text only"},
        BadCase{"unclosedGroup", 4, "a\n\\b{open\nstill", 6, "without its '}'"},
        BadCase{"unknownColour", 4, "\\colour{pink}{x}", 5, "neither RRGGBB"},
        BadCase{"twoTargets", 4, "\\target{t}\n\\target{t}", 6, "two targets called \"t\""},
        BadCase{"kindInFormat2", 2, "\\target[3]{x}", 5, "need format 4"},
        BadCase{"badKind", 4, "\\link[x]{a}{Two}", 5, "one digit 0-9"},
        BadCase{"labelInFormat3", 3, "\\target{x}{Label}", 5, "labels need format 4"},
        BadCase{"capsIntoLink", 4, "\\caps{}\\link{a}{Two}", 5, "capitalisation"},
        BadCase{"indexInFormat1", 1, "\\index{x}", 5, "index lists need format 2, 3 or 4"},
        BadCase{"namedListInFormat3", 3, "\\index[Other]{x}", 5, "needs format 4"},
        BadCase{"favoritesListName", 4, "\\index[My Favorites]{x}", 5, "use \\favorite"},
        BadCase{"entryChapter", 4, "\\entry{x}{Nowhere}", 5, "no chapter is called"},
        BadCase{"entryShape", 4, "\\entry x", 5, "needs {name}{destination}"},
        BadCase{"favoriteInFormat1", 1, "\\favorite", 5, "favourites need format 2, 3 or 4"},
        BadCase{"favoriteTwice", 4, "\\favorite\n\\favorite One", 6, "a favourite already"},
        BadCase{"nestedIndent", 4, "\\indent 10\n\\indent 5", 6, "indents do not nest"},
        BadCase{"itemInIndent", 4, "\\indent 10\n\\item x", 6, "cannot stand inside"},
        BadCase{"endWithoutIndent", 4, "\\endindent", 5, "without \\indent"},
        BadCase{"indentRange", 4, "\\indent 0", 5, "number from 1 to 50"},
        BadCase{"hangingRange", 4, "\\hanging 78", 5, "number from 1 to 77"},
        BadCase{"alignWord", 4, "\\align middle", 5, "takes left, centre or right"},
        BadCase{"ruleWord", 4, "\\rule dotted", 5, "\\rule takes"},
        BadCase{"itemOption", 4, "\\item[roman] x", 5, "unknown item option"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return info.param.what; });

// These faults lie in the header or in the order of commands, which Source() fixes, so each case
// brings a full source.
TEST(SourceParser, HeaderAndPlacementFaults) {
  struct Case {
    std::string source;
    int line;
    const char* message;
  };
  // In the second case \intro comes before the \format that forbids it, yet the fault is given at
  // \intro, so the check has to use the final format. The title of 32 bytes is within a title's
  // limit but one byte over what \favorite allows. Two chapters may share a name; the fault comes
  // only when a link uses it.
  const Case cases[] = {
      {"\\title T\n\\format 3\n\\intro x\n\\book B\n\\chapter C\n", 3, "intro text and image need format 4"},
      {"\\title T\n\\intro x\n\\format 2\n\\book B\n\\chapter C\n", 2, "intro text and image need format 4"},
      {"\\title T\n\\introimage a.png\n\\book B\n\\chapter C\n", 2, "without its folder"},
      {"\\title T\n\\book B\n\\align centre\n", 3, "outside a chapter"},
      {"\\title T\n\\book B\n\\chapter C\n\\intro late\n", 4, "belongs before the contents"},
      {"\\title 0123456789012345678901234567890X\n\\book B\n\\chapter C\n\\favorite\n", 4, "at most 31 bytes"},
      {"\\title T\n\\book B\n\\chapter D\n\\chapter D\n\\chapter E\n\\link{x}{D}\n", 6, "2 chapters are called"},
      {"\\title T\n\\book B\n\\target{x}\n", 3, "outside a chapter"},
  };
  for (const Case& c : cases) {
    try {
      maker::ParseTitleSource(c.source);
      ADD_FAILURE() << "no error for " << c.source;
    } catch (const maker::SourceError& e) {
      EXPECT_EQ(e.line(), c.line) << e.what();
      EXPECT_NE(e.message().find(c.message), std::string::npos) << e.what();
    }
  }
  // A reader's own error is reported with the line.
  try {
    // The lambda only throws, so its return type must be written out for it to fit the reader's
    // type. The parser turns the exception into a SourceError that has the line, the file name and
    // the original reason.
    maker::ParseTitleSource("\\title T\n\\introimage gone.png\n\\book B\n\\chapter C\n",
                            [](const std::string&) -> std::vector<uint8_t> { throw std::runtime_error("no such file"); });
    ADD_FAILURE() << "no error";
  } catch (const maker::SourceError& e) {
    EXPECT_EQ(e.line(), 2);
    EXPECT_NE(e.message().find("cannot read gone.png: no such file"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace quorvel::testing
