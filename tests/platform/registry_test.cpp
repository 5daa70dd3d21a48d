// One suite for every registry: the in-memory fake and the SQLite store.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>

#include "platform/registry_memory.h"
#include "platform/registry_sqlite.h"
#include "tests/platform/temp_dir.h"

namespace quorvel::platform::testing {
namespace {

// The path is five keys deep, so creating it also makes the keys in between. Tests open, delete
// and look for those on their own.
const std::u16string kPath = u"Software\\Vorlane Technologies\\Quorvel Reader\\2.0\\TitlePaths";

// A registry with whatever it needs kept alive beside it.
struct Registry {
  // The order of the fields matters: they are destroyed from the last to the first, so the
  // registry goes first, then the database connection it was built on, then the folder that holds
  // the file.
  std::unique_ptr<TempDir> dir;
  std::unique_ptr<SystemDb> db;
  std::unique_ptr<IRegistry> registry;
};

// Holds a function and not a finished registry, so that each test can build its own. The label
// becomes part of the test's name, where GoogleTest takes only letters, digits and underscores.
struct RegistryMaker {
  std::string label;
  std::function<Registry()> make;
};

// Each TEST_P body runs once for every maker. SetUp builds a new registry each time, so no keys or
// values pass from one test to the next.
class RegistryTest : public ::testing::TestWithParam<RegistryMaker> {
 protected:
  void SetUp() override {
    held_ = GetParam().make();
    // A plain pointer into held_, which owns the registry; it is good only while held_ keeps that
    // object.
    reg_ = held_.registry.get();
  }

  // Gives back an open handle that the caller has to close. The check is EXPECT because
  // GoogleTest's ASSERT macros need a function returning void, so after a failure the test runs on
  // with whatever is in key.
  RegKey Create(const std::u16string& path, uint32_t* disposition = nullptr) {
    RegKey key = 0;
    EXPECT_EQ(reg_->CreateKey(HKEY_CURRENT_USER, path, u"VLClass", &key, disposition),
              kErrorSuccess);
    return key;
  }

  // A failed ASSERT here leaves only this helper; the calling test goes on.
  void SetText(RegKey key, const std::u16string& name, const std::u16string& text) {
    // The size is in bytes and counts the terminator: 13 characters give (13 + 1) * 2 = 28.
    ASSERT_EQ(reg_->SetValue(key, name, REG_SZ, reinterpret_cast<const uint8_t*>(text.c_str()),
                             static_cast<uint32_t>((text.size() + 1) * 2)),
              kErrorSuccess);
  }

  void SetNumber(RegKey key, const std::u16string& name, uint32_t n) {
    uint8_t bytes[4];
    std::memcpy(bytes, &n, 4);
    ASSERT_EQ(reg_->SetValue(key, name, REG_DWORD, bytes, 4), kErrorSuccess);
  }

  // The names of key's values in enumeration order.
  std::vector<std::u16string> Names(RegKey key) {
    std::vector<std::u16string> names;
    // Asks for index 0, 1, 2 and so on until the registry reports no more items, so a key without
    // values gives an empty list.
    for (uint32_t i = 0;; ++i) {
      char16_t name[260];
      // Goes in as the room in the buffer and comes out as the length of the name without its
      // terminator, so it must be set again on each turn.
      uint32_t chars = 260;
      const long rc = reg_->EnumValue(key, i, name, &chars, nullptr, nullptr, nullptr);
      if (rc == kErrorNoMoreItems) break;
      EXPECT_EQ(rc, kErrorSuccess);
      // Without this a call that kept failing with some other error would keep the loop running
      // for ever.
      if (rc != kErrorSuccess) break;
      names.emplace_back(name, chars);
    }
    return names;
  }

