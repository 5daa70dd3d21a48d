// Backup and Restore of the device's annotations and bookmarks.
#include <gtest/gtest.h>

#include "desktop/backup_format.h"
#include "desktop/desktop_texts.h"
#include "notes/annotation_rec.h"
#include "notes/bookmark_rec.h"
#include "platform/object_store_wrapper.h"
#include "tests/desktop/desktop_fixture.h"

namespace quorvel::testing {
namespace {

class NotesBackupTest : public DesktopTest {
 protected:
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
  void AddBookmark(const BookmarkBackupRecord& b) {
    NotesContext ctx(device.store, NotesProgram::kReader);
    ASSERT_TRUE(CBookmarkRec::OpenDb(ctx));
    CBookmarkRec r(ctx);
    r.titleName = b.titleName;
    r.chapterName = b.chapterName;
    r.description = b.description;
    r.note = b.note;
    r.category = b.category;
    r.chapter = b.chapter;
    r.position = b.position;
    ASSERT_TRUE(r.Write());
  }
  std::vector<AnnotationBackupRecord> DeviceAnnotations() {
    NotesContext ctx(device.store, NotesProgram::kReader);
    std::vector<AnnotationBackupRecord> out;
    if (!CAnnotationRec::OpenDb(ctx)) return out;
    CAnnotationRec r(ctx);
    for (bool ok = r.SeekFirst(); ok; ok = r.SeekNext()) out.push_back({r.position, r.chapter, r.titleName, r.text});
    return out;
  }
  std::vector<BookmarkBackupRecord> DeviceBookmarks() {
    NotesContext ctx(device.store, NotesProgram::kReader);
    std::vector<BookmarkBackupRecord> out;
    if (!CBookmarkRec::OpenDb(ctx)) return out;
    CBookmarkRec r(ctx);
    for (bool ok = r.SeekFirst(); ok; ok = r.SeekNext()) {
      out.push_back({r.titleName, r.chapterName, r.description, r.note, r.category, r.chapter, r.position});
    }
    return out;
  }
};

const BookmarkBackupRecord kBookmark{u"Atlas", u"Maps", u"Big map", u"\u0416 note", 5, 2, 120};

TEST_F(NotesBackupTest, BackupWritesTheRecordsByteForByteAndRestoreBringsThemBack) {
  AddAnnotation(u"Atlas", 3, 1250, u"Later");
  AddAnnotation(u"Atlas", 3, 20, u"Earlier");
  AddAnnotation(u"Zoo", 0, 0, std::u16string(300, u'z'));
  AddBookmark(kBookmark);
  TitleManager& m = Manager();
  const NotesTransferResult backed = m.Backup();
  EXPECT_FALSE(backed.failed);
  EXPECT_EQ(backed.files, 2);
  EXPECT_TRUE(ui.shown.empty());
  // Annotations come in key order.
  const std::vector<AnnotationBackupRecord> expected = {
      {20, 3, u"Atlas", u"Earlier"}, {1250, 3, u"Atlas", u"Later"}, {0, 0, u"Zoo", std::u16string(300, u'z')}};
  EXPECT_EQ(HostBytes(desk / kAnnotationsBackupFile), EncodeAnnotationBackup(expected));
  EXPECT_EQ(HostBytes(desk / kBookmarksBackupFile), EncodeBookmarkBackup({kBookmark}));

  ui.answers = {platform::kIdYes, platform::kIdYes};
  const NotesTransferResult restored = m.Restore();
  EXPECT_FALSE(restored.failed);
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{kClearAnnotationsQuestion, kClearBookmarksQuestion}));
  EXPECT_EQ(DeviceAnnotations(), expected);
  EXPECT_EQ(DeviceBookmarks(), (std::vector<BookmarkBackupRecord>{kBookmark}));
}

TEST_F(NotesBackupTest, RestoreWithoutClearingAddsToWhatIsThere) {
  AddBookmark(kBookmark);
  TitleManager& m = Manager();
  m.Backup();
  ui.answers = {platform::kIdOk, platform::kIdNo};
  EXPECT_FALSE(m.Restore().failed);
  // No annotations were backed up: that file is missing, said so, not asked.
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{kCannotOpenAnnotationFile, kClearBookmarksQuestion}));
  EXPECT_EQ(DeviceBookmarks(), (std::vector<BookmarkBackupRecord>{kBookmark, kBookmark}));
}

TEST_F(NotesBackupTest, AnEmptyDatabaseLeavesItsOlderBackupAlone) {
  desk.Write(kAnnotationsBackupFile, "older");
  AddBookmark(kBookmark);
  TitleManager& m = Manager();
  EXPECT_EQ(m.Backup().files, 1);
  EXPECT_EQ(AsString(HostBytes(desk / kAnnotationsBackupFile)), "older");
}

