// The record classes on both object stores.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "notes/annotation_db_source.h"
#include "notes/annotation_rec.h"
#include "notes/bookmark_rec.h"
#include "notes/category_rec.h"
#include "platform/object_store_memory.h"
#include "platform/object_store_sqlite.h"
#include "tests/platform/temp_dir.h"

namespace quorvel {
namespace {

using platform::CEOID;
using platform::CePropVal;

struct Place {
  std::u16string title;
  uint16_t chapter;
  int32_t position;
  std::u16string text;
};

// Every test runs once per store, and gtest builds a new fixture for each run, so identifiers and
// records never carry over from one test to the next.
class NotesRecords : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam())
      store_ = std::make_unique<platform::SqliteObjectStore>(dir_ / "system.db");
    else
      store_ = std::make_unique<platform::MemoryObjectStore>();
    ctx_ = std::make_unique<NotesContext>(*store_, NotesProgram::kReader);
    ASSERT_TRUE(CAnnotationRec::OpenDb(*ctx_));
    ASSERT_TRUE(CBookmarkRec::OpenDb(*ctx_));
    ASSERT_TRUE(CCategoryRec::OpenDb(*ctx_));
  }

  // Writes through a new record object, whose identifier starts at 0, so each call creates a
  // record and returns the identifier that Write stored in oid. It uses EXPECT because gtest's
  // ASSERT macros cannot be used in a function that returns a value.
  CEOID Annotate(const Place& p) {
    CAnnotationRec rec(*ctx_);
    rec.titleName = p.title;
    rec.chapter = p.chapter;
    rec.position = p.position;
    rec.text = p.text;
    EXPECT_TRUE(rec.Write());
    return rec.oid;
  }

  // (text of each annotation FindFirst/NextInChapter visits)
  std::vector<std::u16string> Visit(std::u16string_view title, uint16_t chapter) {
    std::vector<std::u16string> seen;
    CAnnotationRec rec(*ctx_);
    // Title and chapter are passed again on every step, since FindNextInChapter compares the
    // record it reaches with them.
    for (bool ok = rec.FindFirstInChapter(title, chapter); ok; ok = rec.FindNextInChapter(title, chapter))
      seen.push_back(rec.text);
    // Checked on every call, also when nothing was found: a search that runs out must leave the
    // record at the end with its fields cleared.
    EXPECT_TRUE(rec.IsEnd());
    EXPECT_TRUE(rec.text.empty());
    return seen;
  }

  NotesContext& ctx() { return *ctx_; }

  // Members are destroyed in reverse order: the context first, then the store it was built on,
  // then the folder that holds system.db. Keep this order when adding members.
  platform::testing::TempDir dir_;
  std::unique_ptr<platform::IObjectStore> store_;
  std::unique_ptr<NotesContext> ctx_;
};

TEST_P(NotesRecords, AnnotationsComeBackWholeInKeyOrder) {
  const CEOID late = Annotate({u"Atlas", 1, 10, u"chapter one"});
  Annotate({u"Atlas", 0, 500, u"far"});
  Annotate({u"atlas", 0, 20, u"near"});
  Annotate({u"Zoo 12", 65535, 0, std::u16string(5000, u'z')});

  CAnnotationRec rec(ctx());
  std::vector<std::u16string> texts;
  for (bool ok = rec.SeekFirst(); ok; ok = rec.SeekNext()) texts.push_back(rec.text.substr(0, 5));
  EXPECT_TRUE(rec.IsEnd());
  // The order is title without regard to case, then chapter, then position. So "atlas" 0/20 comes
  // before "Atlas" 0/500, and "Atlas" 1/10 follows although it was written first.
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"near", u"far", u"chapt", u"zzzzz"}));

  ASSERT_TRUE(rec.SeekById(late));
  EXPECT_EQ(rec.oid, late);
  EXPECT_EQ(rec.titleName, u"Atlas");
  EXPECT_EQ(rec.chapter, 1);
  EXPECT_EQ(rec.position, 10);
  EXPECT_EQ(rec.text, u"chapter one");
  // No record has this identifier. The failed seek must also clear what the successful one above
  // had loaded.
  EXPECT_FALSE(rec.SeekById(late + 1000));
  EXPECT_TRUE(rec.IsEnd());
  EXPECT_TRUE(rec.titleName.empty());
}

TEST_P(NotesRecords, AnUpdatedAnnotationMovesToItsNewPlace) {
  const CEOID a = Annotate({u"T", 0, 5, u"a"});
  Annotate({u"T", 0, 10, u"b"});
  CAnnotationRec rec(ctx());
  ASSERT_TRUE(rec.SeekById(a));
  // Moves the record from 5 past its neighbour at 10. Because oid is still set, Write replaces the
  // record under the same identifier instead of adding one.
  rec.position = 15;
  ASSERT_TRUE(rec.Write());
  EXPECT_EQ(rec.oid, a);
  EXPECT_EQ(Visit(u"T", 0), (std::vector<std::u16string>{u"b", u"a"}));
}