  Registry held_;
  IRegistry* reg_ = nullptr;
};

TEST_P(RegistryTest, CreatesKeysWithTheirClassAndOpensThemWithoutRegardToCase) {
  uint32_t disposition = 0;
  const RegKey created = Create(kPath, &disposition);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  std::u16string keyClass;
  EXPECT_EQ(reg_->QueryKeyClass(created, &keyClass), kErrorSuccess);
  EXPECT_EQ(keyClass, u"VLClass");
  SetNumber(created, u"NumPaths", 2);

  // The same path in other letter case and with a backslash at its end must lead to the key made
  // above, which the value NumPaths then proves.
  const RegKey again = Create(u"software\\VORLANE TECHNOLOGIES\\quorvel reader\\2.0\\titlepaths\\",
                              &disposition);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  EXPECT_EQ(Names(again), std::vector<std::u16string>{u"NumPaths"});

  RegKey opened = 0;
  EXPECT_EQ(reg_->OpenKey(HKEY_CURRENT_USER, u"Software\\Vorlane Technologies", &opened),
            kErrorSuccess);
  EXPECT_EQ(reg_->QueryKeyClass(opened, &keyClass), kErrorSuccess);
  EXPECT_EQ(keyClass, u"VLClass");  // every key made on the way has the class
  RegKey sub = 0;
  // The path here is relative to an open key, not to HKEY_CURRENT_USER.
  EXPECT_EQ(reg_->OpenKey(opened, u"Quorvel Reader\\2.0\\TitlePaths", &sub), kErrorSuccess);
  EXPECT_EQ(Names(sub), std::vector<std::u16string>{u"NumPaths"});

  RegKey none = 0;
  EXPECT_EQ(reg_->OpenKey(HKEY_CURRENT_USER, u"Software\\Nobody", &none), kErrorFileNotFound);
  // A leading backslash, or two in a row, leaves an empty key name. That is a malformed path,
  // reported differently from a well-formed path to a key that does not exist.
  EXPECT_EQ(reg_->OpenKey(HKEY_CURRENT_USER, u"\\Software", &none), kErrorBadPathname);
  EXPECT_EQ(reg_->CreateKey(HKEY_CURRENT_USER, u"Software\\\\X", u"", &none, nullptr),
            kErrorBadPathname);
  // created and again name one key but are separate handles, so each has to close without an
  // error. Closing sub once more then fails, as does a query through it.
  for (RegKey k : {created, again, opened, sub}) EXPECT_EQ(reg_->CloseKey(k), kErrorSuccess);
  EXPECT_EQ(reg_->CloseKey(sub), kErrorInvalidHandle);
  uint32_t size = 0;
  EXPECT_EQ(reg_->QueryValue(sub, u"NumPaths", nullptr, nullptr, &size), kErrorInvalidHandle);
}

TEST_P(RegistryTest, QueriesIntoTheCallersBuffer) {
  const RegKey key = Create(kPath);
  SetText(key, u"Path1", u"\\My Documents");  // 13 characters: 28 bytes
  const uint8_t raw[] = {1, 2, 3};
  ASSERT_EQ(reg_->SetValue(key, u"Raw", REG_BINARY, raw, 3), kErrorSuccess);
  ASSERT_EQ(reg_->SetValue(key, u"Empty", REG_BINARY, nullptr, 0), kErrorSuccess);

  // type starts at a value that is not REG_SZ, so the check below shows that the call filled it
  // in. With no buffer given, the query reports just type and size.
  uint32_t type = 99, size = 0;
  EXPECT_EQ(reg_->QueryValue(key, u"PATH1", &type, nullptr, &size), kErrorSuccess);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 28u);

