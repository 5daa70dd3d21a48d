// Test fixture for the title library: a device file system and registry in
// memory, a scripted user interface, and titles written by the maker.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/library_context.h"
#include "library/settings_store.h"
#include "maker/title_writer.h"
#include "platform/memory_file_system.h"
#include "platform/registry_memory.h"
#include "platform/user_interface.h"
#include "tests/message_box_script.h"

namespace quorvel::testing {

// Records every message box; answers from a list, then OK.
class ScriptedUi : public MessageBoxScript {
 public:
  int MessageBox(const std::string& text, const std::string&, unsigned flags) override {
    Record(text, flags);
    return NextAnswer().value_or(platform::kIdOk);
  }
};

// A one-chapter title file in format 2 with the given database name and ID.
inline maker::Bytes TitleFile(const std::string& name, uint32_t titleId = 0) {
  maker::TitleDescription d;
  d.name = name;
  d.format = 2;
  d.titleId = titleId;
  d.contents = {maker::ContentsNode::Chapter(0, "One")};
  d.chapters = {"Hello"};
  return maker::WriteTitle(d).file;
}

class LibraryTest : public ::testing::Test {
 protected:
  // Stores the title folder list as the desktop manager would.
  void SetFolders(const std::vector<std::u16string>& folders) {
    for (size_t k = 0; k < folders.size(); ++k) {
      WriteSettingText(registry, kTitlePathsSection, TitlePathValueName(static_cast<int>(k + 1)), folders[k]);
    }
    WriteSettingNumber(registry, kTitlePathsSection, kNumPathsValue, static_cast<uint32_t>(folders.size()));
  }
  std::vector<std::u16string> StoredFolders() {
    std::vector<std::u16string> f;
    const uint32_t n = ReadSettingNumber(registry, kTitlePathsSection, kNumPathsValue, 0);
    for (uint32_t k = 1; k <= n; ++k) {
      f.push_back(ReadSettingText(registry, kTitlePathsSection, TitlePathValueName(static_cast<int>(k))));
    }
    return f;
  }
  void AddTitle(const std::string& path, const std::string& name, uint32_t titleId = 0) {
    fs.AddFile(path, TitleFile(name, titleId));
  }

  platform::MemoryFileSystem fs;
  platform::MemoryRegistry registry;
  ScriptedUi ui;
  LibraryContext context{fs, registry, &ui};
};

}  // namespace quorvel::testing