TEST_F(NotesBackupTest, AFailedWriteAtAnyCallKeepsThePreviousBackup) {
  AddAnnotation(u"Atlas", 1, 1, u"One");
  platform::FailingFileSystem failing(hostFs);
  const std::vector<uint8_t> older = EncodeAnnotationBackup({{9, 9, u"Old", u"Old"}});
  const std::vector<uint8_t> newer = EncodeAnnotationBackup({{1, 1, u"Atlas", u"One"}});
  NotesContext ctx(device.store, NotesProgram::kDesktop);
  platform::RunWithEachFault(
      failing,
      [&] {
        desk.Write(kAnnotationsBackupFile, AsString(older));
        ui.shown.clear();
        BackupNotes(ctx, failing, desk.path(), ui, progress);
      },
      [&](uint64_t n, bool failed) {
        const std::vector<uint8_t> now = HostBytes(desk / kAnnotationsBackupFile);
        EXPECT_EQ(now, failed ? older : newer) << "fault " << n;
        EXPECT_EQ(ui.shown.size(), failed ? 1u : 0u) << "fault " << n;
        EXPECT_FALSE(std::filesystem::exists(desk / "Annotations.bak.tmp")) << "fault " << n;
      });
}

// A store whose reads of record properties fail from the nth on.
class FailingReads : public platform::ObjectStoreWrapper {
 public:
  using ObjectStoreWrapper::ObjectStoreWrapper;
  int readsLeft = 1;
  platform::CEOID CeReadRecordProps(platform::CeHandle h, uint32_t flags, uint16_t* count,
                                    std::span<const platform::CEPROPID> ids, platform::PropBuffer& buffer) override {
    if (readsLeft-- <= 0) return 0;
    return ObjectStoreWrapper::CeReadRecordProps(h, flags, count, ids, buffer);
  }
};

TEST_F(NotesBackupTest, ARecordThatCannotBeReadKeepsThePreviousBackup) {
  AddAnnotation(u"A", 1, 1, u"One");
  AddAnnotation(u"A", 1, 2, u"Two");
  desk.Write(kAnnotationsBackupFile, "older");
  FailingReads store(device.store);
  NotesContext ctx(store, NotesProgram::kDesktop);
  const NotesTransferResult r = BackupNotes(ctx, hostFs, desk.path(), ui, progress);
  EXPECT_TRUE(r.failed);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(AsString(HostBytes(desk / kAnnotationsBackupFile)), "older");
}

TEST_F(NotesBackupTest, MoreRecordsThanABackupCountsAreRefused) {
  {
    NotesContext ctx(device.store, NotesProgram::kReader);
    ASSERT_TRUE(CBookmarkRec::OpenDb(ctx));
    CBookmarkRec r(ctx);
    for (int i = 0; i < 65536; ++i) {
      r.Reset();
      ASSERT_TRUE(r.Write());
    }
  }
  desk.Write(kBookmarksBackupFile, "older");
  TitleManager& m = Manager();
  EXPECT_TRUE(m.Backup().failed);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_NE(ui.shown[0].text.find("65535"), std::string::npos);
  EXPECT_EQ(AsString(HostBytes(desk / kBookmarksBackupFile)), "older");
}

TEST_F(NotesBackupTest, ADamagedFileIsRefusedBeforeTheDeviceIsTouched) {
  AddAnnotation(u"Kept", 1, 1, u"Kept");
  std::vector<uint8_t> damaged = EncodeAnnotationBackup({{1, 1, u"New", u"One"}, {2, 1, u"New", u"Two"}});
  damaged.pop_back();
  desk.Write(kAnnotationsBackupFile, AsString(damaged));
  desk.Write(kBookmarksBackupFile, AsString(EncodeBookmarkBackup({kBookmark})));
  TitleManager& m = Manager();
  ui.answers = {platform::kIdNo};
  const NotesTransferResult r = m.Restore();
  EXPECT_TRUE(r.failed);
  ASSERT_EQ(ui.shown.size(), 2u);
  EXPECT_NE(ui.shown[0].text.find("Annotations.bak is damaged"), std::string::npos) << ui.shown[0].text;
  EXPECT_EQ(ui.shown[1].text, kClearBookmarksQuestion);
  EXPECT_EQ(DeviceAnnotations(), (std::vector<AnnotationBackupRecord>{{1, 1, u"Kept", u"Kept"}}));
  EXPECT_EQ(DeviceBookmarks(), (std::vector<BookmarkBackupRecord>{kBookmark}));
}

TEST_F(NotesBackupTest, AFileWithNoRecordsRestoresNothingAndAsksNothing) {
  desk.Write(kAnnotationsBackupFile, std::string("\0\0", 2));
  desk.Write(kBookmarksBackupFile, std::string("\0\0", 2));
  TitleManager& m = Manager();
  const NotesTransferResult r = m.Restore();
  EXPECT_FALSE(r.failed);
  EXPECT_EQ(r.files, 2);
  EXPECT_TRUE(ui.shown.empty());
}

}  // namespace
}  // namespace quorvel::testing
