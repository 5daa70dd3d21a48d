// Backup and Restore of the device's annotations and bookmarks.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <utility>

#include "desktop/backup_format.h"
#include "desktop/desktop_texts.h"
#include "notes/annotation_rec.h"
#include "notes/bookmark_rec.h"
#include "notes/annotation_key.h"
#include "platform/object_store_sqlite.h"
#include "platform/object_store_wrapper.h"
#include "tests/desktop/desktop_fixture.h"

namespace quorvel::testing {
namespace {

// The helpers go to the device's store through the record classes, each with a context of its own,
// so what a test sets up and checks does not depend on the manager under test or on handles it may
// hold.
class NotesBackupTest : public DesktopTest {
 protected:
  // A failed ASSERT in here returns from the helper only; the test goes on and is marked as
  // failed.
  void AddAnnotation(const std::u16string& title, uint16_t chapter, int32_t position, const std::u16string& text) {
    NotesContext ctx(device.store, NotesProgram::kReader);
    ASSERT_TRUE(CAnnotationRec::OpenDb(ctx));
    CAnnotationRec r(ctx);
    r.titleName = title;
    r.chapter = chapter;
    r.position = position;
    r.text = text;
    ASSERT_TRUE(r.Write());
  }
  void AddBookmark(const Bookmark& b) {
    NotesContext ctx(device.store, NotesProgram::kReader);
    ASSERT_TRUE(CBookmarkRec::OpenDb(ctx));
    CBookmarkRec r(ctx);
    r.SetFields(b);
    ASSERT_TRUE(r.Write());
  }
  // The records are listed in the order the seeks give them, which the tests compare as well. A
  // database that cannot be opened gives an empty list, so it looks the same as one with no
  // records.
  std::vector<AnnotationBackupRecord> DeviceAnnotations() {
    NotesContext ctx(device.store, NotesProgram::kReader);
    std::vector<AnnotationBackupRecord> out;
    if (!CAnnotationRec::OpenDb(ctx)) return out;
    CAnnotationRec r(ctx);
    for (bool ok = r.SeekFirst(); ok; ok = r.SeekNext()) out.push_back({r.position, r.chapter, r.titleName, r.text});
    return out;
  }
  std::vector<Bookmark> DeviceBookmarks() {
    NotesContext ctx(device.store, NotesProgram::kReader);
    std::vector<Bookmark> out;
    if (!CBookmarkRec::OpenDb(ctx)) return out;
    CBookmarkRec r(ctx);
    for (bool ok = r.SeekFirst(); ok; ok = r.SeekNext()) out.push_back(r.Fields());
    return out;
  }
};

const Bookmark kBookmark{u"Atlas", u"Maps", u"Big map", u"\u0416 note", 5, 2, 120};

TEST_F(NotesBackupTest, BackupWritesTheRecordsByteForByteAndRestoreBringsThemBack) {
  // The later position is written first, so the expected list, with 20 before 1250, shows that the
  // backup follows the key and not the order of writing.
  AddAnnotation(u"Atlas", 3, 1250, u"Later");
  AddAnnotation(u"Atlas", 3, 20, u"Earlier");
  AddAnnotation(u"Zoo", 0, 0, std::u16string(300, u'z'));
  AddBookmark(kBookmark);
  TitleManager& m = Manager();
  const NotesTransferResult backed = m.Backup();
  EXPECT_FALSE(backed.Failed());
  EXPECT_EQ(backed.Files(), 2);
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_EQ(backed.BackupSummary(), "Backed up 3 annotations and 1 bookmark to " + desk.path() + ".");
  // Annotations come in key order.
  const std::vector<AnnotationBackupRecord> expected = {
      {20, 3, u"Atlas", u"Earlier"}, {1250, 3, u"Atlas", u"Later"}, {0, 0, u"Zoo", std::u16string(300, u'z')}};
  EXPECT_EQ(HostBytes(desk / kAnnotationsBackupFile), EncodeAnnotationBackup(expected));
  EXPECT_EQ(HostBytes(desk / kBookmarksBackupFile), EncodeBookmarkBackup({kBookmark}));

  // One answer for each kind of note. The records are still on the device, so clearing them first
  // makes the restore write all of them again instead of finding them present.
  ui.answers = {platform::kIdYes, platform::kIdYes};
  const NotesTransferResult restored = m.Restore();
  EXPECT_FALSE(restored.Failed());
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{kClearAnnotationsQuestion, kClearBookmarksQuestion}));
  // Questions that destroy default to No.
  for (const auto& shown : ui.shown) EXPECT_TRUE(shown.flags & kMbDefaultSecond) << shown.text;
  EXPECT_EQ(restored.RestoreSummary(), "Restored 3 annotations and 1 bookmark from " + desk.path() + ".");
  EXPECT_EQ(DeviceAnnotations(), expected);
  EXPECT_EQ(DeviceBookmarks(), (std::vector<Bookmark>{kBookmark}));
}

