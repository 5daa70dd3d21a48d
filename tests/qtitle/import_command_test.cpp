// qtitle import: the samples exported as EPUB and imported again give back
// their chapters field by field, save what the table below allows.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "tests/qtitle/chapter_json.h"
#include "tests/qtitle/run_qtitle.h"

namespace quorvel::qtitle::testing {
namespace {

namespace fs = std::filesystem;

// What may differ between a title and the import of its export, and why:
// - whitespace: the export's HTML and the import collapse it, so spaces at
//   paragraph ends and before codes move or go (the words are compared);
// - target names: the export names targets by element id, so the imported
//   ones carry those names (links still lead to them: the link count and
//   chapters are compared, not target names);
// - links to titles that are not exported: text, with the title's name
//   added in brackets (extra words are allowed, none may be lost);
// - chapters after the title's own: its index lists come back as chapters.
TEST(ImportCommandTest, ExportThenImportKeepsChapters) {
  const fs::path dir = fs::temp_directory_path() / "quorvel_import_roundtrip";
  fs::create_directories(dir);
  for (const char* sample : {"tour", "classic"}) {
    SCOPED_TRACE(sample);
    const std::string pdb = (dir / (std::string(sample) + ".pdb")).string();
    const std::string epub = (dir / (std::string(sample) + ".epub")).string();
    const std::string back = (dir / (std::string(sample) + "back.pdb")).string();
    ASSERT_EQ(RunQtitle({"build", std::string(QUORVEL_SOURCE_DIR) + "/samples/" + sample + ".qts", "-o", pdb}).code, 0);
    ASSERT_EQ(RunQtitle({"export", pdb, "--format", "epub", "-o", epub}).code, 0);
    const Result imported = RunQtitle({"import", epub, "-o", back});
    ASSERT_EQ(imported.code, 0) << imported.err;
    const Result info = RunQtitle({"info", pdb, "--json"});
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info.out, m, std::regex("\"chapterCount\": (\\d+)")));
    const int chapters = std::stoi(m[1].str());
    for (int k = 0; k < chapters; ++k) {
      SCOPED_TRACE(k);
      const Result a = RunQtitle({"chapter", pdb, std::to_string(k), "--json"});
      const Result b = RunQtitle({"chapter", back, std::to_string(k), "--json"});
      ASSERT_EQ(b.code, 0) << b.err;
      EXPECT_EQ(Field(a.out, "caption"), Field(b.out, "caption"));
      // Every word of the original, in order.
      const std::vector<std::string> wa = Words(Field(a.out, "text")), wb = Words(Field(b.out, "text"));
      size_t j = 0;
      for (const std::string& w : wa) {
        while (j < wb.size() && wb[j] != w) ++j;
        ASSERT_LT(j, wb.size()) << "lost the word " << w;
        ++j;
      }
      // Links: as many, to the same chapters and titles.
      const std::regex link("\"kind\": (\\d+), \"title\": \"([^\"]*)\", \"chapter\": (-?\\d+)");
      std::vector<std::string> la, lb;
      for (std::sregex_iterator i(a.out.begin(), a.out.end(), link), e; i != e; ++i) {
        if ((*i)[2].str().empty() || (*i)[1] == "3") la.push_back((*i)[1].str() + (*i)[2].str() + (*i)[3].str());
      }
      for (std::sregex_iterator i(b.out.begin(), b.out.end(), link), e; i != e; ++i) {
        lb.push_back((*i)[1].str() + (*i)[2].str() + (*i)[3].str());
      }
      EXPECT_EQ(la, lb);
    }
  }
  fs::remove_all(dir);
}

TEST(ImportCommandTest, HelpAndBadArgumentsAndBadBooks) {
  EXPECT_NE(RunQtitle({"import", "--help"}).out.find("import IN -o OUT.pdb"), std::string::npos);
  EXPECT_EQ(RunQtitle({"import", "x.epub"}).code, 2);
  EXPECT_EQ(RunQtitle({"import", "x.epub", "-o", "y.pdb", "--format", "7"}).code, 2);
  const Result missing = RunQtitle({"import", "/nonexistent/book.epub", "-o", "/tmp/quorvel_never.pdb"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_FALSE(fs::exists("/tmp/quorvel_never.pdb"));
}

}  // namespace
}  // namespace quorvel::qtitle::testing
