/*
 * Keeps a counted list of folders in one section of the settings store, as numbered values plus a
 * count. Reading and appending both start from TitleFolderCount, so they agree on N even when the
 * stored count is too large. The check for the default folder walks the section's values instead,
 * so it also sees entries beyond the count.
 */
#include "library/title_folders.h"

#include <algorithm>

#include "library/settings_store.h"

namespace quorvel {

uint32_t TitleFolderCount(platform::IRegistry& registry) {
  const uint32_t n = ReadSettingNumber(registry, kTitlePathsSection, kNumPathsValue, 0);
  if (n == 0) return 0;
  // A stored count of 5000 in a section of 4 values gives 4. This is only an upper bound, since
  // the values counted need not all be paths.
  return std::min(n, CountSettingValues(registry, kTitlePathsSection));
}

std::vector<std::u16string> ReadTitleFolders(platform::IRegistry& registry) {
  const uint32_t n = TitleFolderCount(registry);
  std::vector<std::u16string> folders;
  for (uint32_t k = 1; k <= n; ++k) {
    folders.push_back(ReadSettingText(registry, kTitlePathsSection, TitlePathValueName(static_cast<int>(k))));
  }
  return folders;
}

void AppendTitleFolder(platform::IRegistry& registry, const std::u16string& folder) {
  const uint32_t n = TitleFolderCount(registry);
  // The path is written before the count, so the count does not cover an entry that has yet to be
  // stored.
  WriteSettingText(registry, kTitlePathsSection, TitlePathValueName(static_cast<int>(n + 1)), folder);
  WriteSettingNumber(registry, kTitlePathsSection, kNumPathsValue, n + 1);
}

bool EnsureMyDocumentsFolder(platform::IRegistry& registry) {
  std::u16string name, text;
  uint32_t number = 0;
  platform::RegKey key = OpenSettingEnumeration(registry, kTitlePathsSection, &name, &text, &number);
  bool found = false;
  // The walk ends at the first value that is neither text nor a number.
  for (uint32_t index = 0; !found; ++index) {
    // Cleared so that text from the preceding value cannot be compared again when this value is a
    // number.
    text.clear();
    if (!NextSettingValue(registry, key, kTitlePathsSection, index, &name, &text, &number)) break;
    found = name != kNumPathsValue && text == kMyDocumentsFolder;
  }
  CloseSettingEnumeration(registry, key);
  if (found) return false;
  AppendTitleFolder(registry, kMyDocumentsFolder);
  return true;
}

namespace {
bool EndsWith(std::string_view s, std::string_view tail) {
  // The size test comes first because the subtraction would wrap for a string shorter than the
  // tail.
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}
}  // namespace

bool IsTitleFilePath(std::string_view fullPath) {
  // "BookI.pdb" and "Book_fav.pdb" are refused, while "Booki.pdb" counts as a title.
  return !EndsWith(fullPath, "I.pdb") && !EndsWith(fullPath, "_fav.pdb");
}

}  // namespace quorvel
