// qtitle favorite add/remove and qtitle favorites on a title's favourites
// file: the bytes the reader writes, the exit codes of its refusals.
#include <gtest/gtest.h>

#include "maker/favorites_writer.h"
#include "maker/title_writer.h"
#include "platform/host_file_system.h"
#include "tests/platform/temp_dir.h"
#include "tests/qtitle/run_qtitle.h"

namespace quorvel::qtitle {
namespace {

using testing::RunQtitle;

class FavoritesCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    maker::TitleDescription d;
    d.name = "Atlas";
    d.contents = {maker::ContentsNode::Chapter(0, "Rivers"), maker::ContentsNode::Chapter(1, "Hills")};
    d.chapters = {"rivers", "hills"};
    title = dir / "Atlas.pdb";
    testing::WriteFile(title, maker::WriteTitle(d).file);
  }
  std::vector<uint8_t> Favorites() {
    platform::HostFileSystem fs;
    return platform::ReadWholeFile(fs, dir / "Atlas_fav.pdb");
  }
  platform::testing::TempDir dir;
  std::string title;
};

TEST_F(FavoritesCommand, AddsRemovesAndListsAsTheReaderDoes) {
  const struct {
    std::vector<std::string> args;
    int code;
    std::string err;
  } steps[] = {
      {{"favorite", "add", "", "Rivers", "1"}, 0, ""},
      {{"favorite", "add", "", "Hills", "2"}, 0, ""},
      {{"favorite", "add", "", "Hills", "2"}, 1, ""},  // listed already: refused without a message
      {{"favorite", "add", "", "\xE4\xB8\xAD", "2"}, 1,  // no code page character
       "qtitle favorite: The chapter name \"\xE4\xB8\xAD\" holds a character that a favorites list cannot keep.\n"},
      {{"favorite", "add", "", "Hills", "0"}, 2, ""},
      {{"favorite", "remove", "", "5"}, 1, ""},
  };
  for (const auto& step : steps) {
    std::vector<std::string> args = step.args;
    args[2] = title;
    const auto r = RunQtitle(args);
    EXPECT_EQ(r.code, step.code) << args[1] << " " << args[3] << ": " << r.err;
    if (step.code != 2) EXPECT_EQ(r.err, step.err);
  }
  EXPECT_EQ(Favorites(), maker::WriteFavoritesFile({"Atlas", {{"Rivers", 0}, {"Hills", 1}}}));
  const auto listed = RunQtitle({"favorites", title, "--json"});
  ASSERT_EQ(listed.code, 0) << listed.err;
  EXPECT_EQ(listed.out, "[{\"index\": 0, \"name\": \"Hills\", \"chapter\": 1, \"number\": 2}, "
                        "{\"index\": 1, \"name\": \"Rivers\", \"chapter\": 0, \"number\": 1}]\n");
  ASSERT_EQ(RunQtitle({"favorite", "remove", title, "0"}).code, 0);
  EXPECT_EQ(RunQtitle({"favorites", title, "--json"}).out,
            "[{\"index\": 0, \"name\": \"Rivers\", \"chapter\": 0, \"number\": 1}]\n");
}

TEST_F(FavoritesCommand, ADamagedFileIsReportedAndKept) {
  std::vector<uint8_t> damaged = maker::WriteFavoritesFile({"Atlas", {{"Rivers", 0}}});
  damaged.resize(170);
  testing::WriteFile(dir / "Atlas_fav.pdb", damaged);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"favorite", "add", title, "Hills", "2"},
                                                {"favorite", "remove", title, "0"}, {"favorites", title, "--json"}}) {
    const auto r = RunQtitle(args);
    EXPECT_EQ(r.code, 1) << args[0];
    EXPECT_NE(r.err.find("is not a valid favorites file"), std::string::npos) << r.err;
  }
  EXPECT_EQ(Favorites(), damaged);
}

}  // namespace
}  // namespace quorvel::qtitle
