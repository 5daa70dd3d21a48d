// SqliteObjectStore when system.db or its disk misbehaves, when a writer
// is killed, and when two processes write at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/object_store_sqlite.h"
#include "platform/system_db.h"
#include "tests/platform/temp_dir.h"

namespace quorvel::platform {
namespace {

constexpr CEPROPID kName = MakePropId(0, kCevtLpwstr);
constexpr CEPROPID kText = MakePropId(1, kCevtLpwstr);
const SortOrderSpec kOrder{kName, kCedbSortCaseInsensitive | kCedbSortUnknownFirst};

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// name -> text of every record of database "Notes", read with a fresh store.
using Contents = std::map<std::u16string, std::u16string>;

// Opens Notes by name and creates it first if it is missing and createIfMissing allows that.
// Returns kInvalidHandle on failure, with the reason left in the store's last error.
CeHandle OpenNotes(IObjectStore& store, bool createIfMissing = true) {
  CEOID oid = 0;
  CeHandle h = store.CeOpenDatabase(&oid, u"Notes", kName);
  if (h == kInvalidHandle && createIfMissing && store.GetLastError() == kErrorFileNotFound) {
    oid = store.CeCreateDatabase(u"Notes", 0, {&kOrder, 1});
    // Another process may create Notes between the failed open and this call. That counts as
    // success: with oid at 0 the open below goes by name and finds the other one's database.
    if (oid == 0 && store.GetLastError() == kErrorAlreadyExists) oid = 0;
    h = store.CeOpenDatabase(&oid, u"Notes", kName);
  }
  return h;
}

// Writes a record with both properties, the name first; Names relies on that position. An oid of 0
// makes a new record, another value updates that one. Returns 0 on failure.
CEOID Put(IObjectStore& store, CeHandle h, CEOID oid, std::u16string_view name, std::u16string_view text) {
  const CePropVal v[] = {CePropVal::String(kName, name), CePropVal::String(kText, text)};
  return store.CeWriteRecordProps(h, oid, v);
}

Contents ReadAll(const std::string& path) {
  SqliteObjectStore store(path);
  Contents out;
  // Passes false so that a lost Notes is reported as a failure and not quietly made again as an
  // empty database.
  const CeHandle h = OpenNotes(store, false);
  if (h == kInvalidHandle) {
    ADD_FAILURE() << "cannot open Notes: " << store.GetLastError();
    return out;
  }
  for (CEOID at = store.CeSeekDatabase(h, kCedbSeekBeginning, 0); at != 0;
       at = store.CeSeekDatabase(h, kCedbSeekCurrent, 1)) {
    PropBuffer buf;
    uint16_t count = 0;
    EXPECT_NE(store.CeReadRecordProps(h, kCedbAllowRealloc, &count, {}, buf), 0u);
    std::u16string name, text;
    for (const CePropVal& v : buf.Props()) (v.propid == kName ? name : text) = std::u16string(v.lpwstr);
    // Records with the same name fall together into one entry, so tests that compare sizes need
    // distinct names.
    out[name] = text;
  }
  return out;
}

// SQLite answers with the single row "ok" for a sound file and with descriptions of the damage
// otherwise. The rows are joined, so comparing with "ok" covers both and a failure shows the
// details.
std::string IntegrityOf(const std::string& path) {
  SystemDb db(path);
  Statement st(db, "PRAGMA integrity_check");
  std::string result;
  while (st.Step()) result += reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
  return result;
}

// A base system.db with database Notes holding n records "kN" -> "text N".
Contents MakeBase(const std::string& path, int n, size_t textLength = 8) {
  SqliteObjectStore store(path);
  const CeHandle h = OpenNotes(store);
  Contents made;
  for (int i = 0; i < n; ++i) {
    const std::u16string name = u"k" + Utf8ToUtf16(std::to_string(i));
    std::u16string text = u"text " + Utf8ToUtf16(std::to_string(i));
    // The larger of the two lengths makes sure the text is padded and never cut: "text 7" has 6
    // units and gets two dots to reach 8.
    text.resize(std::max(text.size(), textLength), u'.');
    EXPECT_NE(Put(store, h, 0, name, text), 0u);
    made[name] = text;
  }
  return made;
}

// --- A VFS that fails one chosen write, or opens the database read-only. ---

struct FaultPlan {
  // The number of writes let through before the one that fails: 2 lets two succeed and fails the
  // third.
  int writesBeforeFault = -1;  // -1: no fault
  int faultCode = SQLITE_IOERR_WRITE;
  bool readOnly = false;
  // Tells whether the fault was reached at all; RunFaultSeries stops at the first run where it was
  // not.
  bool hit = false;
};
// SQLite calls the functions below with its own arguments and no room for a plan, so it is global.
// Tests fill it in after making a FaultVfs, whose destructor sets it back to the defaults.
FaultPlan g_plan;
sqlite3_vfs* g_realVfs = nullptr;

// base has to come first, because SQLite knows the file by a pointer to it and Real casts that
// pointer back to a FaultFile. The real VFS's own file object lies directly behind this struct,
// and real points to it.
struct FaultFile {
  sqlite3_file base;
  sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f)->real; }

// Counts writes to the files opened through this VFS together, not per file. The fault strikes
// once and then switches itself off, so that whatever SQLite writes to recover gets through. With
// 1, the first write passes and lowers the count to 0, and the second fails.
int FaultWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
  if (g_plan.writesBeforeFault == 0) {
    g_plan.writesBeforeFault = -1;
    g_plan.hit = true;
    return g_plan.faultCode;
  }
  if (g_plan.writesBeforeFault > 0) --g_plan.writesBeforeFault;
  return Real(f)->pMethods->xWrite(Real(f), buf, n, off);
}