TEST_F(NotesBackupTest, RestoreWithoutClearingAddsOnlyWhatIsNotThere) {
  const Bookmark other{u"Zoo", u"Cats", u"Lions", u"", 0, 4, 9};
  AddBookmark(kBookmark);
  TitleManager& m = Manager();
  // One bookmark of the file is on the device and one is not. The first round therefore adds 1 and
  // the second adds 0, while the device holds the same two after both.
  desk.Write(kBookmarksBackupFile, AsString(EncodeBookmarkBackup({kBookmark, other})));
  for (int round = 0; round < 2; ++round) {
    ui.shown.clear();
    // One answer is enough, because the missing annotations file raises a message and no question.
    // That message is shown after the question about the bookmarks.
    ui.answers = {platform::kIdNo};
    const NotesTransferResult r = m.Restore();
    EXPECT_FALSE(r.Failed());
    // No annotations file: said so, not asked.
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{kClearBookmarksQuestion, kCannotOpenAnnotationFile}));
    EXPECT_EQ(r.bookmarks.added, round == 0 ? 1u : 0u);
    // Restoring twice does not double the bookmarks.
    EXPECT_EQ(DeviceBookmarks(), (std::vector<Bookmark>{kBookmark, other})) << "round " << round;
  }
  // By this third restore both bookmarks are present, so 0 are added and 2 are counted as already
  // there. The annotations, which had no file, are left out of the summary.
  ui.answers = {platform::kIdNo};
  EXPECT_EQ(m.Restore().RestoreSummary(),
            "Restored 0 bookmarks from " + desk.path() + ". 2 were already on your device.");
}

// Two Shelvanes restoring with clearing at once: the one that writes last
// clears what the other restored (its database was made after this one
// opened its own), so the device holds the backup once, not twice.
TEST_F(NotesBackupTest, TwoRestoresThatClearAtOnceLeaveTheBackupOnce) {
  const Bookmark other{u"Zoo", u"Cats", u"Lions", u"", 0, 4, 9};
  AddAnnotation(u"Atlas", 3, 20, u"Old");
  AddBookmark(other);
  const std::vector<AnnotationBackupRecord> annotations = {{20, 3, u"Atlas", u"Earlier"}, {90, 3, u"Atlas", u"Later"}};
  desk.Write(kAnnotationsBackupFile, AsString(EncodeAnnotationBackup(annotations)));
  desk.Write(kBookmarksBackupFile, AsString(EncodeBookmarkBackup({kBookmark})));
  struct Yes : IClearQuestion {
    bool ClearFirst(const std::string&) override { return true; }
  };
  // Answers Yes, the first time after the other program's whole restore.
  struct OtherRestoresMeanwhile : IClearQuestion {
    std::function<void()> other;
    bool ClearFirst(const std::string&) override {
      // The exchange empties the member before the stored function runs, so the other restore
      // happens once, at the first question, and the question about the second kind of note only
      // answers Yes.
      if (other) std::exchange(other, nullptr)();
      return true;
    }
  };
  OtherRestoresMeanwhile question;
  // This runs inside the first restore's question, after that restore has begun and before it has
  // its answer. The second context on the same store stands for the other program, and its restore
  // is finished when the first one goes on.
  question.other = [&] {
    NotesContext second(device.store, NotesProgram::kDesktop);
    Yes yes;
    EXPECT_FALSE(RestoreNotes(second, hostFs, desk.path(), yes, progress).Failed());
  };
  NotesContext first(device.store, NotesProgram::kDesktop);
  EXPECT_FALSE(RestoreNotes(first, hostFs, desk.path(), question, progress).Failed());
  EXPECT_EQ(DeviceAnnotations(), annotations);
  EXPECT_EQ(DeviceBookmarks(), (std::vector<Bookmark>{kBookmark}));
}

