// Adding and removing favourites: the bytes written, the title's lists kept
// in step, refusals, damaged files and interrupted writes.
#include "notes/favorites.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "maker/content_builder.h"
#include "maker/favorites_writer.h"
#include "maker/title_writer.h"
#include "notes/favorites_file.h"
#include "testing/failing_file_system.h"
#include "platform/memory_file_system.h"
#include "tests/message_box_script.h"
#include "titles/title.h"

namespace quorvel {
namespace {

using maker::FavoriteEntry;
using Bytes = std::vector<uint8_t>;

constexpr char kTitlePath[] = "\\My Documents\\Anatomy.pdb";
constexpr char kFavoritesPath[] = "\\My Documents\\Anatomy_fav.pdb";

class Recorder : public testing::MessageBoxScript {
 public:
  std::vector<std::string> captions;
  int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
    Record(text, flags);
    captions.push_back(caption);
    return platform::kIdOk;
  }
};

maker::TitleDescription Anatomy() {
  maker::TitleDescription d;
  d.name = "Anatomy";
  d.format = 4;
  for (const char* name : {"Muscles", "Bones", "Nerves"}) {
    d.contents.push_back(maker::ContentsNode::Chapter(static_cast<uint16_t>(d.chapters.size()), name));
    d.chapters.push_back(maker::ContentBuilder(4).Text(name).Finish());
  }
  return d;
}

Bytes Expected(std::vector<FavoriteEntry> entries) {
  return maker::WriteFavoritesFile({"Anatomy", std::move(entries)});
}

class Favorites : public ::testing::Test {
 protected:
  void SetUp() override {
    fs_.AddFile(kTitlePath, maker::WriteTitle(Anatomy()).file);
    Reopen();
  }
  void Reopen() {
    title_ = std::make_unique<CTitle>(fs_, &ui_, kTitlePath);
    ASSERT_TRUE(title_->Open()) << title_->LastError();
  }
  Bytes File() { return platform::ReadWholeFile(fs_, kFavoritesPath); }
  // The names of the title's "My Favorites" list as the reader reads them.
  std::vector<std::u16string> Listed() {
    std::vector<std::u16string> names;
    const int64_t n = title_->GetListEntryCount(kFavoritesListName);
    for (int64_t i = 0; i < n; ++i) {
      IndexEntry e;
      EXPECT_TRUE(title_->ReadIndexEntry(kFavoritesListName, i, nullptr, false, e));
      names.push_back(e.name + u":" + std::u16string(1, static_cast<char16_t>(u'0' + e.chapter)));
    }
    return names;
  }

