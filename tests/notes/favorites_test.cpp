// Adding and removing favourites: the bytes written, the title's lists kept
// in step, refusals, damaged files, interrupted writes and a killed
// writer's leftovers; and the reader's questions and messages around them
// (FavoritesModel).
#include "notes/favorites.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "maker/content_builder.h"
#include "maker/favorites_writer.h"
#include "maker/title_writer.h"
#include "notes/favorites_model.h"
#include "testing/failing_file_system.h"
#include "platform/memory_file_system.h"
#include "tests/message_box_script.h"
#include "titles/favorites_file.h"
#include "titles/title.h"

namespace quorvel {
namespace {

using maker::FavoriteEntry;
using Bytes = std::vector<uint8_t>;

// Checks favourites on a title held in a memory file system, by comparing the favourites file byte
// for byte with one made by the maker's own writer and by reading the list back through the title.
// AddFavorite and RemoveFavorite report a refusal with a message but show nothing; FavoritesModel
// sits on top and turns the result into message boxes, which Recorder answers and logs. Chapter
// numbers are passed counting from 1 and stored counting from 0. A test that puts a favourites
// file in place itself reopens the title afterwards, so that the title reads it.
constexpr char kTitlePath[] = "\\My Documents\\Anatomy.pdb";
constexpr char kFavoritesPath[] = "\\My Documents\\Anatomy_fav.pdb";

// Keeps the captions in step with the shown boxes of the base class, one entry per call, so index
// i means the same box in both. Clear the two together.
class Recorder : public testing::MessageBoxScript {
 public:
  std::vector<std::string> captions;
  int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
    Record(text, flags);
    captions.push_back(caption);
    // With no scripted answer left a box is closed with OK, which a yes/no question does not take
    // as Yes.
    return NextAnswer().value_or(platform::kIdOk);
  }
};

maker::TitleDescription Anatomy() {
  maker::TitleDescription d;
  d.name = "Anatomy";
  d.format = 4;
  for (const char* name : {"Muscles", "Bones", "Nerves"}) {
    // The chapter's number is the size of the list before the chapter is pushed, so Muscles, Bones
    // and Nerves get 0, 1 and 2. Pushing the chapter first would make each node point one too far.
    d.contents.push_back(maker::ContentsNode::Chapter(static_cast<uint16_t>(d.chapters.size()), name));
    d.chapters.push_back(maker::ContentBuilder(4).Text(name).Finish());
  }
  return d;
}

// Takes the entries in the order they were added, with chapters counted from 0: adding Muscles
// with number 1 is expected as {"Muscles", 0}.
Bytes Expected(std::vector<FavoriteEntry> entries) {
  return maker::WriteFavoritesFile({"Anatomy", std::move(entries)});
}

class Favorites : public ::testing::Test {
 protected:
  void SetUp() override {
    fs_.AddFile(kTitlePath, maker::WriteTitle(Anatomy()).file);
    Reopen();
  }
  // Gives the fixture a new CTitle, which reads the favourites file as it is now. References to
  // the old title end here.
  void Reopen() {
    title_ = std::make_unique<CTitle>(fs_, kTitlePath);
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
      // Joins name and chapter, as in "Bones:1". The chapter becomes a single digit, which is
      // enough for the three chapters used here.
      names.push_back(e.name + u":" + std::u16string(1, static_cast<char16_t>(u'0' + e.chapter)));
    }
    return names;
  }

  bool Add(std::u16string_view name, int number) {
    return AddFavorite(*title_, name, static_cast<uint16_t>(number)).Changed();
  }
  // The index counts in the list sorted by name, not in the order of adding.
  bool Remove(int64_t index) { return RemoveFavorite(*title_, index).Changed(); }
  // The files but the title and its favourites file.
  std::vector<std::string> OtherFiles() {
    std::vector<std::string> others;
    for (const std::string& f : fs_.AllFiles())
      if (f != kTitlePath && f != kFavoritesPath) others.push_back(f);
    return others;
  }

  // Declared before title_, so it is destroyed after the title that was opened on it.
  platform::MemoryFileSystem fs_;
  Recorder ui_;
  std::unique_ptr<CTitle> title_;
};