TEST_F(NotesBackupTest, AnEmptyDatabaseWritesAnEmptyBackup) {
  // No annotation is added, yet the older file must not survive: it is replaced by a backup that
  // counts zero records, and Files() counts that file too. Keeping it would pair old annotations
  // with new bookmarks.
  desk.Write(kAnnotationsBackupFile, "older");
  AddBookmark(kBookmark);
  TitleManager& m = Manager();
  const NotesTransferResult r = m.Backup();
  EXPECT_EQ(r.Files(), 2);
  EXPECT_EQ(HostBytes(desk / kAnnotationsBackupFile), EncodeAnnotationBackup({}));
  EXPECT_EQ(r.BackupSummary(), "Backed up 0 annotations and 1 bookmark to " + desk.path() + ".");
}

TEST_F(NotesBackupTest, BackupWritesThroughNoPlantedLinkAndNamesAMissingFolder) {
  AddAnnotation(u"Atlas", 1, 1, u"One");
  desk.Write("victim", "victim");
  // The link has the name of the backup's temporary file. Were that name simply opened for
  // writing, the bytes would follow the link and replace the contents of "victim".
  std::filesystem::create_symlink(desk / "victim", desk / "Annotations.bak.tmp");
  TitleManager& m = Manager();
  EXPECT_FALSE(m.Backup().Failed());
  EXPECT_EQ(desk.Read("victim"), "victim");
  EXPECT_EQ(HostBytes(desk / kAnnotationsBackupFile), EncodeAnnotationBackup({{1, 1, u"Atlas", u"One"}}));

  NotesContext ctx(device.store, NotesProgram::kDesktop);
  // This folder is never created, so the backup has to name it in its message, and with no file
  // written the summary stays empty.
  const std::string missing = desk / "gone";
  const NotesTransferResult r = BackupNotes(ctx, hostFs, missing, progress);
  ASSERT_EQ(r.messages.size(), 2u);
  EXPECT_EQ(r.messages[0].text, "Cannot write the backup files to " + missing + ": there is no such folder.");
  EXPECT_EQ(r.BackupSummary(), "");
}

TEST_F(NotesBackupTest, AFailedWriteAtAnyCallKeepsThePreviousBackup) {
  AddAnnotation(u"Atlas", 1, 1, u"One");
  platform::FailingFileSystem failing(hostFs);
  const std::vector<uint8_t> older = EncodeAnnotationBackup({{9, 9, u"Old", u"Old"}});
  const std::vector<uint8_t> newer = EncodeAnnotationBackup({{1, 1, u"Atlas", u"One"}});
  NotesContext ctx(device.store, NotesProgram::kDesktop);
  NotesTransferResult result;
  // The first function is run again for the faults in turn, and the second checks what that run
  // left, given the number of the fault and whether one struck.
  platform::RunWithEachFault(
      failing,
      [&] {
        // The older backup is put back before each run, since a run that succeeds replaces it. It
        // is written through the desk and not through the failing file system, so it cannot be hit
        // by the fault.
        desk.Write(kAnnotationsBackupFile, AsString(older));
        result = BackupNotes(ctx, failing, desk.path(), progress);
      },
      [&](uint64_t n, bool failed) {
        const std::vector<uint8_t> now = HostBytes(desk / kAnnotationsBackupFile);
        // The fault may hit the bookmarks' file instead.
        if (failed && now == newer) return;
        EXPECT_EQ(now, failed ? older : newer) << "fault " << n;
        EXPECT_EQ(result.messages.size(), failed ? 1u : 0u) << "fault " << n;
        // A temporary file must not stay behind in the folder, whether the backup was completed or
        // given up.
        for (const auto& e : std::filesystem::directory_iterator(desk.path()))
          EXPECT_NE(e.path().extension(), ".tmp") << "fault " << n << ": " << e.path();
      });
}

// A store whose reads of record properties fail from the nth on.
class FailingReads : public platform::ObjectStoreWrapper {
 public:
  using ObjectStoreWrapper::ObjectStoreWrapper;
  int readsLeft = 1;
  platform::CEOID CeReadRecordProps(platform::CeHandle h, uint32_t flags, uint16_t* count,
                                    std::span<const platform::CEPROPID> ids, platform::PropBuffer& buffer) override {
    // The counter is tested before it is lowered: with readsLeft at 1 the first call sees 1 and
    // goes through, the second sees 0 and fails, and later calls see negative numbers and fail
    // too.
    if (readsLeft-- <= 0) return 0;
    return ObjectStoreWrapper::CeReadRecordProps(h, flags, count, ids, buffer);
  }
};

