/*
 * Checks how settings are read, written, counted and enumerated on top of a registry, and which
 * bytes they leave there. The parameterised tests run once against the memory registry and once
 * against the SQLite one, each with a fresh store, so both must behave alike. Values go in through
 * the settings functions or, for odd types and lengths, straight through registry calls, and are
 * read back by either way. An enumeration is opened first, stepped by index and then closed with
 * the same key. The last tests need one registry or none: refused writes and the forming of names.
 */
#include "library/settings_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "platform/registry_memory.h"
#include "platform/registry_sqlite.h"

namespace quorvel {
namespace {

using namespace platform;

const std::u16string kTitlePaths = kTitlePathsSection;
const std::u16string kPreferences = kPreferencesSection;

// A registry and what keeps it alive.
struct Store {
  // Members are destroyed in reverse order, so db must stay declared before the registry that
  // works on it. It is null for the memory registry, which needs no database.
  std::unique_ptr<SystemDb> db;
  std::unique_ptr<IRegistry> registry;
};

// Holds a function and not a finished store, so that no test sees values left by another. The
// label becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct StoreMaker {
  std::string label;
  std::function<Store()> make;
};

class SettingsStoreTest : public ::testing::TestWithParam<StoreMaker> {
 protected:
  void SetUp() override { store_ = GetParam().make(); }
  IRegistry& reg() { return *store_.registry; }

  // Sets a value directly in the section, as another program would.
  void SetRaw(const std::u16string& section, const std::u16string& name, uint32_t type,
              const std::vector<uint8_t>& data) {
    RegKey key = 0;
    // CreateKey also opens a key that already exists, so this works on a section with or without
    // values. A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(reg().CreateKey(HKEY_CURRENT_USER, SettingsKeyPath(section), u"VLClass", &key,
                              nullptr),
              kErrorSuccess);
    ASSERT_EQ(reg().SetValue(key, name, type, data.data(), static_cast<uint32_t>(data.size())),
              kErrorSuccess);
    reg().CloseKey(key);
  }

  // A value's type and bytes as stored, read directly.
  std::pair<uint32_t, std::vector<uint8_t>> GetRaw(const std::u16string& section,
                                                   const std::u16string& name) {
    RegKey key = 0;
    EXPECT_EQ(reg().OpenKey(HKEY_CURRENT_USER, SettingsKeyPath(section), &key), kErrorSuccess);
    uint32_t type = 0, size = 0;
    // Without a buffer the query reports only the size; the second call then fills a buffer of
    // exactly that size.
    EXPECT_EQ(reg().QueryValue(key, name, &type, nullptr, &size), kErrorSuccess);
    std::vector<uint8_t> data(size);
    EXPECT_EQ(reg().QueryValue(key, name, &type, data.data(), &size), kErrorSuccess);
    reg().CloseKey(key);
    return {type, data};
  }

  Store store_;
};

TEST_P(SettingsStoreTest, ANewDeviceReadsTheDefaults) {
  EXPECT_EQ(ReadSettingNumber(reg(), kTitlePaths, kNumPathsValue, 0), 0u);
  EXPECT_EQ(ReadSettingText(reg(), kTitlePaths, TitlePathValueName(1)), u"");
  EXPECT_EQ(ReadSettingNumber(reg(), kPreferences, kActionButtonValue, kActionButtonDefault), 1u);
  EXPECT_EQ(ReadSettingText(reg(), kTitlePaths, u"Path7", u"fallback"), u"fallback");
  // Reading never creates the key.
  RegKey key = 0;
  EXPECT_EQ(reg().OpenKey(HKEY_CURRENT_USER, SettingsKeyPath(kTitlePaths), &key),
            kErrorFileNotFound);
}

