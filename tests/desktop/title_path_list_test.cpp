// The device's title folder list as the desktop manager changes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/title_path_list.h"
#include "library/settings_store.h"
#include "platform/registry_memory.h"

namespace quorvel {
namespace {

// Drives the title folder list through its read, add and remove functions and checks both the
// parsed entries and the raw values left in the registry. The fixture writes the list in its
// stored form, values numbered from 1 beside a separate count, so a test can start from gaps or a
// false count. gtest builds a new fixture for each test, so no list carries over.
class TitlePathListTest : public ::testing::Test {
 protected:
  // An empty string writes no value but still uses up its number: A, empty, C gives values 1 and 3
  // and a count of 3.
  void Store(const std::vector<std::u16string>& folders) {
    for (size_t k = 0; k < folders.size(); ++k) {
      if (!folders[k].empty()) {
        WriteSettingText(registry, kTitlePathsSection, TitlePathValueName(static_cast<int>(k + 1)), folders[k]);
      }
    }
    WriteSettingNumber(registry, kTitlePathsSection, kNumPathsValue, static_cast<uint32_t>(folders.size()));
  }
  // The odd default keeps a missing count apart from a stored zero.
  uint32_t NumPaths() { return ReadSettingNumber(registry, kTitlePathsSection, kNumPathsValue, 0xDEAD); }
  std::u16string PathValue(int k) {
    return ReadSettingText(registry, kTitlePathsSection, TitlePathValueName(k), u"<none>");
  }
  std::vector<std::string> Folders() {
    std::vector<std::string> f;
    for (const TitlePathEntry& e : ReadTitlePaths(registry)) f.push_back(e.folder);
    return f;
  }

  platform::MemoryRegistry registry;
};

TEST_F(TitlePathListTest, RemovingTheMiddleOfThreeMovesTheThirdDown) {
  Store({u"\\My Documents", u"\\Books", u"\\Storage Card"});
  ASSERT_TRUE(RemoveTitlePathValue(registry, 2));
  EXPECT_EQ(NumPaths(), 2u);
  EXPECT_EQ(PathValue(1), u"\\My Documents");
  EXPECT_EQ(PathValue(2), u"\\Storage Card");
  EXPECT_EQ(PathValue(3), u"<none>");
  // Two folders are left, so 3 is past the end, and 0 lies below the first number.
  EXPECT_FALSE(RemoveTitlePathValue(registry, 3));
  EXPECT_FALSE(RemoveTitlePathValue(registry, 0));
}

TEST_F(TitlePathListTest, EntriesAfterAGapKeepTheirOwnValues) {
  Store({u"\\A", u"", u"\\C"});
  const std::vector<TitlePathEntry> entries = ReadTitlePaths(registry);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].folder, "\\C");
  EXPECT_EQ(entries[1].value, 3u);
  // Removal takes the stored number, not the index: the entry at index 1 has value 3.
  ASSERT_TRUE(RemoveTitlePathValue(registry, entries[1].value));
  EXPECT_EQ(Folders(), (std::vector<std::string>{"\\A"}));
  // The count falls from 3 to 2 although one folder remains, because the gap at 2 still counts.
  EXPECT_EQ(NumPaths(), 2u);
}

TEST_F(TitlePathListTest, AHugeCountIsBoundedByTheValuesThatExist) {
  Store({u"\\A", u"\\B"});
  WriteSettingNumber(registry, kTitlePathsSection, kNumPathsValue, 0xFFFFFFFF);
  EXPECT_EQ(TitlePathCount(registry), 2u);
  EXPECT_EQ(Folders(), (std::vector<std::string>{"\\A", "\\B"}));
  // Adding also repairs the count: two values exist, so the folder becomes number 3 and the count
  // is rewritten as 3.
  ASSERT_EQ(AddTitlePath(registry, "\\C"), AddPathResult::kAdded);
  EXPECT_EQ(PathValue(3), u"\\C");
  EXPECT_EQ(NumPaths(), 3u);
}

TEST_F(TitlePathListTest, AddingRefusesAFolderListedInAnyCaseAndOneTooLongToReadBack) {
  Store({u"\\my documents"});
  EXPECT_EQ(AddTitlePath(registry, "\\My Documents"), AddPathResult::kAlreadyListed);
  // With the backslash this is 128 characters and is refused; the next line's 127 are accepted.
  EXPECT_EQ(AddTitlePath(registry, "\\" + std::string(127, 'x')), AddPathResult::kTooLong);
  ASSERT_EQ(AddTitlePath(registry, "\\" + std::string(126, 'x')), AddPathResult::kAdded);
  EXPECT_EQ(NumPaths(), 2u);
  EXPECT_EQ(PathValue(2).size(), 127u);
  ASSERT_EQ(AddTitlePath(registry, "\\Bücher"), AddPathResult::kAdded);
  EXPECT_EQ(PathValue(3), u"\\B\u00FCcher");
}

TEST_F(TitlePathListTest, ANewDeviceGetsItsFirstFolder) {
  EXPECT_TRUE(Folders().empty());
  ASSERT_EQ(AddTitlePath(registry, "\\My Documents"), AddPathResult::kAdded);
  EXPECT_EQ(NumPaths(), 1u);
  EXPECT_EQ(PathValue(1), u"\\My Documents");
}

TEST_F(TitlePathListTest, ARefusedChangeChangesNothing) {
  Store({u"\\A", u"\\B", u"\\C"});
  registry.SetReadOnly(true);
  EXPECT_FALSE(RemoveTitlePathValue(registry, 1));
  EXPECT_EQ(AddTitlePath(registry, "\\D"), AddPathResult::kNotStored);
  registry.SetReadOnly(false);
  EXPECT_EQ(Folders(), (std::vector<std::string>{"\\A", "\\B", "\\C"}));
  EXPECT_EQ(NumPaths(), 3u);
}

}  // namespace
}  // namespace quorvel
