#include "platform/object_store_sqlite.h"

#include <new>
#include <utility>

namespace quorvel::platform {

// Objects: databases (db 0) and records (db = their database). oid never
// repeats (AUTOINCREMENT). skey is the record's sort key, NULL in a
// database without a sort order; the index keeps each database's records
// in key order, and those of an unsorted database in identifier order.
namespace {

const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS ce_object("
    "  oid INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  db INTEGER NOT NULL,"
    "  skey BLOB,"
    "  props BLOB NOT NULL);"
    "CREATE INDEX IF NOT EXISTS ce_object_order ON ce_object(db, skey);"
    "CREATE TABLE IF NOT EXISTS ce_database("
    "  oid INTEGER PRIMARY KEY,"
    "  name BLOB NOT NULL,"      // UTF-16LE
    "  name_key BLOB NOT NULL UNIQUE,"
    "  type INTEGER NOT NULL,"
    "  sort_prop INTEGER,"       // NULL: no sort order
    "  sort_flags INTEGER NOT NULL);";

const char* const kQueries[] = {
    // kFindDb
    "SELECT oid, name, type, sort_prop, sort_flags FROM ce_database WHERE oid = ?1",
    // kFindDbByName
    "SELECT oid, name, type, sort_prop, sort_flags FROM ce_database WHERE name_key = ?1",
    // kInsertObject
    "INSERT INTO ce_object(db, skey, props) VALUES(?1, ?2, ?3)",
    // kInsertDb
    "INSERT INTO ce_database(oid, name, name_key, type, sort_prop, sort_flags) VALUES(?1, ?2, ?3, ?4, ?5, ?6)",
    // kDeleteDbRecords
    "DELETE FROM ce_object WHERE db = ?1",
    // kDeleteObject
    "DELETE FROM ce_object WHERE oid = ?1",
    // kDeleteDb
    "DELETE FROM ce_database WHERE oid = ?1",
    // kCount
    "SELECT count(*) FROM ce_object WHERE db = ?1",
    // kFindRecord
    "SELECT oid, db, skey, props FROM ce_object WHERE oid = ?1 AND db <> 0",
    // kKeyFirst
    "SELECT oid, db, skey, props FROM ce_object WHERE db = ?1 AND skey IS NOT NULL"
    " ORDER BY skey, oid LIMIT 1 OFFSET ?4",
    // kKeyForward
    "SELECT oid, db, skey, props FROM ce_object WHERE db = ?1 AND skey IS NOT NULL AND (skey, oid) > (?2, ?3)"
    " ORDER BY skey, oid LIMIT 1 OFFSET ?4",
    // kKeyBack
    "SELECT oid, db, skey, props FROM ce_object WHERE db = ?1 AND skey IS NOT NULL AND (skey, oid) < (?2, ?3)"
    " ORDER BY skey DESC, oid DESC LIMIT 1 OFFSET ?4",
    // kOidForward (unsorted database)
    "SELECT oid, db, skey, props FROM ce_object WHERE db = ?1 AND skey IS NULL AND oid > ?3"
    " ORDER BY oid LIMIT 1 OFFSET ?4",
    // kOidBack (unsorted database)
    "SELECT oid, db, skey, props FROM ce_object WHERE db = ?1 AND skey IS NULL AND oid < ?3"
    " ORDER BY oid DESC LIMIT 1 OFFSET ?4",
    // kSortedOidForward (a sorted database walked in identifier order)
    "SELECT oid, db, skey, props FROM ce_object NOT INDEXED WHERE oid > ?3 AND db = ?1"
    " ORDER BY oid LIMIT 1 OFFSET ?4",
    // kSortedOidBack
    "SELECT oid, db, skey, props FROM ce_object NOT INDEXED WHERE oid < ?3 AND db = ?1"
    " ORDER BY oid DESC LIMIT 1 OFFSET ?4",
    // kRange
    "SELECT oid, db, skey, props FROM ce_object WHERE db = ?1 AND skey >= ?2 AND skey < ?3"
    " ORDER BY skey, oid LIMIT 1",
    // kRankKey
    "SELECT count(*) FROM ce_object WHERE db = ?1 AND skey IS NOT NULL AND (skey, oid) < (?2, ?3)",
    // kRankOid
    "SELECT count(*) FROM ce_object WHERE db = ?1 AND oid < ?3",
    // kUpdate
    "UPDATE ce_object SET skey = ?2, props = ?3 WHERE oid = ?1",
    // kSchemaPresent
    "SELECT count(*) FROM sqlite_master WHERE name IN ('ce_object', 'ce_object_order', 'ce_database')",
};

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
  for (size_t i = 0; i + 1 < b.size(); i += 2)
    out.push_back(static_cast<char16_t>(static_cast<uint8_t>(b[i]) | static_cast<uint8_t>(b[i + 1]) << 8));
  return out;
}

// Resets a statement when the use ends, so no read stays open.
class Use {
 public:
  explicit Use(Statement& s) : s_(s) {}
  ~Use() { s_.Reset(); }
  Statement& operator*() { return s_; }
  sqlite3_stmt* get() { return s_.get(); }
  bool Step() { return s_.Step(); }