// This and the functions below pass the call on with the real file in place of f, since the real
// methods expect their own file object and not the wrapper.
int FaultClose(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int FaultRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), b, n, o); }
int FaultTruncate(sqlite3_file* f, sqlite3_int64 s) { return Real(f)->pMethods->xTruncate(Real(f), s); }
int FaultSync(sqlite3_file* f, int fl) { return Real(f)->pMethods->xSync(Real(f), fl); }
int FaultSize(sqlite3_file* f, sqlite3_int64* s) { return Real(f)->pMethods->xFileSize(Real(f), s); }
int FaultLock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
int FaultUnlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
int FaultCheck(sqlite3_file* f, int* r) { return Real(f)->pMethods->xCheckReservedLock(Real(f), r); }
int FaultControl(sqlite3_file* f, int op, void* a) { return Real(f)->pMethods->xFileControl(Real(f), op, a); }
int FaultSector(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int FaultDevice(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int FaultShmMap(sqlite3_file* f, int i, int s, int e, void volatile** p) {
  return Real(f)->pMethods->xShmMap(Real(f), i, s, e, p);
}
int FaultShmLock(sqlite3_file* f, int o, int n, int fl) { return Real(f)->pMethods->xShmLock(Real(f), o, n, fl); }
void FaultShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int FaultShmUnmap(sqlite3_file* f, int d) { return Real(f)->pMethods->xShmUnmap(Real(f), d); }
int FaultFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return Real(f)->pMethods->xFetch(Real(f), o, n, p); }
int FaultUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); }

// The entries follow the order of SQLite's struct. Version 3 tells SQLite that the shared memory
// and fetch methods are there to be called, so the real file's method table must have them as
// well.
const sqlite3_io_methods kFaultMethods = {3,         FaultClose,     FaultRead,       FaultWrite,    FaultTruncate,
                                          FaultSync, FaultSize,      FaultLock,       FaultUnlock,   FaultCheck,
                                          FaultControl, FaultSector, FaultDevice,     FaultShmMap,   FaultShmLock,
                                          FaultShmBarrier, FaultShmUnmap, FaultFetch, FaultUnfetch};

int FaultOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  auto* ff = reinterpret_cast<FaultFile*>(f);
  ff->real = reinterpret_cast<sqlite3_file*>(ff + 1);
  // Turns a request to open the main database for writing into a read-only one. Other files SQLite
  // opens, such as its log, keep their flags.
  if (g_plan.readOnly && (flags & SQLITE_OPEN_MAIN_DB))
    flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
  const int rc = g_realVfs->xOpen(g_realVfs, name, ff->real, flags, outFlags);
  // SQLite calls xClose on a file whose method table is set, even when the open failed. The
  // wrapper therefore sets its own table exactly when the real file has one, or Real would be
  // closed without having been opened.
  ff->base.pMethods = ff->real->pMethods ? &kFaultMethods : nullptr;
  return rc;
}

// Installs the fault VFS as the default for the life of the object.
class FaultVfs {
 public:
  // Starts from a copy of the default VFS, so everything but opening files goes to the real
  // functions. szOsFile makes room for both the wrapper and the real file behind it. Registering
  // with 1 makes the copy the default, so stores pick it up without being told.
  FaultVfs() {
    g_realVfs = sqlite3_vfs_find(nullptr);
    vfs_ = *g_realVfs;
    vfs_.zName = "quorvel-fault";
    vfs_.szOsFile = static_cast<int>(sizeof(FaultFile)) + g_realVfs->szOsFile;
    vfs_.xOpen = FaultOpen;
    vfs_.pNext = nullptr;
    sqlite3_vfs_register(&vfs_, 1);
  }
  // Connections opened through vfs_ must be closed by now, as they still point to it. Tests
  // declare the FaultVfs before the store, and locals are destroyed in reverse order.
  ~FaultVfs() {
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(g_realVfs, 1);
    g_plan = FaultPlan{};
  }

 private:
  sqlite3_vfs vfs_;
};

// Fails the 1st, then the 2nd, then the 3rd... write to the files until a
// run of mixed writes gets through: every run must keep exactly the writes
// that reported success and leave a sound database.
void RunFaultSeries(int faultCode, uint32_t expectedError) {
  testing::TempDir dir;
  const std::string base = dir / "base.db";
  const Contents baseContents = MakeBase(base, 30);
  const std::string run = dir / "run.db";
  bool sawFailure = false;
  for (int n = 0;; ++n) {
    SCOPED_TRACE(::testing::Message() << "fault at write " << n);
    std::filesystem::copy_file(base, run, std::filesystem::copy_options::overwrite_existing);
    // A log left from the previous round belongs to that round's database and must not be joined
    // to the fresh copy.
    std::filesystem::remove(run + "-wal");
    std::filesystem::remove(run + "-shm");
    Contents expected = baseContents;
    {
      FaultVfs vfs;
      // Set before the store opens, so a write made while opening would count too. The open itself
      // must still succeed, as the assertion below demands.
      g_plan.writesBeforeFault = n;
      g_plan.faultCode = faultCode;
      SqliteObjectStore store(run);
      const CeHandle h = OpenNotes(store, false);
      ASSERT_NE(h, kInvalidHandle);
      for (int i = 0; i < 8; ++i) {
        // Gives k0, k3 and so on up to k21, all among the 30 base records. The seeks for the first
        // key at or after the name therefore land on that very record: i = 1 updates k3 and i = 2
        // deletes k6.
        const std::u16string name = u"k" + Utf8ToUtf16(std::to_string(i * 3));
        bool ok = false;
        if (i % 3 == 0) {  // a new record
          const std::u16string fresh = u"new" + Utf8ToUtf16(std::to_string(i));
          ok = Put(store, h, 0, fresh, u"fresh") != 0;
          // expected changes only when the store reports success, so the comparison fails both for
          // a lost write and for one that was kept though reported as failed.
          if (ok) expected[fresh] = u"fresh";
        } else if (i % 3 == 1) {  // an update
          const CEOID at = store.CeSeekDatabase(h, kCedbSeekValueGreaterOrEqual, CePropVal::String(kName, name));
          ok = at != 0 && Put(store, h, at, name, u"changed") != 0;
          if (ok) expected[name] = u"changed";
        } else {  // a deletion
          const CEOID at = store.CeSeekDatabase(h, kCedbSeekValueGreaterOrEqual, CePropVal::String(kName, name));
          ok = at != 0 && store.CeDeleteRecord(h, at);
          if (ok) expected.erase(name);
        }
        if (!ok) {
          sawFailure = true;
          EXPECT_EQ(store.GetLastError(), expectedError);
        }
      }
      // All eight steps got through before write n came up, so larger values of n would test
      // nothing new and the series ends.
      if (!g_plan.hit) {
        EXPECT_EQ(ReadAll(run), expected);
        break;
      }
    }
    // The store and the fault VFS are gone by now, so these checks read the file through the real
    // VFS.
    EXPECT_EQ(IntegrityOf(run), "ok");
    EXPECT_EQ(ReadAll(run), expected);
  }
  // Without one failed step the series would have proved nothing, for instance if the fault VFS
  // were not in use.
  EXPECT_TRUE(sawFailure);
}

