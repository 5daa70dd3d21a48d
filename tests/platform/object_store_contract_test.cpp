// The behaviour every object store must have, run against the in-memory
// store and the SQLite store alike.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/object_store.h"
#include "platform/object_store_memory.h"
#include "platform/object_store_sqlite.h"
#include "platform/system_db.h"
#include "tests/platform/temp_dir.h"

namespace quorvel::platform {
namespace {

constexpr CEPROPID kName = MakePropId(0, kCevtLpwstr);
constexpr CEPROPID kText = MakePropId(1, kCevtLpwstr);
constexpr CEPROPID kNumber = MakePropId(2, kCevtI4);
constexpr CEPROPID kSmall = MakePropId(3, kCevtUi2);
constexpr CEPROPID kBytes = MakePropId(4, kCevtBlob);

// One store under test, and how to make the next identifier it hands out
// the given one.
struct StoreUnderTest {
  // Declared before store so that it is destroyed after it: the SQLite store closes its file
  // before the directory goes. Stays null for the memory store.
  std::unique_ptr<testing::TempDir> dir;
  std::unique_ptr<IObjectStore> store;
  std::function<void(uint64_t)> setNextId;
};

using StoreFactory = StoreUnderTest (*)();

StoreUnderTest MakeMemory() {
  StoreUnderTest s;
  auto store = std::make_unique<MemoryObjectStore>();
  // Moving the unique_ptr below hands over ownership without moving the store itself, so this
  // pointer stays good for as long as s.store holds the object.
  MemoryObjectStore* raw = store.get();
  s.setNextId = [raw](uint64_t next) { raw->SetNextObjectId(next); };
  s.store = std::move(store);
  return s;
}

StoreUnderTest MakeSqlite() {
  StoreUnderTest s;
  s.dir = std::make_unique<testing::TempDir>();
  const std::string path = *s.dir / "system.db";
  s.store = std::make_unique<SqliteObjectStore>(path);
  s.setNextId = [path](uint64_t next) {
    // A second connection to the same file. The row belongs to database -1, so it does not turn up
    // in a walk of the database under test. For next = 0xFFFFFFFF the row gets 4294967294, and the
    // store's next identifier is then 4294967295.
    SystemDb db(path);
    // The store hands out the largest identifier in use plus one.
    db.Exec(("INSERT INTO ce_object(oid, db, skey, props) VALUES(" + std::to_string(next - 1) + ", -1, NULL, X'')")
                .c_str());
  };
  return s;
}

struct NamedFactory {
  const char* name;
  StoreFactory make;
};

// GoogleTest finds this by argument-dependent lookup and prints the store's name for the parameter
// instead of its raw bytes.
void PrintTo(const NamedFactory& f, std::ostream* os) { *os << f.name; }

// Runs each test once per factory, with a new store made in SetUp. The helpers report a failure
// with EXPECT, which does not stop the test, so a caller may go on with a 0 identifier or an
// invalid handle.
class ObjectStoreContract : public ::testing::TestWithParam<NamedFactory> {
 protected:
  void SetUp() override { sut_ = GetParam().make(); }
  IObjectStore& store() { return *sut_.store; }

  const SortOrderSpec kFolded{kName, kCedbSortCaseInsensitive | kCedbSortUnknownFirst};

  CEOID Create(std::u16string_view name, const SortOrderSpec* order = nullptr) {
    std::vector<SortOrderSpec> orders;
    if (order) orders.push_back(*order);
    const CEOID oid = store().CeCreateDatabase(name, 0, orders);
    EXPECT_NE(oid, 0u) << "error " << store().GetLastError();
    return oid;
  }

  // A nonzero oid selects the database by identifier, so the empty name plays no part. A sort of 0
  // asks for creation order; another value must be a property the database was created with an
  // order on.
  CeHandle Open(CEOID oid, CEPROPID sort = 0) {
    const CeHandle h = store().CeOpenDatabase(&oid, u"", sort);
    EXPECT_NE(h, kInvalidHandle) << "error " << store().GetLastError();
    return h;
  }

  // Passing 0 as the record makes a new one. Returns its identifier, or 0 if the store refuses the
  // write.
  CEOID AddName(CeHandle h, std::u16string_view name) {
    const CePropVal v = CePropVal::String(kName, name);
    return store().CeWriteRecordProps(h, 0, {&v, 1});
  }

  // The current record's string property, or "<none>".
  std::u16string ReadString(CeHandle h, CEPROPID id) {
    PropBuffer buf;
    uint16_t count = 0;
    if (store().CeReadRecordProps(h, kCedbAllowRealloc, &count, {}, buf) == 0) return u"<unreadable>";
    for (const CePropVal& v : buf.Props())
      if (v.propid == id) return std::u16string(v.lpwstr);
    return u"<none>";
  }

