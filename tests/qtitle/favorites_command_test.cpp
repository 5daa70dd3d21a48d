// qtitle favorite add/remove and qtitle favorites on a title's favourites
// file: the bytes the reader writes, the exit codes of its refusals and
// what they say, two writers at once, planted links and a file too large.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "maker/favorites_writer.h"
#include "maker/title_writer.h"
#include "platform/host_file_system.h"
#include "tests/platform/temp_dir.h"
#include "tests/qtitle/run_qtitle.h"
#include "titles/favorites_file.h"

namespace quorvel::qtitle {
namespace {

using testing::RunQtitle;

// Each test starts with a freshly built title, Atlas, holding two chapters (Rivers is chapter 0,
// Hills is chapter 1) and no favourites file. The tests run the qtitle program on that title and
// judge it by exit code, messages and the bytes of Atlas_fav.pdb beside it.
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
  // The steps run in order on one file, so later ones depend on earlier ones: the second Hills is
  // refused only because the first was added. The empty third argument is a slot for the title's
  // path, known only at run time.
  const struct {
    std::vector<std::string> args;
    int code;
    std::string err;
  } steps[] = {
      {{"favorite", "add", "", "Rivers", "1"}, 0, ""},
      {{"favorite", "add", "", "Hills", "2"}, 0, ""},
      // Refusals the reader keeps quiet about say why here.
      {{"favorite", "add", "", "Hills", "2"}, 1,
       "qtitle favorite: \"Hills\" is in the favorites list already; nothing was added.\n"},
      {{"favorite", "add", "", "", "2"}, 1, "qtitle favorite: the chapter name is empty; nothing was added.\n"},
      {{"favorite", "add", "", "\xE4\xB8\xAD", "2"}, 1,  // no code page character
       "qtitle favorite: The chapter name \"\xE4\xB8\xAD\" holds a character that a favorites list cannot keep.\n"},
      {{"favorite", "add", "", "Hills", "0"}, 2, ""},
      {{"favorite", "remove", "", "5"}, 1,
       "qtitle favorite: the favorites list of TITLE has no entry 5; nothing was removed.\n"},
  };
  for (const auto& step : steps) {
    std::vector<std::string> args = step.args;
    args[2] = title;
    std::string err = step.err;
    // Only the last step's message has the word TITLE, which is 5 characters long and gives way to
    // the real path.
    if (const size_t at = err.find("TITLE"); at != std::string::npos) err.replace(at, 5, title);
    const auto r = RunQtitle(args);
    EXPECT_EQ(r.code, step.code) << args[1] << " " << args[3] << ": " << r.err;
    // For exit code 2 the message is left unchecked; the other steps must match to the letter, and
    // a successful add must print nothing to stderr.
    if (step.code != 2) EXPECT_EQ(r.err, err);
  }
  // Chapter numbers on the command line count from 1 and are stored from 0, so "Hills" "2" becomes
  // chapter 1. The refused steps must have left no trace in these bytes.
  EXPECT_EQ(Favorites(), maker::WriteFavoritesFile({"Atlas", {{"Rivers", 0}, {"Hills", 1}}}));
  const auto listed = RunQtitle({"favorites", title, "--json"});
  ASSERT_EQ(listed.code, 0) << listed.err;
  EXPECT_EQ(listed.out, "[{\"index\": 0, \"name\": \"Hills\", \"chapter\": 1, \"number\": 2}, "
                        "{\"index\": 1, \"name\": \"Rivers\", \"chapter\": 0, \"number\": 1}]\n");
  // The index is the one the listing shows: 0 takes out Hills, and Rivers moves up from 1 to 0.
  ASSERT_EQ(RunQtitle({"favorite", "remove", title, "0"}).code, 0);
  EXPECT_EQ(RunQtitle({"favorites", title, "--json"}).out,
            "[{\"index\": 0, \"name\": \"Rivers\", \"chapter\": 0, \"number\": 1}]\n");
}

TEST_F(FavoritesCommand, ADamagedFileIsReportedAndKept) {
  std::vector<uint8_t> damaged = maker::WriteFavoritesFile({"Atlas", {{"Rivers", 0}}});
  damaged.resize(170);
  testing::WriteFile(dir / "Atlas_fav.pdb", damaged);
  // The first list spells out its type so that the loop's element type can be deduced; the bare
  // braces after it convert to that type.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"favorite", "add", title, "Hills", "2"},
                                                {"favorite", "remove", title, "0"}, {"favorites", title, "--json"}}) {
    const auto r = RunQtitle(args);
    EXPECT_EQ(r.code, 1) << args[0];
    EXPECT_NE(r.err.find("is not a valid favorites file"), std::string::npos) << r.err;
  }
  // Compared after all three commands, so neither add nor remove may repair, shorten or replace a
  // file it cannot parse.
  EXPECT_EQ(Favorites(), damaged);
}