  uint8_t buf[64];
  // The fill makes any byte written by the failing call below visible.
  std::memset(buf, 0xAA, sizeof buf);
  // One byte less than the 28 needed, the closest case that must still fail.
  size = 27;
  EXPECT_EQ(reg_->QueryValue(key, u"Path1", &type, buf, &size), kErrorMoreData);
  EXPECT_EQ(size, 28u);  // the size needed
  EXPECT_EQ(buf[0], 0xAA);  // the buffer is left alone
  size = 28;
  EXPECT_EQ(reg_->QueryValue(key, u"Path1", nullptr, buf, &size), kErrorSuccess);
  // Reading up to a terminator works only if the stored two zero bytes came back too; the bytes
  // after them still hold the 0xAA fill.
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buf)), u"\\My Documents");

  // Each query replaces size with the length of the data, so the full room has to be given again
  // before the next one.
  size = sizeof buf;
  EXPECT_EQ(reg_->QueryValue(key, u"raw", &type, buf, &size), kErrorSuccess);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(buf[2], 3);
  size = sizeof buf;
  EXPECT_EQ(reg_->QueryValue(key, u"Empty", &type, buf, &size), kErrorSuccess);
  EXPECT_EQ(size, 0u);

  size = sizeof buf;
  EXPECT_EQ(reg_->QueryValue(key, u"Missing", &type, buf, &size), kErrorFileNotFound);
  // A buffer without a size is refused as a bad parameter, though the value exists.
  EXPECT_EQ(reg_->QueryValue(key, u"Path1", nullptr, buf, nullptr), kErrorInvalidParameter);
  EXPECT_EQ(reg_->DeleteValue(key, u"path1"), kErrorSuccess);
  EXPECT_EQ(reg_->DeleteValue(key, u"Path1"), kErrorFileNotFound);
  EXPECT_EQ(reg_->QueryValue(key, u"Path1", nullptr, nullptr, &size), kErrorFileNotFound);
  reg_->CloseKey(key);
}

TEST_P(RegistryTest, EnumeratesInTheOrderValuesWereFirstSet) {
  const RegKey key = Create(kPath);
  SetNumber(key, u"NumPaths", 1);
  SetText(key, u"Path1", u"\\My Documents");
  SetText(key, u"Path2", u"\\Storage Card");
  SetNumber(key, u"NUMPATHS", 2);  // replaces NumPaths in its place, under its first name
  EXPECT_EQ(Names(key), (std::vector<std::u16string>{u"NumPaths", u"Path1", u"Path2"}));
  ASSERT_EQ(reg_->DeleteValue(key, u"Path1"), kErrorSuccess);
  SetText(key, u"Path1", u"\\Books");  // set anew: now last
  EXPECT_EQ(Names(key), (std::vector<std::u16string>{u"NumPaths", u"Path2", u"Path1"}));

  // The value's data and type come with the name.
  uint32_t type = 0, value = 0, size = 4;
  // Exactly enough for the 8 characters of NumPaths and its terminator.
  char16_t name[9];
  uint32_t chars = 9;
  EXPECT_EQ(reg_->EnumValue(key, 0, name, &chars, &type, reinterpret_cast<uint8_t*>(&value), &size),
            kErrorSuccess);
  EXPECT_EQ(std::u16string(name), u"NumPaths");
  EXPECT_EQ(chars, 8u);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(value, 2u);
  chars = 8;  // no room for the terminator
  EXPECT_EQ(reg_->EnumValue(key, 0, name, &chars, nullptr, nullptr, nullptr), kErrorMoreData);
  chars = 9;
  // Three values have indexes 0 to 2, so 3 is the first one past the end.
  EXPECT_EQ(reg_->EnumValue(key, 3, name, &chars, nullptr, nullptr, nullptr), kErrorNoMoreItems);
  reg_->CloseKey(key);
}