  // Every record's name in the handle's order.
  std::vector<std::u16string> Walk(CeHandle h) {
    std::vector<std::u16string> names;
    // The first seek makes the first record current, and each later one moves on by one until 0
    // says there is no next. That last seek leaves the final record current, so a test that cares
    // about the handle's position must seek again after a walk.
    for (CEOID at = store().CeSeekDatabase(h, kCedbSeekBeginning, 0); at != 0;
         at = store().CeSeekDatabase(h, kCedbSeekCurrent, 1))
      names.push_back(ReadString(h, kName));
    return names;
  }

  StoreUnderTest sut_;
};

TEST_P(ObjectStoreContract, DatabasesAreFoundByNameWithoutRegardToCaseOrByIdentifier) {
  const CEOID a = Create(u"Annotations", &kFolded);
  const CEOID b = Create(u"Bookmarks");
  EXPECT_NE(a, b);

  // An identifier of 0 asks for a lookup by name, and the store then writes the one it found back
  // into the variable.
  CEOID found = 0;
  const CeHandle byName = store().CeOpenDatabase(&found, u"aNNOTATIONS", kName);
  ASSERT_NE(byName, kInvalidHandle);
  EXPECT_EQ(found, a);  // opening by name tells the identifier
  CEOID byId = b;
  EXPECT_NE(store().CeOpenDatabase(&byId, u"ignored", 0), kInvalidHandle);

  CEOID none = 0;
  EXPECT_EQ(store().CeOpenDatabase(&none, u"Missing", 0), kInvalidHandle);
  EXPECT_EQ(store().GetLastError(), kErrorFileNotFound);
  CEOID gone = 999999;
  EXPECT_EQ(store().CeOpenDatabase(&gone, u"", 0), kInvalidHandle);
  EXPECT_EQ(store().GetLastError(), kErrorFileNotFound);

  // A sort property the database has no order on.
  found = 0;
  EXPECT_EQ(store().CeOpenDatabase(&found, u"Bookmarks", kName), kInvalidHandle);
  EXPECT_EQ(store().GetLastError(), kErrorInvalidParameter);
}

TEST_P(ObjectStoreContract, CreationRefusesTakenNamesAndOrdersItCannotKeep) {
  Create(u"Bookmarks");
  EXPECT_EQ(store().CeCreateDatabase(u"BOOKMARKS", 0, {}), 0u);
  EXPECT_EQ(store().GetLastError(), kErrorAlreadyExists);

  // The table below breaks one rule per row: an empty name, a name of 32 units, an order on a
  // blob, a descending order, and more than one order.
  const SortOrderSpec blobOrder{kBytes, 0};
  const SortOrderSpec descending{kName, 0x1};
  const SortOrderSpec two[] = {kFolded, kFolded};
  struct Case {
    std::u16string name;
    std::vector<SortOrderSpec> orders;
  } cases[] = {
      {u"", {}},
      {std::u16string(32, u'x'), {}},
      {u"Blob order", {blobOrder}},
      {u"Descending", {descending}},
      {u"Two orders", {two[0], two[1]}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(store().CeCreateDatabase(c.name, 0, c.orders), 0u);
    EXPECT_EQ(store().GetLastError(), kErrorInvalidParameter);
  }
  // 31 code units is the longest name accepted, one less than the name refused in the table.
  EXPECT_NE(store().CeCreateDatabase(std::u16string(31, u'x'), 0, {}), 0u);
}

TEST_P(ObjectStoreContract, IdentifiersAreNonzeroUniqueAndNeverHandedOutAgain) {
  const CEOID db = Create(u"Bookmarks");
  const CeHandle h = Open(db);
  std::vector<CEOID> seen{db};
  for (int i = 0; i < 5; ++i) seen.push_back(AddName(h, u"x"));
  // The deleted record has the highest identifier so far. A store that counted on from its
  // remaining records alone would hand the same number out again here.
  ASSERT_TRUE(store().CeDeleteRecord(h, seen.back()));
  seen.push_back(AddName(h, u"after delete"));
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_NE(seen[i], 0u);
    for (size_t j = 0; j < i; ++j) EXPECT_NE(seen[i], seen[j]);
  }
  // The entry before the last is the deleted record, so the new identifier has to be above it and
  // not merely different.
  EXPECT_GT(seen.back(), seen[seen.size() - 2]);
}

TEST_P(ObjectStoreContract, RunningOutOfIdentifiersFailsWithoutStoringAnything) {
  const CEOID db = Create(u"Bookmarks");
  const CeHandle h = Open(db);
  // The highest 32-bit identifier is still usable. One more would wrap to 0, which is the value
  // that reports failure, so the store has to refuse instead.
  sut_.setNextId(0xFFFFFFFFu);
  EXPECT_EQ(AddName(h, u"last"), 0xFFFFFFFFu);
  EXPECT_EQ(AddName(h, u"one too many"), 0u);
  EXPECT_EQ(store().GetLastError(), kErrorDiskFull);
  EXPECT_EQ(Walk(h), (std::vector<std::u16string>{u"last"}));
}

TEST_P(ObjectStoreContract, SortedDatabaseKeepsCaseFoldedOrderWithLackingRecordsFirst) {
  const CEOID db = Create(u"Sorted", &kFolded);
  CeHandle h = Open(db, kName);
  // Folded names compare by code unit and not as in a dictionary, so U+00C4 comes after Z and
  // U+00C9 after U+00C4. The names go in mixed up, but within a folded group their order here is
  // the order the walk must show.
  for (std::u16string_view s : {u"b", u"A", u"\u00C4", u"a", u"\u00E4", u"Z", u"\u00C9", u"e", u"\u03A3",
                                u"\u03C2", u"\u03C3", u"\u042F", u"\u044F"})
    ASSERT_NE(AddName(h, s), 0u);
  // Written last and without a name, yet it has to come first in the walk, because kFolded puts
  // records that lack the key at the front.
  const CePropVal other = CePropVal::I4(kNumber, 1);
  ASSERT_NE(store().CeWriteRecordProps(h, 0, {&other, 1}), 0u);

  // Equal after folding: in creation order (A a; Ä ä; Σ ς σ; Я я).
  EXPECT_EQ(Walk(h), (std::vector<std::u16string>{u"<none>", u"A", u"a", u"b", u"e", u"Z", u"\u00C4", u"\u00E4",
                                                  u"\u00C9", u"\u03A3", u"\u03C2", u"\u03C3", u"\u042F",
                                                  u"\u044F"}));
  // Opened with no sort property: creation order.
  const CeHandle byCreation = Open(db, 0);
  // "b" was the first record written, and the sorted walk has it fourth, so this tells the two
  // orders apart.
  EXPECT_EQ(Walk(byCreation).front(), u"b");
}

TEST_P(ObjectStoreContract, CaseSensitiveOrderComparesCodeUnitsAndPutsLackingRecordsLast) {
  // With no flags, case counts and lacking records go last: B is 0x42, a is 0x61, b is 0x62 and
  // U+00E4 is 0xE4. The nameless record is written first, so creation order cannot pass for the
  // right answer.
  const SortOrderSpec exact{kName, 0};
  CeHandle h = Open(Create(u"Exact", &exact), kName);
  const CePropVal other = CePropVal::I4(kNumber, 1);
  ASSERT_NE(store().CeWriteRecordProps(h, 0, {&other, 1}), 0u);
  for (std::u16string_view s : {u"b", u"a", u"B", u"\u00E4"}) AddName(h, s);
  EXPECT_EQ(Walk(h), (std::vector<std::u16string>{u"B", u"a", u"b", u"\u00E4", u"<none>"}));
}

TEST_P(ObjectStoreContract, NumberOrdersAreNumeric) {
  const SortOrderSpec bySigned{kNumber, 0};
  const CeHandle h = Open(Create(u"Numbers", &bySigned), kNumber);
  // An unsigned comparison would put -1 and -70000 last, and a comparison as text would put 300000
  // before 5.
  for (int32_t n : {5, -1, 300000, -70000, 0}) {
    // n & 7 lies between 0 and 7, so the name is one digit that does not follow the numeric order:
    // 5 gives "5", -1 gives "7" and 300000 gives "0".
    const std::u16string name(1, static_cast<char16_t>(u'0' + (n & 7)));
    const CePropVal v[] = {CePropVal::I4(kNumber, n), CePropVal::String(kName, name)};
    ASSERT_NE(store().CeWriteRecordProps(h, 0, v), 0u);
  }
  std::vector<int32_t> order;
  for (CEOID at = store().CeSeekDatabase(h, kCedbSeekBeginning, 0); at != 0;
       at = store().CeSeekDatabase(h, kCedbSeekCurrent, 1)) {
    PropBuffer buf;
    uint16_t count = 0;
    // Asking for this one property puts it at index 0, whatever else the record holds.
    const CEPROPID want[] = {kNumber};
    ASSERT_NE(store().CeReadRecordProps(h, 0, &count, want, buf), 0u);
    order.push_back(buf.Props()[0].lVal);
  }
  EXPECT_EQ(order, (std::vector<int32_t>{-70000, -1, 0, 5, 300000}));
}

TEST_P(ObjectStoreContract, SeeksReachTheRecordTheyNameOrLeaveTheCurrentOneAlone) {
  const CEOID db = Create(u"Sorted", &kFolded);
  const CeHandle h = Open(db, kName);
  CEOID id[5];
  const char16_t* names[] = {u"delta", u"alpha", u"echo", u"charlie", u"bravo"};
  for (int i = 0; i < 5; ++i) id[i] = AddName(h, names[i]);
  // Key order: alpha(1) bravo(4) charlie(3) delta(0) echo(2).
  const CEOID other = AddName(Open(Create(u"Other")), u"elsewhere");

  uint32_t index = 99;
  // The steps run in order on one handle, and relative ones start from where the last successful
  // step ended. From charlie at 2, -1 reaches bravo at 1, and +3 from there reaches echo at 4.
  // Backward moves are cast because the value parameter is unsigned.
  struct Step {
    uint32_t kind;
    uint32_t value;
    CEOID expect;  // 0: nothing reached
    uint32_t index;
  } steps[] = {
      {kCedbSeekBeginning, 0, id[1], 0},
      {kCedbSeekCurrent, 2, id[3], 2},
      {kCedbSeekCurrent, static_cast<uint32_t>(-1), id[4], 1},
      {kCedbSeekCurrent, 0, id[4], 1},
      {kCedbSeekCurrent, 3, id[2], 4},
      {kCedbSeekCurrent, 1, 0, 0},  // past the end: stays on echo
      {kCedbSeekCurrent, static_cast<uint32_t>(-4), id[1], 0},
      {kCedbSeekCurrent, static_cast<uint32_t>(-1), 0, 0},
      {kCedbSeekBeginning, 4, id[2], 4},
      {kCedbSeekBeginning, 5, 0, 0},
      {kCedbSeekCeoid, id[0], id[0], 3},
      {kCedbSeekCeoid, other, 0, 0},  // a record of another database
      {kCedbSeekCeoid, db, 0, 0},     // a database, not a record
  };
  CEOID current = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message() << "kind " << s.kind << " value " << static_cast<int32_t>(s.value));
    EXPECT_EQ(store().CeSeekDatabase(h, s.kind, s.value, &index), s.expect);
    if (s.expect != 0) {
      EXPECT_EQ(index, s.index);
      current = s.expect;
    } else {
      EXPECT_EQ(store().GetLastError(), kErrorNoMoreItems);
    }
    // A move by 0 tells the current record without changing it. After a failed step it shows that
    // the handle still stands where the last good step left it.
    EXPECT_EQ(store().CeSeekDatabase(h, kCedbSeekCurrent, 0), current);
  }
  // An unsupported kind is a mistake by the caller and gets its own error, unlike a seek that
  // finds nothing.
  EXPECT_EQ(store().CeSeekDatabase(h, 0x4, 0), 0u);
  EXPECT_EQ(store().GetLastError(), kErrorInvalidParameter);
}

