// Title Properties: the values shown and the Delete button, which removes
// the title file through the catalogue.
#include <gtest/gtest.h>

#include "library/library_texts.h"
#include "library/open_title_model.h"
#include "library/title_properties_model.h"
#include "tests/library/library_fixture.h"

namespace quorvel::testing {
namespace {

// Catalogue indices follow from the files set up here: Atlas is 0, Map 1 and Zoo 2. The two other
// Atlas files are not listed as titles, so the count stays at 3.
class Properties : public LibraryTest {
 protected:
  void SetUp() override {
    AddTitle("\\My Documents\\Atlas.pdb", "Atlas");
    fs.AddFile("\\My Documents\\Atlas_fav.pdb", "favourites");
    fs.AddFile("\\My Documents\\AtlasI.pdb", "images");
    AddTitle("\\My Documents\\Map.pdb", "Map");
    AddTitle("\\My Documents\\Zoo.pdb", "Zoo");
    OpenTitleModel m(context, "");
    // The scan fills the catalogue in context, which outlives this local model.
    m.Initialise();
    ASSERT_EQ(context.Catalogue().Count(), 3u);
  }
  std::vector<std::string> CataloguePaths() {
    std::vector<std::string> p;
    for (size_t i = 0; i < context.Catalogue().Count(); ++i) p.push_back(context.Catalogue().At(i)->GetPath());
    return p;
  }
};

TEST_F(Properties, ShowNameChaptersAndLengthOfTheOpenedTitle) {
  // The frame replaces the entry by the fully opened title.
  auto opened = std::make_shared<CTitle>(fs, "\\My Documents\\Map.pdb");
  ASSERT_TRUE(opened->Open());
  ASSERT_TRUE(context.Catalogue().Replace(1, opened));
  TitlePropertiesModel p(context, 1);
  EXPECT_EQ(p.TitleName(), u"Map");
  EXPECT_EQ(p.Chapters(), u"1");
  // The expected length comes from the file itself, so the test does not depend on how large the
  // maker's output is. The digits are ASCII and can be widened one by one.
  const std::string length = std::to_string(fs.FileBytes("\\My Documents\\Map.pdb").size());
  EXPECT_EQ(p.TotalBytes(), std::u16string(length.begin(), length.end()));
}

TEST_F(Properties, ATitleFromElsewhereIsNeverDeleted) {
  fs.AddFile("\\Elsewhere\\Own.pdb", "");
  AddTitle("\\Elsewhere\\Own.pdb", "Own");
  const size_t index = context.Catalogue().AddOutsideTitle(std::make_shared<CTitle>(fs, "\\Elsewhere\\Own.pdb"));
  ui.shown.clear();
  // Yes stands ready, so a question asked by mistake would lead to a deletion and be noticed.
  ui.answers = {platform::kIdYes};
  TitlePropertiesModel p(context, index);
  EXPECT_FALSE(p.CanDelete());
  EXPECT_FALSE(p.Delete());
  EXPECT_TRUE(ui.shown.empty());  // not even asked
  EXPECT_EQ(p.End(), DialogEnd::kOpen);
  EXPECT_TRUE(fs.Exists("\\Elsewhere\\Own.pdb"));
  EXPECT_TRUE(TitlePropertiesModel(context, 0).CanDelete());
}

TEST_F(Properties, NoKeepsEverything) {
  ui.answers = {platform::kIdNo};
  TitlePropertiesModel p(context, 0);
  EXPECT_FALSE(p.Delete());
  EXPECT_EQ(p.End(), DialogEnd::kOpen);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, kDeleteTitleQuestion);
  // The second button of a Yes/No box is No, so pressing Enter without reading keeps the title.
  EXPECT_EQ(ui.shown[0].flags, platform::kMbYesNo | platform::kMbIconQuestion | kMbDefButton2);
  EXPECT_TRUE(fs.Exists("\\My Documents\\Atlas.pdb"));
  EXPECT_EQ(context.Catalogue().Count(), 3u);
}

TEST_F(Properties, YesRemovesOnlyTheTitleFileAndItsEntry) {
  // This extra reference keeps the title object alive after the catalogue drops its entry.
  std::shared_ptr<CTitle> inView = context.Catalogue().At(0);
  ui.answers = {platform::kIdYes};
  TitlePropertiesModel p(context, 0);
  EXPECT_TRUE(p.Delete());
  EXPECT_EQ(p.End(), DialogEnd::kDeleted);
  EXPECT_TRUE(p.Removed());
  EXPECT_EQ(ui.shown.size(), 1u);
  EXPECT_FALSE(fs.Exists("\\My Documents\\Atlas.pdb"));
  EXPECT_TRUE(fs.Exists("\\My Documents\\Atlas_fav.pdb"));
  EXPECT_TRUE(fs.Exists("\\My Documents\\AtlasI.pdb"));
  // The later entries move up, so Map now has index 0, and an index taken before the deletion no
  // longer fits.
  EXPECT_EQ(CataloguePaths(), (std::vector<std::string>{"\\My Documents\\Map.pdb", "\\My Documents\\Zoo.pdb"}));
  // Whoever still uses the title keeps it.
  EXPECT_EQ(inView->GetName(), u"Atlas");
}

TEST_F(Properties, FailedRemovalIsReportedAndStillEndsWithDeleted) {
  // The file goes directly through the file system, so the catalogue still lists it.
  fs.Delete("\\My Documents\\Map.pdb");  // gone behind the reader's back
  ui.answers = {platform::kIdYes};
  TitlePropertiesModel p(context, 1);
  // True means that the dialog has ended, not that the file is gone; Removed tells the two apart.
  EXPECT_TRUE(p.Delete());
  EXPECT_EQ(p.End(), DialogEnd::kDeleted);
  EXPECT_FALSE(p.Removed());
  // The question comes first, the error box second.
  ASSERT_EQ(ui.shown.size(), 2u);
  EXPECT_EQ(ui.shown[1].flags, platform::kMbOk | platform::kMbIconError);
  // The entry stays in the catalogue when its file could not be removed.
  EXPECT_EQ(context.Catalogue().Count(), 3u);
}

TEST_F(Properties, IndexBeyondTheCatalogueShowsAndDeletesNothing) {
  ui.answers = {platform::kIdYes};
  TitlePropertiesModel p(context, 7);
  EXPECT_EQ(p.TitleName(), u"");
  // An index out of range is not refused like an outside title: the dialog ends, but nothing is
  // removed.
  EXPECT_TRUE(p.Delete());
  EXPECT_FALSE(p.Removed());
  EXPECT_EQ(context.Catalogue().Count(), 3u);
  // With three entries, 3 is the first index past the end.
  EXPECT_FALSE(context.Catalogue().DeleteTitleFile(3));
}

}  // namespace
}  // namespace quorvel::testing