TEST_F(Favorites, AddingWritesTheBytesOfTheListAndKeepsTheTitlesListsInStep) {
  ASSERT_TRUE(Add(u"Muscles", 1));
  EXPECT_EQ(File(), Expected({{"Muscles", 0}}));
  // The last two terms are the seven letters of "Muscles" and one byte more, so the next name
  // starts at offset 8 within the names.
  EXPECT_EQ(File().size(), 174u + 7 + 1);
  // The title has not been reopened, so the change itself must have brought its lists up to date.
  EXPECT_EQ(title_->GetListName(0), kFavoritesListName);
  EXPECT_TRUE(title_->IsFavoritesList(0));

  // Names in the order added, entries sorted by name.
  ASSERT_TRUE(Add(u"Bones", 2));
  EXPECT_EQ(File(), Expected({{"Muscles", 0}, {"Bones", 1}}));
  ASSERT_TRUE(Add(u"nerves", 3));
  EXPECT_EQ(File(), Expected({{"Muscles", 0}, {"Bones", 1}, {"nerves", 2}}));
  EXPECT_EQ(Listed(), (std::vector<std::u16string>{u"Bones:1", u"Muscles:0", u"nerves:2"}));
  // Written in place of the old file: nothing left beside it.
  EXPECT_TRUE(OtherFiles().empty()) << OtherFiles()[0];
}

TEST_F(Favorites, RemovingClosesUpTheNamesAndKeepsTheFilesLength) {
  // The first element spells out std::pair to fix the element type; the others can then be plain
  // braces.
  for (auto [name, number] : {std::pair{u"Muscles", 1}, {u"Bones", 2}, {u"Nerves", 3}}) ASSERT_TRUE(Add(name, number));
  const size_t length = File().size();

  ASSERT_TRUE(Remove(1));  // Muscles, the first name stored
  // The names close up but the file is not cut, so old bytes stay behind the last name.
  EXPECT_EQ(File().size(), length);
  EXPECT_EQ(Listed(), (std::vector<std::u16string>{u"Bones:1", u"Nerves:2"}));
  // What the list means is what a file of the two made afresh means.
  const Bytes fresh = Expected({{"Bones", 1}, {"Nerves", 2}});
  const Bytes now = File();
  // Compares just the length of the fresh file, because what follows in the real one is left over
  // from before the removal.
  EXPECT_EQ(Bytes(now.begin(), now.begin() + static_cast<long>(fresh.size())), fresh);

  // Adding after a removal puts the name behind the last one, over stale bytes.
  ASSERT_TRUE(Add(u"Skin", 1));
  EXPECT_EQ(Listed(), (std::vector<std::u16string>{u"Bones:1", u"Nerves:2", u"Skin:0"}));

  // Index 0 three times, since the remaining entries move up after each removal.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Remove(0));
  EXPECT_EQ(title_->GetListEntryCount(kFavoritesListName), 0);
  EXPECT_EQ(FavoritesFile(File()).NamesSize(), 0u);
  EXPECT_EQ(RemoveFavorite(*title_, 0).refusal, FavoriteRefusal::kNoSuchEntry);
}

TEST_F(Favorites, RefusalsLeaveTheFileAsItWasAndSayWhy) {
  ASSERT_TRUE(Add(u"Muscles", 1));
  const Bytes before = File();
  const std::string noCharacter = "holds a character that a favorites list cannot keep.";
  // The changes are stored as functions so that they run one at a time inside the loop, with the
  // file checked after each. The list has a single entry, so index 1 is the first one past it.
  // Messages quote the name in UTF-8, hence the three bytes for U+4E2D.
  const struct {
    const char* what;
    std::function<FavoriteChange()> change;
    FavoriteRefusal refusal;
    std::string message;  // a part of it; empty: the reader shows nothing
  } cases[] = {
      {"listed already", [&] { return AddFavorite(*title_, u"Muscles", 2); }, FavoriteRefusal::kListed, ""},
      {"no name", [&] { return AddFavorite(*title_, u"", 2); }, FavoriteRefusal::kEmptyName, ""},
      {"index past the list", [&] { return RemoveFavorite(*title_, 1); }, FavoriteRefusal::kNoSuchEntry, ""},
      {"negative index", [&] { return RemoveFavorite(*title_, -1); }, FavoriteRefusal::kNoSuchEntry, ""},
      // Characters the code page lacks, and control characters, which
      // stored names use as prefix codes.
      {"no code page byte", [&] { return AddFavorite(*title_, u"Bone\u4E2D", 2); },
       FavoriteRefusal::kUnstorableName, "The chapter name \"Bone\xE4\xB8\xAD\" " + noCharacter},
      {"control character", [&] { return AddFavorite(*title_, u"Bo\u0001nes", 2); },
       FavoriteRefusal::kUnstorableName, noCharacter},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const FavoriteChange change = c.change();
    EXPECT_FALSE(change.Changed());
    EXPECT_EQ(change.refusal, c.refusal);
    if (c.message.empty()) {
      EXPECT_EQ(change.message, "");
    } else {
      EXPECT_NE(change.message.find(c.message), std::string::npos) << change.message;
    }
    EXPECT_EQ(File(), before);
  }
  EXPECT_TRUE(ui_.shown.empty());  // the file's code shows nothing itself
}