TEST_F(NotesBackupTest, ARecordThatCannotBeReadKeepsThePreviousBackup) {
  AddAnnotation(u"A", 1, 1, u"One");
  AddAnnotation(u"A", 1, 2, u"Two");
  desk.Write(kAnnotationsBackupFile, "older");
  // The store lets one property read through and then fails, so the backup breaks off after it has
  // begun reading. A file of only the records read so far would look like a complete backup, which
  // is why the older one has to stay.
  FailingReads store(device.store);
  NotesContext ctx(store, NotesProgram::kDesktop);
  const NotesTransferResult r = BackupNotes(ctx, hostFs, desk.path(), progress);
  EXPECT_TRUE(r.Failed());
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(AsString(HostBytes(desk / kAnnotationsBackupFile)), "older");
}

TEST_F(NotesBackupTest, MoreRecordsThanABackupCountsAreRefused) {
  {
    NotesContext ctx(device.store, NotesProgram::kReader);
    ASSERT_TRUE(CBookmarkRec::OpenDb(ctx));
    CBookmarkRec r(ctx);
    // One record more than the 65535 a backup can count. The records are blank and alike, which is
    // enough here because the limit concerns their number and not their contents.
    for (int i = 0; i < 65536; ++i) {
      r.Reset();
      ASSERT_TRUE(r.Write());
    }
  }
  desk.Write(kBookmarksBackupFile, "older");
  TitleManager& m = Manager();
  EXPECT_TRUE(m.Backup().Failed());
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_NE(ui.shown[0].text.find("65535"), std::string::npos);
  EXPECT_EQ(AsString(HostBytes(desk / kBookmarksBackupFile)), "older");
}

TEST_F(NotesBackupTest, ADamagedFileIsRefusedBeforeTheDeviceIsTouched) {
  AddAnnotation(u"Kept", 1, 1, u"Kept");
  std::vector<uint8_t> damaged = EncodeAnnotationBackup({{1, 1, u"New", u"One"}, {2, 1, u"New", u"Two"}});
  // Dropping the last byte cuts the second record short while the count still says 2. The first
  // record is whole, but it must not reach the device either.
  damaged.pop_back();
  desk.Write(kAnnotationsBackupFile, AsString(damaged));
  desk.Write(kBookmarksBackupFile, AsString(EncodeBookmarkBackup({kBookmark})));
  TitleManager& m = Manager();
  // Only the bookmarks are asked about, because the damaged file is refused before its question.
  // The two files are judged apart, so the bookmarks are still restored.
  ui.answers = {platform::kIdNo};
  const NotesTransferResult r = m.Restore();
  EXPECT_TRUE(r.Failed());
  ASSERT_EQ(ui.shown.size(), 2u);
  EXPECT_EQ(ui.shown[0].text, kClearBookmarksQuestion);
  EXPECT_NE(ui.shown[1].text.find("Annotations.bak is damaged"), std::string::npos) << ui.shown[1].text;
  EXPECT_EQ(DeviceAnnotations(), (std::vector<AnnotationBackupRecord>{{1, 1, u"Kept", u"Kept"}}));
  EXPECT_EQ(DeviceBookmarks(), (std::vector<Bookmark>{kBookmark}));
}

TEST_F(NotesBackupTest, AFileWithNoRecordsRestoresNothingAndAsksNothing) {
  // The explicit length keeps both zero bytes, where the bare literal would make an empty string.
  // They are a count of zero with no records after it, which is a valid backup and not a damaged
  // one.
  desk.Write(kAnnotationsBackupFile, std::string("\0\0", 2));
  desk.Write(kBookmarksBackupFile, std::string("\0\0", 2));
  TitleManager& m = Manager();
  const NotesTransferResult r = m.Restore();
  EXPECT_FALSE(r.Failed());
  EXPECT_EQ(r.Files(), 2);
  EXPECT_TRUE(ui.shown.empty());
}


