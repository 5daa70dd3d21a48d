// Making sure "\My Documents" is a title folder, as the Open Title dialog
// does when it opens.
#include <gtest/gtest.h>

#include "library/open_title_model.h"
#include "library/title_folders.h"
#include "tests/library/library_fixture.h"

namespace quorvel::testing {
namespace {

using MyDocuments = LibraryTest;

TEST_F(MyDocuments, AnyTextValueHoldingItCounts) {
  // Stored beyond NumPaths: the walk looks at every value of the section.
  SetFolders({u"\\Books"});
  WriteSettingText(registry, kTitlePathsSection, u"Path2", u"\\My Documents");
  EXPECT_FALSE(EnsureMyDocumentsFolder(registry));
  EXPECT_EQ(StoredFolders(), std::vector<std::u16string>{u"\\Books"});
}

TEST_F(MyDocuments, OtherSpellingsDoNotCount) {
  for (const std::u16string& other : {u"\\My Documents\\", u"\\my documents", u"My Documents"}) {
    platform::MemoryRegistry fresh;
    WriteSettingText(fresh, kTitlePathsSection, u"Path1", other);
    WriteSettingNumber(fresh, kTitlePathsSection, kNumPathsValue, 1);
    EXPECT_TRUE(EnsureMyDocumentsFolder(fresh));
    EXPECT_EQ(ReadSettingText(fresh, kTitlePathsSection, u"Path2"), u"\\My Documents");
    EXPECT_EQ(ReadSettingNumber(fresh, kTitlePathsSection, kNumPathsValue, 0), 2u);
  }
}

TEST_F(MyDocuments, WalkEndsAtAValueOfAnotherType) {
  SetFolders({u"\\Books"});
  platform::RegKey key = 0;
  ASSERT_EQ(registry.CreateKey(platform::HKEY_CURRENT_USER, SettingsKeyPath(kTitlePathsSection), u"VLClass", &key,
                               nullptr),
            platform::kErrorSuccess);
  const uint8_t raw[] = {1, 2};
  registry.SetValue(key, u"Blob", platform::REG_BINARY, raw, sizeof raw);
  registry.CloseKey(key);
  WriteSettingText(registry, kTitlePathsSection, u"Path2", u"\\My Documents");
  WriteSettingNumber(registry, kTitlePathsSection, kNumPathsValue, 2);
  EXPECT_TRUE(EnsureMyDocumentsFolder(registry));
  EXPECT_EQ(StoredFolders(), (std::vector<std::u16string>{u"\\Books", u"\\My Documents", u"\\My Documents"}));
}

TEST_F(MyDocuments, ACountBeyondTheStoredValuesIsBoundedByThem) {
  AddTitle("\\Books\\Atlas.pdb", "Atlas");
  SetFolders({u"\\Books"});
  WriteSettingNumber(registry, kTitlePathsSection, kNumPathsValue, 0xFFFFFFFFu);
  EXPECT_LE(TitleFolderCount(registry), 2u);
  EXPECT_EQ(ReadTitleFolders(registry).front(), u"\\Books");

  // The scan lists the titles, and the folder added lands right after the
  // stored ones, with a count that fits.
  OpenTitleModel m(context, "");
  m.Initialise();
  ASSERT_EQ(m.Items().size(), 1u);
  EXPECT_EQ(m.Items()[0].name, u"Atlas");
  const std::vector<std::u16string> folders = StoredFolders();
  ASSERT_LE(folders.size(), 3u);
  EXPECT_EQ(folders.front(), u"\\Books");
  EXPECT_EQ(folders.back(), u"\\My Documents");
}

}  // namespace
}  // namespace quorvel::testing
