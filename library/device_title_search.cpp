/*
 * Walks a folder and its subfolders for .pdb files and records each folder found to hold one, both
 * in the caller's list and in the registry. The list, the count and the set of searched folders
 * are shared by all levels of the recursion through one Search.
 */
#include "library/device_title_search.h"

#include <algorithm>
#include <set>

#include "library/settings_store.h"
#include "platform/code_page.h"

namespace quorvel {

namespace {

bool EndsWithPdb(const std::string& name) {
  return name.size() >= 4 && name.compare(name.size() - 4, 4, ".pdb") == 0;
}

struct Search {
  platform::IFileSystem& fs;
  platform::IRegistry& registry;
  std::vector<std::u16string>& folders;
  uint32_t& count;
  // The folders searched so far, by what they are rather than by path, so
  // that a folder reached again through a link is searched once.
  std::set<std::string> searched;
};

// folder is "" for the root, else "\A\B" (no trailing backslash).
void SearchFolder(Search& search, const std::string& folder) {
  platform::IFileSystem& fs = search.fs;
  std::vector<platform::FindData> entries;
  try {
    const std::string identity = fs.Identify(folder.empty() ? "\\" : folder);
    if (identity.empty() || !search.searched.insert(identity).second) return;
    // The listing is complete before any subfolder is entered. A folder that cannot be read is
    // skipped on its own, and its siblings are still searched.
    entries = fs.FindFiles(folder + "\\*.*");
  } catch (const platform::FileError&) {
    return;
  }
  std::vector<std::u16string>& folders = search.folders;
  uint32_t& count = search.count;
  for (const platform::FindData& e : entries) {
    if (e.isDirectory) {
      if (e.name == "." || e.name == "..") continue;
      const std::string sub = folder + "\\" + e.name;
      // The limit on the path's length also bounds how deep the recursion goes.
      if (sub.size() <= kMaxSearchPath) SearchFolder(search, sub);
      continue;
    }
    if (!EndsWithPdb(e.name)) continue;
    const std::u16string d = platform::Utf8ToUtf16(folder.empty() ? "\\" : folder);
    if (std::find(folders.begin(), folders.end(), d) != folders.end()) continue;
    folders.push_back(d);
    ++count;
    // Numbering goes on from the caller's count: with 2 on entry, the first new folder is written
    // as path 3. The path is stored before the number that covers it.
    WriteSettingText(search.registry, kTitlePathsSection, TitlePathValueName(static_cast<int>(count)), d);
    WriteSettingNumber(search.registry, kTitlePathsSection, kNumPathsValue, count);
  }
}

}  // namespace

void SearchDeviceForTitles(platform::IFileSystem& fs, platform::IRegistry& registry,
                           std::vector<std::u16string>& folders, uint32_t& count, const std::u16string& folder) {
  // The root becomes "" so that adding a backslash and a name gives one leading backslash, not
  // two.
  const std::string start = folder == u"\\" ? std::string() : platform::Utf16ToUtf8(folder);
  Search search{fs, registry, folders, count, {}};
  SearchFolder(search, start);
}

}  // namespace quorvel
