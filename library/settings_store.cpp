/*
 * Stores numbers and texts as little-endian bytes in one registry key per section. Reads open the
 * section and give the caller's default on failure, while writes go through WriteValue, which
 * creates the key when it is missing. An enumeration holds a key of its own between calls, but
 * fetches each value's data through the ordinary read functions, which open the section again by
 * name. A key of 0 stands for one that could not be opened.
 */
#include "library/settings_store.h"

#include <vector>

namespace quorvel {

using platform::kErrorSuccess;
using platform::HKEY_CURRENT_USER;
using platform::IRegistry;
using platform::RegKey;

namespace {

constexpr uint32_t kTextBufferBytes = 256;
constexpr uint32_t kNameBufferChars = 260;

// Opens the section key without creating it; 0 when that fails.
RegKey OpenSection(IRegistry& registry, const std::u16string& section) {
  RegKey key = 0;
  if (registry.OpenKey(HKEY_CURRENT_USER, SettingsKeyPath(section), &key) != kErrorSuccess) return 0;
  return key;
}

// Like OpenSection, but makes the key when it is missing. The enumeration uses it as well as the
// writes, so starting a walk over an absent section leaves an empty key behind.
RegKey CreateSection(IRegistry& registry, const std::u16string& section) {
  RegKey key = 0;
  if (registry.CreateKey(HKEY_CURRENT_USER, SettingsKeyPath(section), kSettingsKeyClass, &key,
                         nullptr) != kErrorSuccess) {
    return 0;
  }
  return key;
}

// Both kinds of write end here. The key is open only around the one SetValue, whose result is
// dropped.
void WriteValue(IRegistry& registry, const std::u16string& section, const std::u16string& name,
                uint32_t type, const uint8_t* data, uint32_t size) {
  const RegKey key = CreateSection(registry, section);
  if (!key) return;
  registry.SetValue(key, name, type, data, size);
  registry.CloseKey(key);
}

}  // namespace

std::u16string SettingsKeyPath(const std::u16string& section) {
  return u"Software\\Vorlane Technologies\\Quorvel Reader\\2.0\\" + section;
}

// The digits are ASCII, so widening them one by one gives valid UTF-16: 3 becomes "Path3".
std::u16string TitlePathValueName(int k) {
  const std::string digits = std::to_string(k);
  return u"Path" + std::u16string(digits.begin(), digits.end());
}

uint32_t ReadSettingNumber(IRegistry& registry, const std::u16string& section,
                           const std::u16string& name, uint32_t defaultValue) {
  const RegKey key = OpenSection(registry, section);
  if (!key) return defaultValue;
  uint8_t buf[4] = {};  // a shorter value reads with zeros above it
  uint32_t size = sizeof buf;
  // size goes in as the room in buf, so a longer value fails and gives the default. The type is
  // not asked for: a text "1" with its terminator is the four bytes 31 00 00 00 and reads as 49.
  const long rc = registry.QueryValue(key, name, nullptr, buf, &size);
  registry.CloseKey(key);
  if (rc != kErrorSuccess) return defaultValue;
  // Lowest byte first: 2C 01 00 00 gives 300. The casts come before the shifts so that the top
  // byte is not shifted into the sign bit of an int.
  return static_cast<uint32_t>(buf[0]) | static_cast<uint32_t>(buf[1]) << 8 |
         static_cast<uint32_t>(buf[2]) << 16 | static_cast<uint32_t>(buf[3]) << 24;
}

void WriteSettingNumber(IRegistry& registry, const std::u16string& section,
                        const std::u16string& name, uint32_t value) {
  // Split by shifts, so the stored order does not depend on the machine's own; ReadSettingNumber
  // puts the bytes together the same way.
  const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  WriteValue(registry, section, name, platform::REG_DWORD, bytes, sizeof bytes);
}

std::u16string ReadSettingText(IRegistry& registry, const std::u16string& section,
                               const std::u16string& name, const std::u16string& defaultText) {
  const RegKey key = OpenSection(registry, section);
  if (!key) return defaultText;
  uint8_t buf[kTextBufferBytes] = {};
  uint32_t size = sizeof buf;
  // After the call size holds the number of bytes the value really has, which bounds the loop
  // below.
  const long rc = registry.QueryValue(key, name, nullptr, buf, &size);
  registry.CloseKey(key);
  if (rc != kErrorSuccess) return defaultText;
  // The text runs to its terminator, and never past the bytes the value
  // holds (a value stored without a terminator ends with its data).
  std::u16string text;
  // Takes whole two-byte units only: with 5 bytes the loop runs at 0 and 2, and the odd last byte
  // is left out.
  for (uint32_t i = 0; i + 2 <= size; i += 2) {
    const char16_t c = static_cast<char16_t>(buf[i] | buf[i + 1] << 8);
    if (c == u'\0') break;
    text.push_back(c);
  }
  return text;
}

void WriteSettingText(IRegistry& registry, const std::u16string& section,
                      const std::u16string& name, const std::u16string& text) {
  std::vector<uint8_t> bytes;
  // Two bytes a character plus the terminator, so a text of 4 characters takes 10 bytes.
  bytes.reserve((text.size() + 1) * 2);
  for (char16_t c : text) {
    bytes.push_back(static_cast<uint8_t>(c));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  WriteValue(registry, section, name, platform::REG_SZ, bytes.data(),
             static_cast<uint32_t>(bytes.size()));
}

// The result for value 0 is dropped, so the returned key does not tell an empty section from a
// filled one; with no value 0 the outputs keep what the caller put in them.
RegKey OpenSettingEnumeration(IRegistry& registry, const std::u16string& section,
                              std::u16string* name, std::u16string* text, uint32_t* number) {
  const RegKey key = CreateSection(registry, section);
  NextSettingValue(registry, key, section, 0, name, text, number);
  return key;
}

// EnumValue is asked for the name and type alone, and the data is then read by that name through
// section. key and section must therefore belong together, or the data would come from another
// key. name is also set when a value of another type makes the result 0; text or number changes
// only for its own type.
int NextSettingValue(IRegistry& registry, RegKey key, const std::u16string& section,
                     uint32_t index, std::u16string* name, std::u16string* text,
                     uint32_t* number) {
  if (!key) return 0;
  char16_t nameBuf[kNameBufferChars];
  uint32_t nameChars = kNameBufferChars;
  uint32_t type = platform::REG_NONE;
  if (registry.EnumValue(key, index, nameBuf, &nameChars, &type, nullptr, nullptr) !=
      kErrorSuccess) {
    return 0;
  }
  *name = std::u16string(nameBuf, nameChars);
  if (type == platform::REG_SZ) {
    *text = ReadSettingText(registry, section, *name);
    return 1;
  }
  if (type == platform::REG_DWORD) {
    *number = ReadSettingNumber(registry, section, *name, 0);
    return 1;
  }
  return 0;
}

// Accepts 0, so a caller can pass on whatever OpenSettingEnumeration returned.
void CloseSettingEnumeration(IRegistry& registry, RegKey key) {
  if (key) registry.CloseKey(key);
}

uint32_t CountSettingValues(IRegistry& registry, const std::u16string& section) {
  const RegKey key = OpenSection(registry, section);
  if (!key) return 0;
  // Values sit at indexes 0 .. count-1: find the first index past them by
  // doubling, then halving.
  auto exists = [&](uint32_t index) {
    char16_t name[kNameBufferChars];
    uint32_t chars = kNameBufferChars;
    const long rc = registry.EnumValue(key, index, name, &chars, nullptr, nullptr, nullptr);
    // A value whose name is too long for the buffer still exists, so kErrorMoreData counts as
    // found.
    return rc == kErrorSuccess || rc == platform::kErrorMoreData;
  };
  uint32_t low = 0;  // every index below low exists
  uint32_t high = 1;  // the first index known not to exist, once found
  // With 5 values this probes indexes 0, 1, 3 and 7, and stops with low 4 and high 8.
  while (exists(high - 1)) {
    low = high;
    // At 2^31 another doubling would wrap to 0, so high is capped and the halving takes over.
    if (high > UINT32_MAX / 2) {
      high = UINT32_MAX;
      break;
    }
    high *= 2;
  }
  // The count lies between low and high throughout. From 4 and 8 the probes at 6 and 5 fail and
  // lower high to 5, then the one at 4 succeeds and raises low to 5, the count.
  while (low < high) {
    const uint32_t mid = low + (high - low) / 2;
    if (exists(mid)) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  registry.CloseKey(key);
  return low;
}

}  // namespace quorvel
