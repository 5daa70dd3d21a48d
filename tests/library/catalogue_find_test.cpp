// Finding catalogue titles by name and by "#" and title ID, for the frame
// and for the chapter decoder's links.
#include <gtest/gtest.h>

#include "library/open_title_model.h"
#include "tests/library/library_fixture.h"

namespace quorvel::testing {
namespace {

// Five titles scanned in file-name order, so a.pdb to e.pdb take catalogue indexes 0 to 4. Among
// them are two names equal but for case, a shared ID, an ID of 0 and one with the top bit set.
class Find : public LibraryTest {
 protected:
  void SetUp() override {
    AddTitle("\\My Documents\\a.pdb", "Atlas", 1234);
    AddTitle("\\My Documents\\b.pdb", "atlas", 77);
    AddTitle("\\My Documents\\c.pdb", "Zero", 0);
    AddTitle("\\My Documents\\d.pdb", "High", 0x80000000u);
    AddTitle("\\My Documents\\e.pdb", "Again", 77);
    // The scan fills the context's catalogue, which outlives this local model.
    OpenTitleModel m(context, "");
    m.Initialise();
    ASSERT_EQ(context.Catalogue().Count(), 5u);
  }
};

TEST_F(Find, NamesAndIdsGiveTheFirstMatchingIndex) {
  // Title IDs match only as printed: 0x80000000 is found as -2147483648 and 77 not as 00077. The
  // ID 0 at index 2 is not found at all.
  struct Case {
    std::u16string name;
    uint16_t index;
  } cases[] = {
      {u"Atlas", 0},
      {u"ATLAS", 0},  // without regard to case: the first of two
      {u"Atla", TitleCatalogue::kNoTitle},
      {u"#1234", 0},
      {u"#77", 1},  // the first of two with that ID
      {u"#0", TitleCatalogue::kNoTitle},
      {u"#00077", TitleCatalogue::kNoTitle},
      {u"#-2147483648", 3},  // IDs print as signed numbers
      {u"#2147483648", TitleCatalogue::kNoTitle},
      {u"#", TitleCatalogue::kNoTitle},
      {u"Nothing", TitleCatalogue::kNoTitle},
  };
  TitleCatalogue& cat = context.Catalogue();
  for (const Case& c : cases) {
    EXPECT_EQ(cat.FindCatalogueTitle(c.name), c.index) << std::string(c.name.begin(), c.name.end());
    // Narrowing each char16_t to a byte loses nothing here, since the names are all ASCII.
    const std::string bytes(c.name.begin(), c.name.end());
    EXPECT_EQ(cat.FindCatalogueTarget(bytes), c.index) << bytes;
    // Index 0 is a real title, so the test is against kNoTitle, not zero.
    EXPECT_EQ(cat.IsInstalled(bytes), c.index != TitleCatalogue::kNoTitle) << bytes;
  }
}

TEST_F(Find, AnswersFromWhatTheScanReadWithoutReadingFiles) {
  // With the files gone, a lookup can answer only from memory.
  for (const std::string& path : fs.AllFiles()) fs.Delete(path);
  TitleCatalogue& cat = context.Catalogue();
  EXPECT_EQ(cat.FindCatalogueTitle(u"#77"), 1u);
  EXPECT_EQ(cat.FindCatalogueTarget("#-2147483648"), 3u);
  EXPECT_EQ(cat.FindCatalogueTarget("again"), 4u);
  EXPECT_FALSE(cat.IsInstalled("#5"));
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(Find, TargetBytesAreReadThroughTheCodePage) {
  AddTitle("\\My Documents\\f.pdb", "Caf\xe9");
  OpenTitleModel m(context, "");
  // A second scan picks up f.pdb, which sorts last and so gets index 5.
  m.Initialise();
  EXPECT_EQ(context.Catalogue().FindCatalogueTarget("CAF\xc9"), 5u);
  EXPECT_EQ(context.Catalogue().FindCatalogueTitle(u"CAF\u00c9"), 5u);
}

}  // namespace
}  // namespace quorvel::testing