TEST(ObjectStoreFaults, FailedWritesOnTheDiskKeepExactlyTheWritesReportedDone) {
  RunFaultSeries(SQLITE_IOERR_WRITE, kErrorGenFailure);
}

TEST(ObjectStoreFaults, FullDiskKeepsExactlyTheWritesReportedDone) { RunFaultSeries(SQLITE_FULL, kErrorDiskFull); }

TEST(ObjectStoreFaults, FullDatabaseRefusesTheWriteAndKeepsTheRest) {
  testing::TempDir dir;
  const std::string path = dir / "system.db";
  Contents expected = MakeBase(path, 5);
  SystemDb db(path);
  // Shares the connection db, because the page limit set below holds for one connection and not
  // for the file.
  SqliteObjectStore store(db);
  const CeHandle h = OpenNotes(store, false);
  ASSERT_NE(h, kInvalidHandle);
  Statement pages(db, "PRAGMA page_count");
  ASSERT_TRUE(pages.Step());
  // Leaves room for two more pages than the file has now, so one of the large records soon finds
  // no space.
  db.Exec(("PRAGMA max_page_count = " + std::to_string(sqlite3_column_int(pages.get(), 0) + 2)).c_str());
  // Ends the statement, which has been stepped once and would otherwise keep its read open during
  // the writes.
  pages.Reset();
  const std::u16string big(3000, u'b');
  int written = 0;
  for (int i = 0; i < 50; ++i) {
    const std::u16string name = u"big" + Utf8ToUtf16(std::to_string(i));
    if (Put(store, h, 0, name, big) == 0) break;
    expected[name] = big;
    ++written;
  }
  EXPECT_LT(written, 50);
  EXPECT_EQ(store.GetLastError(), kErrorDiskFull);
  EXPECT_EQ(ReadAll(path), expected);
}

TEST(ObjectStoreFaults, ReadOnlyStoreReadsButRefusesWrites) {
  testing::TempDir dir;
  const std::string path = dir / "system.db";
  const Contents base = MakeBase(path, 3);
  const std::string before = ReadBytes(path);
  {
    FaultVfs vfs;
    // FaultOpen looks at this when a file is opened, so it has to be set before the store is made.
    g_plan.readOnly = true;
    SqliteObjectStore store(path);
    const CeHandle h = OpenNotes(store, false);
    ASSERT_NE(h, kInvalidHandle);
    EXPECT_NE(store.CeSeekDatabase(h, kCedbSeekBeginning, 0), 0u);
    EXPECT_EQ(Put(store, h, 0, u"new", u"x"), 0u);
    EXPECT_EQ(store.GetLastError(), kErrorWriteProtect);
    EXPECT_EQ(store.CeCreateDatabase(u"Other", 0, {}), 0u);
    EXPECT_EQ(store.GetLastError(), kErrorWriteProtect);
  }
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_EQ(ReadAll(path), base);
}