 private:
  Statement& s_;
};

void BindBlob(sqlite3_stmt* st, int i, std::string_view b) {
  // A zero-length blob is still a blob (not NULL).
  sqlite3_bind_blob(st, i, b.empty() ? "" : b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

// A blob column, refusing one too large to be ours.
std::string ColumnBlob(sqlite3_stmt* st, int i) {
  const int n = sqlite3_column_bytes(st, i);
  if (n < 0 || static_cast<size_t>(n) > kMaxRecordBytes) throw StoreError{kErrorFileCorrupt};
  const void* p = sqlite3_column_blob(st, i);
  return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

bool ValidOid(sqlite3_int64 v) { return v > 0 && v <= 0xFFFFFFFF; }

}  // namespace

enum SqliteObjectStore::Query : int {
  kFindDb,
  kFindDbByName,
  kInsertObject,
  kInsertDb,
  kDeleteDbRecords,
  kDeleteObject,
  kDeleteDb,
  kCount,
  kFindRecord,
  kKeyFirst,
  kKeyForward,
  kKeyBack,
  kOidForward,
  kOidBack,
  kSortedOidForward,
  kSortedOidBack,
  kRange,
  kRankKey,
  kRankOid,
  kUpdate,
  kSchemaPresent,
  kQueryCount
};

SqliteObjectStore::SqliteObjectStore(std::string path, int busyTimeoutMs)
    : path_(std::move(path)), busyTimeoutMs_(busyTimeoutMs) {
  static_assert(sizeof(kQueries) / sizeof(kQueries[0]) == kQueryCount);
  static_assert(sizeof(statements_) / sizeof(statements_[0]) >= kQueryCount);
}

SqliteObjectStore::SqliteObjectStore(SystemDb& db) : path_(db.path()), db_(&db) {}

SqliteObjectStore::~SqliteObjectStore() {
  for (auto& s : statements_) s.reset();
}

SystemDb& SqliteObjectStore::Db() {
  if (db_ == nullptr) {
    owned_ = std::make_unique<SystemDb>(path_, busyTimeoutMs_);
    db_ = owned_.get();
  }
  if (!schemaReady_) {
    int present = 0;
    {
      Use q(Prepared(kSchemaPresent));
      if (q.Step()) present = sqlite3_column_int(q.get(), 0);
    }
    if (present != 3) {
      Transaction t(*db_);
      db_->Exec(kSchema);
      t.Commit();
    }
    schemaReady_ = true;
  }
  return *db_;
}

Statement& SqliteObjectStore::Prepared(Query q) {
  auto& slot = statements_[q];
  if (!slot) slot = std::make_unique<Statement>(*db_, kQueries[q]);
  return *slot;
}

template <typename F>
auto SqliteObjectStore::Guarded(F&& f) -> decltype(f()) {
  try {
    Db();
    auto result = f();
    lastMessage_.clear();
    return result;
  } catch (const SystemDbError& e) {
    lastMessage_ = e.what();
    throw StoreError{ErrorOf(e.code())};
  } catch (const StoreError&) {
    lastMessage_.clear();
    throw;
  } catch (const std::bad_alloc&) {
    lastMessage_.clear();
    throw StoreError{kErrorInsufficientBuffer};
  }
}

namespace {

void ReadDatabaseRow(sqlite3_stmt* st, ObjectStoreBase::DatabaseRow& out) {
  out.oid = static_cast<CEOID>(sqlite3_column_int64(st, 0));
  out.name = FromUtf16Bytes(ColumnBlob(st, 1));
  out.type = static_cast<uint32_t>(sqlite3_column_int64(st, 2));
  out.sorted = sqlite3_column_type(st, 3) != SQLITE_NULL;
  out.sort.propid = out.sorted ? static_cast<CEPROPID>(sqlite3_column_int64(st, 3)) : 0;
  out.sort.flags = static_cast<uint32_t>(sqlite3_column_int64(st, 4));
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
    if (!q.Step()) return false;
    ReadDatabaseRow(q.get(), out);
    return true;
  });
}

bool SqliteObjectStore::FindDatabaseByName(const std::u16string& nameKey, DatabaseRow& out) {
  return Guarded([&] {
    Use q(Prepared(kFindDbByName));
    BindBlob(q.get(), 1, Utf16Bytes(nameKey));
    if (!q.Step()) return false;
    ReadDatabaseRow(q.get(), out);
    return true;
  });
}

CEOID SqliteObjectStore::InsertDatabase(const DatabaseRow& row, const std::u16string& nameKey) {
  return Guarded([&] {
    Transaction t(*db_);
    {
      Use q(Prepared(kFindDbByName));
      BindBlob(q.get(), 1, Utf16Bytes(nameKey));
      if (q.Step()) throw StoreError{kErrorAlreadyExists};
    }
    {
      Use q(Prepared(kInsertObject));
      sqlite3_bind_int64(q.get(), 1, 0);
      sqlite3_bind_null(q.get(), 2);
      BindBlob(q.get(), 3, {});
      q.Step();
    }
    const sqlite3_int64 oid = sqlite3_last_insert_rowid(db_->handle());
    if (!ValidOid(oid)) throw StoreError{kErrorDiskFull};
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
    return static_cast<CEOID>(oid);
  });
}

bool SqliteObjectStore::RemoveDatabase(CEOID oid) {
  return Guarded([&] {
    Transaction t(*db_);
    {
      Use q(Prepared(kFindDb));
      sqlite3_bind_int64(q.get(), 1, oid);
      if (!q.Step()) return false;
    }
    for (Query query : {kDeleteDbRecords, kDeleteObject, kDeleteDb}) {
      Use q(Prepared(query));
      sqlite3_bind_int64(q.get(), 1, oid);
      q.Step();
    }
    t.Commit();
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

bool SqliteObjectStore::StepRecord(const Walk& walk, const RecordRow* from, bool forward, uint32_t skip,
                                   RecordRow& out) {
  Query query;
  if (walk.byKey)
    query = from == nullptr ? kKeyFirst : forward ? kKeyForward : kKeyBack;
  else if (walk.dbSorted)
    query = forward ? kSortedOidForward : kSortedOidBack;
  else
    query = forward ? kOidForward : kOidBack;
  if (from == nullptr && !forward) return false;
  return Guarded([&] {
    Use q(Prepared(query));
    sqlite3_bind_int64(q.get(), 1, walk.db);
    if (from != nullptr) BindBlob(q.get(), 2, from->key);
    sqlite3_bind_int64(q.get(), 3, from ? from->oid : 0);
    sqlite3_bind_int64(q.get(), 4, skip);
    if (!q.Step()) return false;
    ReadRecordRow(q.get(), out);
    return true;
  });
}

bool SqliteObjectStore::FirstRecordInRange(CEOID db, const std::string& low, std::string_view high,
                                           RecordRow& out) {
  return Guarded([&] {
    Use q(Prepared(kRange));
    sqlite3_bind_int64(q.get(), 1, db);
    BindBlob(q.get(), 2, low);
    BindBlob(q.get(), 3, high);
    if (!q.Step()) return false;
    ReadRecordRow(q.get(), out);
    return true;
  });
}

uint32_t SqliteObjectStore::RankOf(const Walk& walk, const RecordRow& at) {
  return Guarded([&] {
    Use q(Prepared(walk.byKey ? kRankKey : kRankOid));
    sqlite3_bind_int64(q.get(), 1, walk.db);
    if (walk.byKey) BindBlob(q.get(), 2, at.key);
    sqlite3_bind_int64(q.get(), 3, at.oid);
    return q.Step() ? static_cast<uint32_t>(sqlite3_column_int64(q.get(), 0)) : 0u;
  });
}

CEOID SqliteObjectStore::PutRecord(CEOID db, CEOID oid, std::span<const CePropVal> values) {
  return Guarded([&] {
    Transaction t(*db_);
    DatabaseRow dbRow;
    {
      Use q(Prepared(kFindDb));
      sqlite3_bind_int64(q.get(), 1, db);
      if (!q.Step()) throw StoreError{kErrorInvalidHandle};
      ReadDatabaseRow(q.get(), dbRow);
    }
    std::string old;
    if (oid != 0) {
      Use q(Prepared(kFindRecord));
      sqlite3_bind_int64(q.get(), 1, oid);
      if (!q.Step() || static_cast<CEOID>(sqlite3_column_int64(q.get(), 1)) != db) throw StoreError{kErrorNoData};
      old = ColumnBlob(q.get(), 3);
    }
    const std::string props = MergeProps(old, values);
    const std::string key = dbRow.sorted ? SortKeyOf(dbRow.sort, props) : std::string();
    CEOID written = oid;
    {
      Use q(Prepared(oid == 0 ? kInsertObject : kUpdate));
      sqlite3_bind_int64(q.get(), 1, oid == 0 ? db : oid);
      if (dbRow.sorted)
        BindBlob(q.get(), 2, key);
      else
        sqlite3_bind_null(q.get(), 2);
      BindBlob(q.get(), 3, props);
      q.Step();
    }
    if (oid == 0) {
      const sqlite3_int64 id = sqlite3_last_insert_rowid(db_->handle());
      if (!ValidOid(id)) throw StoreError{kErrorDiskFull};
      written = static_cast<CEOID>(id);
    }
    t.Commit();
    return written;
  });
}

bool SqliteObjectStore::RemoveRecord(CEOID db, CEOID oid) {
  return Guarded([&] {
    Transaction t(*db_);
    {
      Use q(Prepared(kFindRecord));
      sqlite3_bind_int64(q.get(), 1, oid);
      if (!q.Step() || static_cast<CEOID>(sqlite3_column_int64(q.get(), 1)) != db) return false;
    }
    {
      Use q(Prepared(kDeleteObject));
      sqlite3_bind_int64(q.get(), 1, oid);
      q.Step();
    }
    t.Commit();
    return true;
  });
}

}  // namespace quorvel::platform
