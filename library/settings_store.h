// The settings store: the reader's few persistent settings, one registry
// key per section, at SettingsKeyPath(section) under HKEY_CURRENT_USER.
//
// Free functions on a registry passed in. Each call builds the key path from
// the section, opens the key and closes it again, except the enumeration,
// which keeps its key open from OpenSettingEnumeration to
// CloseSettingEnumeration. Nothing is reported: reads fall back to their
// defaults, failed writes leave the old value. The layout is shared with the
// desktop manager, which reads and writes the same keys.
#pragma once

#include <cstdint>
#include <string>

#include "platform/registry.h"

namespace quorvel {

// Sections and value names.
inline constexpr char16_t kTitlePathsSection[] = u"TitlePaths";
inline constexpr char16_t kPreferencesSection[] = u"Preferences";
inline constexpr char16_t kNumPathsValue[] = u"NumPaths";
inline constexpr char16_t kActionButtonValue[] = u"ActionButton";
inline constexpr uint32_t kActionButtonDefault = 1;  // 1 pages, 0 scrolls a line
// The class string keys are created with.
inline constexpr char16_t kSettingsKeyClass[] = u"VLClass";

// "Software\Vorlane Technologies\Quorvel Reader\2.0\<section>".
std::u16string SettingsKeyPath(const std::u16string& section);
// The name of title folder k (from 1): "Path<k>".
std::u16string TitlePathValueName(int k);

// The stored number, or defaultValue when the key or value is missing or
// does not fit in 4 bytes.
uint32_t ReadSettingNumber(platform::IRegistry& registry, const std::u16string& section,
                           const std::u16string& name, uint32_t defaultValue);
// Creates the section key when needed and stores value as a 4-byte number.
void WriteSettingNumber(platform::IRegistry& registry, const std::u16string& section,
                        const std::u16string& name, uint32_t value);

// The stored text (up to its terminator), or defaultText when the key or
// value is missing or the value does not fit in 256 bytes (127 characters
// and the terminator).
std::u16string ReadSettingText(platform::IRegistry& registry, const std::u16string& section,
                               const std::u16string& name,
                               const std::u16string& defaultText = std::u16string());
// Creates the section key when needed and stores text with its terminator.
void WriteSettingText(platform::IRegistry& registry, const std::u16string& section,
                      const std::u16string& name, const std::u16string& text);

// Creates or opens the section key and fetches value 0 into the outputs as
// NextSettingValue does. Returns the open key (0 when it could not be
// opened) whether or not value 0 exists; close it with
// CloseSettingEnumeration.
platform::RegKey OpenSettingEnumeration(platform::IRegistry& registry,
                                        const std::u16string& section, std::u16string* name,
                                        std::u16string* text, uint32_t* number);
// Fetches the value at index (from 0) in the registry's order: name gets its
// name; a text value sets text to what ReadSettingText gives for it (empty
// default), a number sets number to what ReadSettingNumber gives (default
// 0). Returns 1 for a text or number value, 0 when there is no value at
// index or it has any other type (which ends a walk over the values).
int NextSettingValue(platform::IRegistry& registry, platform::RegKey key,
                     const std::u16string& section, uint32_t index, std::u16string* name,
                     std::u16string* text, uint32_t* number);
void CloseSettingEnumeration(platform::IRegistry& registry, platform::RegKey key);

// How many values the section holds, of any type (0 when its key is
// missing). Takes a number of registry calls that grows with the logarithm
// of the count.
uint32_t CountSettingValues(platform::IRegistry& registry, const std::u16string& section);

}  // namespace quorvel