TEST(ObjectStoreFaults, ANewStoreOnAReadOnlyDiskCannotBeSetUp) {
  testing::TempDir dir;
  const std::string path = dir / "system.db";
  { SystemDb empty(path); }
  FaultVfs vfs;
  g_plan.readOnly = true;
  // The file exists but has nothing of the store's in it. Setting that up takes a write, so even
  // opening a database reports write protection rather than a missing one.
  SqliteObjectStore store(path);
  CEOID oid = 0;
  EXPECT_EQ(store.CeOpenDatabase(&oid, u"Notes", 0), kInvalidHandle);
  EXPECT_EQ(store.GetLastError(), kErrorWriteProtect);
}

TEST(ObjectStoreFaults, AFileThatIsNotADatabaseIsReportedAndLeftAlone) {
  testing::TempDir dir;
  const std::string path = dir / "system.db";
  const std::string garbage(8192, 'Q');
  dir.Write("system.db", garbage);
  SqliteObjectStore store(path);
  CEOID oid = 0;
  EXPECT_EQ(store.CeOpenDatabase(&oid, u"Notes", 0), kInvalidHandle);
  EXPECT_EQ(store.GetLastError(), kErrorFileCorrupt);
  // Creating must fail as well, and the comparison at the end shows that the store did not replace
  // the foreign file with a new database.
  EXPECT_EQ(store.CeCreateDatabase(u"Notes", 0, {}), 0u);
  EXPECT_EQ(store.GetLastError(), kErrorFileCorrupt);
  EXPECT_FALSE(store.LastErrorMessage().empty());
  EXPECT_EQ(ReadBytes(path), garbage);
}

TEST(ObjectStoreFaults, ADamagedDatabaseFailsCleanlyAndIsNotWrittenTo) {
  testing::TempDir dir;
  const std::string path = dir / "system.db";
  MakeBase(path, 400, 100);  // many pages
  std::string bytes = ReadBytes(path);
  // Makes sure that there are pages behind the first one to scramble.
  ASSERT_GT(bytes.size(), 16384u);
  // Keep page 1 (the schema), scramble every other page.
  for (size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131) ^ 0x5A);
  dir.Write("system.db", bytes);

  SqliteObjectStore store(path);
  CEOID oid = 0;
  const CeHandle h = store.CeOpenDatabase(&oid, u"Notes", kName);
  // The schema can still be read, so the damage comes to light only when the store reads the pages
  // it points to. That has to count as corruption, not as a missing database.
  EXPECT_EQ(h, kInvalidHandle);
  EXPECT_EQ(store.GetLastError(), kErrorFileCorrupt);
  EXPECT_EQ(store.CeCreateDatabase(u"Notes2", 0, {}), 0u);
  EXPECT_EQ(ReadBytes(path), bytes);
}

TEST(ObjectStoreFaults, AWriterHoldingTheLockPastTheTimeoutMakesWritesFailNotReads) {
  testing::TempDir dir;
  const std::string path = dir / "system.db";
  Contents expected = MakeBase(path, 3);
  SystemDb holder(path);
  SqliteObjectStore store(path, 50);
  const CeHandle h = OpenNotes(store, false);
  ASSERT_NE(h, kInvalidHandle);
  {
    // Holds the write lock on another connection until the closing brace. The store gives up after
    // its short timeout of 50, and the write after the block succeeds because the lock is gone.
    Transaction lock(holder);
    EXPECT_EQ(Put(store, h, 0, u"blocked", u"x"), 0u);
    EXPECT_EQ(store.GetLastError(), kErrorSharingViolation);
    EXPECT_NE(store.CeSeekDatabase(h, kCedbSeekBeginning, 0), 0u);  // reads go on
  }
  EXPECT_NE(Put(store, h, 0, u"after", u"y"), 0u);
  expected[u"after"] = u"y";
  EXPECT_EQ(ReadAll(path), expected);
}

