// The folder scan on a device folder on disk, where the folder is held
// open while its titles are read: links, a pipe, a folder, and a name
// replaced by a link out while the scan runs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "library/open_title_model.h"
#include "platform/device_file_system.h"
#include "tests/library/library_fixture.h"
#include "tests/platform/temp_dir.h"

namespace quorvel::testing {
namespace {

TEST(DeviceScan, ListsWhatTheDeviceReachesAndReportsTheRest) {
  platform::testing::TempDir dir;
  std::filesystem::create_directories(dir / "files/My Documents/sub.pdb");
  std::filesystem::create_directories(dir / "files/Books");
  std::filesystem::create_directories(dir / "outside");
  auto write = [&](const std::string& name, const std::string& title) {
    const maker::Bytes b = TitleFile(title);
    dir.Write(name, std::string(b.begin(), b.end()));
  };
  write("files/My Documents/a.pdb", "Alpha");
  write("files/My Documents/b.pdb", "Beta");
  write("files/My Documents/c.pdb", "Gamma");
  write("files/Books/d.pdb", "Delta");
  write("outside/s.pdb", "Secret");
  ASSERT_EQ(::symlink("../Books/d.pdb", (dir / "files/My Documents/inside.pdb").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "outside/s.pdb").c_str(), (dir / "files/My Documents/out.pdb").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "files/My Documents/pipe.pdb").c_str(), 0600), 0);

  platform::DeviceFileSystem fs(dir / "files");
  platform::MemoryRegistry registry;
  ScriptedUi ui;
  LibraryContext context(fs, registry, &ui);
  // After the first title is read, c.pdb becomes a link out of the device.
  bool replaced = false;
  context.SetScanProgress([&](bool done) {
    if (done || replaced) return;
    replaced = true;
    std::filesystem::remove(dir / "files/My Documents/c.pdb");
    ASSERT_EQ(::symlink((dir / "outside/s.pdb").c_str(), (dir / "files/My Documents/c.pdb").c_str()), 0);
  });
  OpenTitleModel m(context, "");
  m.Initialise();

  std::vector<std::u16string> names;
  for (const OpenTitleItem& i : m.Items()) names.push_back(i.name);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Alpha", u"Beta", u"Delta"}));
  const std::vector<std::string> paths = {"\\My Documents\\a.pdb", "\\My Documents\\b.pdb",
                                          "\\My Documents\\c.pdb", "\\My Documents\\inside.pdb",
                                          "\\My Documents\\pipe.pdb"};
  EXPECT_EQ(m.PathList(), paths);
  ASSERT_EQ(ui.shown.size(), 2u);
  EXPECT_NE(ui.shown[0].text.find("c.pdb"), std::string::npos) << ui.shown[0].text;
  EXPECT_NE(ui.shown[1].text.find("pipe.pdb"), std::string::npos) << ui.shown[1].text;
}

}  // namespace
}  // namespace quorvel::testing