TEST_P(RegistryTest, ChangesSeveralValuesOfAKeyAsOne) {
  const RegKey key = Create(kPath);
  SetNumber(key, u"NumPaths", 3);
  SetText(key, u"Path1", u"\\A");
  SetText(key, u"Path2", u"\\B");
  SetText(key, u"Path3", u"\\C");
  // Makes the same bytes as SetText would store, terminator included: a backslash and C become (2
  // + 1) * 2 = 6 bytes.
  auto text = [](const std::u16string& t) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(t.c_str());
    return std::vector<uint8_t>(bytes, bytes + (t.size() + 1) * 2);
  };
  const uint32_t two = 2;
  const auto* twoBytes = reinterpret_cast<const uint8_t*>(&two);
  // Path2 out: Path3 moves down, the last goes, the count falls; removing
  // a value that is not there is no error.
  const std::vector<RegValueChange> changes = {
      {u"Path2", false, REG_SZ, text(u"\\C")},
      {u"path3", true, REG_NONE, {}},
      {u"NumPaths", false, REG_DWORD, std::vector<uint8_t>(twoBytes, twoBytes + 4)},
      {u"Path9", true, REG_NONE, {}},
  };
  // Before: NumPaths 3, then paths A, B, C. After: NumPaths 2, then A and C. Path2 is replaced and
  // keeps its place in the order, and path3 removes Path3 in spite of its letter case.
  ASSERT_EQ(reg_->ChangeValues(key, changes), kErrorSuccess);
  EXPECT_EQ(Names(key), (std::vector<std::u16string>{u"NumPaths", u"Path1", u"Path2"}));
  char16_t value[8] = {};
  uint32_t size = sizeof value, type = 0;
  ASSERT_EQ(reg_->QueryValue(key, u"Path2", &type, reinterpret_cast<uint8_t*>(value), &size), kErrorSuccess);
  EXPECT_EQ(std::u16string(value), u"\\C");
  uint32_t n = 0;
  size = 4;
  ASSERT_EQ(reg_->QueryValue(key, u"NumPaths", nullptr, reinterpret_cast<uint8_t*>(&n), &size), kErrorSuccess);
  EXPECT_EQ(n, 2u);
  // 0x1234 is not a handle this test was given.
  EXPECT_EQ(reg_->ChangeValues(0x1234, changes), kErrorInvalidHandle);
  reg_->CloseKey(key);
}

TEST_P(RegistryTest, DeletingAKeyRemovesEverythingBelowItAndStalesItsHandles) {
  const RegKey top = Create(u"Software\\Vorlane Technologies");
  const RegKey section = Create(kPath);
  SetText(section, u"Path1", u"\\My Documents");
  EXPECT_EQ(reg_->DeleteKey(HKEY_CURRENT_USER, u"software\\vorlane technologies"), kErrorSuccess);
  RegKey none = 0;
  EXPECT_EQ(reg_->OpenKey(HKEY_CURRENT_USER, kPath, &none), kErrorFileNotFound);
  // Deleting reaches downwards only: the parent key, made on the way by the first Create, is still
  // there.
  EXPECT_EQ(reg_->OpenKey(HKEY_CURRENT_USER, u"Software", &none), kErrorSuccess);
  reg_->CloseKey(none);
  uint32_t size = 0;
  // A handle to a deleted key gives its own error, unlike a closed handle, which is invalid. It
  // still has to be closed, as the end of the test does.
  EXPECT_EQ(reg_->QueryValue(section, u"Path1", nullptr, nullptr, &size), kErrorKeyDeleted);
  // A key made again at the same place is a new key: old handles stay stale.
  const RegKey fresh = Create(kPath);
  SetText(fresh, u"Path1", u"\\Other");
  EXPECT_EQ(reg_->SetValue(section, u"X", REG_BINARY, nullptr, 0), kErrorKeyDeleted);
  // Making kPath again also made this key again on the way, yet the old handle does not come back
  // to life.
  EXPECT_EQ(reg_->QueryValue(top, u"Path1", nullptr, nullptr, &size), kErrorKeyDeleted);
  // Also shows that the failed write of X through the old handle did not land in the new key.
  EXPECT_EQ(Names(fresh), std::vector<std::u16string>{u"Path1"});
  EXPECT_EQ(reg_->DeleteKey(HKEY_CURRENT_USER, u"Software\\Nobody"), kErrorFileNotFound);
  for (RegKey k : {top, section, fresh}) reg_->CloseKey(k);
}

// The in-memory registry needs neither a folder nor a database, so both stay null.
Registry MakeMemory() { return {nullptr, nullptr, std::make_unique<MemoryRegistry>()}; }

Registry MakeSqliteFile() {
  Registry r;
  r.dir = std::make_unique<TempDir>();
  // The connection lives on the heap, so it keeps its address when the Registry is moved out to
  // the fixture.
  r.db = std::make_unique<SystemDb>(*r.dir / "system.db");
  r.registry = std::make_unique<SqliteRegistry>(*r.db);
  return r;
}

// The last argument names each run by its label, so a test's name ends in /Memory or /Sqlite and
// can be filtered that way.
INSTANTIATE_TEST_SUITE_P(All, RegistryTest,
                         ::testing::Values(RegistryMaker{"Memory", MakeMemory},
                                           RegistryMaker{"Sqlite", MakeSqliteFile}),
                         [](const auto& info) { return info.param.label; });