TEST(ObjectStoreFaults, AnExclusiveLockPastTheTimeoutMakesTheOpenFail) {
  testing::TempDir dir;
  const std::string path = dir / "system.db";
  const Contents expected = MakeBase(path, 3);
  {
    SystemDb holder(path);
    // The exclusive locking mode shuts out readers as well, unlike the plain transaction in the
    // test above, so here even the open fails. The table is there to make a real write and
    // disappears with the rollback.
    holder.Exec("PRAGMA locking_mode = EXCLUSIVE");
    holder.Exec("BEGIN EXCLUSIVE");
    holder.Exec("CREATE TABLE held(x)");
    SqliteObjectStore store(path, 50);
    CEOID oid = 0;
    EXPECT_EQ(store.CeOpenDatabase(&oid, u"Notes", kName), kInvalidHandle);
    EXPECT_EQ(store.GetLastError(), kErrorSharingViolation);
    holder.Exec("ROLLBACK");
  }
  EXPECT_EQ(ReadAll(path), expected);
}

TEST(ObjectStoreFaults, TheStoreKeepsItsRecordsAcrossConnections) {
  testing::TempDir dir;
  const std::string path = dir / "system.db";
  CEOID first = 0;
  {
    SqliteObjectStore store(path);
    first = Put(store, OpenNotes(store), 0, u"a", u"kept");
  }
  SqliteObjectStore store(path);
  const CeHandle h = OpenNotes(store, false);
  ASSERT_NE(h, kInvalidHandle);
  // The new identifier must be above the one from the earlier connection, so the store carries on
  // from the file and does not start counting again.
  EXPECT_GT(Put(store, h, 0, u"b", u"later"), first);
  EXPECT_EQ(ReadAll(path), (Contents{{u"a", u"kept"}, {u"b", u"later"}}));
}

// Every name in the Notes order, walked through store.
std::vector<std::u16string> Names(IObjectStore& store, CeHandle h) {
  std::vector<std::u16string> names;
  for (CEOID at = store.CeSeekDatabase(h, kCedbSeekBeginning, 0); at != 0;
       at = store.CeSeekDatabase(h, kCedbSeekCurrent, 1)) {
    PropBuffer buf;
    uint16_t count = 0;
    store.CeReadRecordProps(h, kCedbAllowRealloc, &count, {}, buf);
    // Takes the first property for the name, which holds for records written by Put, since updates
    // keep the order.
    names.push_back(std::u16string(buf.Props()[0].lpwstr));
  }
  return names;
}

TEST(ObjectStoreSharing, AStoreSeesWhatAnotherConnectionOrStoreWrote) {
  testing::TempDir dir;
  const std::string path = dir / "system.db";
  MakeBase(path, 3);  // k0 k1 k2
  SystemDb shared(path);
  // Four stores on three connections: reader and other have their own, while the last two share
  // one.
  SqliteObjectStore reader(path), other(path), sameConnection(shared), alsoShared(shared);
  const CeHandle r = OpenNotes(reader, false), o = OpenNotes(other, false);
  const CeHandle s1 = OpenNotes(sameConnection, false), s2 = OpenNotes(alsoShared, false);
  // Walking before the writes gives the stores a chance to keep what they read, so that a stale
  // copy would show in the walks after them.
  EXPECT_EQ(Names(reader, r), (std::vector<std::u16string>{u"k0", u"k1", u"k2"}));
  EXPECT_EQ(Names(sameConnection, s1).size(), 3u);

  // Another connection adds one that sorts first, renames one, deletes one.
  Put(other, o, 0, u"a", u"new");
  const CEOID k1 = other.CeSeekDatabase(o, kCedbSeekValueGreaterOrEqual, CePropVal::String(kName, u"k1"));
  Put(other, o, k1, u"z", u"renamed");
  ASSERT_TRUE(other.CeDeleteRecord(o, other.CeSeekDatabase(o, kCedbSeekValueGreaterOrEqual,
                                                             CePropVal::String(kName, u"k0"))));
  const std::vector<std::u16string> now{u"a", u"k2", u"z"};
  EXPECT_EQ(Names(reader, r), now);
  // "b" falls between a and k2, so the value seek must reach k2, the record at index 1. This
  // checks that seeks by key and by position both use the new order.
  EXPECT_EQ(reader.CeSeekDatabase(r, kCedbSeekValueGreaterOrEqual, CePropVal::String(kName, u"b")),
            reader.CeSeekDatabase(r, kCedbSeekBeginning, 1));

  // Two stores on one connection.
  EXPECT_EQ(Names(sameConnection, s1), now);
  // SQLite's data_version changes only for commits by other connections, so a store relying on
  // that alone would miss this write.
  Put(alsoShared, s2, 0, u"m", u"shared");
  EXPECT_EQ(Names(sameConnection, s1), (std::vector<std::u16string>{u"a", u"k2", u"m", u"z"}));
  EXPECT_EQ(Names(reader, r), Names(sameConnection, s1));
}