// The device's notes before each restore below: 2 annotations, 1 bookmark.
class RestoreAllOrNothingTest : public NotesBackupTest {
 protected:
  // GoogleTest calls this after the fixture's constructor, so the device is already connected when
  // the notes are added.
  void SetUp() override {
    AddAnnotation(u"Old", 1, 1, u"one");
    AddAnnotation(u"Old", 1, 2, u"two");
    AddBookmark(kBookmark);
  }
  // The fields stand as position, chapter, title and text, while AddAnnotation takes the chapter
  // before the position: its call with 1, 2 is the record {2, 1} here. The two must be changed
  // together.
  const std::vector<AnnotationBackupRecord> kOldAnnotations = {{1, 1, u"Old", u"one"}, {2, 1, u"Old", u"two"}};
  void ExpectOldNotes(const std::string& label) {
    EXPECT_EQ(DeviceAnnotations(), kOldAnnotations) << label;
    EXPECT_EQ(DeviceBookmarks(), (std::vector<Bookmark>{kBookmark})) << label;
  }
  // The positions 0 to n - 1 keep the records distinct and in key order even where the letter
  // repeats after 26 of them. A shorter list is the beginning of a longer one, which the test of
  // the uncounted bytes relies on.
  static std::vector<AnnotationBackupRecord> NewAnnotations(size_t n) {
    std::vector<AnnotationBackupRecord> r;
    for (size_t i = 0; i < n; ++i) r.push_back({static_cast<int32_t>(i), 7, u"New", u"text " + std::u16string(1, u'a' + i % 26)});
    return r;
  }
};

// An empty list means that no backup file of that kind is written for the case, and "because" is
// the beginning of the message expected.
struct RefusedCase {
  const char* label;
  std::vector<AnnotationBackupRecord> annotations;
  std::vector<Bookmark> bookmarks;
  const char* because;
};

TEST_F(RestoreAllOrNothingTest, ARecordTheDeviceCannotStoreIsRefusedBeforeAnythingIsCleared) {
  const std::u16string megabyte(1 << 20, u'x');
  // In three of the cases a good record comes before the refused one, so a restore that checked
  // records only while writing them would already have changed the device. The two positions lie
  // one step outside the range: 99999999 + 1 and -9999999 - 1.
  const RefusedCase cases[] = {
      {"a 1 MB second annotation", {{1, 1, u"New", u"fine"}, {2, 1, u"New", megabyte}}, {},
       "Annotations.bak cannot be restored: its annotation 2 of 2 is larger than your device can store."},
      {"a 1 MB second bookmark", {}, {kBookmark, {u"New", u"", megabyte, u"", 0, 0, 0}},
       "Bookmarks.bak cannot be restored: its bookmark 2 of 2 is larger than your device can store."},
      {"a position above the key's", {{1, 1, u"New", u"a"}, {100000000, 1, u"New", u"b"}}, {},
       "Annotations.bak cannot be restored: its annotation 2 of 2 has the position 100000000, outside "
       "-9999999 to 99999999."},
      {"a position below the key's", {{-10000000, 1, u"New", u"a"}}, {},
       "Annotations.bak cannot be restored: its annotation 1 of 1 has the position -10000000, outside "
       "-9999999 to 99999999."},
  };
  TitleManager& m = Manager();
  for (const RefusedCase& c : cases) {
    // Both files go first, or a case with annotations alone would also meet the bookmarks of the
    // case before it.
    std::filesystem::remove(desk / kAnnotationsBackupFile);
    std::filesystem::remove(desk / kBookmarksBackupFile);
    if (!c.annotations.empty()) desk.Write(kAnnotationsBackupFile, AsString(EncodeAnnotationBackup(c.annotations)));
    if (!c.bookmarks.empty()) desk.Write(kBookmarksBackupFile, AsString(EncodeBookmarkBackup(c.bookmarks)));
    ui.shown.clear();
    const NotesTransferResult r = m.Restore();  // any question answered Yes: clear first
    EXPECT_TRUE(r.Failed()) << c.label;
    bool said = false;
    // The file that is absent may add a message of its own, so the expected one is looked for
    // among all of them. It has to stand at the start of its message, though more text may follow.
    for (const auto& msg : r.messages) said = said || msg.text.find(c.because) == 0;
    EXPECT_TRUE(said) << c.label << ": " << (r.messages.empty() ? "" : r.messages[0].text.substr(0, 200));
    ExpectOldNotes(c.label);
  }
}