TEST_F(FavoritesCommand, AFileLargerThanAnyFavoritesListIsNotRead) {
  // Sparse: reading it whole would take gigabytes of memory.
  dir.Write("Atlas_fav.pdb", "");
  // 3 << 30 is 3221225472, the length the message below must give. The 64-bit operand keeps the
  // shift from overflowing an int.
  std::filesystem::resize_file(std::filesystem::path(dir / "Atlas_fav.pdb"), uint64_t{3} << 30);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"favorites", title, "--json"},
                                                {"favorite", "add", title, "Hills", "2"}}) {
    const auto r = RunQtitle(args);
    EXPECT_EQ(r.code, 1) << args[0];
    EXPECT_NE(r.err.find("is not a valid favorites file: it is 3221225472 bytes long"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// Two processes adding 200 favourites each, a third reading meanwhile:
// every add lands, and the file is never empty or invalid.
TEST_F(FavoritesCommand, TwoWritersAtOnceLoseNothing) {
  constexpr int kAdds = 200;
  std::vector<pid_t> children;
  for (const char* prefix : {"A", "B"}) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // A failed expectation in the child would not reach the parent's results, so the child reports
    // through its exit status, where 0 means that every add succeeded. It leaves by _exit, which
    // runs no destructors or exit handlers of the copied test process.
    if (pid == 0) {
      int failures = 0;
      for (int i = 0; i < kAdds; ++i) {
        const auto r = RunQtitle({"favorite", "add", title, prefix + std::to_string(i), "1"});
        if (r.code != 0) ++failures;
      }
      ::_exit(failures > 100 ? 100 : failures);
    }
    children.push_back(pid);
  }
  // -1 marks a child not yet reaped. A reaped child's real status replaces it, so that child is
  // not waited for again.
  std::vector<int> statuses(children.size(), -1);
  int reads = 0;
  bool running = true;
  while (running) {
    running = false;
    for (size_t i = 0; i < children.size(); ++i) {
      // With WNOHANG, waitpid returns 0 while the child still runs; the mark is then put back and
      // another round follows.
      if (statuses[i] == -1 && ::waitpid(children[i], &statuses[i], WNOHANG) == 0) {
        statuses[i] = -1;
        running = true;
      }
    }
    // Until the first add lands there is no file to read. The jump still tests running, so the
    // loop ends even if no file ever appears.
    if (!std::filesystem::exists(std::filesystem::path(dir / "Atlas_fav.pdb"))) continue;
    ++reads;
    std::vector<uint8_t> bytes = Favorites();
    EXPECT_NO_THROW(FavoritesFile{std::move(bytes)}) << "read " << reads;
  }
  for (int status : statuses) EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const FavoritesFile file(Favorites());
  std::set<std::string> names;
  for (const FavoritesFile::Entry& e : file.Entries()) names.insert(e.name);
  // Two prefixes times 200 numbers make 400 distinct names. An add that overwrote the other
  // process's entry would leave fewer.
  EXPECT_EQ(names.size(), 2u * kAdds);
  for (int i = 0; i < kAdds; ++i) {
    EXPECT_TRUE(names.count("A" + std::to_string(i))) << "A" << i;
    EXPECT_TRUE(names.count("B" + std::to_string(i))) << "B" << i;
  }
  // No temporaries are left.
  for (const auto& entry : std::filesystem::directory_iterator(std::string(dir / "")))
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

// A link planted at the name the old writer used for its temporary file,
// or at the writers' lock file, is never written through.
TEST_F(FavoritesCommand, APlantedLinkIsNotWrittenThrough) {
  // Creates the favourites file first, so that the refused case has content to compare.
  ASSERT_EQ(RunQtitle({"favorite", "add", title, "Rivers", "1"}).code, 0);
  const struct {
    const char* name;
    int code;
  } cases[] = {{"Atlas_fav.pdb.tmp", 0}, {"Atlas_fav.pdb.lock", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("victim", "keep me");
    // The earlier add may have left a lock file, and create_symlink fails on a name that exists.
    std::filesystem::remove(std::filesystem::path(dir / "Atlas_fav.pdb.lock"));
    std::filesystem::create_symlink(dir / "victim", dir / c.name);
    const std::vector<uint8_t> before = Favorites();
    // The name differs for each case. A repeated one would be refused as a duplicate, also with
    // code 1, and the lock case would pass for the wrong reason.
    const auto r = RunQtitle({"favorite", "add", title, std::string("Hills") + c.name, "2"});
    EXPECT_EQ(r.code, c.code) << r.err;
    if (c.code != 0) {
      EXPECT_NE(r.err.find(dir / "Atlas_fav.pdb"), std::string::npos) << r.err;
      EXPECT_EQ(Favorites(), before);
    }
    // The link must still be a link, neither removed nor replaced by an ordinary file, even when
    // the add succeeds.
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::path(dir / c.name)));
    platform::HostFileSystem fs;
    const std::vector<uint8_t> victim = platform::ReadWholeFile(fs, dir / "victim");
    EXPECT_EQ(std::string(victim.begin(), victim.end()), "keep me");
    std::filesystem::remove(std::filesystem::path(dir / c.name));
  }
}

}  // namespace
}  // namespace quorvel::qtitle