// --- Other processes. ---

// Runs body in a child process; returns its exit status. The child never
// returns into the test program.
template <typename F>
pid_t Spawn(F body) {
  const pid_t pid = fork();
  if (pid == 0) {
    int code = 1;
    try {
      code = body();
    } catch (...) {
    }
    // Leaves without running exit handlers or the destructors of the test's objects, which belong
    // to the parent. An exception in body ends here too, with code 1. The caller has the process
    // identifier and passes it to Wait.
    _exit(code);
  }
  return pid;
}

// Returns the raw status, which the caller takes apart with WIFEXITED, WIFSIGNALED and
// WEXITSTATUS.
int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST(ObjectStoreProcesses, AWriterKilledMidSeriesLosesNoCompletedWrite) {
  testing::TempDir dir;
  const std::string path = dir / "system.db";
  { SqliteObjectStore store(path); ASSERT_NE(OpenNotes(store), kInvalidHandle); }
  std::map<uint32_t, int> reported;  // record identifier -> write number
  for (int round = 0; round < 3; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = Spawn([&] {
      close(fds[0]);
      // Opened after the fork, because a SQLite connection must not be carried over into a child
      // process.
      SqliteObjectStore store(path);
      const CeHandle h = OpenNotes(store, false);
      // Each round starts at its own number, 0, 100000 or 200000, so names from different rounds
      // do not meet.
      for (int i = round * 100000;; ++i) {
        const std::u16string n = Utf8ToUtf16(std::to_string(i));
        const CEOID id = Put(store, h, 0, u"w" + n, u"text " + n);
        if (id == 0) return 2;
        // Sent only after Put has returned success, so the parent never hears of an unfinished
        // write. Eight bytes are few enough for the pipe to take whole, so the kill cannot leave
        // half a message.
        const uint32_t msg[2] = {id, static_cast<uint32_t>(i)};
        if (write(fds[1], msg, sizeof msg) != sizeof msg) return 3;
      }
    });
    // Without this the parent would itself keep the pipe open for writing, and its reads would
    // never see the end.
    close(fds[1]);
    uint32_t msg[2];
    int got = 0;
    while (got < 150 && read(fds[0], msg, sizeof msg) == sizeof msg) {
      reported[msg[0]] = static_cast<int>(msg[1]);
      ++got;
    }
    // Messages still in the pipe also stand for finished writes, so they are read out after the
    // child is gone and added to those that must survive.
    kill(child, SIGKILL);
    const int status = Wait(child);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << WEXITSTATUS(status);
    while (read(fds[0], msg, sizeof msg) == sizeof msg) reported[msg[0]] = static_cast<int>(msg[1]);
    close(fds[0]);
  }
  EXPECT_EQ(IntegrityOf(path), "ok");
  const Contents stored = ReadAll(path);
  for (const auto& [id, i] : reported) {
    const std::u16string n = Utf8ToUtf16(std::to_string(i));
    auto it = stored.find(u"w" + n);
    ASSERT_NE(it, stored.end()) << "write " << i << " (record " << id << ") was lost";
    EXPECT_EQ(it->second, u"text " + n);
  }
  // There may be more records than reports, because the kill can fall between a finished write and
  // its message.
  EXPECT_GE(stored.size(), reported.size());
}