  platform::MemoryFileSystem fs_;
  Recorder ui_;
  std::unique_ptr<CTitle> title_;
};

TEST_F(Favorites, AddingWritesTheBytesOfTheListAndKeepsTheTitlesListsInStep) {
  ASSERT_TRUE(AddFavorite(*title_, u"Muscles", 1, ui_));
  EXPECT_EQ(File(), Expected({{"Muscles", 0}}));
  EXPECT_EQ(File().size(), 174u + 7 + 1);
  EXPECT_EQ(title_->GetListName(0), kFavoritesListName);
  EXPECT_TRUE(title_->IsFavoritesList(0));

  // Names in the order added, entries sorted by name.
  ASSERT_TRUE(AddFavorite(*title_, u"Bones", 2, ui_));
  EXPECT_EQ(File(), Expected({{"Muscles", 0}, {"Bones", 1}}));
  ASSERT_TRUE(AddFavorite(*title_, u"nerves", 3, ui_));
  EXPECT_EQ(File(), Expected({{"Muscles", 0}, {"Bones", 1}, {"nerves", 2}}));
  EXPECT_EQ(Listed(), (std::vector<std::u16string>{u"Bones:1", u"Muscles:0", u"nerves:2"}));
  EXPECT_TRUE(ui_.shown.empty());
}

TEST_F(Favorites, RemovingClosesUpTheNamesAndKeepsTheFilesLength) {
  for (auto [name, number] : {std::pair{u"Muscles", 1}, {u"Bones", 2}, {u"Nerves", 3}})
    ASSERT_TRUE(AddFavorite(*title_, name, static_cast<uint16_t>(number), ui_));
  const size_t length = File().size();

  ASSERT_TRUE(RemoveFavorite(*title_, 1, ui_));  // Muscles, the first name stored
  EXPECT_EQ(File().size(), length);
  EXPECT_EQ(Listed(), (std::vector<std::u16string>{u"Bones:1", u"Nerves:2"}));
  // What the list means is what a file of the two made afresh means.
  const Bytes fresh = Expected({{"Bones", 1}, {"Nerves", 2}});
  const Bytes now = File();
  EXPECT_EQ(Bytes(now.begin(), now.begin() + static_cast<long>(fresh.size())), fresh);

  // Adding after a removal puts the name behind the last one, over stale bytes.
  ASSERT_TRUE(AddFavorite(*title_, u"Skin", 1, ui_));
  EXPECT_EQ(Listed(), (std::vector<std::u16string>{u"Bones:1", u"Nerves:2", u"Skin:0"}));

  for (int i = 0; i < 3; ++i) ASSERT_TRUE(RemoveFavorite(*title_, 0, ui_));
  EXPECT_EQ(title_->GetListEntryCount(kFavoritesListName), 0);
  EXPECT_EQ(FavoritesFile(File()).NamesSize(), 0u);
  EXPECT_FALSE(RemoveFavorite(*title_, 0, ui_));
  EXPECT_TRUE(ui_.shown.empty());
}

TEST_F(Favorites, RefusalsLeaveTheFileAsItWas) {
  ASSERT_TRUE(AddFavorite(*title_, u"Muscles", 1, ui_));
  const Bytes before = File();
  EXPECT_FALSE(AddFavorite(*title_, u"Muscles", 2, ui_));  // listed already
  EXPECT_FALSE(AddFavorite(*title_, u"", 2, ui_));
  EXPECT_FALSE(RemoveFavorite(*title_, 1, ui_));
  EXPECT_FALSE(RemoveFavorite(*title_, -1, ui_));
  EXPECT_TRUE(ui_.shown.empty());
  // Characters the code page lacks, and control characters, which stored
  // names use as prefix codes.
  EXPECT_FALSE(AddFavorite(*title_, u"Bone\u4E2D", 2, ui_));
  EXPECT_FALSE(AddFavorite(*title_, u"Bo\u0001nes", 2, ui_));
  EXPECT_EQ(ui_.shown.size(), 2u);
  EXPECT_EQ(File(), before);
}

TEST_F(Favorites, NamesAreStoredInTheDevicesCodePage) {
  ASSERT_TRUE(AddFavorite(*title_, u"Caf\u00E9 \u20AC", 1, ui_));
  EXPECT_EQ(File(), Expected({{"Caf\xE9 \x80", 0}}));
  EXPECT_EQ(Listed(), (std::vector<std::u16string>{u"Caf\u00E9 \u20AC:0"}));
}

TEST_F(Favorites, AFullListShowsItsMessageWithoutCaption) {
  std::vector<FavoriteEntry> many;
  for (int i = 0; i < 1450; ++i) many.push_back({"F" + std::to_string(i), 0});
  fs_.AddFile(kFavoritesPath, Expected(many));
  Reopen();
  EXPECT_FALSE(AddFavorite(*title_, u"One more", 1, ui_));
  EXPECT_EQ(ui_.Texts(), std::vector<std::string>{kFavoritesFullMessage});
  EXPECT_EQ(ui_.captions, std::vector<std::string>{""});
  EXPECT_EQ(File(), Expected(many));
  // Removing still works, and makes room.
  ASSERT_TRUE(RemoveFavorite(*title_, 0, ui_));
  EXPECT_TRUE(AddFavorite(*title_, u"One more", 1, ui_));
}

TEST_F(Favorites, ADamagedFileIsReportedAndNeverReplaced) {
  const Bytes good = Expected({{"Muscles", 0}, {"Bones", 1}});
  auto with = [&](size_t at, std::vector<uint8_t> bytes) {
    Bytes b = good;
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<long>(at));
    return b;
  };
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"cut in the record list", Bytes(good.begin(), good.begin() + 100)},
      {"cut in the names", Bytes(good.begin(), good.end() - 3)},
      {"three records", with(76, {0, 3})},
      {"entry count past the file", with(148, {0, 0, 0x10, 0})},
      {"entry count of 2^32 - 1", with(148, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"names record elsewhere", with(78 + 24, {0, 0, 0, 0xB0})},
      {"another list", with(114, {'X'})},
      {"a target record", with(160, {0, 1})},
      {"entry pointing into a name", with(166, {0, 2})},
      {"entry pointing past the names", with(166, {0x7F, 0})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs_.AddFile(kFavoritesPath, c.bytes);
    Reopen();
    ui_.shown.clear();
    EXPECT_FALSE(AddFavorite(*title_, u"Nerves", 3, ui_));
    EXPECT_FALSE(RemoveFavorite(*title_, 0, ui_));
    ASSERT_EQ(ui_.shown.size(), 2u);
    EXPECT_NE(ui_.shown[0].text.find("is not a valid favorites file"), std::string::npos) << ui_.shown[0].text;
    EXPECT_EQ(File(), c.bytes);
  }
}

TEST_F(Favorites, AnInterruptedWriteLeavesTheOldFileWhole) {
  ASSERT_TRUE(AddFavorite(*title_, u"Muscles", 1, ui_));
  const Bytes before = File();
  const Bytes after = Expected({{"Muscles", 0}, {"Bones", 1}});
  platform::FailingFileSystem failing(fs_);
  CTitle title(failing, &ui_, kTitlePath);
  ASSERT_TRUE(title.Open());
  platform::RunWithEachFault(
      failing,
      [&] {
        ui_.shown.clear();
        if (!AddFavorite(title, u"Bones", 2, ui_)) EXPECT_EQ(ui_.shown.size(), 1u);  // reported
      },
      [&](uint64_t n, bool failed) {
        const Bytes now = File();
        EXPECT_TRUE(now == before || now == after) << "call " << n;
        if (failed && now == after) {
          // Written before the fault hit (reloading the lists): undo.
          fs_.AddFile(kFavoritesPath, before);
        }
        EXPECT_FALSE(fs_.Exists(std::string(kFavoritesPath) + ".tmp")) << "call " << n;
      },
      platform::FileErrorCause::kDiskFull);
  EXPECT_EQ(File(), after);
}

}  // namespace
}  // namespace quorvel