TEST_P(SettingsStoreTest, WritesTheSharedLayout) {
  WriteSettingNumber(reg(), kPreferences, kActionButtonValue, 0);
  WriteSettingText(reg(), kTitlePaths, u"Path1", u"\\My Documents");

  RegKey key = 0;
  // The path is spelled out and not formed by SettingsKeyPath, so a change to that function cannot
  // go unnoticed here.
  ASSERT_EQ(reg().OpenKey(HKEY_CURRENT_USER,
                          u"Software\\Vorlane Technologies\\Quorvel Reader\\2.0\\Preferences", &key),
            kErrorSuccess);
  std::u16string keyClass;
  EXPECT_EQ(reg().QueryKeyClass(key, &keyClass), kErrorSuccess);
  EXPECT_EQ(keyClass, u"VLClass");
  reg().CloseKey(key);

  EXPECT_EQ(GetRaw(kPreferences, kActionButtonValue),
            (std::pair<uint32_t, std::vector<uint8_t>>{REG_DWORD, {0, 0, 0, 0}}));
  const auto [type, bytes] = GetRaw(kTitlePaths, u"Path1");
  EXPECT_EQ(type, REG_SZ);
  ASSERT_EQ(bytes.size(), 28u);  // (13 characters + 1) x 2
  EXPECT_EQ(bytes[0], '\\');
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[26], 0);
  EXPECT_EQ(bytes[27], 0);

  EXPECT_EQ(ReadSettingNumber(reg(), kPreferences, kActionButtonValue, 1), 0u);
  // The value was written as "Path1", so finding it as "path1" shows that names ignore case.
  EXPECT_EQ(ReadSettingText(reg(), kTitlePaths, u"path1"), u"\\My Documents");
  // All four bytes differ, so a lost or swapped byte would change the number.
  WriteSettingNumber(reg(), kTitlePaths, kNumPathsValue, 0x12345678);
  EXPECT_EQ(ReadSettingNumber(reg(), kTitlePaths, kNumPathsValue, 0), 0x12345678u);
}

TEST_P(SettingsStoreTest, TextLongerThan127CharactersReadsAsTheDefault) {
  // With its terminator this takes 128 x 2 = 256 bytes, the longest that still reads. One
  // character more gives 129 x 2 = 258 bytes, and the read returns the default, not a shortened
  // text.
  const std::u16string fits = u"\\" + std::u16string(126, u'a');  // 127 characters
  const std::u16string longer = fits + u"b";                      // 128
  WriteSettingText(reg(), kTitlePaths, u"Path1", fits);
  WriteSettingText(reg(), kTitlePaths, u"Path2", longer);
  EXPECT_EQ(ReadSettingText(reg(), kTitlePaths, u"Path1"), fits);
  EXPECT_EQ(ReadSettingText(reg(), kTitlePaths, u"Path2"), u"");
  EXPECT_EQ(ReadSettingText(reg(), kTitlePaths, u"Path2", u"dflt"), u"dflt");
  EXPECT_EQ(GetRaw(kTitlePaths, u"Path2").second.size(), 258u);  // stored whole
}

TEST_P(SettingsStoreTest, ReadsOddlyStoredValuesSafely) {
  struct Case {
    const char* what;
    uint32_t type;
    std::vector<uint8_t> data;
    std::u16string text;
    uint32_t number;
  };
  // The stored type is ignored by both reads. As a number, up to 4 bytes count, low byte first,
  // and missing ones are zero: 'a', 0, 'b' gives 0x00620061. Longer data gives the default 0xCAFE.
  // As text, reading stops at a terminator or at the last whole character. Empty data counts as a
  // value, so it gives 0 and an empty text, not the defaults.
  const Case cases[] = {
      // 256 bytes without a terminator: the text ends with the data.
      {"unterminated, full buffer", REG_SZ, std::vector<uint8_t>(256, 'x'),
       std::u16string(128, u'\u7878'), 0xCAFE},
      {"unterminated, short", REG_SZ, {'a', 0, 'b', 0}, u"ab", 0x00620061},
      {"odd length", REG_SZ, {'a', 0, 'b'}, u"a", 0x00620061},
      {"embedded terminator", REG_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0}, u"a", 0xCAFE},
      {"empty", REG_BINARY, {}, u"", 0},
      {"two-byte number", REG_BINARY, {0x34, 0x12}, u"\u1234", 0x1234},
  };
  for (const Case& c : cases) {
    SetRaw(kTitlePaths, u"V", c.type, c.data);
    EXPECT_EQ(ReadSettingText(reg(), kTitlePaths, u"V", u"dflt"), c.text) << c.what;
    EXPECT_EQ(ReadSettingNumber(reg(), kTitlePaths, u"V", 0xCAFE), c.number) << c.what;
  }
}