TEST_P(NotesRecords, BookmarksAndCategoriesKeepEveryFieldInCreationOrder) {
  CCategoryRec cat(ctx());
  for (const char16_t* name : {u"Work", u"Home", u"Art"}) {
    // Write leaves the new identifier in cat, so without the reset the next name would replace the
    // previous category.
    cat.Reset();
    cat.name = name;
    ASSERT_TRUE(cat.Write());
  }
  CBookmarkRec bm(ctx());
  bm.titleName = u"Atlas";
  bm.chapterName = u"Rivers";
  bm.description = u"Nile";
  bm.note = u"long river";
  // The category is referred to by its identifier, here that of "Art", the last one written.
  bm.category = static_cast<int32_t>(cat.oid);
  // Values at the edge of the field types: 65535 would come back as -1 from a signed 16-bit field,
  // and -3 would be lost in an unsigned one.
  bm.chapter = 65535;
  bm.position = -3;
  ASSERT_TRUE(bm.Write());
  const CEOID first = bm.oid;
  // Clearing the identifier makes the next Write create a second bookmark, with all fields but the
  // description carried over.
  bm.oid = 0;
  bm.description = u"Amazon";
  ASSERT_TRUE(bm.Write());

  std::vector<std::u16string> names;
  for (bool ok = cat.SeekFirst(); ok; ok = cat.SeekNext()) names.push_back(cat.name);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Work", u"Home", u"Art"}));

  CBookmarkRec back(ctx());
  ASSERT_TRUE(back.SeekFirst());
  EXPECT_EQ(back.oid, first);
  EXPECT_EQ(back.titleName, u"Atlas");
  EXPECT_EQ(back.chapterName, u"Rivers");
  EXPECT_EQ(back.description, u"Nile");
  EXPECT_EQ(back.note, u"long river");
  EXPECT_EQ(back.category, bm.category);
  EXPECT_EQ(back.chapter, 65535);
  EXPECT_EQ(back.position, -3);
  ASSERT_TRUE(back.SeekNext());
  EXPECT_EQ(back.description, u"Amazon");
  EXPECT_FALSE(back.SeekNext());
}

TEST_P(NotesRecords, FindInChapterVisitsOneTitleAndChapterInPositionOrder) {
  Annotate({u"Vol 1", 2, 30, u"v1-30"});
  Annotate({u"Vol 1", 2, 10, u"v1-10a"});
  Annotate({u"Vol 1", 2, 10, u"v1-10b"});  // same place: both, in creation order
  Annotate({u"Vol 1", 3, 0, u"next chapter"});
  // "Vol 1" is a prefix of this title, so a search that compared only the beginning would wrongly
  // include it.
  Annotate({u"Vol 12", 2, 1, u"other title"});
  Annotate({u"Vol 1", 1, 99, u"earlier chapter"});
  // The highest chapter a uint16_t holds: chapter + 1 would wrap to 0, so it cannot serve as an
  // upper bound for the search.
  Annotate({u"Max", 65535, 7, u"last chapter"});

  EXPECT_EQ(Visit(u"Vol 1", 2), (std::vector<std::u16string>{u"v1-10a", u"v1-10b", u"v1-30"}));
  EXPECT_EQ(Visit(u"Vol 12", 2), (std::vector<std::u16string>{u"other title"}));
  EXPECT_EQ(Visit(u"Max", 65535), (std::vector<std::u16string>{u"last chapter"}));
  // No annotations in chapter 0 while chapter 1 has some: nothing, reset.
  EXPECT_TRUE(Visit(u"Vol 1", 0).empty());
  EXPECT_TRUE(Visit(u"Vol", 2).empty());
  EXPECT_TRUE(Visit(u"Zzz", 0).empty());
}

TEST_P(NotesRecords, FindFirstIgnoresLetterCaseButFindNextDoesNot) {
  Annotate({u"atlas", 0, 1, u"first"});
  Annotate({u"atlas", 0, 3, u"second"});
  // FindFirst reaches "atlas" for "ATLAS", but FindNext compares the stored title exactly and
  // stops, so the second annotation is not visited.
  EXPECT_EQ(Visit(u"ATLAS", 0), (std::vector<std::u16string>{u"first"}));
  EXPECT_EQ(Visit(u"atlas", 0), (std::vector<std::u16string>{u"first", u"second"}));
}

TEST_P(NotesRecords, DeleteResetsTheRecord) {
  const CEOID a = Annotate({u"T", 0, 5, u"a"});
  CAnnotationRec rec(ctx());
  EXPECT_FALSE(rec.Delete());  // identifier 0: nothing happens
  ASSERT_TRUE(rec.SeekById(a));
  ASSERT_TRUE(rec.Delete());
  EXPECT_TRUE(rec.IsEnd());
  EXPECT_TRUE(rec.text.empty());
  EXPECT_FALSE(rec.SeekById(a));
  EXPECT_TRUE(Visit(u"T", 0).empty());
}