// A store whose nth call that changes something (or begins or commits a
// transaction) fails, as a full disk would.
class FailingWrites : public platform::ObjectStoreWrapper {
 public:
  using ObjectStoreWrapper::ObjectStoreWrapper;
  uint64_t failAt = 0;  // 0: never
  uint64_t calls = 0;
  bool hit = false;
  // Calls are counted from 1 across all the overridden operations. The count equals failAt only
  // once, so exactly one call fails and the later ones go through; "hit" stays set and tells the
  // test that the run got that far.
  bool Fails() {
    if (++calls != failAt) return false;
    hit = true;
    return true;
  }
  platform::CEOID CeWriteRecordProps(platform::CeHandle h, platform::CEOID oid,
                                     std::span<const platform::CePropVal> v) override {
    // The fault takes the place of the call, so the wrapped store is left untouched by it and the
    // caller sees only the result that means failure.
    return Fails() ? 0 : ObjectStoreWrapper::CeWriteRecordProps(h, oid, v);
  }
  bool CeDeleteDatabase(platform::CEOID oid) override {
    return !Fails() && ObjectStoreWrapper::CeDeleteDatabase(oid);
  }
  platform::CEOID CeCreateDatabase(std::u16string_view name, uint32_t type,
                                   std::span<const platform::SortOrderSpec> orders) override {
    return Fails() ? 0 : ObjectStoreWrapper::CeCreateDatabase(name, type, orders);
  }
  bool BeginTransaction() override { return !Fails() && ObjectStoreWrapper::BeginTransaction(); }
  bool CommitTransaction() override { return !Fails() && ObjectStoreWrapper::CommitTransaction(); }
  // Once the fault has struck, this goes on reporting a full disk, even after later calls that
  // succeeded.
  uint32_t GetLastError() const override {
    return hit ? platform::kErrorDiskFull : ObjectStoreWrapper::GetLastError();
  }
};

// "sqlite" chooses the store behind the faults, and "clear" is the answer given to the questions,
// so each store is tried with both ways of restoring.
struct StoreCase {
  const char* label;
  bool sqlite;
  bool clear;
};

TEST_F(RestoreAllOrNothingTest, AFailureAtEveryStepLeavesTheOldNotes) {
  const std::vector<AnnotationBackupRecord> fresh = NewAnnotations(5);
  const Bookmark other{u"New", u"C", u"D", u"N", 0, 1, 2};
  desk.Write(kAnnotationsBackupFile, AsString(EncodeAnnotationBackup(fresh)));
  desk.Write(kBookmarksBackupFile, AsString(EncodeBookmarkBackup({other})));
  const StoreCase cases[] = {{"memory, cleared", false, true},
                             {"memory, merged", false, false},
                             {"sqlite, cleared", true, true},
                             {"sqlite, merged", true, false}};
  for (const StoreCase& c : cases) {
    // The loop has no limit of its own: n grows until a run ends without reaching its fault, which
    // means that all the calls of a restore have been tried. That last run is then checked as a
    // success.
    for (uint64_t n = 1;; ++n) {
      // A new folder and store for each n let every run start from the same old notes, whatever
      // the run before it did.
      platform::testing::TempDir dir;
      std::unique_ptr<platform::IObjectStore> base;
      if (c.sqlite) {
        base = std::make_unique<platform::SqliteObjectStore>(dir / "system.db");
      } else {
        base = std::make_unique<platform::MemoryObjectStore>();
      }
      {
        // The old notes are written to the base store directly, so these writes neither count
        // towards failAt nor fail.
        NotesContext ctx(*base, NotesProgram::kReader);
        ASSERT_TRUE(CAnnotationRec::OpenDb(ctx) && CBookmarkRec::OpenDb(ctx));
        CAnnotationRec a(ctx);
        for (const auto& old : kOldAnnotations) {
          a.Reset();
          a.titleName = old.titleName, a.chapter = old.chapter, a.position = old.position, a.text = old.text;
          ASSERT_TRUE(a.Write());
        }
        CBookmarkRec b(ctx);
        b.SetFields(kBookmark);
        ASSERT_TRUE(b.Write());
      }
      FailingWrites failing(*base);
      failing.failAt = n;
      struct Answer : IClearQuestion {
        bool clear = false;
        bool ClearFirst(const std::string&) override { return clear; }
      } answer;
      answer.clear = c.clear;
      NotesContext ctx(failing, NotesProgram::kDesktop);
      const NotesTransferResult r = RestoreNotes(ctx, hostFs, desk.path(), answer, progress);
      // What the device holds now, read afresh.
      NotesContext reader(*base, NotesProgram::kReader);
      // The result is read from the base store as well, past the wrapper, so what is compared is
      // what was really stored.
      std::vector<AnnotationBackupRecord> annotations;
      std::vector<Bookmark> bookmarks;
      ASSERT_TRUE(CAnnotationRec::OpenDb(reader) && CBookmarkRec::OpenDb(reader));
      CAnnotationRec a(reader);
      for (bool ok = a.SeekFirst(); ok; ok = a.SeekNext()) annotations.push_back({a.position, a.chapter, a.titleName, a.text});
      CBookmarkRec b(reader);
      for (bool ok = b.SeekFirst(); ok; ok = b.SeekNext()) bookmarks.push_back(b.Fields());
      const std::string at = std::string(c.label) + ", fault " + std::to_string(n);
      // Wherever the fault strikes, both kinds of notes must be as before. A failure among the
      // bookmarks therefore may not leave new annotations behind.
      if (failing.hit) {
        EXPECT_TRUE(r.Failed()) << at;
        EXPECT_EQ(annotations, kOldAnnotations) << at;
        EXPECT_EQ(bookmarks, (std::vector<Bookmark>{kBookmark})) << at;
        continue;
      }
      EXPECT_FALSE(r.Failed()) << at;
      std::vector<AnnotationBackupRecord> expected = fresh;
      // The title "New" sorts before "Old", so in a merge the restored annotations come first. For
      // the bookmarks it is the other way round, as "Atlas" comes before "New".
      if (!c.clear) expected.insert(expected.end(), kOldAnnotations.begin(), kOldAnnotations.end());
      EXPECT_EQ(annotations, expected) << at;
      const std::vector<Bookmark> expectedBookmarks =
          c.clear ? std::vector<Bookmark>{other} : std::vector<Bookmark>{kBookmark, other};
      EXPECT_EQ(bookmarks, expectedBookmarks) << at;
      // Without this a restore that bypassed the wrapper would end the loop at n = 1 and pass with
      // no fault tried.
      EXPECT_GT(n, 5u) << at;  // the faults did reach the writes
      break;
    }
  }
}