TEST_P(SettingsStoreTest, EnumeratesTextAndNumbersInTheRegistrysOrder) {
  WriteSettingNumber(reg(), kTitlePaths, kNumPathsValue, 2);
  WriteSettingText(reg(), kTitlePaths, u"Path1", u"\\My Documents");
  WriteSettingText(reg(), kTitlePaths, u"Path2", std::u16string(128, u'x'));  // too long to read
  std::u16string name, text = u"untouched";
  uint32_t number = 99;
  // Opening already reads the first value, so name and number are set before any step. Index 0
  // below returns that same value again.
  const RegKey key = OpenSettingEnumeration(reg(), kTitlePaths, &name, &text, &number);
  ASSERT_NE(key, 0u);
  EXPECT_EQ(name, u"NumPaths");
  EXPECT_EQ(number, 2u);
  // A number leaves the text argument alone, so a caller must not take an old text for the current
  // value's.
  EXPECT_EQ(text, u"untouched");
  EXPECT_EQ(NextSettingValue(reg(), key, kTitlePaths, 0, &name, &text, &number), 1);
  EXPECT_EQ(NextSettingValue(reg(), key, kTitlePaths, 1, &name, &text, &number), 1);
  EXPECT_EQ(name, u"Path1");
  EXPECT_EQ(text, u"\\My Documents");
  EXPECT_EQ(NextSettingValue(reg(), key, kTitlePaths, 2, &name, &text, &number), 1);
  EXPECT_EQ(name, u"Path2");
  // An unreadable text does not end the walk; the step still returns 1, with an empty text.
  EXPECT_EQ(text, u"");  // the 127-character limit applies
  // Name still holds "Path2", so it is reset to show that a step past the end changes nothing.
  name = u"kept";
  EXPECT_EQ(NextSettingValue(reg(), key, kTitlePaths, 3, &name, &text, &number), 0);
  EXPECT_EQ(name, u"kept");
  CloseSettingEnumeration(reg(), key);
}

TEST_P(SettingsStoreTest, AValueOfAnotherTypeEndsTheEnumeration) {
  WriteSettingNumber(reg(), kTitlePaths, kNumPathsValue, 2);
  // Written between the number and the text, so it is second in order and Path1 lies behind it.
  SetRaw(kTitlePaths, u"Blob", REG_BINARY, {1, 2, 3});
  WriteSettingText(reg(), kTitlePaths, u"Path1", u"\\My Documents");
  std::u16string name, text;
  uint32_t number = 0;
  const RegKey key = OpenSettingEnumeration(reg(), kTitlePaths, &name, &text, &number);
  int found = 0;
  for (uint32_t i = 0; NextSettingValue(reg(), key, kTitlePaths, i, &name, &text, &number); ++i) {
    ++found;
  }
  EXPECT_EQ(found, 1);
  // The name is filled in before the type is turned down, so it shows the value that ended the
  // walk, although that step returned 0.
  EXPECT_EQ(name, u"Blob");  // the walk stopped here
  CloseSettingEnumeration(reg(), key);
}

TEST_P(SettingsStoreTest, EnumeratingAnEmptySectionCreatesItAndFindsNothing) {
  std::u16string name = u"kept", text;
  uint32_t number = 0;
  // Unlike the plain reads, opening an enumeration creates the missing key, as the OpenKey at the
  // end confirms.
  const RegKey key = OpenSettingEnumeration(reg(), kPreferences, &name, &text, &number);
  EXPECT_NE(key, 0u);
  EXPECT_EQ(name, u"kept");
  EXPECT_EQ(NextSettingValue(reg(), key, kPreferences, 0, &name, &text, &number), 0);
  CloseSettingEnumeration(reg(), key);
  RegKey opened = 0;
  EXPECT_EQ(reg().OpenKey(HKEY_CURRENT_USER, SettingsKeyPath(kPreferences), &opened), kErrorSuccess);
  reg().CloseKey(opened);
}