TEST(ObjectStoreProcesses, TwoProcessesWritingAtOnceBothSucceedAndLoseNothing) {
  testing::TempDir dir;
  const std::string path = dir / "system.db";
  constexpr int kEach = 200;
  int gate[2];
  ASSERT_EQ(pipe(gate), 0);
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = Spawn([&, c] {
      // A child has to drop its own copy of the write end, or the read below would wait for ever.
      // Once the parent has closed its copy as well, read returns 0 and the child starts.
      close(gate[1]);
      char go;
      if (read(gate[0], &go, 1) != 0) return 4;  // wait until the gate closes
      SqliteObjectStore store(path);
      // Notes does not exist yet, so both children may try to create it at once; OpenNotes lets
      // the slower one open the other's.
      const CeHandle h = OpenNotes(store);
      if (h == kInvalidHandle) return 2;
      for (int i = 0; i < kEach; ++i) {
        // The child's number is part of the name, as in "p1-7", so the two never write the same
        // one and the total must come to 400.
        const std::u16string n = Utf8ToUtf16(std::to_string(c) + "-" + std::to_string(i));
        if (Put(store, h, 0, u"p" + n, n) == 0) return 3;
      }
      return 0;
    });
  }
  close(gate[0]);
  close(gate[1]);  // both start now
  for (pid_t child : children) {
    const int status = Wait(child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  const Contents stored = ReadAll(path);
  EXPECT_EQ(stored.size(), 2u * kEach);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < kEach; ++i) {
      const std::u16string n = Utf8ToUtf16(std::to_string(c) + "-" + std::to_string(i));
      EXPECT_EQ(stored.count(u"p" + n), 1u);
    }
}

TEST(ObjectStoreProcesses, RunningIntoTheFileSizeLimitKeepsEveryWriteReportedDone) {
  testing::TempDir dir;
  const std::string path = dir / "system.db";
  MakeBase(path, 1);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = Spawn([&] {
    close(fds[0]);
    // Going over the limit normally kills the process with this signal. When it is ignored, the
    // write fails with an error instead, which the store can report.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{256 * 1024, 256 * 1024};
    // Set in the child after the fork, so the parent can still write as it likes. It limits the
    // size of files and leaves the pipe alone.
    setrlimit(RLIMIT_FSIZE, &limit);
    SqliteObjectStore store(path);
    const CeHandle h = OpenNotes(store, false);
    const std::u16string text(1500, u't');
    for (int i = 0; i < 100000; ++i) {
      if (Put(store, h, 0, u"f" + Utf8ToUtf16(std::to_string(i)), text) == 0) {
        // 0xFFFFFFFF marks the last message, which carries the error. It cannot be mistaken for a
        // write number, as those stay below 100000.
        const uint32_t msg[2] = {0xFFFFFFFF, store.GetLastError()};
        return write(fds[1], msg, sizeof msg) == sizeof msg ? 0 : 3;
      }
      const uint32_t msg[2] = {static_cast<uint32_t>(i), 0};
      if (write(fds[1], msg, sizeof msg) != sizeof msg) return 3;
    }
    return 2;
  });
  close(fds[1]);
  std::vector<int> done;
  uint32_t error = 0;
  uint32_t msg[2];
  // Ends when the child exits and the last write end closes, so Wait below does not block on a
  // child stuck at a full pipe.
  while (read(fds[0], msg, sizeof msg) == sizeof msg) {
    if (msg[0] == 0xFFFFFFFF)
      error = msg[1];
    else
      done.push_back(static_cast<int>(msg[0]));
  }
  close(fds[0]);
  const int status = Wait(child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // The limit may show up as a full disk or as a plain write error, so either code will do.
  EXPECT_TRUE(error == kErrorDiskFull || error == kErrorGenFailure) << error;
  EXPECT_FALSE(done.empty());
  EXPECT_EQ(IntegrityOf(path), "ok");
  const Contents stored = ReadAll(path);
  for (int i : done) EXPECT_EQ(stored.count(u"f" + Utf8ToUtf16(std::to_string(i))), 1u) << i;
}

}  // namespace
}  // namespace quorvel::platform
