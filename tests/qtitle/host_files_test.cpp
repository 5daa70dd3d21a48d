// Every qtitle command that writes a file replaces it whole or not at all:
// run as a program with its output on a full disk, it fails and the old
// file is there as it was, with nothing left beside it; a link planted
// where an earlier version put its temporary file is not written through.
#include <gtest/gtest.h>

#include <filesystem>

#include "maker/picture_file_writer.h"
#include "maker/png_writer.h"
#include "tests/platform/temp_dir.h"
#include "tests/qtitle/full_disk.h"
#include "tests/qtitle/run_qtitle.h"

namespace quorvel::qtitle::testing {
namespace {

// Words that do not compress much: a file of them outgrows the block the
// old file held.
std::string Words(size_t count, uint32_t seed) {
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) text += ' ';
    seed = seed * 1103515245u + 12345u;
    for (uint32_t n = 3 + (seed >> 28), k = 0; k < n; ++k) {
      seed = seed * 1103515245u + 12345u;
      text += static_cast<char>('a' + (seed >> 24) % 26);
    }
  }
  return text;
}

class QtitleOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string source = "\\title Atlas\n\\book B\n";
    for (int chapter = 0; chapter < 4; ++chapter) source += "\\chapter C\n" + Words(800, chapter + 1) + "\n";
    in_.Write("atlas.qts", source);
    std::string kjv;
    for (int chapter = 1; chapter <= 3; ++chapter) {
      kjv += "\nRuth " + std::to_string(chapter) + "\n\n";
      for (int verse = 1; verse <= 20; ++verse) {
        kjv += "  " + std::to_string(verse) + " " + Words(40, chapter * 100 + verse) + ".\n";
      }
    }
    in_.Write("kjv.txt", kjv);
    std::vector<uint32_t> noise(64 * 64);
    uint32_t seed = 7;
    for (uint32_t& p : noise) p = (seed = seed * 1103515245u + 12345u) >> 8;
    WriteFile(in_ / "AtlasI.pdb", maker::WritePictureFile("Atlas", {maker::WriteRgbPng(64, 64, noise)}));
    const Result built = RunQtitle({"build", in_ / "atlas.qts", "-o", in_ / "Atlas.pdb"});
    ASSERT_EQ(built.code, 0) << built.err;
    for (int i = 0; i < 6; ++i) {
      const Result r = RunQtitle({"annotate", "--device", in_ / "device", "Atlas", "0", std::to_string(i * 10),
                                  Words(150, 50 + i)});
      ASSERT_EQ(r.code, 0) << r.err;
    }
  }

  platform::testing::TempDir in_;
};