// ---- The SQLite store on its own ----

uint32_t ReadNumber(IRegistry& reg, const std::u16string& name) {
  RegKey key = 0;
  // Opens and does not create, so reading needs no write access. 0xFFFFFFFF stands for every
  // failure here, so a test must not store that number itself.
  if (reg.OpenKey(HKEY_CURRENT_USER, kPath, &key) != kErrorSuccess) return 0xFFFFFFFF;
  uint32_t value = 0, size = 4;
  const long rc = reg.QueryValue(key, name, nullptr, reinterpret_cast<uint8_t*>(&value), &size);
  reg.CloseKey(key);
  return rc == kErrorSuccess ? value : 0xFFFFFFFF;
}

// Creates the key if it is missing, else opens it, and returns the first error met; a failure may
// thus come from making the key or from setting the value.
long WriteNumber(IRegistry& reg, const std::u16string& name, uint32_t value) {
  RegKey key = 0;
  long rc = reg.CreateKey(HKEY_CURRENT_USER, kPath, u"VLClass", &key, nullptr);
  if (rc != kErrorSuccess) return rc;
  rc = reg.SetValue(key, name, REG_DWORD, reinterpret_cast<const uint8_t*>(&value), 4);
  reg.CloseKey(key);
  return rc;
}

// Expects open to throw SystemDbError with the code and a message naming
// the database file.
void ExpectDbError(const std::function<void()>& open, int code, const std::string& file) {
  try {
    open();
    // Reached only when open returns normally. An exception of another type is not caught here and
    // fails the test by itself.
    ADD_FAILURE() << "no error";
  } catch (const SystemDbError& e) {
    EXPECT_EQ(e.code(), code) << e.what();
    EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
  }
}

TEST(SqliteRegistry, ConnectionsOnOneDeviceSeeEachOthersChanges) {
  TempDir dir;
  // Two connections to one file. The helpers open and close the key on every call, so no handle is
  // held across the other side's write.
  SystemDb a(dir / "system.db"), b(dir / "system.db");
  SqliteRegistry reader(a), manager(b);
  ASSERT_EQ(WriteNumber(manager, u"NumPaths", 3), kErrorSuccess);
  EXPECT_EQ(ReadNumber(reader, u"NumPaths"), 3u);
  ASSERT_EQ(WriteNumber(reader, u"NumPaths", 4), kErrorSuccess);
  EXPECT_EQ(ReadNumber(manager, u"numpaths"), 4u);
}

TEST(SqliteRegistry, ADatabaseThatCannotBeWrittenFailsWritesAndKeepsItsValues) {
  TempDir dir;
  {
    // The inner block closes this connection before the next one opens, so the value 1 has to come
    // from the file.
    SystemDb db(dir / "system.db");
    SqliteRegistry reg(db);
    ASSERT_EQ(WriteNumber(reg, u"NumPaths", 1), kErrorSuccess);
  }
  SystemDb db(dir / "system.db");
  db.Exec("PRAGMA query_only = ON");  // the connection can no longer write
  SqliteRegistry reg(db);  // the tables exist: nothing to write
  EXPECT_EQ(WriteNumber(reg, u"NumPaths", 2), kErrorAccessDenied);
  EXPECT_NE(reg.LastStoreError().find("readonly"), std::string::npos) << reg.LastStoreError();
  RegKey key = 0;
  EXPECT_EQ(reg.CreateKey(HKEY_CURRENT_USER, u"Software\\New", u"VLClass", &key, nullptr),
            kErrorAccessDenied);
  EXPECT_EQ(ReadNumber(reg, u"NumPaths"), 1u);

  // A fresh read-only database cannot even get its tables: a clear error.
  SystemDb empty(dir / "empty.db");
  empty.Exec("PRAGMA query_only = ON");
  // Here the constructor itself has to throw, since it finds no tables and may not make them.
  ExpectDbError([&] { SqliteRegistry none(empty); }, SQLITE_READONLY, "empty.db");
}

