/*
 * Keeps databases and records in two SQLite tables and answers walks from orders held in memory.
 * Lookups and writes run inside Guarded, which opens the file on first use and turns failures into
 * StoreError. A write to a database or record calls OrdersCurrent inside its transaction before
 * its first change, commits, calls AfterOwnWrite, and only then patches the loaded orders. Walks
 * go through FindListed, which picks an entry from an order, fetches its row and then checks that
 * the file has not changed meanwhile.
 */
#include "platform/object_store_sqlite.h"

#include <initializer_list>
#include <new>
#include <optional>
#include <utility>

namespace quorvel::platform {

// Objects: databases (db 0), records (db = their database) and at most one
// tombstone (db -1). skey is a record's sort key (NULL in a database
// without a sort order). A new object takes the largest identifier plus
// one; deleting the object with the largest identifier leaves a tombstone
// in its place, so no identifier is handed out twice.
//
// There is no index on the sort key: each store keeps the order of the
// databases it walks in memory (RecordOrder), loaded on first use and
// dropped whenever the file has changed other than by this store's own
// writes (the pager's data version, checked after each read), so a write
// touches one table page, as a plain insert does.
namespace {

// A database has a row in ce_object as well as in ce_database, under the same identifier, so
// databases and records share one sequence. IF NOT EXISTS matters when another store creates the
// tables between the check in Db and this script.
const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS ce_object("
    "  oid INTEGER PRIMARY KEY,"
    "  db INTEGER NOT NULL,"
    "  skey BLOB,"
    "  props BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS ce_database("
    "  oid INTEGER PRIMARY KEY,"
    "  name BLOB NOT NULL,"      // UTF-16LE
    "  name_key BLOB NOT NULL UNIQUE,"
    "  type INTEGER NOT NULL,"
    "  sort_prop INTEGER,"       // NULL: no sort order
    "  sort_flags INTEGER NOT NULL);";

// Indexed by Query, so the entries must stay in the order of that enum; the static_assert in the
// constructor compares only the number of entries. The condition db > 0 in kFindRecord keeps
// database rows (0) and the tombstone (-1) from being taken for records.
const char* const kQueries[] = {
    // kFindDb
    "SELECT oid, name, type, sort_prop, sort_flags FROM ce_database WHERE oid = ?1",
    // kFindDbByName
    "SELECT oid, name, type, sort_prop, sort_flags FROM ce_database WHERE name_key = ?1",
    // kInsertObject
    "INSERT INTO ce_object(db, skey, props) VALUES(?1, ?2, ?3)",
    // kInsertTombstone
    "INSERT INTO ce_object(oid, db, skey, props) VALUES(?1, -1, NULL, X'')",
    // kInsertDb
    "INSERT INTO ce_database(oid, name, name_key, type, sort_prop, sort_flags) VALUES(?1, ?2, ?3, ?4, ?5, ?6)",
    // kDeleteDbRecords
    "DELETE FROM ce_object WHERE db = ?1",
    // kDeleteObject
    "DELETE FROM ce_object WHERE oid = ?1",
    // kDeleteTombstones
    "DELETE FROM ce_object WHERE db = -1",
    // kMaxOid
    "SELECT max(oid) FROM ce_object",
    // kDeleteDb
    "DELETE FROM ce_database WHERE oid = ?1",
    // kCount
    "SELECT count(*) FROM ce_object WHERE db = ?1",
    // kFindRecord
    "SELECT oid, db, skey, props FROM ce_object WHERE oid = ?1 AND db > 0",
    // kLoadOrder
    "SELECT oid, skey FROM ce_object WHERE db = ?1",
    // kUpdate
    "UPDATE ce_object SET skey = ?2, props = ?3 WHERE oid = ?1",
    // kPing: any read, to learn the file's data version
    "SELECT count(*) FROM ce_database WHERE oid = 0",
    // kSchemaPresent
    "SELECT count(*) FROM sqlite_master WHERE name IN ('ce_object', 'ce_database')",
};

// Anything not listed becomes kErrorGenFailure. A constraint failure reads as "already exists"
// because name_key is UNIQUE.
uint32_t ErrorOf(int sqliteCode) {
  switch (sqliteCode) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return kErrorSharingViolation;
    case SQLITE_FULL:
      return kErrorDiskFull;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return kErrorWriteProtect;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
    case SQLITE_MISMATCH:
      return kErrorFileCorrupt;
    case SQLITE_CONSTRAINT:
      return kErrorAlreadyExists;
    case SQLITE_NOMEM:
    case SQLITE_TOOBIG:
      return kErrorInsufficientBuffer;
    default:
      return kErrorGenFailure;
  }
}

// Writes byte by byte, so the stored form does not depend on the machine's byte order: 0x0141
// becomes 41 01.
std::string Utf16Bytes(std::u16string_view s) {
  std::string out;
  out.reserve(s.size() * 2);
  for (char16_t c : s) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

std::u16string FromUtf16Bytes(std::string_view b) {
  std::u16string out;
  out.reserve(b.size() / 2);
  // An odd last byte is dropped. The casts to uint8_t stop a byte such as 0xE9 from being
  // sign-extended into the high half of the unit.
  for (size_t i = 0; i + 1 < b.size(); i += 2)
    out.push_back(static_cast<char16_t>(static_cast<uint8_t>(b[i]) | static_cast<uint8_t>(b[i + 1]) << 8));
  return out;
}

// Resets a statement when the use ends, so no read stays open.
class Use {
 public:
  explicit Use(Statement& s) : s_(s) {}
  // Statements are cached and used again, and SQLite refuses new bindings on one that is still
  // being stepped.
  ~Use() { s_.Reset(); }
  Statement& operator*() { return s_; }
  sqlite3_stmt* get() { return s_.get(); }
  bool Step() { return s_.Step(); }

 private:
  Statement& s_;
};

// SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because callers pass
// temporaries such as the result of Utf16Bytes.
void BindBlob(sqlite3_stmt* st, int i, std::string_view b) {
  // A zero-length blob is still a blob (not NULL).
  sqlite3_bind_blob(st, i, b.empty() ? "" : b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

// A blob column, refusing one too large to be ours.
std::string ColumnBlob(sqlite3_stmt* st, int i) {
  const int n = sqlite3_column_bytes(st, i);
  if (n < 0 || static_cast<size_t>(n) > kMaxRecordBytes) throw StoreError(kErrorFileCorrupt);
  const void* p = sqlite3_column_blob(st, i);
  // SQLite gives a null pointer for NULL and for a zero-length blob. Both become an empty string,
  // so a record without a sort key reads back with an empty key.
  return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

// SQLite row identifiers have 64 bits and CEOID has 32, so this must hold before a new identifier
// is narrowed.
bool ValidOid(sqlite3_int64 v) { return v > 0 && v <= 0xFFFFFFFF; }

}  // namespace

enum SqliteObjectStore::Query : int {
  kFindDb,
  kFindDbByName,
  kInsertObject,
  kInsertTombstone,
  kInsertDb,
  kDeleteDbRecords,
  kDeleteObject,
  kDeleteTombstones,
  kMaxOid,
  kDeleteDb,
  kCount,
  kFindRecord,
  kLoadOrder,
  kUpdate,
  kPing,
  kSchemaPresent,
  kQueryCount
};

SqliteObjectStore::SqliteObjectStore(std::string path, int busyTimeoutMs)
    : path_(std::move(path)), busyTimeoutMs_(busyTimeoutMs) {
  static_assert(sizeof(kQueries) / sizeof(kQueries[0]) == kQueryCount);
  static_assert(sizeof(statements_) / sizeof(statements_[0]) >= kQueryCount);
}

// Works on the caller's connection without owning it, so that connection must outlive this store.
SqliteObjectStore::SqliteObjectStore(SystemDb& db) : path_(db.Path()), db_(&db) {}

// Statements have to be finalised before their connection closes, and destroying owned_ may close
// it.
SqliteObjectStore::~SqliteObjectStore() {
  for (auto& s : statements_) s.reset();
}

SystemDb& SqliteObjectStore::Db() {
  if (db_ == nullptr) {
    owned_ = std::make_unique<SystemDb>(path_, busyTimeoutMs_);
    db_ = owned_.get();
    // Set only on a connection this store opened itself; 268435456 bytes are 256 MiB.
    db_->Exec("PRAGMA mmap_size = 268435456");
  }
  // The tables are looked for first, so a file that has both is opened without starting a
  // transaction. The flag is set last: if creating them fails, the next call tries again.
  if (!schemaReady_) {
    int present = 0;
    {
      Use q(Prepared(kSchemaPresent));
      if (q.Step()) present = sqlite3_column_int(q.get(), 0);
    }
    if (present != 2) {
      Transaction t(*db_);
      db_->Exec(kSchema);
      t.Commit();
    }
    schemaReady_ = true;
  }
  return *db_;
}

// Prepared on first use, because a statement naming a table that does not exist yet cannot be
// prepared. Db therefore runs kSchemaPresent, which reads only sqlite_master, before the others.
// Needs db_ to be set.
Statement& SqliteObjectStore::Prepared(Query q) {
  auto& slot = statements_[q];
  if (!slot) slot = std::make_unique<Statement>(*db_, kQueries[q]);
  return *slot;
}

// Runs f with the file open and the schema in place. On a failure the orders are dropped, since f
// may have stopped between a write and the matching change to an order; they are loaded again when
// next needed. SQLite's own text is kept in lastMessage_ for a SystemDbError and cleared
// otherwise. The result is held in a variable, so f must return a value; callers with nothing to
// return give 0.
template <typename F>
auto SqliteObjectStore::Guarded(F&& f) -> decltype(f()) {
  try {
    Db();
    // SQLite ends a transaction itself on some failures (a full disk, an
    // I/O error): what follows must not run outside it.
    if (transactionOpen_ && sqlite3_get_autocommit(db_->Handle()) != 0) throw StoreError(kErrorGenFailure);
    auto result = f();
    lastMessage_.clear();
    return result;
  } catch (const SystemDbError& e) {
    lastMessage_ = e.what();
    ForgetOrders();
    throw StoreError(ErrorOf(e.code()));
  } catch (const StoreError&) {
    lastMessage_.clear();
    ForgetOrders();
    throw;
  } catch (const std::bad_alloc&) {
    lastMessage_.clear();
    ForgetOrders();
    throw StoreError(kErrorInsufficientBuffer);
  }
}

namespace {

// The column numbers follow the select lists of kFindDb and kFindDbByName, which must stay alike.
void ReadDatabaseRow(sqlite3_stmt* st, ObjectStoreBase::DatabaseRow& out) {
  out.oid = static_cast<CEOID>(sqlite3_column_int64(st, 0));
  out.name = FromUtf16Bytes(ColumnBlob(st, 1));
  out.type = static_cast<uint32_t>(sqlite3_column_int64(st, 2));
  out.sorted = sqlite3_column_type(st, 3) != SQLITE_NULL;
  out.sort.propid = out.sorted ? static_cast<CEPROPID>(sqlite3_column_int64(st, 3)) : 0;
  out.sort.flags = static_cast<uint32_t>(sqlite3_column_int64(st, 4));
}

bool NextDatabaseRow(Use& q, ObjectStoreBase::DatabaseRow& out) {
  if (!q.Step()) return false;
  ReadDatabaseRow(q.get(), out);
  return true;
}

// Columns oid, db, skey, props.
void ReadRecordRow(sqlite3_stmt* st, ObjectStoreBase::RecordRow& out) {
  out.oid = static_cast<CEOID>(sqlite3_column_int64(st, 0));
  out.db = static_cast<CEOID>(sqlite3_column_int64(st, 1));
  out.key = ColumnBlob(st, 2);
  out.props = ColumnBlob(st, 3);
}

}  // namespace

bool SqliteObjectStore::FindDatabase(CEOID oid, DatabaseRow& out) {
  return Guarded([&] {
    Use q(Prepared(kFindDb));
    sqlite3_bind_int64(q.get(), 1, oid);
    return NextDatabaseRow(q, out);
  });
}

bool SqliteObjectStore::FindDatabaseByName(const std::u16string& nameKey, DatabaseRow& out) {
  return Guarded([&] {
    Use q(Prepared(kFindDbByName));
    BindBlob(q.get(), 1, Utf16Bytes(nameKey));
    return NextDatabaseRow(q, out);
  });
}

CEOID SqliteObjectStore::InsertDatabase(const DatabaseRow& row, const std::u16string& nameKey) {
  return Guarded([&] {
    Transaction t(*db_);
    {
      Use q(Prepared(kFindDbByName));
      BindBlob(q.get(), 1, Utf16Bytes(nameKey));
      if (q.Step()) throw StoreError(kErrorAlreadyExists);
    }
    // Must come after a read and before the first change. It drops orders made old by another
    // connection's write; without it, AfterOwnWrite would record a version that covers that write
    // too, and the old orders would pass as current.
    OrdersCurrent();
    {
      Use q(Prepared(kInsertObject));
      // The value 0 in db marks the row as a database. The row is inserted first because it
      // supplies the identifier.
      sqlite3_bind_int64(q.get(), 1, 0);
      sqlite3_bind_null(q.get(), 2);
      BindBlob(q.get(), 3, {});
      q.Step();
    }
    // Read before the insert into ce_database, which would replace the value. With 0xFFFFFFFF as
    // the largest identifier the new row gets 0x100000000, and the throw comes before the commit.
    const sqlite3_int64 oid = sqlite3_last_insert_rowid(db_->Handle());
    if (!ValidOid(oid)) throw StoreError(kErrorDiskFull);
    {
      Use q(Prepared(kInsertDb));
      sqlite3_bind_int64(q.get(), 1, oid);
      BindBlob(q.get(), 2, Utf16Bytes(row.name));
      BindBlob(q.get(), 3, Utf16Bytes(nameKey));
      sqlite3_bind_int64(q.get(), 4, row.type);
      if (row.sorted)
        sqlite3_bind_int64(q.get(), 5, row.sort.propid);
      else
        sqlite3_bind_null(q.get(), 5);
      sqlite3_bind_int64(q.get(), 6, row.sorted ? row.sort.flags : 0);
      q.Step();
    }
    t.Commit();
    AfterOwnWrite();
    return static_cast<CEOID>(oid);
  });
}

bool SqliteObjectStore::RemoveDatabase(CEOID oid) {
  return Guarded([&] {
    Transaction t(*db_);
    {
      // This lookup also guards the deletions below: an oid of 0 would make kDeleteDbRecords match
      // the row of each database.
      Use q(Prepared(kFindDb));
      sqlite3_bind_int64(q.get(), 1, oid);
      if (!q.Step()) return false;
    }
    OrdersCurrent();
    // The same number is bound to each statement: as db for the records, as oid for the database's
    // two rows.
    DeleteKeepingLargestId({kDeleteDbRecords, kDeleteObject, kDeleteDb}, oid);
    t.Commit();
    AfterOwnWrite();
    orders_.erase(oid);
    return true;
  });
}

uint32_t SqliteObjectStore::CountRecords(CEOID db) {
  return Guarded([&] {
    Use q(Prepared(kCount));
    sqlite3_bind_int64(q.get(), 1, db);
    return q.Step() ? static_cast<uint32_t>(sqlite3_column_int64(q.get(), 0)) : 0u;
  });
}

bool SqliteObjectStore::FindRecord(CEOID oid, RecordRow& out) {
  return Guarded([&] {
    Use q(Prepared(kFindRecord));
    sqlite3_bind_int64(q.get(), 1, oid);
    if (!q.Step()) return false;
    ReadRecordRow(q.get(), out);
    return true;
  });
}

void SqliteObjectStore::ForgetOrders() {
  orders_.clear();
  haveVersion_ = false;
}

// The store's own commit moves the version too, so the new one is recorded to keep the loaded
// orders in use. Right only after a commit whose transaction called OrdersCurrent.
void SqliteObjectStore::AfterOwnWrite() {
  knownVersion_ = FileDataVersion();
  haveVersion_ = true;
}

uint32_t SqliteObjectStore::FileDataVersion() {
  unsigned version = 0;
  sqlite3_file_control(db_->Handle(), "main", SQLITE_FCNTL_DATA_VERSION, &version);
  return version;
}

// Compares the version last seen with the present one. If 7 is known and 9 is found, the orders
// are dropped, 9 is recorded and the result is false; a second call then returns true. After
// false, references from OrdersOf are no longer valid.
bool SqliteObjectStore::OrdersCurrent() {
  const uint32_t version = FileDataVersion();
  if (haveVersion_ && version == knownVersion_) return true;
  orders_.clear();
  knownVersion_ = version;
  haveVersion_ = true;
  return false;
}

// Returns the loaded orders or reads them from the file. byKey is filled only when sorted is true.
// The reference holds until orders_ is cleared or this database's entry is erased.
SqliteObjectStore::Orders& SqliteObjectStore::OrdersOf(CEOID db, bool sorted) {
  auto it = orders_.find(db);
  if (it != orders_.end()) return it->second;
  Orders orders;
  {
    Use q(Prepared(kLoadOrder));
    sqlite3_bind_int64(q.get(), 1, db);
    while (q.Step()) {
      const CEOID oid = static_cast<CEOID>(sqlite3_column_int64(q.get(), 0));
      orders.byOid.Insert(std::string(), oid);
      if (sorted) orders.byKey.Insert(ColumnBlob(q.get(), 1), oid);
    }
  }
  OrdersCurrent();  // the others may be older than this one: then they go
  // Added after the check, which may clear orders_ and would take this fresh order with it.
  return orders_.emplace(db, std::move(orders)).first->second;
}

// The entry comes from memory and may be out of date, so the row must still belong to db and, in a
// walk by key, still have the entry's key.
bool SqliteObjectStore::FetchListed(CEOID db, const RecordOrder::Entry& entry, bool byKey, RecordRow& out) {
  Use q(Prepared(kFindRecord));
  sqlite3_bind_int64(q.get(), 1, entry.second);
  if (!q.Step()) return false;
  ReadRecordRow(q.get(), out);
  return out.db == db && (!byKey || out.key == entry.first);
}

// The version is only brought up to date by reading the file, so a lookup that fetched no row
// needs this before OrdersCurrent.
void SqliteObjectStore::Ping() {
  Use q(Prepared(kPing));
  q.Step();
}

template <typename Lookup>
bool SqliteObjectStore::FindListed(CEOID db, bool sorted, bool byKey, Lookup find, RecordRow& out) {
  // An answer counts only when the file did not change since the order was
  // read; otherwise the order is read again (a few times at most).
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Suppose the order lists record 7, which another process has deleted: the fetch fails,
    // OrdersCurrent sees a new version and drops the orders, and the next round loads them without
    // 7.
    const Orders& orders = OrdersOf(db, sorted);
    const RecordOrder::Entry* e = find(byKey ? orders.byKey : orders.byOid);
    bool found = false;
    if (e != nullptr)
      found = FetchListed(db, *e, byKey, out);
    else
      Ping();
    // With the file unchanged, not found is a true answer as well.
    if (OrdersCurrent()) return found;
  }
  return false;
}

bool SqliteObjectStore::StepRecord(const Walk& walk, const RecordRow* from, bool forward, uint32_t skip,
                                   RecordRow& out) {
  return Guarded([&] {
    RecordOrder::Entry at;
    if (from) at = {walk.byKey ? from->key : std::string(), from->oid};
    return FindListed(
        walk.db, walk.dbSorted, walk.byKey,
        [&](const RecordOrder& order) { return order.Step(from ? &at : nullptr, forward, skip); }, out);
  });
}

// Expects a database with a sort order, as it searches byKey.
bool SqliteObjectStore::FirstRecordInRange(CEOID db, const std::string& low, std::string_view high,
                                           RecordRow& out) {
  return Guarded([&] {
    return FindListed(
        db, true, true, [&](const RecordOrder& order) { return order.FirstInRange(low, high); }, out);
  });
}

uint32_t SqliteObjectStore::RankOf(const Walk& walk, const RecordRow& at) {
  return Guarded([&] {
    uint32_t rank = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
      const Orders& orders = OrdersOf(walk.db, walk.dbSorted);
      // Computed from memory alone, hence the Ping before the check. If the file changes during
      // each attempt, the last rank is returned.
      rank = walk.byKey ? orders.byKey.Rank({at.key, at.oid}) : orders.byOid.Rank({std::string(), at.oid});
      Ping();
      if (OrdersCurrent()) break;
    }
    return rank;
  });
}

std::optional<sqlite3_int64> SqliteObjectStore::MaxObjectId() {
  Use q(Prepared(kMaxOid));
  // max() over an empty table still gives one row, holding NULL.
  if (!q.Step() || sqlite3_column_type(q.get(), 0) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_int64(q.get(), 0);
}

// Runs inside the caller's transaction. The largest identifier is read first, with any tombstone
// counted, and restored at the end if it was lost. With objects 3 and 5 and a tombstone 9,
// deleting 5 leaves 3 as the largest, so 9 is inserted again and the next object gets 10. With 3
// and 5 alone, deleting 3 leaves 5 and needs no tombstone.
void SqliteObjectStore::DeleteKeepingLargestId(std::initializer_list<Query> deletions, CEOID oid) {
  const std::optional<sqlite3_int64> largest = MaxObjectId();
  {
    Use q(Prepared(kDeleteTombstones));
    q.Step();
  }
  for (Query query : deletions) {
    Use q(Prepared(query));
    sqlite3_bind_int64(q.get(), 1, oid);
    q.Step();
  }
  if (!largest) return;
  const std::optional<sqlite3_int64> now = MaxObjectId();
  // An empty now means that no object is left, and the tombstone is still needed.
  if (now && *now >= *largest) return;
  Use q(Prepared(kInsertTombstone));
  sqlite3_bind_int64(q.get(), 1, *largest);
  q.Step();
}

// An oid of 0 adds a record; another value updates that record, which must belong to db.
CEOID SqliteObjectStore::PutRecord(CEOID db, CEOID oid, std::span<const CePropVal> values) {
  return Guarded([&] {
    Transaction t(*db_);
    DatabaseRow dbRow;
    {
      Use q(Prepared(kFindDb));
      sqlite3_bind_int64(q.get(), 1, db);
      if (!q.Step()) throw StoreError(kErrorInvalidHandle);
      ReadDatabaseRow(q.get(), dbRow);
    }
    OrdersCurrent();  // the orders must hold the file as this transaction sees it
    RecordRow old;
    if (oid != 0) {
      Use q(Prepared(kFindRecord));
      sqlite3_bind_int64(q.get(), 1, oid);
      if (!q.Step()) throw StoreError(kErrorNoData);
      ReadRecordRow(q.get(), old);
      if (old.db != db) throw StoreError(kErrorNoData);
    }
    // For a new record old.props is empty, so the result holds just the given values.
    const std::string props = MergeProps(old.props, values);
    const std::string key = dbRow.sorted ? SortKeyOf(dbRow.sort, props) : std::string();
    {
      Use q(Prepared(oid == 0 ? kInsertObject : kUpdate));
      // Both statements take the sort key as ?2 and the properties as ?3, but ?1 is the database
      // in the insert and the record in the update.
      sqlite3_bind_int64(q.get(), 1, oid == 0 ? db : oid);
      if (dbRow.sorted)
        BindBlob(q.get(), 2, key);
      else
        sqlite3_bind_null(q.get(), 2);
      BindBlob(q.get(), 3, props);
      q.Step();
    }
    CEOID written = oid;
    if (oid == 0) {
      const sqlite3_int64 id = sqlite3_last_insert_rowid(db_->Handle());
      if (!ValidOid(id)) throw StoreError(kErrorDiskFull);
      written = static_cast<CEOID>(id);
    }
    t.Commit();
    AfterOwnWrite();
    // Only orders already loaded are patched; others will read this write from the file. An update
    // leaves byOid alone, since the identifier stays, but moves the byKey entry from the old key
    // to the new one.
    if (auto it = orders_.find(db); it != orders_.end()) {
      if (oid == 0) it->second.byOid.Insert(std::string(), written);
      if (dbRow.sorted) {
        if (oid != 0) it->second.byKey.Erase(old.key, oid);
        it->second.byKey.Insert(key, written);
      }
    }
    return written;
  });
}

bool SqliteObjectStore::RemoveRecord(CEOID db, CEOID oid) {
  return Guarded([&] {
    Transaction t(*db_);
    RecordRow old;
    {
      Use q(Prepared(kFindRecord));
      sqlite3_bind_int64(q.get(), 1, oid);
      if (!q.Step()) return false;
      // Read before the deletion because old.key is needed afterwards to find the entry in byKey.
      ReadRecordRow(q.get(), old);
      if (old.db != db) return false;
    }
    OrdersCurrent();
    DeleteKeepingLargestId({kDeleteObject}, oid);
    t.Commit();
    AfterOwnWrite();
    if (auto it = orders_.find(db); it != orders_.end()) {
      it->second.byOid.Erase(std::string(), oid);
      it->second.byKey.Erase(old.key, oid);
    }
    return true;
  });
}

void SqliteObjectStore::StartTransaction() {
  Guarded([&] {
    // IMMEDIATE takes the write lock now, so a file locked by another writer fails here and not at
    // a later write.
    db_->Exec("BEGIN IMMEDIATE");
    transactionOpen_ = true;
    return 0;
  });
}

void SqliteObjectStore::FinishTransaction() {
  try {
    Guarded([&] {
      db_->Exec("COMMIT");
      // Cleared only once COMMIT has succeeded. A failed one may leave the transaction open, and
      // the handler below then rolls it back and passes on the first error.
      transactionOpen_ = false;
      // COMMIT moves the data version, so it is recorded again to keep orders patched during the
      // transaction.
      AfterOwnWrite();
      return 0;
    });
  } catch (const StoreError&) {
    UndoTransaction();
    throw;
  }
}

void SqliteObjectStore::UndoTransaction() noexcept {
  transactionOpen_ = false;
  // Outside a transaction ROLLBACK would be an error, and SQLite may have ended this one itself.
  // Calling sqlite3_exec directly, with its result ignored, keeps lastMessage_ and throws nothing.
  if (db_ != nullptr && sqlite3_get_autocommit(db_->Handle()) == 0)
    sqlite3_exec(db_->Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
  // The orders may include writes that have just been undone.
  ForgetOrders();
}

}  // namespace quorvel::platform