TEST_P(SettingsStoreTest, CountsTheValuesOfASection) {
  EXPECT_EQ(CountSettingValues(reg(), kPreferences), 0u);  // no key
  for (uint32_t n = 1; n <= 9; ++n) {
    // The name is formed from a single digit, so this loop cannot go past 9.
    WriteSettingText(reg(), kPreferences, u"V" + std::u16string(1, static_cast<char16_t>(u'0' + n)), u"x");
    EXPECT_EQ(CountSettingValues(reg(), kPreferences), n);
  }
  // A value of any type counts, and so does a name too long to read.
  SetRaw(kPreferences, u"Blob", REG_BINARY, {1});
  SetRaw(kPreferences, std::u16string(300, u'n'), REG_DWORD, {1, 0, 0, 0});
  // Nine texts, the binary value and the long name make 11.
  EXPECT_EQ(CountSettingValues(reg(), kPreferences), 11u);
}

INSTANTIATE_TEST_SUITE_P(
    All, SettingsStoreTest,
    ::testing::Values(StoreMaker{"Memory", [] { return Store{nullptr, std::make_unique<MemoryRegistry>()}; }},
                      StoreMaker{"Sqlite",
                                 [] {
                                   Store s;
                                   s.db = std::make_unique<SystemDb>(":memory:");
                                   // The registry refers to the database object on the heap.
                                   // Returning the Store moves only the pointers, so that
                                   // reference stays valid.
                                   s.registry = std::make_unique<SqliteRegistry>(*s.db);
                                   return s;
                                 }}),
    [](const auto& info) { return info.param.label; });

TEST(SettingsStore, FailedWritesLeaveTheOldValueSilently) {
  MemoryRegistry reg;
  WriteSettingNumber(reg, kPreferencesSection, kActionButtonValue, 0);
  WriteSettingText(reg, kTitlePathsSection, u"Path1", u"\\My Documents");
  reg.SetReadOnly(true);
  WriteSettingNumber(reg, kPreferencesSection, kActionButtonValue, 1);
  WriteSettingText(reg, kTitlePathsSection, u"Path1", u"\\Elsewhere");
  WriteSettingText(reg, u"NewSection", u"X", u"y");
  // Both the refused value and the default are 1, so a 0 can only be the old value.
  EXPECT_EQ(ReadSettingNumber(reg, kPreferencesSection, kActionButtonValue, 1), 0u);
  EXPECT_EQ(ReadSettingText(reg, kTitlePathsSection, u"Path1"), u"\\My Documents");
  EXPECT_EQ(ReadSettingText(reg, u"NewSection", u"X", u"none"), u"none");
  // With the key not creatable, the enumeration gives no handle and no values.
  std::u16string name, text;
  uint32_t number = 0;
  const RegKey key = OpenSettingEnumeration(reg, u"NewSection", &name, &text, &number);
  // A key of 0 can go through the usual step and close calls: the step finds nothing.
  EXPECT_EQ(key, 0u);
  EXPECT_EQ(NextSettingValue(reg, key, u"NewSection", 0, &name, &text, &number), 0);
  CloseSettingEnumeration(reg, key);
}

TEST(SettingsStore, FormsValueNames) {
  EXPECT_EQ(TitlePathValueName(1), u"Path1");
  EXPECT_EQ(TitlePathValueName(12), u"Path12");
  EXPECT_EQ(SettingsKeyPath(u"TitlePaths"),
            u"Software\\Vorlane Technologies\\Quorvel Reader\\2.0\\TitlePaths");
}

}  // namespace
}  // namespace quorvel
