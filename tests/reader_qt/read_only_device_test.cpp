// The reader on a device folder that cannot be written (a read-only disk):
// its services open, the titles are listed, and the user is told once that
// nothing will be saved. The part on the read-only disk runs in a second
// copy of this program, started in a private mount namespace in which the
// device folder is read-only. The search index lives in memory there.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "apps/reader/reader_services.h"
#include "library/open_title_model.h"
#include "library/settings_store.h"
#include "search/qt/library_indexer.h"
#include "maker/title_writer.h"
#include "platform/device_folder.h"
#include "tests/platform/read_only_mount.h"
#include "tests/platform/temp_dir.h"
#include "tests/reader_qt/modal_script.h"

namespace quorvel::testing {
namespace {

constexpr char kDeviceVariable[] = "QUORVEL_TEST_READ_ONLY_DEVICE";

// In the second copy, on the read-only device folder at root.
void RunOnReadOnlyDevice(const std::string& root) {
  ReaderServices services(root);
  EXPECT_TRUE(services.folder.IsReadOnly());
  std::vector<QString> shown;
  {
    ModalScript<QMessageBox> ok([&](QMessageBox& box) {
      shown.push_back(box.text());
      box.button(QMessageBox::Ok)->click();
    });
    services.TellWhenReadOnly();
  }
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].toStdString(), ReadOnlyDeviceNotice(root));

  OpenTitleModel model(services.library, "");
  model.Initialise();
  ASSERT_EQ(model.Items().size(), 1u);
  EXPECT_EQ(model.Items()[0].name, u"Atlas");
  // The settings change (the title folder list) lives in memory only.
  EXPECT_EQ(ReadSettingNumber(services.registry, kTitlePathsSection, kNumPathsValue, 0), 1u);

  // The search index is kept in memory, and the user is told why.
  LibraryIndexer indexer(root, services.folder.IsReadOnly());
  indexer.Update(SearchFolders(services.registry));
  ASSERT_TRUE(QTest::qWaitFor([&] { return indexer.Current().runs > 0; }, 30000));
  EXPECT_EQ(indexer.Current().problem, "");
  ASSERT_FALSE(indexer.Current().notices.empty());
  EXPECT_NE(indexer.Current().notices[0].find("kept in memory"), std::string::npos) << indexer.Current().notices[0];
  std::vector<SearchHit> found;
  bool answered = false;
  indexer.Search("hello", {}, [&](const std::vector<SearchHit>& hits, const std::string&) {
    found = hits;
    answered = true;
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 30000));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].title, "Atlas");
  EXPECT_FALSE(std::filesystem::exists(root + "/search.db"));
}

TEST(ReadOnlyDevice, TitlesAreReadAndTheUserIsToldOnceThatNothingIsSaved) {
  if (const char* root = std::getenv(kDeviceVariable)) {
    RunOnReadOnlyDevice(root);
    return;
  }
  platform::testing::TempDir dir;
  const std::string root = dir / "device";
  platform::DeviceFolder::Open(root);
  maker::TitleDescription atlas;
  atlas.name = "Atlas";
  atlas.contents = {maker::ContentsNode::Chapter(0, "One")};
  atlas.chapters = {"Hello"};
  const maker::Bytes file = maker::WriteTitle(atlas).file;
  std::ofstream(root + "/files/My Documents/Atlas.pdb", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));

  // Everything the second copy needs is made before it is started.
  std::string program = "/proc/self/exe";
  std::string filter = "--gtest_filter=ReadOnlyDevice.TitlesAreReadAndTheUserIsToldOnceThatNothingIsSaved";
  std::vector<std::string> environment = {std::string(kDeviceVariable) + "=" + root, "QT_QPA_PLATFORM=offscreen"};
  for (const char* name : {"PATH", "HOME", "XDG_RUNTIME_DIR"}) {
    if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
  }
  std::vector<char*> argv = {program.data(), filter.data(), nullptr};
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  const std::optional<int> code = platform::testing::RunProgramOnReadOnlyMount(dir.path(), argv.data(), envp.data());
  if (!code) GTEST_SKIP() << "no private read-only mount can be made here";
  EXPECT_EQ(*code, 0) << "the run on the read-only device failed (its output is above)";
}

}  // namespace
}  // namespace quorvel::testing
