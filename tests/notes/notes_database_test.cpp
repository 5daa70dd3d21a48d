// Opening, deleting and counting the device databases: the reader's and the
// desktop manager's rules.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "notes/annotation_rec.h"
#include "notes/bookmark_rec.h"
#include "notes/category_rec.h"
#include "notes/notes_database.h"
#include "platform/object_store_memory.h"
#include "platform/object_store_sqlite.h"
#include "platform/object_store_wrapper.h"
#include "tests/platform/temp_dir.h"

namespace quorvel {
namespace {

using namespace platform;

// Records the open and create calls, and fails the chosen ones.
class SpyStore : public ObjectStoreWrapper {
 public:
  using ObjectStoreWrapper::ObjectStoreWrapper;

  // One logged call. An open fills sort and leaves orders empty; a create fills orders and leaves
  // sort 0.
  struct Call {
    std::string what;  // "open" or "create"
    CEOID oid = 0;     // identifier passed to open, or the one created
    std::u16string name;
    CEPROPID sort = 0;
    std::vector<SortOrderSpec> orders;
  };
  std::vector<Call> calls;
  int closes = 0;
  // Errors for the next opens (0: pass the call on).
  std::vector<uint32_t> openFailures;
  // Stays in force until it is set back to 0, unlike openFailures, which is used up one entry per
  // open.
  uint32_t deleteFailure = 0;
  uint32_t reportRecords = 0;  // nonzero: what object information reports
  bool failReads = false;
  // Runs just before a create reaches the store, which lets a test act as another program at that
  // moment.
  std::function<void()> beforeCreate;

  CeHandle CeOpenDatabase(CEOID* oid, std::u16string_view name, CEPROPID sort, uint32_t flags) override {
    // Logged before anything can fail, so refused opens count too, and before the store can write
    // to oid, so the log has the identifier the caller passed.
    calls.push_back({"open", *oid, std::u16string(name), sort, {}});
    if (!openFailures.empty()) {
      injected_ = openFailures.front();
      openFailures.erase(openFailures.begin());
      // An entry of 0 falls through to the real open, so a list such as {0, error} fails the
      // second open.
      if (injected_ != 0) return kInvalidHandle;
    }
    injected_ = 0;
    return Target().CeOpenDatabase(oid, name, sort, flags);
  }
  CEOID CeCreateDatabase(std::u16string_view name, uint32_t type, std::span<const SortOrderSpec> orders) override {
    injected_ = 0;
    if (beforeCreate) beforeCreate();
    const CEOID oid = Target().CeCreateDatabase(name, type, orders);
    // Logged after the call, since the new identifier is not known before.
    calls.push_back({"create", oid, std::u16string(name), 0, {orders.begin(), orders.end()}});
    return oid;
  }
  bool CeDeleteDatabase(CEOID oid) override {
    injected_ = deleteFailure;
    // With a failure set, the store is not called at all and the database stays as it was.
    return deleteFailure == 0 && Target().CeDeleteDatabase(oid);
  }
  bool CeOidGetInfo(CEOID oid, CeOidInfo& info) override {
    injected_ = 0;
    if (!Target().CeOidGetInfo(oid, info)) return false;
    // Alters the record count alone; name and the other details stay the store's own.
    if (reportRecords) info.numRecords = reportRecords;
    return true;
  }
  CEOID CeReadRecordProps(CeHandle h, uint32_t flags, uint16_t* count, std::span<const CEPROPID> ids,
                          PropBuffer& buffer) override {
    injected_ = failReads ? kErrorGenFailure : 0;
    // Returns 0 as a failed read does, without passing the call on.
    return failReads ? 0 : Target().CeReadRecordProps(h, flags, count, ids, buffer);
  }
  bool CeCloseHandle(CeHandle h) override {
    // Leaves injected_ alone, so the error of a failed call can still be read after the handle has
    // been closed.
    ++closes;
    return Target().CeCloseHandle(h);
  }
  // An injected error hides the store's own. That is why the calls above set injected_ to 0 before
  // they pass a call on; otherwise an old error would be reported for a later one.
  uint32_t GetLastError() const override { return injected_ ? injected_ : Target().GetLastError(); }

  std::vector<std::string> Kinds() const {
    std::vector<std::string> out;
    for (const Call& c : calls) out.push_back(c.what);
    return out;
  }