TEST_F(Favorites, NamesAreStoredInTheDevicesCodePage) {
  ASSERT_TRUE(Add(u"Caf\u00E9 \u20AC", 1));
  // The accented e is stored as E9 and the euro sign as 80, one byte each, and both must come back
  // as the same characters.
  EXPECT_EQ(File(), Expected({{"Caf\xE9 \x80", 0}}));
  EXPECT_EQ(Listed(), (std::vector<std::u16string>{u"Caf\u00E9 \u20AC:0"}));
}

TEST_F(Favorites, AFullListIsRefusedWithItsMessageUntilAnEntryGoes) {
  std::vector<FavoriteEntry> many;
  // Fills the list exactly to its limit with distinct names F0, F1 and so on, so the next addition
  // is the first that does not fit.
  for (size_t i = 0; i < kMaxFavoriteEntries; ++i) many.push_back({"F" + std::to_string(i), 0});
  fs_.AddFile(kFavoritesPath, Expected(many));
  Reopen();
  const FavoriteChange full = AddFavorite(*title_, u"One more", 1);
  EXPECT_EQ(full.refusal, FavoriteRefusal::kFull);
  EXPECT_EQ(full.message, kFavoritesFullMessage);
  EXPECT_EQ(File(), Expected(many));
  // Removing still works, and makes room.
  ASSERT_TRUE(Remove(0));
  EXPECT_TRUE(Add(u"One more", 1));
}

TEST_F(Favorites, ADamagedFileIsRefusedAndNeverReplaced) {
  const Bytes good = Expected({{"Muscles", 0}, {"Bones", 1}});  // entries: Bones at 8, Muscles at 0
  // Returns a copy of the valid file with a few bytes overwritten at an offset, so a case is wrong
  // in one place only. Numbers are written high byte first: {0, 8} is offset 8, where Bones
  // starts, and {0, 2} falls inside Muscles.
  auto with = [&](size_t at, std::vector<uint8_t> bytes) {
    Bytes b = good;
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<long>(at));
    return b;
  };
  Bytes huge = good;
  // One byte over the limit while the front is still the valid file, so nothing but the size can
  // cause the refusal.
  huge.resize(kMaxFavoritesFileSize + 1);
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
      // Removing one of them would leave the other on the wrong name.
      {"two entries at one name", with(174, {0, 8})},
      {"larger than any favourites list", huge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs_.AddFile(kFavoritesPath, c.bytes);
    // Reopening has to succeed: a damaged favourites file does not keep the title from opening.
    Reopen();
    // Both changes have already run when the loop body starts. That is fine because neither may
    // alter the file.
    for (const FavoriteChange& change : {AddFavorite(*title_, u"Nerves", 3), RemoveFavorite(*title_, 0)}) {
      EXPECT_EQ(change.refusal, FavoriteRefusal::kDamaged);
      // Position 0 means that the message begins with the file's path.
      EXPECT_EQ(change.message.find(std::string(kFavoritesPath) + " is not a valid favorites file: "), 0u)
          << change.message;
    }
    EXPECT_EQ(File(), c.bytes);
  }
}

TEST_F(Favorites, AnInterruptedWriteLeavesTheOldFileWholeAndNothingBesideIt) {
  ASSERT_TRUE(Add(u"Muscles", 1));
  const Bytes before = File();
  const Bytes after = Expected({{"Muscles", 0}, {"Bones", 1}});
  // Wraps fs_, so the faults hit the title's calls while File and OtherFiles read the same files
  // undisturbed.
  platform::FailingFileSystem failing(fs_);
  CTitle title(failing, kTitlePath);
  ASSERT_TRUE(title.Open());
  // The first function is run again and again with the fault at a later file call; the second
  // checks the state after each run, given the call's number and whether the fault hit.
  platform::RunWithEachFault(
      failing,
      [&] {
        const FavoriteChange change = AddFavorite(title, u"Bones", 2);
        if (!change.Changed()) {
          // An addition that did not happen must say so as a file error with a message, not as
          // some other refusal.
          EXPECT_EQ(change.refusal, FavoriteRefusal::kFileError);
          EXPECT_FALSE(change.message.empty());
        }
      },
      [&](uint64_t n, bool failed) {
        const Bytes now = File();
        EXPECT_TRUE(now == before || now == after) << "call " << n;
        // Once the new file is in place, a later fault cannot take it back. The old file is
        // restored for the next run, which would otherwise meet Bones in the file already and be
        // refused for that instead.
        if (failed && now == after) {
          // Written before the fault hit (reloading the lists): undo.
          fs_.AddFile(kFavoritesPath, before);
        }
        EXPECT_TRUE(OtherFiles().empty()) << "call " << n << ": " << OtherFiles()[0];
      },
      platform::FileErrorCause::kDiskFull);
  // The run that meets no fault completes the addition.
  EXPECT_EQ(File(), after);
  EXPECT_TRUE(ui_.shown.empty());
}

