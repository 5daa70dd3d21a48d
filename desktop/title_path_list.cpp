/*
 * Keeps a numbered folder list in one registry section. Each public function first settles the
 * list's length through TitlePathCount and then works on the values 1 to that length. Adding and
 * removing only collect value changes in a vector and hand it to a single ChangeValues call, so
 * nothing is written before the whole new state is known.
 */
#include "desktop/title_path_list.h"

#include <algorithm>
#include <optional>

#include "library/settings_store.h"
#include "platform/case_fold.h"
#include "platform/code_page.h"

namespace quorvel {

using platform::kErrorSuccess;
using platform::HKEY_CURRENT_USER;
using platform::IRegistry;
using platform::RegKey;
using platform::RegValueChange;

namespace {

// An open section key, closed on destruction (0: none).
class SectionKey {
 public:
  SectionKey(IRegistry& registry, bool create) : registry_(registry) {
    const std::u16string path = SettingsKeyPath(kTitlePathsSection);
    const long rc = create ? registry.CreateKey(HKEY_CURRENT_USER, path, kSettingsKeyClass, &key_, nullptr)
                           : registry.OpenKey(HKEY_CURRENT_USER, path, &key_);
    // A failed open leaves 0, which callers test through get() and the destructor does not close.
    if (rc != kErrorSuccess) key_ = 0;
  }
  ~SectionKey() {
    if (key_) registry_.CloseKey(key_);
  }
  SectionKey(const SectionKey&) = delete;
  SectionKey& operator=(const SectionKey&) = delete;
  RegKey get() const { return key_; }

 private:
  IRegistry& registry_;
  RegKey key_ = 0;
};

// A value's type and bytes exactly as stored; nullopt when it is missing.
std::optional<RegValueChange> RawValue(IRegistry& registry, RegKey key, const std::u16string& name) {
  RegValueChange v;
  v.name = name;
  // The first query has no buffer and only asks for the size; the second fetches the bytes, and
  // its size trims the buffer should it be smaller.
  uint32_t size = 0;
  if (registry.QueryValue(key, name, &v.type, nullptr, &size) != kErrorSuccess) return std::nullopt;
  v.data.resize(size);
  if (registry.QueryValue(key, name, &v.type, v.data.data(), &size) != kErrorSuccess) return std::nullopt;
  v.data.resize(size);
  return v;
}

RegValueChange Removal(const std::u16string& name) {
  RegValueChange c;
  c.name = name;
  c.remove = true;
  return c;
}

RegValueChange Number(const std::u16string& name, uint32_t n) {
  RegValueChange c;
  c.name = name;
  c.type = platform::REG_DWORD;
  // Low byte first: 258 (0x0102) is stored as 02 01 00 00.
  c.data = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
            static_cast<uint8_t>(n >> 24)};
  return c;
}

RegValueChange Text(const std::u16string& name, const std::u16string& text) {
  RegValueChange c;
  c.name = name;
  c.type = platform::REG_SZ;
  // UTF-16 with the low byte first, then a zero character as terminator: "ab" becomes 61 00 62 00
  // 00 00.
  for (char16_t ch : text) {
    c.data.push_back(static_cast<uint8_t>(ch));
    c.data.push_back(static_cast<uint8_t>(ch >> 8));
  }
  c.data.push_back(0);
  c.data.push_back(0);
  return c;
}

std::u16string PathName(uint32_t k) { return TitlePathValueName(static_cast<int>(k)); }

}  // namespace

uint32_t TitlePathCount(IRegistry& registry) {
  const uint32_t stored = ReadSettingNumber(registry, kTitlePathsSection, kNumPathsValue, 0);
  if (stored == 0) return 0;
  SectionKey key(registry, false);
  if (!key.get()) return 0;
  // With NumPaths 9 and a section holding only NumPaths, Path1 and Path2, the minimum is 3; the
  // loop below then finds Path3 missing and lowers it to 2. A gap before the last present value
  // stays counted.
  uint32_t n = std::min(stored, CountSettingValues(registry, kTitlePathsSection));
  // Values missing at the end of the list are no folders either.
  while (n > 0 && !RawValue(registry, key.get(), PathName(n))) --n;
  return n;
}

std::vector<TitlePathEntry> ReadTitlePaths(IRegistry& registry) {
  std::vector<TitlePathEntry> entries;
  const uint32_t n = TitlePathCount(registry);
  for (uint32_t k = 1; k <= n; ++k) {
    const std::u16string text = ReadSettingText(registry, kTitlePathsSection, PathName(k));
    // The value number is kept because RemoveTitlePathValue takes it, not the position: if Path2
    // does not read, the second entry carries 3.
    if (!text.empty()) entries.push_back({k, platform::Utf16ToUtf8(text)});
  }
  return entries;
}

AddPathResult AddTitlePath(IRegistry& registry, const std::string& folder) {
  const std::u16string wide = platform::Utf8ToUtf16(folder);
  // The limit counts 16-bit units, not UTF-8 bytes, so it is tested on the converted text.
  if (wide.size() > kMaxTitlePathChars) return AddPathResult::kTooLong;
  const uint32_t n = TitlePathCount(registry);
  for (uint32_t k = 1; k <= n; ++k) {
    if (platform::EqualsFolded(ReadSettingText(registry, kTitlePathsSection, PathName(k)), wide)) {
      return AddPathResult::kAlreadyListed;
    }
  }
  SectionKey key(registry, true);
  if (!key.get()) return AddPathResult::kNotStored;
  // The new folder follows the last value present: with NumPaths 5 but Path4 and Path5 missing, it
  // becomes Path4 and NumPaths 4.
  const std::vector<RegValueChange> changes = {Text(PathName(n + 1), wide), Number(kNumPathsValue, n + 1)};
  return registry.ChangeValues(key.get(), changes) == kErrorSuccess ? AddPathResult::kAdded
                                                                     : AddPathResult::kNotStored;
}

bool RemoveTitlePathValue(IRegistry& registry, uint32_t k) {
  const uint32_t n = TitlePathCount(registry);
  // An empty list refuses every k here, so n - 1 below cannot wrap.
  if (k < 1 || k > n) return false;
  SectionKey key(registry, false);
  if (!key.get()) return false;
  std::vector<RegValueChange> changes;
  // For n = 4 and k = 2, Path3 is copied to Path2 and Path4 to Path3, then Path4 is removed and
  // NumPaths set to 3. Type and bytes move unread, so even an entry that is no valid text
  // survives.
  for (uint32_t i = k; i < n; ++i) {
    std::optional<RegValueChange> next = RawValue(registry, key.get(), PathName(i + 1));
    if (next) {
      next->name = PathName(i);
      changes.push_back(std::move(*next));
    } else {
      // A gap moves down too; without the removal, the old value would stay under this name.
      changes.push_back(Removal(PathName(i)));
    }
  }
  changes.push_back(Removal(PathName(n)));
  changes.push_back(Number(kNumPathsValue, n - 1));
  return registry.ChangeValues(key.get(), changes) == kErrorSuccess;
}

}  // namespace quorvel