 private:
  uint32_t injected_ = 0;
};

class NotesDatabase : public ::testing::Test {
 protected:
  // Declared first because spy_ wraps it. Tests also call it directly when a call should not be
  // logged or failed.
  MemoryObjectStore memory_;
  SpyStore spy_{memory_};
};

TEST_F(NotesDatabase, FirstOpenCreatesTheDatabaseLaterOpensUseItsIdentifier) {
  const struct {
    NotesDb db;
    std::u16string name;
    CEPROPID sort;
  } cases[] = {{NotesDb::kAnnotations, u"Annotations", 0x0000001F},
               {NotesDb::kBookmarks, u"Bookmarks", 0},
               {NotesDb::kCategories, u"Bookmark Categories", 0}};
  for (const auto& c : cases) {
    // A new context knows no identifiers, so each database starts with a search by name.
    NotesContext ctx(spy_, NotesProgram::kReader);
    spy_.calls.clear();
    ASSERT_TRUE(OpenNotesDb(ctx, c.db));
    // The open by name finds nothing, the create makes the database, and the second open uses the
    // identifier just created.
    ASSERT_EQ(spy_.Kinds(), (std::vector<std::string>{"open", "create", "open"}));
    EXPECT_EQ(spy_.calls[0].oid, 0u);
    EXPECT_EQ(spy_.calls[0].name, c.name);
    EXPECT_EQ(spy_.calls[0].sort, c.sort);
    const CEOID created = spy_.calls[1].oid;
    EXPECT_NE(created, 0u);
    if (c.sort != 0) {
      ASSERT_EQ(spy_.calls[1].orders.size(), 1u);
      EXPECT_EQ(spy_.calls[1].orders[0].propid, 0x0000001Fu);
      EXPECT_EQ(spy_.calls[1].orders[0].flags, 6u);
    } else {
      EXPECT_TRUE(spy_.calls[1].orders.empty());
    }
    EXPECT_EQ(spy_.calls[2].oid, created);
    EXPECT_EQ(ctx.State(c.db).oid, created);

    CloseNotesDb(ctx, c.db);
    EXPECT_EQ(ctx.State(c.db).handle, kInvalidHandle);
    spy_.calls.clear();
    // Closing drops the handle but keeps the identifier, so one open is enough and no name search
    // is needed.
    ASSERT_TRUE(OpenNotesDb(ctx, c.db));
    ASSERT_EQ(spy_.Kinds(), (std::vector<std::string>{"open"}));
    EXPECT_EQ(spy_.calls[0].oid, created);
  }
}

TEST_F(NotesDatabase, AnotherProgramFindsTheExistingDatabaseByNameAndRemembersIt) {
  NotesContext first(spy_, NotesProgram::kReader);
  ASSERT_TRUE(CBookmarkRec::OpenDb(first));
  NotesContext second(spy_, NotesProgram::kDesktop);
  spy_.calls.clear();
  ASSERT_TRUE(CBookmarkRec::OpenDb(second));
  // A new context still starts by name, but the database exists, so there is no create.
  EXPECT_EQ(spy_.Kinds(), (std::vector<std::string>{"open"}));
  EXPECT_EQ(second.State(NotesDb::kBookmarks).oid, first.State(NotesDb::kBookmarks).oid);
}

TEST_F(NotesDatabase, OpeningWhileAHandleIsHeldReplacesAndClosesIt) {
  NotesContext ctx(spy_, NotesProgram::kReader);
  ASSERT_TRUE(CCategoryRec::OpenDb(ctx));
  const CeHandle old = ctx.State(NotesDb::kCategories).handle;
  ASSERT_TRUE(CCategoryRec::OpenDb(ctx));
  EXPECT_NE(ctx.State(NotesDb::kCategories).handle, old);
  EXPECT_EQ(spy_.closes, 1);
  // The store no longer knows the old handle, which shows that the one close counted was for it
  // and not for the new one.
  EXPECT_FALSE(memory_.CeCloseHandle(old));
}

TEST_F(NotesDatabase, TheReaderCreatesOnlyWhenTheDatabaseIsMissingTheDesktopRegardless) {
  // The error is what the first open reports. The reader goes on to create only for "file not
  // found", since any other error can mean that the database exists; the desktop program creates
  // after all the errors listed here.
  const struct {
    NotesProgram program;
    uint32_t error;
    bool created;
  } cases[] = {
      {NotesProgram::kReader, kErrorFileNotFound, true},
      {NotesProgram::kReader, kErrorSharingViolation, false},
      {NotesProgram::kReader, kErrorFileCorrupt, false},
      {NotesProgram::kDesktop, kErrorSharingViolation, true},
      {NotesProgram::kDesktop, kErrorFileCorrupt, true},
  };
  for (const auto& c : cases) {
    MemoryObjectStore memory;
    SpyStore spy(memory);
    NotesContext ctx(spy, c.program);
    // A single entry, so the open that follows a create goes through.
    spy.openFailures = {c.error};
    EXPECT_EQ(CAnnotationRec::OpenDb(ctx), c.created);
    EXPECT_EQ(spy.Kinds().size() > 1, c.created);
    EXPECT_EQ(ctx.State(NotesDb::kAnnotations).handle != kInvalidHandle, c.created);
  }
}

TEST_F(NotesDatabase, AKnownDatabaseThatFailsToOpenIsNotCreatedAgain) {
  // The desktop program is the stricter choice here: it creates after any failed open by name, yet
  // must not do so once it has an identifier.
  NotesContext ctx(spy_, NotesProgram::kDesktop);
  ASSERT_TRUE(CAnnotationRec::OpenDb(ctx));
  CAnnotationRec::CloseDb(ctx);
  spy_.calls.clear();
  spy_.openFailures = {kErrorSharingViolation};
  EXPECT_FALSE(CAnnotationRec::OpenDb(ctx));
  EXPECT_EQ(spy_.Kinds(), (std::vector<std::string>{"open"}));
  EXPECT_EQ(ctx.State(NotesDb::kAnnotations).handle, kInvalidHandle);
}

TEST_F(NotesDatabase, ADatabaseDeletedByTheOtherProgramIsFoundAgainByName) {
  NotesContext reader(memory_, NotesProgram::kReader);
  NotesContext desktop(memory_, NotesProgram::kDesktop);
  ASSERT_TRUE(CAnnotationRec::OpenDb(reader));
  CAnnotationRec::CloseDb(reader);
  // This identifier goes stale when the desktop program deletes the database below, while the
  // reader's context still holds it.
  const CEOID before = reader.State(NotesDb::kAnnotations).oid;

  ASSERT_TRUE(CAnnotationRec::OpenDb(desktop));
  ASSERT_TRUE(CAnnotationRec::DeleteDb(desktop));
  // The deletion has left a new, empty database open, so the record can be written without opening
  // again.
  CAnnotationRec restored(desktop);
  restored.titleName = u"T";
  restored.text = u"restored";
  ASSERT_TRUE(restored.Write());
  CAnnotationRec::CloseDb(desktop);

  ASSERT_TRUE(CAnnotationRec::OpenDb(reader));
  EXPECT_NE(reader.State(NotesDb::kAnnotations).oid, before);
  CAnnotationRec rec(reader);
  // The restored record's chapter was never set, and it is found under chapter 0.
  ASSERT_TRUE(rec.FindFirstInChapter(u"T", 0));
  EXPECT_EQ(rec.text, u"restored");
}

TEST_F(NotesDatabase, ADatabaseCreatedMeanwhileByAnotherProgramIsOpened) {
  NotesContext ctx(spy_, NotesProgram::kReader);
  // Creates the database between the failed open and the program's own create, which then meets a
  // name already in use. Opening must still end at that database.
  spy_.beforeCreate = [this] { memory_.CeCreateDatabase(u"Bookmarks", 0, {}); };
  ASSERT_TRUE(CBookmarkRec::OpenDb(ctx));
  CeOidInfo info;
  ASSERT_TRUE(memory_.CeOidGetInfo(ctx.State(NotesDb::kBookmarks).oid, info));
  EXPECT_EQ(info.name, u"Bookmarks");
}

TEST_F(NotesDatabase, DeleteDbEmptiesTheDatabaseUnderANewIdentifier) {
  NotesContext ctx(spy_, NotesProgram::kDesktop);
  EXPECT_FALSE(CBookmarkRec::DeleteDb(ctx));  // no identifier yet
  EXPECT_EQ(CBookmarkRec::RecordCount(ctx), 0);
  ASSERT_TRUE(CBookmarkRec::OpenDb(ctx));
  CBookmarkRec rec(ctx);
  for (int i = 0; i < 3; ++i) {
    // Reset makes the next Write add a record instead of writing the same one again; the count of
    // 3 depends on it.
    rec.Reset();
    ASSERT_TRUE(rec.Write());
  }
  EXPECT_EQ(CBookmarkRec::RecordCount(ctx), 3);
  const CEOID old = ctx.State(NotesDb::kBookmarks).oid;

  spy_.deleteFailure = kErrorSharingViolation;
  EXPECT_FALSE(CBookmarkRec::DeleteDb(ctx));
  // A refused deletion must cost nothing: same identifier, an open handle and all three records.
  EXPECT_EQ(ctx.State(NotesDb::kBookmarks).oid, old);
  EXPECT_NE(ctx.State(NotesDb::kBookmarks).handle, kInvalidHandle);  // open again for the caller
  EXPECT_EQ(CBookmarkRec::RecordCount(ctx), 3);

  spy_.deleteFailure = 0;
  ASSERT_TRUE(CBookmarkRec::DeleteDb(ctx));
  EXPECT_NE(ctx.State(NotesDb::kBookmarks).oid, old);
  EXPECT_EQ(CBookmarkRec::RecordCount(ctx), 0);
  // The same record object goes on working with the new database, first finding nothing and then
  // writing to it.
  EXPECT_FALSE(rec.SeekFirst());
  rec.Reset();
  EXPECT_TRUE(rec.Write());
}

TEST_F(NotesDatabase, RecordCountIsSixteenBitAndSaturates) {
  NotesContext ctx(spy_, NotesProgram::kDesktop);
  ASSERT_TRUE(CAnnotationRec::OpenDb(ctx));
  // More than 16 bits can hold. Plain truncation would give 70000 - 65536 = 4464, so the result
  // has to stop at 65535.
  spy_.reportRecords = 70000;
  EXPECT_EQ(CAnnotationRec::RecordCount(ctx), 65535);
  spy_.reportRecords = 65535;
  EXPECT_EQ(CAnnotationRec::RecordCount(ctx), 65535);
}

TEST_F(NotesDatabase, ARecordThatCannotBeReadIsNotFoundAndPassesNoEarlierValuesOff) {
  NotesContext ctx(spy_, NotesProgram::kReader);
  ASSERT_TRUE(CAnnotationRec::OpenDb(ctx));
  CAnnotationRec rec(ctx);
  for (int32_t position : {1, 2}) {
    rec.Reset();
    rec.titleName = u"T";
    rec.position = position;
    rec.text = u"p";
    ASSERT_TRUE(rec.Write());
  }
  ASSERT_TRUE(rec.FindFirstInChapter(u"T", 0));
  const CEOID first = rec.oid;
  spy_.failReads = true;
  // rec still holds the first record, with position 1 and text "p". The failed seek must clear
  // these values, or the caller would take them for the record it asked for.
  EXPECT_FALSE(rec.SeekById(first + 1));
  EXPECT_TRUE(rec.IsEnd());
  EXPECT_EQ(rec.position, 0);
  EXPECT_TRUE(rec.text.empty());
  EXPECT_EQ(spy_.GetLastError(), platform::kErrorGenFailure);  // callers can tell it from the end
  spy_.failReads = false;
  // Puts rec back on a real record, so that the failure below comes from moving on to the next
  // one.
  ASSERT_TRUE(rec.SeekById(first));
  spy_.failReads = true;
  EXPECT_FALSE(rec.FindNextInChapter(u"T", 0));
  EXPECT_TRUE(rec.IsEnd());
  EXPECT_FALSE(rec.SeekFirst());
  EXPECT_TRUE(rec.text.empty());
}

TEST(NotesDatabaseOnDisk, ADamagedSystemDbIsNeitherOpenedNorReplaced) {
  platform::testing::TempDir dir;
  // Not the header of an SQLite file, so the store cannot use it as a database.
  const std::string garbage(4096, '\x7f');
  dir.Write("system.db", garbage);
  for (NotesProgram program : {NotesProgram::kReader, NotesProgram::kDesktop}) {
    // A new store for each program, gone again before the file is read back at the end.
    SqliteObjectStore store(dir / "system.db");
    NotesContext ctx(store, program);
    // This holds for the desktop program too, although it tries to create after other errors.
    EXPECT_FALSE(CAnnotationRec::OpenDb(ctx));
    EXPECT_EQ(ctx.State(NotesDb::kAnnotations).handle, kInvalidHandle);
    CAnnotationRec rec(ctx);
    EXPECT_FALSE(rec.FindFirstInChapter(u"T", 0));
  }
  std::ifstream in(dir / "system.db", std::ios::binary);
  // Byte for byte the same, so neither the opens nor a create wrote over the user's damaged file.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
}

}  // namespace
}  // namespace quorvel
