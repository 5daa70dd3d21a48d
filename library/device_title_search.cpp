#include "library/device_title_search.h"

#include <algorithm>

#include "library/settings_store.h"
#include "platform/code_page.h"

namespace quorvel {

namespace {

bool EndsWithPdb(const std::string& name) {
  return name.size() >= 4 && name.compare(name.size() - 4, 4, ".pdb") == 0;
}

// folder is "" for the root, else "\A\B" (no trailing backslash).
void SearchFolder(platform::IFileSystem& fs, platform::IRegistry& registry, std::vector<std::u16string>& folders,
                  uint32_t& count, const std::string& folder) {
  std::vector<platform::FindData> entries;
  try {
    entries = fs.FindFiles(folder + "\\*.*");
  } catch (const platform::FileError&) {
    return;
  }
  for (const platform::FindData& e : entries) {
    if (e.isDirectory) {
      if (e.name == "." || e.name == "..") continue;
      const std::string sub = folder + "\\" + e.name;
      // A link that leads back up would otherwise be followed forever.
      if (sub.size() <= kMaxSearchPath) SearchFolder(fs, registry, folders, count, sub);
      continue;
    }
    if (!EndsWithPdb(e.name)) continue;
    const std::u16string d = platform::Utf8ToUtf16(folder.empty() ? "\\" : folder);
    if (std::find(folders.begin(), folders.end(), d) != folders.end()) continue;
    folders.push_back(d);
    ++count;
    WriteSettingText(registry, kTitlePathsSection, TitlePathValueName(static_cast<int>(count)), d);
    WriteSettingNumber(registry, kTitlePathsSection, kNumPathsValue, count);
  }
}

}  // namespace

void SearchDeviceForTitles(platform::IFileSystem& fs, platform::IRegistry& registry,
                           std::vector<std::u16string>& folders, uint32_t& count, const std::u16string& folder) {
  const std::string start = folder == u"\\" ? std::string() : platform::Utf16ToUtf8(folder);
  SearchFolder(fs, registry, folders, count, start);
}

}  // namespace quorvel
