// Chapter streams made with the content builder, decoded by the reader:
// display text, caption, links and link targets come back as built; and
// the builder refuses what the reader would read differently.
#include <gtest/gtest.h>

#include <functional>

#include "maker/content_builder.h"
#include "maker/maker_error.h"
#include "tests/maker/maker_test_util.h"
#include "titles/chapter_content.h"
#include "titles/decode_chapter.h"

namespace quorvel::testing {
namespace {

using maker::Alignment;
using maker::ContentBuilder;
using maker::LinkSpec;
using maker::RuleKind;
using maker::TargetSpec;

// What the reader hands back for one chapter, copied out so that it outlives the title and the
// decoded content, which are both local to DecodeBuilt.
struct Decoded {
  std::string caption;
  std::string text;
  // The expected values below fill a link record in the order kind, title, chapter, target name,
  // start and length, with start counted in bytes of the decoded text, style codes included.
  std::vector<CLinkRec> links;
  // Target records are filled as kind, label, name and position, while a TargetSpec starts with
  // the name and ends with the kind.
  std::vector<CTargetRec> targets;
};

// Chapter 1 of a three-chapter title of the format, built by `build`;
// the installed titles are this one (ID 99) and "Atlas".
Decoded DecodeBuilt(int format, const std::function<void(ContentBuilder&)>& build) {
  maker::TitleDescription d;
  d.name = "Made";
  d.format = format;
  // Formats 0 and 1 get ID 0; from format 2 on, the title carries the 99 that a "#99" link looks
  // for.
  d.titleId = format >= 2 ? 99 : 0;
  d.contents = {maker::ContentsNode::Chapter(0, "Zero")};
  ContentBuilder b(format);
  build(b);
  // The built chapter sits at index 1 between two plain ones, so relative links such as "-1" and
  // "+1" have a neighbour on both sides.
  d.chapters = {"zero", b.Finish(), "two"};
  MadeTitle made(d);
  EXPECT_TRUE(made.opened) << made.title->LastError();
  TitleListLookup installed({{u"Made", 99}, {u"Atlas", 0}});
  NoAnnotations none;
  std::unique_ptr<CChapterContent> c = made.title->DecodeChapter(1, installed, none);
  // ASSERT macros need a void function, so a null result is recorded with ADD_FAILURE. The empty
  // Decoded returned then makes the caller's comparisons run without touching a null pointer.
  if (!c) {
    ADD_FAILURE() << "chapter does not decode";
    return {};
  }
  return {platform::WideToAnsi(made.title->GetChapterCaption()), std::string(c->TextView()), c->links, c->targets};
}

// One round trip: `build` is run by a builder of `format`, and the remaining fields are what the
// reader must give back. Links and targets default to empty, so a case that leaves them out also
// checks that none appear.
struct Case {
  const char* what;
  int format;
  std::function<void(ContentBuilder&)> build;
  std::string caption;
  std::string text;
  std::vector<CLinkRec> links = {};
  std::vector<CTargetRec> targets = {};
};

class BuiltChapters : public ::testing::TestWithParam<Case> {};

// Whole vectors are compared, so an extra or missing record fails as well as a wrong one. EXPECT
// is used so that one run reports each of the four parts that differ.
TEST_P(BuiltChapters, DecodeAsBuilt) {
  const Case& c = GetParam();
  const Decoded d = DecodeBuilt(c.format, c.build);
  EXPECT_EQ(d.caption, c.caption);
  EXPECT_EQ(d.text, c.text);
  EXPECT_EQ(d.links, c.links);
  EXPECT_EQ(d.targets, c.targets);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BuiltChapters,
    ::testing::Values(
        Case{"captionAndParagraphs", 2,
             [](ContentBuilder& b) { b.Caption("Chapter One").Paragraph().Text("One").Paragraph().Text("Two"); },
             "Chapter One", "One\x02Two"},
        // Content before any Paragraph() still keeps every later paragraph.
        Case{"noLeadingParagraph", 0, [](ContentBuilder& b) { b.Text("a").Paragraph().Text("b"); }, "", "a\x02" "b"},
        Case{"stylesAndColours", 4,
             [](ContentBuilder& b) {
               // Each style call adds one byte, in call order, and Plain() adds 0x19. Colour()
               // adds 0x1F 0x02 and six hex digits. The expected literal is split before "b" and
               // "12AB34" because a hex escape would otherwise swallow the digits that follow it.
               b.Text("a").Bold().Italic().Underline().Reverse().Text("b").Plain();
               b.Colour(0x12AB34).Text("c").DefaultColour();
             },
             "", "a\x1A\x1B\x1E\x1D" "b\x19\x1F\x02" "12AB34c\x1F\x04"},
        Case{"layoutCodes", 3,
             [](ContentBuilder& b) {
               b.Align(Alignment::kCentre).Text("c").Align(Alignment::kRight).Align(Alignment::kLeft);
               // A plain indent comes out as its percentage, 20 as 0x14. A hanging indent of 10
               // comes out as 0x3C, which is 60, or 50 more than asked for, so it cannot be
               // mistaken for a plain one, whose limit is 50.
               b.IndentStart(20).Text("i").IndentEnd().IndentStart(10, true).IndentEnd();
               // Number() takes no argument; three calls in a row come out numbered 1, 2 and 3.
               b.Rule(RuleKind::kDoubleHalf).Rule().Bullet().Number().Number().Number().LineBreak();
             },
             "",
             "\x14" "c\x15\x13\x0E\x14i\x0E\x99\x0E\x3C\x0E\x99\x12\xE2\x12\xDD\x95\x18\x01\x18\x02\x18\x03\x0D"},
        Case{"capitalisation", 1,
             [](ContentBuilder& b) { b.CapitaliseNext().Text("x ").Capitals().Text("new york"); }, "", "X NEW york"},
        // Format 2 in chapter index 1 (number 2): the reader gives the kinds.
        Case{"linksFormat2", 2,
             [](ContentBuilder& b) {
               // No kind is stored here, so it follows from the other fields: asterisk text gives
               // 0, no chapter or the chapter's own number gives 1, another chapter gives 2.
               // Relative numbers start from this chapter's number 2, so "-1" becomes 1 and "+1"
               // becomes 3. "Nowhere" is not installed: that link yields no record, and its two
               // opening codes turn into spaces, which keeps the text length unchanged.
               b.Link({"see", "", "", "", {}}).Text(" ");
               b.Link({"next", "", "3", "", {}});
               b.Link({"**", "", "", "n", {}});
               b.Link({"back", "", "-1", "t", {}});
               b.Link({"same", "", "2", "", {}});
               b.Link({"id", "#99", "+1", "", {}});
               b.Link({"gone", "Nowhere", "1", "", {}});
             },
             "",
             "\x1A\x1Esee\x19 \x1A\x1Enext\x19\x1A\x1E**\x19\x1A\x1E" "back\x19\x1A\x1Esame\x19\x1A\x1Eid\x19  gone\x19",
             {{1, "", 0, "", 2, 3},
              {2, "", 3, "", 9, 4},
              {0, "", 0, "n", 16, 2},
              {2, "", 1, "t", 21, 4},
              {1, "", 2, "", 28, 4},
              {2, "#99", 3, "", 35, 2}}},
        Case{"linksFormat4", 4,
             [](ContentBuilder& b) {
               // The builder works out a kind when none is given, and an explicit one such as 7
               // comes back as it is. The web link keeps its address in the title field. Its
               // colour code lies between the opening style codes and the text, so its start is 25
               // + 2 + 8 = 35 and its length covers only "web".
               b.Link({"here", "", "", "x", {}});
               b.Link({"there", "Atlas", "7", "", {}});
               b.Link({"*", "", "1", "", {}});
               b.Link({"odd", "", "", "", 7});
               b.Link({"web", "http://a.example/", "", "", maker::kLinkKindWeb});
             },
             "",
             "\x1A\x1Ehere\x19\x1A\x1Ethere\x19\x1A\x1E*\x19\x1A\x1Eodd\x19"
             "\x1A\x1E\x1F\x02" "0000FFweb\x19\x1F\x04",
             {{1, "", 0, "x", 2, 4},
              {2, "Atlas", 7, "", 9, 5},
              {0, "", 1, "", 17, 1},
              {7, "", 0, "", 21, 3},
              {3, "http://a.example/", 0, "", 35, 3}}},
        Case{"targets", 4,
             [](ContentBuilder& b) {
               // Targets add nothing to the text. Their positions are the number of bytes before
               // them: 1 after "a", 3 after "abc".
               b.Text("a").Target({"t1", "", 0}).Text("bc").Target({"t2", "Second place", 5});
             },
             "", "abc", {}, {{0, "", "t1", 1}, {5, "Second place", "t2", 3}}},
        Case{"targetsFormat0", 0, [](ContentBuilder& b) { b.Target({"start", "", 0}).Text("x"); }, "", "x", {},
             {{0, "", "start", 0}}},
        // The decoder keeps anchors as they are; layout numbers them.
        Case{"pictureAnchors", 4,
             [](ContentBuilder& b) { b.Text("a").Anchor(7).Text("b").Anchor(999, 3).Anchor(0, maker::kAnchorKindTable); },
             "", "a\x16" "0070\x16" "b\x16" "9993\x16\x16" "0001\x16"}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.what; });

struct Refusal {
  const char* what;
  int format;
  std::function<void(ContentBuilder&)> build;
  const char* message;  // part of the error text
};

class BuilderRefusals : public ::testing::TestWithParam<Refusal> {};

// Finish() is not called here, so the error has to come from the calls inside the case itself, at
// the point where the bad value is passed.
TEST_P(BuilderRefusals, Throw) {
  const Refusal& r = GetParam();
  ContentBuilder b(r.format);
  try {
    r.build(b);
    FAIL() << "no error";
  } catch (const maker::MakerError& e) {
    // Only part of the message is compared, which leaves the rest of the wording free to change;
    // the full text is printed on a mismatch.
    EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos) << e.what();
  }
}

// Numeric cases sit one step past their limit, such as 33 bytes for a link target, 1000 for an
// anchor, and 51 or 78 percent for the two kinds of indent.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuilderRefusals,
    ::testing::Values(
        Refusal{"controlInText", 4, [](ContentBuilder& b) { b.Text("a\x10" "b"); }, "below 0x20"},
        Refusal{"captionLate", 4, [](ContentBuilder& b) { b.Text("a").Caption("c"); }, "before the chapter's content"},
        Refusal{"emptyLinkText", 4, [](ContentBuilder& b) { b.Link({"", "", "", "", {}}); }, "needs text"},
        Refusal{"controlInLinkField", 2, [](ContentBuilder& b) { b.Link({"a", "T\x0E", "", "", {}}); }, "below 0x20"},
        Refusal{"longLinkTarget", 4, [](ContentBuilder& b) { b.Link({"a", "", "", std::string(33, 'x'), {}}); },
                "longer than 32"},
        Refusal{"badChapterField", 4, [](ContentBuilder& b) { b.Link({"a", "", "two", "", {}}); },
                "not a chapter number"},
        Refusal{"kindInFormat2", 2, [](ContentBuilder& b) { b.Link({"a", "", "", "", 1}); }, "store no kind"},
        Refusal{"kindNotDigit", 4, [](ContentBuilder& b) { b.Link({"a", "", "", "", 10}); }, "not a digit"},
        Refusal{"labelInFormat3", 3, [](ContentBuilder& b) { b.Target({"t", "label", 0}); }, "no label or kind"},
        Refusal{"emptyTarget", 4, [](ContentBuilder& b) { b.Target({"", "", 0}); }, "needs a name"},
        Refusal{"capitalsIntoLink", 4, [](ContentBuilder& b) { b.Capitals().Text("ab").Link({"a", "", "", "", {}}); },
                "capitalisation"},
        Refusal{"capitaliseIntoTarget", 0, [](ContentBuilder& b) { b.CapitaliseNext().Target({"t", "", 0}); },
                "capitalisation"},
        Refusal{"anchorNumber", 4, [](ContentBuilder& b) { b.Anchor(1000); }, "not 0-999"},
        Refusal{"anchorKind", 4, [](ContentBuilder& b) { b.Anchor(1, 10); }, "not a digit"},
        Refusal{"capitalsIntoAnchor", 4, [](ContentBuilder& b) { b.Capitals().Anchor(1); }, "capitalisation"},
        Refusal{"indentZero", 4, [](ContentBuilder& b) { b.IndentStart(0); }, "1-50 percent"},
        Refusal{"indentTooWide", 4, [](ContentBuilder& b) { b.IndentStart(51); }, "1-50 percent"},
        Refusal{"hangingTooWide", 4, [](ContentBuilder& b) { b.IndentStart(78, true); }, "1-77 percent"},
        Refusal{"colourRange", 4, [](ContentBuilder& b) { b.Colour(0x1000000); }, "not 0xRRGGBB"},
        Refusal{"finishedTwice", 4,
                [](ContentBuilder& b) {
                  b.Finish();
                  b.Finish();
                },
                "already finished"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.what; });

// After a space the capitals are over, and a link may follow.
TEST(ContentBuilder, LinkAfterCapitalsEndAtASpace) {
  // The trailing space is what makes this legal: the capitalsIntoLink case above passes "ab"
  // without one and is refused.
  const Decoded d = DecodeBuilt(4, [](ContentBuilder& b) { b.Capitals().Text("nasa ").Link({"go", "", "", "", {}}); });
  EXPECT_EQ(d.text, "NASA \x1A\x1Ego\x19");
  ASSERT_EQ(d.links.size(), 1u);
  // "NASA " takes 5 bytes and the two style codes 2 more, so the link text starts at 7.
  EXPECT_EQ(d.links[0], (CLinkRec{1, "", 0, "", 7, 2}));
}

}  // namespace
}  // namespace quorvel::testing
