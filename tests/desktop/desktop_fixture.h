// Test fixture for the desktop manager: a device in memory whose files can
// fail on a chosen call, a desktop folder on the host, a scripted user
// interface, and titles made by the maker.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/title_manager.h"
#include "library/settings_store.h"
#include "maker/title_writer.h"
#include "testing/failing_file_system.h"
#include "platform/host_file_system.h"
#include "testing/memory_remote_device.h"
#include "tests/message_box_script.h"
#include "tests/platform/temp_dir.h"

namespace quorvel::testing {

// Records every message box; answers from a list, then Yes to questions
// and OK to the rest.
class ScriptedUi : public quorvel::testing::MessageBoxScript {
 public:
  int MessageBox(const std::string& text, const std::string&, unsigned flags) override {
    Record(text, flags);
    const bool question = (flags & 0xF) == platform::kMbYesNo;
    return NextAnswer().value_or(question ? platform::kIdYes : platform::kIdOk);
  }
};

// A MemoryRemoteDevice whose files go through a FailingFileSystem.
class FaultyDevice : public platform::MemoryRemoteDevice {
 public:
  platform::IFileSystem& Files() override {
    MemoryRemoteDevice::Files();
    return failing;
  }
  platform::FailingFileSystem failing{files};
};

// A one-chapter title file with the given database name.
inline std::vector<uint8_t> TitleFile(const std::string& name, const std::string& text = "Hello") {
  maker::TitleDescription d;
  d.name = name;
  d.format = 2;
  d.contents = {maker::ContentsNode::Chapter(0, "One")};
  d.chapters = {text};
  return maker::WriteTitle(d).file;
}

inline std::string AsString(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

inline std::vector<uint8_t> HostBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string t = s.str();
  return std::vector<uint8_t>(t.begin(), t.end());
}

class DesktopTest : public ::testing::Test {
 protected:
  DesktopTest() {
    device.Connect(nullptr);
    device.files.AddFolder("\\My Documents");
  }

  void SetFolders(const std::vector<std::u16string>& folders) {
    for (size_t k = 0; k < folders.size(); ++k) {
      WriteSettingText(device.registry, kTitlePathsSection, TitlePathValueName(static_cast<int>(k + 1)),
                       folders[k]);
    }
    WriteSettingNumber(device.registry, kTitlePathsSection, kNumPathsValue, static_cast<uint32_t>(folders.size()));
  }
  void DesktopFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    desk.Write(name, AsString(bytes));
  }
  void DesktopFile(const std::string& name, const std::string& bytes) { desk.Write(name, bytes); }
  // A manager on the device and the desktop folder, lists loaded.
  TitleManager& Manager() {
    manager = std::make_unique<TitleManager>(device, hostFs, ui, progress, desk.path());
    manager->FillFolders();
    manager->LoadTitleLists();
    return *manager;
  }
  static std::vector<std::string> Names(const std::vector<ListedTitle>& titles) {
    std::vector<std::string> n;
    for (const ListedTitle& t : titles) n.push_back(t.name);
    return n;
  }

  FaultyDevice device;
  platform::testing::TempDir desk;
  platform::HostFileSystem hostFs;
  ScriptedUi ui;
  NoProgress progress;
  std::unique_ptr<TitleManager> manager;
};

}  // namespace quorvel::testing
