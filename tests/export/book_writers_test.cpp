// The HTML and text books and the output file: what a title holds comes
// out escaped, styled and linked; an output file that cannot be written
// leaves the earlier one as it was.
#include "export/book_writers.h"

#include <gtest/gtest.h>

#include "export/export_error.h"
#include "testing/failing_file_system.h"
#include "tests/export/export_fixture.h"
#include "tests/export/xml_check.h"

namespace quorvel::exporter {
namespace {

using maker::ContentBuilder;

// Two chapters with every kind of content the writers turn into markup.
Book SampleBook() {
  ContentBuilder a(4);
  a.Text("x < y & \"z\"").Paragraph().Bold().Text("bold").Plain().Italic().Text("it").Plain().Underline()
      .Text("under").Plain().Reverse().Colour(0x112233).Text("rev").Plain().DefaultColour().Colour(0xAA0000)
      .Text("red").DefaultColour();
  a.Paragraph().Link({"next", "", "+1", "spot", std::nullopt}).Text(" ").Link({"web", "http://e.org/?a=1&b=2", "", "", 3});
  a.Text(" ").Link({"Far Away", "Far Away", "1", "", std::nullopt}).Text(" ").Link({"there", "Far Away", "1", "", std::nullopt});
  a.Rule(maker::RuleKind::kHalf).Number().Text(" counted").LineBreak().Text("below");
  ContentBuilder b(4);
  b.Text("second ").Target({"spot", "", 0}).Text("spot");
  maker::TitleDescription d = testing::Title("Samp\x81le", {a.Finish(), b.Finish()});
  d.lists = {{"Topics", {{"Spot", 1, "spot"}}}};
  platform::MemoryFileSystem fs;
  testing::AddTitle(fs, "\\S.pdb", d);
  return ReadBook(fs, {"\\S.pdb"});
}

TEST(BookHtml, OneWellFormedFileWhoseLinksAllResolve) {
  const std::string html = BookHtml(SampleBook());
  EXPECT_EQ(html.rfind("<!DOCTYPE html>\n", 0), 0u);
  const testing::ParsedXml parsed = testing::ParseXml(html);
  ASSERT_TRUE(parsed.wellFormed) << html;
  for (const std::string& id : parsed.ids) EXPECT_EQ(parsed.ids.count(id), 1u) << "id " << id << " twice";
  for (const std::string& ref : parsed.references) {
    if (ref.rfind("#", 0) == 0) {
      EXPECT_EQ(parsed.ids.count(ref.substr(1)), 1u) << ref;
    } else {
      EXPECT_EQ(ref, "http://e.org/?a=1&b=2");
    }
  }
  EXPECT_TRUE(testing::SelfClosedNonVoid(html).empty());
  // Text escaped, and read back as it was; the undefined code page byte replaced.
  EXPECT_NE(parsed.text.find("x < y & \"z\""), std::string::npos);
  EXPECT_NE(html.find("x &lt; y &amp; "), std::string::npos);
  EXPECT_NE(parsed.text.find("Samp\xEF\xBF\xBDle"), std::string::npos);
}

TEST(BookHtml, StylesColoursAndLinksAsMarkup) {
  const std::string html = BookHtml(SampleBook());
  const char* expected[] = {
      "<span class=\"b\">bold</span>",
      "<span class=\"i\">it</span>",
      "<span class=\"u\">under</span>",
      "<span class=\"rev\" style=\"background-color:#112233\">rev</span>",
      "<span style=\"color:#AA0000\">red</span>",
      "<a href=\"#t1c1-0\"><span class=\"b u\">next</span></a>",
      "<a href=\"http://e.org/?a=1&amp;b=2\" class=\"web\">",
      // A title that is not exported: its name once, not after a link text that already is it.
      "<span class=\"unlinked\"><span class=\"b u\">Far Away</span></span>",
      "<span class=\"unlinked\"><span class=\"b u\">there</span><span class=\"title-name\"> (Far Away)</span></span>",
      "<hr class=\"rule half\"/>",
      "<p class=\"br\"><span class=\"number\">1</span> counted</p>",
      "<li><a href=\"#t1c1-0\">Spot</a></li>",
  };
  for (const char* e : expected) EXPECT_NE(html.find(e), std::string::npos) << e;
}

TEST(BookText, ParagraphsApartLineBreaksTogether) {
  const std::string text = BookText(SampleBook());
  const char* expected[] = {
      "x < y & \"z\"\n\nbolditunderrevred\n\n",
      "next web <http://e.org/?a=1&b=2> Far Away there (Far Away)\n\n",
      "                  ------------------------------------\n\n1 counted\nbelow\n\n",
      "Topics\n======\n\nSpot \xE2\x80\x94 Chapter 1\n",
  };
  for (const char* e : expected) EXPECT_NE(text.find(e), std::string::npos) << e << "\nin:\n" << text;
}

TEST(OutputFile, AFailedWriteLeavesTheEarlierFile) {
  platform::MemoryFileSystem memory;
  platform::FailingFileSystem fs(memory);
  const std::string path = "\\Books\\out.html";
  memory.AddFile(path, std::string("earlier"));
  platform::RunWithEachFault(
      fs,
      [&] {
        try {
          WriteOutputFile(fs, path, "the new book");
        } catch (const ExportError& e) {
          EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
        }
      },
      [&](uint64_t n, bool) {
        const std::vector<uint8_t> bytes = memory.FileBytes(path);
        const std::string now(bytes.begin(), bytes.end());
        EXPECT_TRUE(now == "earlier" || now == "the new book") << "fault " << n << ": " << now;
        EXPECT_FALSE(memory.Exists(path + ".part")) << "fault " << n;
        memory.AddFile(path, std::string("earlier"));
      });
  WriteOutputFile(memory, path, "the new book");
  const std::vector<uint8_t> bytes = memory.FileBytes(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "the new book");
}

}  // namespace
}  // namespace quorvel::exporter