TEST_F(RestoreAllOrNothingTest, AMergeBeyondWhatABackupHoldsIsRefusedBeforeItStarts) {
  {
    NotesContext ctx(device.store, NotesProgram::kReader);
    ASSERT_TRUE(CAnnotationRec::OpenDb(ctx));
    CAnnotationRec r(ctx);
    // Together with the 2 annotations from SetUp these make 65535, exactly what a backup file can
    // hold.
    for (int i = 0; i < 65533; ++i) {
      r.Reset();
      r.titleName = u"Many", r.position = i, r.text = u"x";
      ASSERT_TRUE(r.Write());
    }
  }
  // One is already there; two are new: 65,535 + 2 would not fit.
  desk.Write(kAnnotationsBackupFile,
             AsString(EncodeAnnotationBackup({{1, 1, u"Old", u"one"}, {5, 5, u"New", u"a"}, {6, 5, u"New", u"b"}})));
  TitleManager& m = Manager();
  // No chooses the merge. After a Yes the device would hold just the 3 records of the file, far
  // below the limit.
  ui.answers = {platform::kIdNo};
  const NotesTransferResult r = m.Restore();
  EXPECT_TRUE(r.Failed());
  ASSERT_EQ(r.messages.size(), 2u);
  EXPECT_EQ(r.messages[0].text, kCannotOpenBookmarkFile);
  EXPECT_EQ(r.messages[1].text,
            "Restoring Annotations.bak would give your device 65537 annotations, more than the 65535 a backup file "
            "can hold. The annotations on your device were not changed.");
  EXPECT_EQ(DeviceAnnotations().size(), 65535u);
}