TEST(SqliteRegistry, AWriteProtectedFileFailsWritesAndKeepsItsValues) {
  // Root ignores the permission bits, so the chmod below would protect nothing.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes to any file";
  TempDir dir;
  {
    SystemDb db(dir / "system.db");
    SqliteRegistry reg(db);
    ASSERT_EQ(WriteNumber(reg, u"NumPaths", 1), kErrorSuccess);
    // Moves whatever is in a write-ahead log into system.db and empties the log, so the value is
    // in the main file before that is protected.
    db.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
  }
  ASSERT_EQ(::chmod((dir / "system.db").c_str(), 0444), 0);
  // Two outcomes are accepted: the database opens and only the write fails, with any error code,
  // or opening throws an error that names the file.
  try {
    SystemDb db(dir / "system.db");
    SqliteRegistry reg(db);
    EXPECT_NE(WriteNumber(reg, u"NumPaths", 2), kErrorSuccess);
    EXPECT_EQ(ReadNumber(reg, u"NumPaths"), 1u);
  } catch (const SystemDbError& e) {
    EXPECT_NE(std::string(e.what()).find("system.db"), std::string::npos) << e.what();
  }
  ::chmod((dir / "system.db").c_str(), 0644);
  // With write access back, the first value must still be there, whichever of the two outcomes
  // came before.
  SystemDb db(dir / "system.db");
  SqliteRegistry reg(db);
  EXPECT_EQ(ReadNumber(reg, u"NumPaths"), 1u);
}

TEST(SqliteRegistry, AFileThatIsNotADatabaseGivesAClearError) {
  TempDir dir;
  // The content must not be empty: SQLite takes an empty file for a new database, while these
  // bytes lack its file header.
  dir.Write("system.db", std::string(4096, 'x'));
  ExpectDbError([&] { SystemDb db(dir / "system.db"); }, SQLITE_NOTADB, "system.db");
}

TEST(SqliteRegistry, ADamagedDatabaseFailsCallsWithoutCrashing) {
  TempDir dir;
  {
    SystemDb db(dir / "system.db");
    // With a rollback journal the pages go into the main file, so no good copies are left in a
    // write-ahead log to hide the damage.
    db.Exec("PRAGMA journal_mode = DELETE");
    SqliteRegistry reg(db);
    for (uint32_t i = 0; i < 50; ++i) {
      // The two letters keep the 50 names apart: 0 gives ValueAa, 25 ValueZa, 26 ValueAb and 49
      // ValueXb.
      ASSERT_EQ(WriteNumber(reg, u"Value" + std::u16string(1, u'A' + i % 26) +
                                     std::u16string(1, u'a' + i / 26),
                            i),
                kErrorSuccess);
    }
  }
  // Overwrite every page after the first (the schema page) with junk.
  {
    // Opening for both reading and writing keeps the content; writing alone would cut the file to
    // nothing.
    std::fstream f(dir / "system.db", std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(0, std::ios::end);
    const auto size = static_cast<long>(f.tellg());
    // The first 4096 bytes stay whole, so the file is still recognised as a database and the
    // damage shows up later.
    for (long pos = 4096; pos < size; pos += 16) {
      f.seekp(pos);
      f.write("\xde\xad\xbe\xef\xde\xad\xbe\xef\xde\xad\xbe\xef\xde\xad\xbe\xef", 16);
    }
  }
  // The damage may be met while opening, as an exception, or in a later call, as an error code. In
  // the second case the read must fail as well, which ReadNumber reports as 0xFFFFFFFF.
  try {
    SystemDb db(dir / "system.db");
    SqliteRegistry reg(db);
    const long rc = WriteNumber(reg, u"NumPaths", 9);
    EXPECT_EQ(rc, kErrorBadDb) << reg.LastStoreError();
    EXPECT_EQ(ReadNumber(reg, u"NumPaths"), 0xFFFFFFFFu);
  } catch (const SystemDbError& e) {
    EXPECT_EQ(e.code(), SQLITE_CORRUPT) << e.what();
  }
}

}  // namespace
}  // namespace quorvel::platform::testing