TEST_F(Favorites, TheNextWriterRemovesAKilledWritersTemporaryFiles) {
  ASSERT_TRUE(Add(u"Muscles", 1));
  // pid 0x7ffffffe is far above any pid_max, so no process has it.
  const std::string dead = std::string(kFavoritesPath) + ".2147483646-1.tmp";
  // Uses this process's own pid, which is certainly running, so the file counts as another write
  // in progress. The name is the target's path, the pid, a dash, a number and .tmp.
  const std::string live = std::string(kFavoritesPath) + "." + std::to_string(::getpid()) + "-999999.tmp";
  fs_.AddFile(dead, Bytes{1, 2, 3});
  fs_.AddFile(live, Bytes{4});
  // Cleaning up is part of an ordinary write; there is no separate call for it.
  ASSERT_TRUE(Add(u"Bones", 2));
  EXPECT_FALSE(fs_.Exists(dead));
  EXPECT_TRUE(fs_.Exists(live));  // a writer still running
}

// The reader's windows: the question before a removal, and each refusal's
// message shown once, as the reader shows it.
TEST_F(Favorites, TheModelAsksBeforeRemovingAndShowsEachRefusalOnce) {
  FavoritesModel model(*title_, ui_, "QuorvelReader");
  ASSERT_TRUE(model.Add(u"Muscles", 1));
  EXPECT_FALSE(model.Add(u"Muscles", 1));  // listed already: nothing shown
  EXPECT_TRUE(ui_.shown.empty());

  ui_.answers = {platform::kIdNo};
  // Answering No leaves the entry, and the question is the single box shown.
  EXPECT_FALSE(model.Remove(0));
  EXPECT_EQ(ui_.Texts(), std::vector<std::string>{kRemoveFavoriteQuestion});
  EXPECT_EQ(ui_.shown[0].flags, platform::kMbYesNo | platform::kMbIconQuestion);
  EXPECT_EQ(ui_.captions, std::vector<std::string>{"QuorvelReader"});
  EXPECT_EQ(Listed(), std::vector<std::u16string>{u"Muscles:0"});

  ui_.shown.clear();
  ui_.captions.clear();
  // Two answers, because the second Remove asks as well before it finds the list empty.
  ui_.answers = {platform::kIdYes, platform::kIdYes};
  EXPECT_TRUE(model.Remove(0));
  EXPECT_TRUE(Listed().empty());
  EXPECT_FALSE(model.Remove(0));  // gone meanwhile: asked, nothing more said
  EXPECT_EQ(ui_.shown.size(), 2u);

  ui_.shown.clear();
  ui_.captions.clear();
  EXPECT_FALSE(model.Add(u"Bone\u4E2D", 2));
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.captions[0], "Error");
  EXPECT_EQ(ui_.shown[0].flags, platform::kMbOk | platform::kMbIconError);

  std::vector<FavoriteEntry> many;
  for (size_t i = 0; i < kMaxFavoriteEntries; ++i) many.push_back({"F" + std::to_string(i), 0});
  fs_.AddFile(kFavoritesPath, Expected(many));
  // Replaces the title that the first model was built on, so that model must not be used from here
  // on and a new one is made.
  Reopen();
  FavoritesModel full(*title_, ui_, "QuorvelReader");
  ui_.shown.clear();
  ui_.captions.clear();
  EXPECT_FALSE(full.Add(u"One more", 1));
  EXPECT_EQ(ui_.Texts(), std::vector<std::string>{kFavoritesFullMessage});
  EXPECT_EQ(ui_.captions, std::vector<std::string>{""});
  // A full list is told with a plain OK box, without the error icon that an unstorable name gets.
  EXPECT_EQ(ui_.shown[0].flags, platform::kMbOk);
}

}  // namespace
}  // namespace quorvel