TEST_F(RestoreAllOrNothingTest, BytesAfterTheCountedRecordsAreNotReadAndSaidSo) {
  // As a writer that saturated its count writes: the count says 2, 3 follow.
  std::vector<uint8_t> file = EncodeAnnotationBackup(NewAnnotations(3));
  // Its size is that of the count and the first two records, so the difference between the two
  // sizes is the length of the third record, the bytes reported as not read.
  const std::vector<uint8_t> two = EncodeAnnotationBackup(NewAnnotations(2));
  // The count is stored with its low byte first, so changing this one byte turns 3 into 2 and
  // leaves the records as they are.
  file[0] = 2;
  desk.Write(kAnnotationsBackupFile, AsString(file));
  TitleManager& m = Manager();
  ui.answers = {platform::kIdYes};
  const NotesTransferResult r = m.Restore();
  EXPECT_FALSE(r.Failed());
  EXPECT_EQ(DeviceAnnotations(), NewAnnotations(2));
  EXPECT_EQ(r.RestoreSummary(), "Restored 2 annotations from " + desk.path() + ". Read 2 records from "
                                "Annotations.bak; the " + std::to_string(file.size() - two.size()) +
                                " bytes after them were not read.");
}

TEST_F(RestoreAllOrNothingTest, AKilledRestoreLeavesTheOldNotesWhole) {
  platform::testing::TempDir dir;
  // The database is a file because two processes use it, and because what it holds must outlive
  // the one that is killed.
  const std::string db = dir / "system.db";
  {
    platform::SqliteObjectStore store(db);
    NotesContext ctx(store, NotesProgram::kReader);
    ASSERT_TRUE(CAnnotationRec::OpenDb(ctx));
    CAnnotationRec a(ctx);
    for (const auto& old : kOldAnnotations) {
      a.Reset();
      a.titleName = old.titleName, a.chapter = old.chapter, a.position = old.position, a.text = old.text;
      ASSERT_TRUE(a.Write());
    }
  }
  desk.Write(kAnnotationsBackupFile, AsString(EncodeAnnotationBackup(NewAnnotations(30000))));
  // Both rounds use the same database, so the second also depends on the first having left the old
  // notes in place.
  for (const bool clear : {true, false}) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Restores until halfway through the writes, says so, and waits to be killed.
      struct Halfway : IProgress {
        int fd;
        void SetStatus(const std::string&) override {}
        void SetRange(uint64_t) override {}
        void SetPosition(uint64_t at) override {
          // Only the exact value 15000, half of the 30000 annotations, stops the restore, so this
          // relies on the position being reported at that number.
          if (at != 15000) return;
          char c = 'h';
          if (::write(fd, &c, 1) != 1) ::_exit(3);
          // pause() returns after a handled signal, hence the loop. The child stays in the middle
          // of its restore, with nothing finished, until the kill.
          for (;;) ::pause();
        }
      } halfway;
      halfway.fd = pipeFds[1];
      struct Answer : IClearQuestion {
        bool clear;
        bool ClearFirst(const std::string&) override { return clear; }
      } answer;
      answer.clear = clear;
      // The child opens its own store after the fork, since an SQLite connection must not be
      // carried into a child process. The parent's earlier store was closed at the end of its
      // block.
      platform::SqliteObjectStore store(db);
      platform::HostFileSystem fs;
      NotesContext ctx(store, NotesProgram::kDesktop);
      // The restore is not meant to return. If it does, the child leaves by _exit and so runs
      // neither the rest of the test nor GoogleTest's clean-up a second time.
      RestoreNotes(ctx, fs, desk.path(), answer, halfway);
      ::_exit(2);
    }
    ::close(pipeFds[1]);
    // The parent has closed its copy of the writing end, so if the child ends without a word the
    // read returns 0 and the test fails instead of waiting for ever.
    char c = 0;
    ASSERT_EQ(::read(pipeFds[0], &c, 1), 1) << "the restore did not reach halfway";
    ::close(pipeFds[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // This tells a child that was killed from one that had already left by itself with the code 2
    // or 3.
    ASSERT_TRUE(WIFSIGNALED(status));

    // The store is opened anew after the child is gone, as a program started after a crash would
    // do, and SQLite then discards the changes that were never committed.
    platform::SqliteObjectStore store(db);
    NotesContext ctx(store, NotesProgram::kReader);
    ASSERT_TRUE(CAnnotationRec::OpenDb(ctx));
    std::vector<AnnotationBackupRecord> now;
    CAnnotationRec a(ctx);
    for (bool ok = a.SeekFirst(); ok; ok = a.SeekNext()) now.push_back({a.position, a.chapter, a.titleName, a.text});
    EXPECT_EQ(now, kOldAnnotations) << (clear ? "cleared" : "merged");
  }
}

}  // namespace
}  // namespace quorvel::testing