TEST_F(QtitleOutput, AFullDiskKeepsTheOldFileWholeAndLeavesNothingBeside) {
  struct Case {
    const char* output;
    std::vector<std::string> args;
  };
  const std::string out = std::string(kFullDisk) + "/";
  const Case cases[] = {
      {"Atlas.pdb", {"build", in_ / "atlas.qts", "-o", out + "Atlas.pdb"}},
      {"KJV.pdb", {"convert-kjv", in_ / "kjv.txt", "-o", out + "KJV.pdb"}},
      {"map.png", {"picture", in_ / "AtlasI.pdb", "0", "-o", out + "map.png"}},
      {"notes.md", {"notes", "export", "--device", in_ / "device", "--format", "markdown", "-o", out + "notes.md"}},
      {"book.html", {"export", in_ / "Atlas.pdb", "--format", "html", "-o", out + "book.html"}},
      {"book.epub", {"export", in_ / "Atlas.pdb", "--format", "epub", "-o", out + "book.epub"}},
      {"page.png", {"render", in_ / "Atlas.pdb", "1", "-o", out + "page.png", "--width", "900", "--height", "1200"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    // The command does write when there is room.
    {
      std::vector<std::string> args = c.args;
      for (std::string& a : args) {
        if (a.rfind(kFullDisk, 0) == 0) a = in_ / ("roomy-" + std::string(c.output));
      }
      const Result roomy = RunQtitle(args);
      // A build without Qt has no fonts to render with: nothing to write there.
      if (roomy.code != 0 && roomy.err.find("built without Qt") != std::string::npos) continue;
      ASSERT_EQ(roomy.code, 0) << roomy.err;
      ASSERT_GT(std::filesystem::file_size(in_ / ("roomy-" + std::string(c.output))), 8192u);
    }
    platform::testing::TempDir scratch;
    const std::optional<FullDiskRun> run = RunQtitleOnFullDisk(scratch, c.output, "the old file", c.args);
    if (!run) GTEST_SKIP() << "this machine cannot mount a small disk in a user namespace";
    EXPECT_EQ(run->code, 1) << run->err;
    EXPECT_NE(run->err.find("disk is full"), std::string::npos) << run->err;
    EXPECT_NE(run->err.find(c.output), std::string::npos) << run->err;
    EXPECT_EQ(run->after, "the old file");
    EXPECT_EQ(run->names, std::vector<std::string>{c.output});
  }
}

// An output that names an input (the same path, a link to it, a hard
// link) would destroy what the command reads: it is refused and the input
// stays as it was.
TEST_F(QtitleOutput, AnOutputThatIsAnInputIsRefused) {
  std::filesystem::create_symlink(in_ / "Atlas.pdb", in_ / "link.pdb");
  std::filesystem::create_hard_link(in_ / "kjv.txt", in_ / "kjv-too.txt");
  struct Case {
    const char* input;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"atlas.qts", {"build", in_ / "atlas.qts", "-o", in_ / "atlas.qts"}},
      {"kjv.txt", {"convert-kjv", in_ / "kjv.txt", "-o", in_ / "kjv-too.txt"}},
      {"kjv.txt", {"import", in_ / "kjv.txt", "-o", in_ / "kjv.txt"}},
      {"AtlasI.pdb", {"picture", in_ / "AtlasI.pdb", "0", "-o", in_ / "AtlasI.pdb"}},
      {"Atlas.pdb", {"render", in_ / "Atlas.pdb", "0", "-o", in_ / "Atlas.pdb"}},
      {"Atlas.pdb", {"export", in_ / "atlas.qts", in_ / "Atlas.pdb", "--format", "epub", "-o", in_ / "link.pdb"}},
      {"Atlas.pdb", {"export", in_ / "Atlas.pdb", "--format", "text", "-o", in_ / "./Atlas.pdb"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const std::string before = in_.Read(c.input);
    const Result r = RunQtitle(c.args);
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("is the input"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_TRUE(in_.Read(c.input) == before) << c.input << " changed";
  }
}

// An earlier export wrote OUT.part and moved it over OUT: a link planted
// there stays untouched, an ordinary file left there goes, and so do the
// temporary files of a killed run.
TEST_F(QtitleOutput, ExportDoesNotWriteThroughAPlantedPartFile) {
  platform::testing::TempDir dir;
  dir.Write("victim", "precious");
  dir.Write("book.html", "old");
  std::filesystem::create_symlink(dir / "victim", dir / "book.html.part");
  dir.Write("book.txt.part", "left by an earlier version");
  dir.Write("book.txt.2147483646-1.tmp", "left by a killed run");
  for (const char* format : {"html", "text"}) {
    const std::string out = dir / (std::string("book.") + (format == std::string("html") ? "html" : "txt"));
    const Result r = RunQtitle({"export", in_ / "Atlas.pdb", "--format", format, "-o", out});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_GT(std::filesystem::file_size(out), 8192u);
  }
  EXPECT_EQ(dir.Read("victim"), "precious");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "book.html.part"));
  EXPECT_FALSE(std::filesystem::exists(dir / "book.txt.part"));
  EXPECT_FALSE(std::filesystem::exists(dir / "book.txt.2147483646-1.tmp"));
}

}  // namespace
}  // namespace quorvel::qtitle::testing
