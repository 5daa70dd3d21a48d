// qtitle build, run in-process: sources become titles the reader opens, and
// bad sources or arguments fail with a one-line message naming the place.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "platform/host_file_system.h"
#include "titles/title.h"
#include "tools/qtitle/commands.h"

namespace quorvel::testing {
namespace {

namespace fs = std::filesystem;

// Calls the qtitle commands in-process on sources written to a scratch folder, then judges the
// result by exit code, captured streams and the files left behind. Write puts a source in the
// folder and returns its path for the argument list; Run stores the command's output in out_ and
// err_, where the test reads it before the next Run clears it. Built titles are opened again
// through CTitle, so the writer is checked against the reader.
class BuildCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "qtitle-build-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    // Set only once mkdtemp has filled in the name, so TearDown is never handed the raw template.
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  int Run(const qtitle::Args& args) {
    // Emptied before each run; otherwise the text of earlier runs would pile up and spoil the
    // one-line checks.
    out_.str("");
    err_.str("");
    return qtitle::Run(args, out_, err_);
  }

  fs::path dir_;
  std::ostringstream out_, err_;
};

TEST_F(BuildCommand, SourceBecomesATitle) {
  const std::string src = Write("t.qts",
                                "\\title Little Atlas\n\\format 2\n\\id 99\n\\book Atlas\n"
                                "\\chapter North\nCold.\n\\chapter South\nWarm.\n");
  const std::string pdb = (dir_ / "t.pdb").string();
  ASSERT_EQ(Run({"build", src, "-o", pdb}), 0) << err_.str();
  EXPECT_EQ(err_.str(), "");

  platform::HostFileSystem host;
  CTitle t(host, pdb);
  ASSERT_TRUE(t.Open()) << t.LastError();
  EXPECT_EQ(t.GetName(), u"Little Atlas");
  EXPECT_EQ(t.GetFormatVersion(), 2);
  EXPECT_EQ(t.GetTitleId(), 99u);
  EXPECT_EQ(t.GetChapterCount(), 2);
  std::u16string title, chapter;
  // Chapter indexes start at 0, so 1 is the second chapter, South.
  ASSERT_TRUE(t.GetChapterNames(1, title, chapter));
  EXPECT_EQ(chapter, u"South");

  ASSERT_EQ(Run({"info", pdb, "--json"}), 0) << err_.str();
  EXPECT_NE(out_.str().find("\"Little Atlas\""), std::string::npos) << out_.str();
}

// Every sample the demo device gets builds and opens.
TEST_F(BuildCommand, SamplesBuild) {
  int samples = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(QUORVEL_SOURCE_DIR) / "samples")) {
    // The folder holds other files as well, such as the pictures that samples use.
    if (entry.path().extension() != ".qts") continue;
    ++samples;
    const std::string pdb = (dir_ / entry.path().stem()).string() + ".pdb";
    ASSERT_EQ(Run({"build", entry.path().string(), "-o", pdb}), 0) << err_.str();
    platform::HostFileSystem host;
    CTitle t(host, pdb);
    EXPECT_TRUE(t.Open()) << entry.path() << ": " << t.LastError();
    EXPECT_GT(t.GetChapterCount(), 3) << entry.path();
  }
  // Keeps the test from passing without having built anything, should the folder hold no sources.
  EXPECT_GE(samples, 2);
}

TEST_F(BuildCommand, FailuresSayWhereAndWhy) {
  const std::string good = Write("good.qts", "\\title T\n\\book B\n\\chapter C\n");
  // The unknown command stands on the fourth line, after title, book and chapter, hence the ":4:"
  // expected below.
  const std::string bad = Write("bad.qts", "\\title T\n\\book B\n\\chapter C\nan \\oops here\n");
  const std::string format0 =
      Write("zero.qts", "\\title T\n\\format 0\n\\book B\n\\chapter[hidden] H\n\\chapter C\n");
  const std::string pdb = (dir_ / "out.pdb").string();
  struct Case {
    qtitle::Args args;
    int code;
    std::string message;
  } cases[] = {
      {{"build", bad, "-o", pdb}, 1, bad + ":4: unknown command \\oops"},
      {{"build", format0, "-o", pdb}, 1, format0 + ": format 0 cannot express"},
      {{"build", (dir_ / "missing.qts").string(), "-o", pdb}, 1, "missing.qts"},
      {{"build", good, "-o", (dir_ / "no-such-folder" / "x.pdb").string()}, 1, "x.pdb"},
      {{"build", good}, 2, "usage"},
      {{"build", good, "-o", pdb, "--bogus"}, 2, "unknown option --bogus"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.args), c.code) << c.message;
    const std::string err = err_.str();
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
  }
  // No case above may succeed in writing to this path, so a single check at the end is enough.
  EXPECT_FALSE(fs::exists(pdb)) << "nothing is written for a source that fails";
}

// A title, its favourites and its picture file go in together: when one
// of them cannot be written (here a folder stands where the picture file
// goes), the title and favourites already there stay as they were and no
// temporary file is left.
TEST_F(BuildCommand, ATitleAndItsCompanionsAreReplacedTogether) {
  // The picture is put beside t.qts, whose \image names it without a folder.
  fs::copy_file(fs::path(QUORVEL_SOURCE_DIR) / "samples" / "tour-map.png", dir_ / "map.png");
  const std::string src = Write("t.qts",
                                "\\title T\n\\book B\n\\chapter C\nSee \\image{map.png}.\n\\favorite\n");
  const std::string pdb = (dir_ / "out.pdb").string();
  ASSERT_EQ(Run({"build", src, "-o", pdb}), 0) << err_.str();
  ASSERT_TRUE(fs::exists(dir_ / "out_fav.pdb"));
  ASSERT_TRUE(fs::exists(dir_ / "outI.pdb"));
  // The same source would build much the same files again, so marker texts take their place; any
  // rewrite then shows.
  Write("out.pdb", "old title");
  Write("out_fav.pdb", "old favourites");
  fs::remove(dir_ / "outI.pdb");
  fs::create_directory(dir_ / "outI.pdb");
  // With something inside, the folder can't be cleared away by a plain remove of an empty
  // directory.
  fs::create_directory(dir_ / "outI.pdb" / "inside");

  EXPECT_EQ(Run({"build", src, "-o", pdb}), 1);
  EXPECT_NE(err_.str().find("outI.pdb"), std::string::npos) << err_.str();
  const auto read = [&](const char* name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(read("out.pdb"), "old title");
  EXPECT_EQ(read("out_fav.pdb"), "old favourites");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
  // Directory order is unspecified, so the names are sorted; in byte order '.' comes before 'I'
  // and 'I' before '_'.
  std::sort(names.begin(), names.end());
  // Comparing the full list, not just looking for known names, catches a leftover temporary file
  // whatever it is called.
  EXPECT_EQ(names, (std::vector<std::string>{"map.png", "out.pdb", "outI.pdb", "out_fav.pdb", "t.qts"}));
}

}  // namespace
}  // namespace quorvel::testing
