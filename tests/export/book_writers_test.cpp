// The HTML and text books and the output file: what a title holds comes
// out escaped, styled and linked; an output file that cannot be written
// leaves the earlier one as it was.
#include "export/book_writers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "export/epub_writer.h"
#include "export/export_error.h"
#include "maker/favorites_writer.h"
#include "platform/host_file_system.h"
#include "testing/failing_file_system.h"
#include "tests/platform/temp_dir.h"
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
      // A title that is not exported: plain text, as the reader shows it, its name as the tooltip.
      "<span class=\"other-title\" title=\"Far Away\">Far Away</span>",
      "<span class=\"other-title\" title=\"Far Away\">there</span>",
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

std::vector<std::string> Names(platform::IFileSystem& fs, const std::string& pattern) {
  std::vector<std::string> names;
  for (const platform::FindData& d : fs.FindFiles(pattern)) names.push_back(d.name);
  return names;
}

// Every file call of the writing failing in turn, as on a full disk: the
// earlier book stays whole (or the new one is there whole) and nothing is
// left beside it.
TEST(OutputFile, AFailedWriteLeavesTheEarlierFileAndNothingBeside) {
  struct Case {
    const char* what;
    std::function<void(platform::IFileSystem&, const std::string&)> write;
  };
  const Book book = SampleBook();
  const Case cases[] = {
      {"html", [&](platform::IFileSystem& fs, const std::string& path) { WriteOutputFile(fs, path, BookHtml(book)); }},
      {"streamed html", [&](platform::IFileSystem& fs, const std::string& path) { WriteBookHtml(fs, book, path); }},
      {"epub", [&](platform::IFileSystem& fs, const std::string& path) { WriteEpub(fs, book, path, {}); }},
      {"text", [&](platform::IFileSystem& fs, const std::string& path) { WriteBookText(fs, book, path); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::MemoryFileSystem memory;
    platform::FailingFileSystem fs(memory);
    const std::string path = "\\Books\\out";
    memory.AddFile(path, std::string("earlier"));
    c.write(memory, "\\Books\\new");
    const std::vector<uint8_t> whole = memory.FileBytes("\\Books\\new");
    memory.Delete("\\Books\\new");
    platform::RunWithEachFault(
        fs,
        [&] {
          try {
            c.write(fs, path);
          } catch (const ExportError& e) {
            EXPECT_NE(std::string(e.what()).find("cannot write " + path + ": The disk is full while accessing " +
                                                 path + "."),
                      std::string::npos)
                << e.what();
          }
        },
        [&](uint64_t n, bool) {
          const std::vector<uint8_t> now = memory.FileBytes(path);
          const std::string text(now.begin(), now.end());
          EXPECT_TRUE(text == "earlier" || now == whole) << "fault " << n;
          EXPECT_EQ(Names(memory, "\\Books\\*"), std::vector<std::string>{"out"}) << "fault " << n;
          memory.AddFile(path, std::string("earlier"));
        },
        platform::FileErrorCause::kDiskFull);
  }
}

// A title that is cut short after it was opened chapter by chapter: the
// export names the title and the chapter it could not decode, and what
// was at the output path stays.
TEST(OutputFile, ATitleDamagedWhileExportedIsReportedAndTheEarlierFileStays) {
  ContentBuilder a(4), b(4);
  a.Text("first chapter");
  b.Text("second chapter");
  const maker::TitleDescription d = testing::Title("Cut", {a.Finish(), b.Finish()});
  platform::MemoryFileSystem fs;
  testing::AddTitle(fs, "\\Cut.pdb", d);
  const Book book = OpenBook(fs, {"\\Cut.pdb"});
  std::vector<uint8_t> cut = fs.FileBytes("\\Cut.pdb");
  cut.resize(cut.size() / 2);
  fs.AddFile("\\Cut.pdb", cut);
  fs.AddFile("\\out.epub", std::string("earlier"));
  try {
    WriteEpub(fs, book, "\\out.epub", {});
    ADD_FAILURE() << "no error";
  } catch (const ExportError& e) {
    EXPECT_NE(std::string(e.what()).find("\\Cut.pdb"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("chapter"), std::string::npos) << e.what();
  }
  const std::vector<uint8_t> now = fs.FileBytes("\\out.epub");
  EXPECT_EQ(std::string(now.begin(), now.end()), "earlier");
  EXPECT_THROW(BookText(book), ExportError);
}

// A list whose file goes after the title was opened chapter by chapter:
// the export names the title and the list it could not read, and what was
// at the output path stays.
TEST(OutputFile, AListGoneWhileExportedIsReportedAndTheEarlierFileStays) {
  maker::TitleDescription d = testing::Title("Fav", {"only chapter"});
  d.favorites = {{"Start", 0}};
  platform::MemoryFileSystem fs;
  testing::AddTitle(fs, "\\Fav.pdb", d);
  fs.AddFile("\\Fav_fav.pdb", maker::WriteFavoritesFile({"Fav", d.favorites}));
  const Book book = OpenBook(fs, {"\\Fav.pdb"});
  ASSERT_EQ(book.titles.at(0).lists.size(), 1u);
  fs.Delete("\\Fav_fav.pdb");
  fs.AddFile("\\out.epub", std::string("earlier"));
  for (const std::function<void()>& write : std::vector<std::function<void()>>{
           [&] { WriteEpub(fs, book, "\\out.epub", {}); }, [&] { BookText(book); }, [&] { BookHtml(book); }}) {
    try {
      write();
      ADD_FAILURE() << "no error";
    } catch (const ExportError& e) {
      EXPECT_NE(std::string(e.what()).find("\\Fav.pdb"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("My Favorites"), std::string::npos) << e.what();
    }
  }
  const std::vector<uint8_t> now = fs.FileBytes("\\out.epub");
  EXPECT_EQ(std::string(now.begin(), now.end()), "earlier");
}

// What earlier exports left beside OUT: an ordinary OUT.part goes, a link
// planted there stays and is not written through, and the temporary files
// of a killed export go while those of a live one stay.
TEST(OutputFile, LeftoversGoAndPlantedLinksAreNotFollowed) {
  platform::testing::TempDir dir;
  platform::HostFileSystem fs;
  dir.Write("victim", "precious");
  std::filesystem::create_symlink(dir / "victim", dir / "linked.html.part");
  dir.Write("plain.html.part", "half a book");
  dir.Write("plain.html.2147483646-3.tmp", "a killed export's");
  const std::string live = "plain.html." + std::to_string(::getpid()) + "-999999.tmp";
  dir.Write(live, "a live export's");
  WriteOutputFile(fs, dir / "linked.html", "the new book");
  WriteOutputFile(fs, dir / "plain.html", "the new book");
  EXPECT_EQ(dir.Read("linked.html"), "the new book");
  EXPECT_EQ(dir.Read("plain.html"), "the new book");
  EXPECT_EQ(dir.Read("victim"), "precious");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "linked.html.part"));
  EXPECT_FALSE(std::filesystem::exists(dir / "plain.html.part"));
  EXPECT_FALSE(std::filesystem::exists(dir / "plain.html.2147483646-3.tmp"));
  EXPECT_TRUE(std::filesystem::exists(dir / live));
}

}  // namespace
}  // namespace quorvel::exporter