TEST_P(NotesRecords, AFailedWriteKeepsTheIdentifierSoWritingAgainReplacesTheRecord) {
  const CEOID a = Annotate({u"T", 0, 5, u"a"});
  CAnnotationRec rec(ctx());
  ASSERT_TRUE(rec.SeekById(a));
  CAnnotationRec::CloseDb(ctx());
  rec.text = u"changed";
  EXPECT_FALSE(rec.Write());
  EXPECT_EQ(rec.oid, a);
  // The failed seek resets rec, which is why it is loaded again by identifier once the database is
  // open.
  EXPECT_FALSE(rec.SeekFirst());
  EXPECT_TRUE(rec.IsEnd());

  // A new record that fails to write stays new.
  CAnnotationRec fresh(ctx());
  fresh.text = u"new";
  EXPECT_FALSE(fresh.Write());
  EXPECT_EQ(fresh.oid, 0u);

  ASSERT_TRUE(CAnnotationRec::OpenDb(ctx()));
  ASSERT_TRUE(rec.SeekById(a));
  // The failed write left the stored text as it was.
  EXPECT_EQ(rec.text, u"a");
  rec.text = u"changed";
  CAnnotationRec::CloseDb(ctx());
  EXPECT_FALSE(rec.Write());
  ASSERT_TRUE(CAnnotationRec::OpenDb(ctx()));
  ASSERT_TRUE(rec.Write());
  EXPECT_EQ(rec.oid, a);
  // One entry, not two: the retry used the kept identifier and replaced the record.
  EXPECT_EQ(Visit(u"T", 0), (std::vector<std::u16string>{u"changed"}));
}

TEST_P(NotesRecords, PropertiesOfOtherTypesAreIgnoredAndMissingOnesReset) {
  // A bookmark written by someone else: chapter and position with the wrong
  // types, an unknown property, no description.
  platform::IObjectStore& store = *store_;
  const platform::CeHandle h = ctx().State(NotesDb::kBookmarks).handle;
  const uint8_t blob[] = {1, 2, 3};
  const CePropVal odd[] = {CePropVal::String(0x0000001F, u"Odd"), CePropVal::I4(0x00050003, 7),
                           CePropVal::Ui2(0x00060012, 9), CePropVal::Blob(0x00020041, blob),
                           CePropVal::String(0x0009001F, u"extra")};
  const CEOID oddId = store.CeWriteRecordProps(h, 0, odd);
  ASSERT_NE(oddId, 0u);

  CBookmarkRec full(ctx());
  full.titleName = u"Full";
  full.description = u"desc";
  full.category = 4;
  full.chapter = 5;
  full.position = 6;
  ASSERT_TRUE(full.Write());

  CBookmarkRec rec(ctx());
  // Loads a record with every checked field set first, so that values such as 4, 5 and 6 would
  // show through if the next seek failed to clear them.
  ASSERT_TRUE(rec.SeekById(full.oid));
  ASSERT_TRUE(rec.SeekById(oddId));
  EXPECT_EQ(rec.titleName, u"Odd");
  EXPECT_TRUE(rec.description.empty());
  EXPECT_EQ(rec.category, 0);
  EXPECT_EQ(rec.chapter, 0);
  EXPECT_EQ(rec.position, 0);

  // An annotation without a key sorts first and reads as title "", 0, 0.
  const platform::CeHandle ah = ctx().State(NotesDb::kAnnotations).handle;
  // Has the lowest ordinary key and is created first, so neither key values nor creation order
  // alone would put the other record ahead of it.
  Annotate({u"A", 0, 0, u"keyed"});
  const CePropVal textOnly = CePropVal::String(CAnnotationRec::kTextProp, u"no key");
  ASSERT_NE(store.CeWriteRecordProps(ah, 0, {&textOnly, 1}), 0u);
  CAnnotationRec ann(ctx());
  ASSERT_TRUE(ann.SeekFirst());
  EXPECT_EQ(ann.text, u"no key");
  EXPECT_TRUE(ann.titleName.empty());
}

TEST_P(NotesRecords, TheChapterLoadersSourceListsMarksInKeyOrderAndClosesTheDatabase) {
  const CEOID b = Annotate({u"T", 4, 50, u"b"});
  const CEOID a = Annotate({u"T", 4, 7, u"a"});
  Annotate({u"T", 5, 1, u"elsewhere"});
  CAnnotationRec::CloseDb(ctx());
  AnnotationDbSource source(ctx());
  // The entry already in the list must be replaced, not added to.
  std::vector<AnnotationMark> marks{{99, 99}};
  ASSERT_TRUE(source.ReadChapterAnnotations(u"T", 4, marks));
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0].id, a);
  EXPECT_EQ(marks[0].storedPosition, 7);
  EXPECT_EQ(marks[1].id, b);
  EXPECT_EQ(marks[1].storedPosition, 50);
  // The source opened the closed database itself and must leave it closed again.
  EXPECT_EQ(ctx().State(NotesDb::kAnnotations).handle, platform::kInvalidHandle);
}

INSTANTIATE_TEST_SUITE_P(Stores, NotesRecords, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Sqlite" : "Memory"; });

}  // namespace
}  // namespace quorvel