TEST_P(ObjectStoreContract, ValueSeekFindsTheFirstKeyAtOrAfterTheValueWithoutRegardToCase) {
  const CeHandle h = Open(Create(u"Sorted", &kFolded), kName);
  const CePropVal lacking = CePropVal::I4(kNumber, 1);
  store().CeWriteRecordProps(h, 0, {&lacking, 1});
  const CEOID bravo = AddName(h, u"Bravo");
  const CEOID charlie = AddName(h, u"charlie");
  // The nameless record sorts first but has no key to compare, so the empty string finds Bravo and
  // not that record. "bravo " is longer than "bravo" and so sorts after it, which gives charlie.
  // "charlie!" is past the last key and gives 0.
  struct Case {
    std::u16string_view value;
    CEOID expect;
  } cases[] = {{u"", bravo}, {u"BRAVO", bravo}, {u"bravo ", charlie}, {u"C", charlie}, {u"charlie!", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(store().CeSeekDatabase(h, kCedbSeekValueGreaterOrEqual, CePropVal::String(kName, c.value)), c.expect)
        << std::string(c.value.begin(), c.value.end());
  }
  // The value has to be of the property the handle is sorted by. A handle opened without a sort
  // property has no key to compare at all, so it refuses the seek below in the same way.
  EXPECT_EQ(store().CeSeekDatabase(h, kCedbSeekValueGreaterOrEqual, CePropVal::I4(kNumber, 0)), 0u);
  EXPECT_EQ(store().GetLastError(), kErrorInvalidParameter);
  const CeHandle unsorted = Open(Create(u"Plain"));
  EXPECT_EQ(store().CeSeekDatabase(unsorted, kCedbSeekValueGreaterOrEqual, CePropVal::String(kName, u"")), 0u);
  EXPECT_EQ(store().GetLastError(), kErrorInvalidParameter);
}

TEST_P(ObjectStoreContract, ReadGivesEveryPropertyInTheRecordsOrderOrTheOnesAskedFor) {
  const CeHandle h = Open(Create(u"Plain"));
  const uint8_t bytes[] = {0, 1, 2, 255};
  // The length 7 is given so that the zero in the middle is kept; without it the constructor would
  // stop after "abc" and the cut made by the store would go untested.
  const std::u16string withZero(u"abc\0def", 7);
  const CePropVal values[] = {CePropVal::Ui2(kSmall, 65535), CePropVal::String(kName, withZero),
                              CePropVal::Blob(kBytes, bytes), CePropVal::I4(kNumber, -5)};
  const CEOID id = store().CeWriteRecordProps(h, 0, values);
  ASSERT_EQ(store().CeSeekDatabase(h, kCedbSeekCeoid, id), id);

  PropBuffer all;
  uint16_t count = 0;
  // The properties come back as they were written, not sorted by identifier: kSmall has index 3
  // but stays in front of kName with index 0.
  ASSERT_EQ(store().CeReadRecordProps(h, 0, &count, {}, all), id);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(all.Props()[0].propid, kSmall);
  EXPECT_EQ(all.Props()[0].uiVal, 65535);
  EXPECT_EQ(all.Props()[1].lpwstr, u"abc");  // a string ends at its first zero
  EXPECT_EQ(std::vector<uint8_t>(all.Props()[2].blob.begin(), all.Props()[2].blob.end()),
            std::vector<uint8_t>(std::begin(bytes), std::end(bytes)));
  EXPECT_EQ(all.Props()[3].lVal, -5);

  // The answer follows the order of the request, not of the record. kText is missing from the
  // record, yet it still takes its place and counts, with a flag in place of a value, and the call
  // succeeds.
  const CEPROPID asked[] = {kNumber, kText};
  PropBuffer some;
  ASSERT_EQ(store().CeReadRecordProps(h, 0, &count, asked, some), id);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(some.Props()[0].lVal, -5);
  EXPECT_EQ(some.Props()[1].propid, kText);
  EXPECT_EQ(some.Props()[1].flags, kCedbPropNotFound);
}

TEST_P(ObjectStoreContract, ReadGrowsTheBufferOnlyWhenAllowed) {
  const CeHandle h = Open(Create(u"Plain"));
  const std::u16string longText(5000, u'n');
  const CePropVal v = CePropVal::String(kText, longText);
  const CEOID id = store().CeWriteRecordProps(h, 0, {&v, 1});
  ASSERT_EQ(store().CeSeekDatabase(h, kCedbSeekCeoid, id), id);

  PropBuffer buf(1024);
  // 7 is a marker: a read that fails must leave the count alone as well as the buffer size.
  uint16_t count = 7;
  EXPECT_EQ(store().CeReadRecordProps(h, 0, &count, {}, buf), 0u);
  EXPECT_EQ(store().GetLastError(), kErrorInsufficientBuffer);
  EXPECT_EQ(buf.size(), 1024u);
  EXPECT_EQ(count, 7);
  ASSERT_EQ(store().CeReadRecordProps(h, kCedbAllowRealloc, &count, {}, buf), id);
  // The buffer grows to the exact need, 16 bytes plus 5001 code units of two bytes, one unit more
  // than the text: 16 + 10002 = 10018.
  EXPECT_EQ(buf.size(), 16u + 2 * 5001);
  EXPECT_EQ(buf.Props()[0].lpwstr, longText);
}

TEST_P(ObjectStoreContract, ReadNeedsACurrentRecordThatStillExists) {
  const CeHandle h = Open(Create(u"Plain"));
  PropBuffer buf;
  uint16_t count = 0;
  // The handle has just been opened and nothing has been sought, so there is no current record.
  // Deleting the current record further down must end in the same error.
  EXPECT_EQ(store().CeReadRecordProps(h, 0, &count, {}, buf), 0u);
  EXPECT_EQ(store().GetLastError(), kErrorNoData);
  const CEOID id = AddName(h, u"x");
  ASSERT_EQ(store().CeSeekDatabase(h, kCedbSeekBeginning, 0), id);
  ASSERT_TRUE(store().CeDeleteRecord(h, id));
  EXPECT_EQ(store().CeReadRecordProps(h, 0, &count, {}, buf), 0u);
  EXPECT_EQ(store().GetLastError(), kErrorNoData);
}

TEST_P(ObjectStoreContract, UpdateReplacesNamedPropertiesKeepsTheOthersAndMovesTheRecordInOrder) {
  const CeHandle h = Open(Create(u"Sorted", &kFolded), kName);
  const CEOID a = AddName(h, u"a");
  AddName(h, u"m");
  const CePropVal first[] = {CePropVal::String(kText, u"text"), CePropVal::I4(kNumber, 1)};
  ASSERT_EQ(store().CeWriteRecordProps(h, a, first), a);
  // The number is replaced where it stands, the new name moves the record from before "m" to after
  // it, and kSmall is new to the record and goes to the end. The identifier list below checks this
  // order.
  const CePropVal second[] = {CePropVal::I4(kNumber, 2), CePropVal::String(kName, u"z"), CePropVal::Ui2(kSmall, 3)};
  ASSERT_EQ(store().CeWriteRecordProps(h, a, second), a);

  EXPECT_EQ(Walk(h), (std::vector<std::u16string>{u"m", u"z"}));
  ASSERT_EQ(store().CeSeekDatabase(h, kCedbSeekCeoid, a), a);
  PropBuffer buf;
  uint16_t count = 0;
  ASSERT_EQ(store().CeReadRecordProps(h, 0, &count, {}, buf), a);
  std::vector<CEPROPID> ids;
  for (const CePropVal& v : buf.Props()) ids.push_back(v.propid);
  EXPECT_EQ(ids, (std::vector<CEPROPID>{kName, kText, kNumber, kSmall}));
  EXPECT_EQ(buf.Props()[2].lVal, 2);
}

TEST_P(ObjectStoreContract, InvalidWritesStoreNothing) {
  const CeHandle h = Open(Create(u"Plain"));
  // This record exists, but not in the database that h is open on, so a write to it through h must
  // fail just as for an identifier nobody has.
  const CEOID elsewhere = AddName(Open(Create(u"Other")), u"x");
  const CePropVal dup[] = {CePropVal::I4(kNumber, 1), CePropVal::I4(kNumber, 2)};
  CePropVal flagged = CePropVal::I4(kNumber, 1);
  flagged.flags = kCedbPropNotFound;
  const CePropVal unknownType = CePropVal::Of(MakePropId(9, 64));
  struct Case {
    const char* what;
    CEOID oid;
    std::vector<CePropVal> values;
    uint32_t error;
  } cases[] = {
      {"duplicate identifiers", 0, {dup[0], dup[1]}, kErrorInvalidParameter},
      {"flags", 0, {flagged}, kErrorInvalidParameter},
      {"unknown type", 0, {unknownType}, kErrorInvalidParameter},
      {"record of another database", elsewhere, {dup[0]}, kErrorNoData},
      {"no such record", 424242, {dup[0]}, kErrorNoData},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(store().CeWriteRecordProps(h, c.oid, c.values), 0u) << c.what;
    EXPECT_EQ(store().GetLastError(), c.error) << c.what;
  }
  // New records were refused as well as updates, so a write that stored its record before checking
  // the values would show up here.
  EXPECT_TRUE(Walk(h).empty());
}

TEST_P(ObjectStoreContract, DeletingTheCurrentRecordLetsTheWalkGoOn) {
  const CeHandle h = Open(Create(u"Sorted", &kFolded), kName);
  AddName(h, u"a");
  const CEOID b = AddName(h, u"b");
  const CEOID c = AddName(h, u"c");
  ASSERT_EQ(store().CeSeekDatabase(h, kCedbSeekBeginning, 1), b);
  ASSERT_TRUE(store().CeDeleteRecord(h, b));
  // The handle still has to know where b stood. A move of one from there gives c; a handle that
  // had already slid on to c would find nothing more, and one that had lost its place could start
  // again at a.
  EXPECT_EQ(store().CeSeekDatabase(h, kCedbSeekCurrent, 1), c);
  EXPECT_FALSE(store().CeDeleteRecord(h, b));
  EXPECT_EQ(store().GetLastError(), kErrorNoData);
  EXPECT_EQ(Walk(h), (std::vector<std::u16string>{u"a", u"c"}));
}

TEST_P(ObjectStoreContract, DeletingADatabaseTakesItsRecordsAndItsHandlesFail) {
  const CEOID db = Create(u"Bookmarks");
  const CeHandle h = Open(db);
  const CEOID rec = AddName(h, u"x");
  // A record in another database, to show that the deletion takes no more than it should.
  const CEOID keep = AddName(Open(Create(u"Keep")), u"kept");

  ASSERT_TRUE(store().CeDeleteDatabase(db));
  CeOidInfo info;
  EXPECT_FALSE(store().CeOidGetInfo(rec, info));
  EXPECT_FALSE(store().CeOidGetInfo(db, info));
  EXPECT_TRUE(store().CeOidGetInfo(keep, info));
  EXPECT_EQ(store().CeSeekDatabase(h, kCedbSeekBeginning, 0), 0u);
  EXPECT_EQ(AddName(h, u"orphan"), 0u);
  EXPECT_EQ(store().GetLastError(), kErrorInvalidHandle);
  EXPECT_FALSE(store().CeDeleteDatabase(db));
  EXPECT_EQ(store().GetLastError(), kErrorFileNotFound);

  const CEOID again = Create(u"Bookmarks");
  // Using the name again gives a new identifier, so the old one cannot come to mean the new
  // database.
  EXPECT_NE(again, db);
  EXPECT_TRUE(Walk(Open(again)).empty());
}

TEST_P(ObjectStoreContract, ObjectInformationDescribesDatabasesAndRecords) {
  const CEOID db = Create(u"Annotations", &kFolded);
  const CeHandle h = Open(db, kName);
  const CEOID rec = AddName(h, u"a");
  AddName(h, u"b");
  CeOidInfo info;
  ASSERT_TRUE(store().CeOidGetInfo(db, info));
  EXPECT_EQ(info.type, CeObjectType::kDatabase);
  EXPECT_EQ(info.name, u"Annotations");
  EXPECT_EQ(info.numRecords, 2u);
  ASSERT_EQ(info.sortOrders.size(), 1u);
  EXPECT_EQ(info.sortOrders[0].propid, kName);
  // The plain number fixes the value of the two kFolded flags combined, so a change to either
  // constant that alters the sum fails here.
  EXPECT_EQ(info.sortOrders[0].flags, 6u);
  ASSERT_TRUE(store().CeOidGetInfo(rec, info));
  EXPECT_EQ(info.type, CeObjectType::kRecord);
  EXPECT_EQ(info.parent, db);
  EXPECT_FALSE(store().CeOidGetInfo(0, info));
}

TEST_P(ObjectStoreContract, ClosedHandlesAreRefused) {
  const CeHandle h = Open(Create(u"Plain"));
  // The second close must fail, and so must a write through the closed handle, with the same error
  // as for kInvalidHandle.
  ASSERT_TRUE(store().CeCloseHandle(h));
  EXPECT_FALSE(store().CeCloseHandle(h));
  EXPECT_EQ(store().GetLastError(), kErrorInvalidHandle);
  EXPECT_EQ(AddName(h, u"x"), 0u);
  EXPECT_EQ(store().GetLastError(), kErrorInvalidHandle);
  EXPECT_EQ(store().CeSeekDatabase(kInvalidHandle, kCedbSeekBeginning, 0), 0u);
  EXPECT_EQ(store().GetLastError(), kErrorInvalidHandle);
}

TEST_P(ObjectStoreContract, ATransactionKeepsAllOfItsWritesOrNone) {
  const CEOID db = Create(u"Notes", &kFolded);
  CeHandle h = Open(db, kName);
  const CEOID kept = AddName(h, u"kept");
  ASSERT_NE(kept, 0u);

  // Rolled back: a deleted record, a new one, a cleared and re-made
  // database all go back to how they were.
  ASSERT_TRUE(store().BeginTransaction());
  EXPECT_FALSE(store().BeginTransaction());  // not nested
  EXPECT_EQ(store().GetLastError(), kErrorInvalidParameter);
  ASSERT_NE(AddName(h, u"added"), 0u);
  ASSERT_TRUE(store().CeDeleteRecord(h, kept));
  EXPECT_EQ(Walk(h), (std::vector<std::u16string>{u"added"}));  // reads see the transaction's writes
  // Deleting the database and making it again under the same name inside the transaction tests
  // that the rollback brings back the old identifier as well as the old record; found is compared
  // with db for that.
  ASSERT_TRUE(store().CeDeleteDatabase(db));
  const CEOID remade = Create(u"Notes", &kFolded);
  const CeHandle inside = Open(remade, kName);
  ASSERT_NE(AddName(inside, u"new"), 0u);
  store().RollbackTransaction();
  // The rollback has undone the database this handle was opened on, so its result is not checked.
  // h is closed too and opened afresh, since its database was deleted and then restored.
  store().CeCloseHandle(inside);
  store().CeCloseHandle(h);
  CEOID found = 0;
  h = store().CeOpenDatabase(&found, u"Notes", kName);
  ASSERT_NE(h, kInvalidHandle);
  EXPECT_EQ(found, db);
  EXPECT_EQ(Walk(h), (std::vector<std::u16string>{u"kept"}));
  store().RollbackTransaction();  // none open: nothing happens
  // With no transaction open a commit reports failure, while the rollback above has no result to
  // give.
  EXPECT_FALSE(store().CommitTransaction());

  // Committed: every write stays, and the store goes on as before.
  ASSERT_TRUE(store().BeginTransaction());
  // Written as b before a, so the walk after the commit also shows that the sort order took in
  // both writes.
  ASSERT_NE(AddName(h, u"b"), 0u);
  ASSERT_NE(AddName(h, u"a"), 0u);
  ASSERT_TRUE(store().CommitTransaction());
  EXPECT_EQ(Walk(h), (std::vector<std::u16string>{u"a", u"b", u"kept"}));
  ASSERT_NE(AddName(h, u"c"), 0u);
  EXPECT_EQ(Walk(h), (std::vector<std::u16string>{u"a", u"b", u"c", u"kept"}));
}

INSTANTIATE_TEST_SUITE_P(Stores, ObjectStoreContract,
                         ::testing::Values(NamedFactory{"Memory", MakeMemory}, NamedFactory{"Sqlite", MakeSqlite}),
                         [](const auto& info) { return std::string(info.param.name); });

// A pseudo-random run of writes, deletes and seeks gives the same results
// on both stores.
TEST(ObjectStoreEquivalence, RandomRunsAgreeOnBothStores) {
  StoreUnderTest memory = MakeMemory(), sqlite = MakeSqlite();
  std::vector<std::string> logs[2];
  StoreUnderTest* stores[2] = {&memory, &sqlite};
  for (int s = 0; s < 2; ++s) {
    IObjectStore& st = *stores[s]->store;
    std::vector<std::string>& log = logs[s];
    // The same seed gives both stores the same draws. How the draws are used depends on earlier
    // results, through the size of made, so after a first difference the runs drift apart and
    // later log lines mean little.
    std::mt19937 rng(7);
    const SortOrderSpec order{kName, kCedbSortCaseInsensitive | kCedbSortUnknownFirst};
    CEOID dbs[2] = {st.CeCreateDatabase(u"Sorted", 0, {&order, 1}), st.CeCreateDatabase(u"Plain", 0, {})};
    CeHandle hs[2] = {st.CeOpenDatabase(&dbs[0], u"", kName), st.CeOpenDatabase(&dbs[1], u"", 0)};
    // The words include pairs that differ in case alone and an empty string, so equal keys, which
    // must fall back to creation order, come up often.
    const char16_t* words[] = {u"a", u"A", u"\u00E9", u"\u00C9t\u00E9", u"b", u"\u03C3", u"\u03A3", u""};
    std::vector<CEOID> made;
    for (int i = 0; i < 600; ++i) {
      const CeHandle h = hs[rng() % 2];
      // 0 writes a new record, 1 updates one, 2 deletes one, and 3 to 5 pick a kind of seek. While
      // made is empty a new record is written whatever the number, because the other branches may
      // pick from made and would divide by zero.
      const int op = static_cast<int>(rng() % 6);
      std::string line = std::to_string(op) + ":";
      if (op <= 1 || made.empty()) {
        std::vector<CePropVal> values;
        if (rng() % 5) values.push_back(CePropVal::String(kName, words[rng() % 8]));
        values.push_back(CePropVal::I4(kNumber, static_cast<int32_t>(rng() % 1000)));
        // made holds records of both databases and keeps deleted ones, so the target may be
        // missing or belong to the other database. Those refusals are wanted: their error codes go
        // into the log and must agree too.
        const CEOID target = (op == 1 && !made.empty()) ? made[rng() % made.size()] : 0;
        const CEOID got = st.CeWriteRecordProps(h, target, values);
        if (got && !target) made.push_back(got);
        line += std::to_string(got) + "/" + std::to_string(got ? 0 : st.GetLastError());
      } else if (op == 2) {
        line += std::to_string(st.CeDeleteRecord(h, made[rng() % made.size()]));
      } else {
        uint32_t index = 0;
        const uint32_t kinds[] = {kCedbSeekBeginning, kCedbSeekCurrent, kCedbSeekCeoid};
        const uint32_t kind = kinds[op - 3];
        // Positions run from -1 to 3. As the value is unsigned, -1 is one step back for a relative
        // seek but a position far past the end when counted from the beginning.
        const uint32_t value = kind == kCedbSeekCeoid ? made[rng() % made.size()]
                                                      : static_cast<uint32_t>(static_cast<int>(rng() % 5) - 1);
        const CEOID at = st.CeSeekDatabase(h, kind, value, &index);
        // A failed seek logs 0 for the index, so the stores are not compared on what they leave in
        // it then.
        line += std::to_string(at) + "@" + std::to_string(at ? index : 0);
        PropBuffer buf;
        uint16_t count = 0;
        if (at && st.CeReadRecordProps(h, 0, &count, {}, buf)) {
          // The number and the text length are logged whatever the type of the value. Texts are
          // compared by length alone, so "a" and "A" look the same in this part of the line.
          for (const CePropVal& v : buf.Props())
            line += " " + std::to_string(v.propid) + "=" + std::to_string(v.lVal) + std::to_string(v.lpwstr.size());
        }
      }
      log.push_back(line);
    }
  }
  ASSERT_EQ(logs[0].size(), logs[1].size());
  // Stops at the first line that differs, which is the step to look into.
  for (size_t i = 0; i < logs[0].size(); ++i) ASSERT_EQ(logs[0][i], logs[1][i]) << "step " << i;
}

}  // namespace
}  // namespace quorvel::platform
