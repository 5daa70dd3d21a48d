/*
 * Stores the registry in two SQLite tables, with one row for each key and one for each value. Keys
 * form a tree through their parent column; the root has no row, and its number appears only as a
 * parent or as the key of a value. The constructor makes sure that the tables exist, which the
 * other methods rely on. Each primitive prepares and binds its own statements, and the base class
 * groups changes through Write, which wraps them in a transaction.
 */
#include "platform/registry_sqlite.h"

namespace quorvel::platform {
namespace {

// Keys get numbers that are never reused (AUTOINCREMENT), so a handle to a
// deleted key cannot reach a newer one. Values keep their first-set order
// in seq. Text is stored as UTF-16.
const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS registry_keys("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  parent INTEGER NOT NULL,"
    "  name TEXT NOT NULL,"
    "  folded TEXT NOT NULL,"
    "  class TEXT NOT NULL,"
    "  UNIQUE(parent, folded));"
    "CREATE TABLE IF NOT EXISTS registry_values("
    "  key INTEGER NOT NULL,"
    "  seq INTEGER NOT NULL,"
    "  name TEXT NOT NULL,"
    "  folded TEXT NOT NULL,"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  PRIMARY KEY(key, folded),"
    "  UNIQUE(key, seq));";

// The length is in bytes, so "AB" is bound as 4. SQLITE_TRANSIENT makes SQLite take its own copy,
// so text need not outlive the call.
void BindText(Statement& s, int i, const std::u16string& text) {
  sqlite3_bind_text16(s.get(), i, text.data(), static_cast<int>(text.size() * sizeof(char16_t)),
                      SQLITE_TRANSIENT);
}

std::u16string ColumnText(Statement& s, int i) {
  // The text is fetched before its length, so that the byte count is that of the UTF-16 form. The
  // pointer holds only until the statement moves on, hence the copy.
  const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(s.get(), i));
  const int bytes = sqlite3_column_bytes16(s.get(), i);
  return text ? std::u16string(text, static_cast<size_t>(bytes) / sizeof(char16_t))
              : std::u16string();
}

std::vector<uint8_t> ColumnBlob(Statement& s, int i) {
  const auto* blob = static_cast<const uint8_t*>(sqlite3_column_blob(s.get(), i));
  const int bytes = sqlite3_column_bytes(s.get(), i);
  // SQLite returns a null pointer for a blob of zero length, which becomes an empty vector.
  return blob ? std::vector<uint8_t>(blob, blob + bytes) : std::vector<uint8_t>();
}

// A value from the columns name, type, data.
RegistryBase::StoredValue ColumnValue(Statement& s) {
  // Result columns count from 0, while bound parameters count from 1.
  return {ColumnText(s, 0), static_cast<uint32_t>(sqlite3_column_int64(s.get(), 1)),
          ColumnBlob(s, 2)};
}

bool HasSchema(SystemDb& db) {
  Statement s(db,
              "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
              "name IN ('registry_keys', 'registry_values')");
  s.Step();
  // Both tables must be there; with only one, the constructor runs the schema, whose IF NOT EXISTS
  // adds just the other.
  return sqlite3_column_int(s.get(), 0) == 2;
}

// The rows below and including key ?1.
const char kSubtree[] =
    "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL "
    "SELECT k.id FROM registry_keys k JOIN sub ON k.parent = sub.id) ";

}  // namespace

SqliteRegistry::SqliteRegistry(SystemDb& db) : db_(db) {
  // A database that already has the tables is not written to, so a
  // read-only one can still be read.
  if (HasSchema(db_)) return;
  Transaction t(db_);
  db_.Exec(kSchema);
  t.Commit();
}

std::optional<RegistryBase::KeyId> SqliteRegistry::FindSubKey(KeyId parent,
                                                             const std::u16string& folded) {
  Statement s(db_, "SELECT id FROM registry_keys WHERE parent = ?1 AND folded = ?2");
  sqlite3_bind_int64(s.get(), 1, parent);
  BindText(s, 2, folded);
  // UNIQUE(parent, folded) allows at most one match, so a single step is enough.
  if (!s.Step()) return std::nullopt;
  return sqlite3_column_int64(s.get(), 0);
}

RegistryBase::KeyId SqliteRegistry::AddSubKey(KeyId parent, const std::u16string& name,
                                              const std::u16string& folded,
                                              const std::u16string& keyClass) {
  Statement s(db_,
              "INSERT INTO registry_keys(parent, name, folded, class) VALUES(?1, ?2, ?3, ?4)");
  sqlite3_bind_int64(s.get(), 1, parent);
  BindText(s, 2, name);
  BindText(s, 3, folded);
  BindText(s, 4, keyClass);
  s.Step();
  // This is the connection's latest insert, so it must be read before any other. The id column is
  // the rowid, and automatic numbers start at 1, so none collides with kRootKey.
  return sqlite3_last_insert_rowid(db_.Handle());
}

bool SqliteRegistry::KeyExists(KeyId key) {
  // The root has no row to find.
  if (key == kRootKey) return true;
  Statement s(db_, "SELECT 1 FROM registry_keys WHERE id = ?1");
  sqlite3_bind_int64(s.get(), 1, key);
  return s.Step();
}

std::u16string SqliteRegistry::KeyClassOf(KeyId key) {
  Statement s(db_, "SELECT class FROM registry_keys WHERE id = ?1");
  sqlite3_bind_int64(s.get(), 1, key);
  // The root gives an empty class string, as it has no row.
  return s.Step() ? ColumnText(s, 0) : std::u16string();
}

std::optional<RegistryBase::StoredValue> SqliteRegistry::FindValue(KeyId key,
                                                                   const std::u16string& folded) {
  Statement s(db_, "SELECT name, type, data FROM registry_values WHERE key = ?1 AND folded = ?2");
  sqlite3_bind_int64(s.get(), 1, key);
  BindText(s, 2, folded);
  if (!s.Step()) return std::nullopt;
  return ColumnValue(s);
}

std::optional<RegistryBase::StoredValue> SqliteRegistry::ValueAt(KeyId key, uint32_t index) {
  // Counts rows instead of matching seq, because deletions leave gaps: with seq 1 and 3 left,
  // index 1 gives the row with seq 3.
  Statement s(db_,
              "SELECT name, type, data FROM registry_values WHERE key = ?1 "
              "ORDER BY seq LIMIT 1 OFFSET ?2");
  sqlite3_bind_int64(s.get(), 1, key);
  sqlite3_bind_int64(s.get(), 2, index);
  if (!s.Step()) return std::nullopt;
  return ColumnValue(s);
}

void SqliteRegistry::PutValue(KeyId key, const std::u16string& folded, const StoredValue& value) {
  // A new value gets the key's highest seq plus one, or 1 when the key has none. On a conflict
  // only type and data are replaced, so seq and the first spelling of the name survive.
  Statement s(db_,
              "INSERT INTO registry_values(key, seq, name, folded, type, data) VALUES(?1, "
              "(SELECT COALESCE(MAX(seq), 0) + 1 FROM registry_values WHERE key = ?1), ?2, ?3, "
              "?4, ?5) ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, "
              "data = excluded.data");
  sqlite3_bind_int64(s.get(), 1, key);
  BindText(s, 2, value.name);
  BindText(s, 3, folded);
  sqlite3_bind_int64(s.get(), 4, value.type);
  // An empty vector may have a null data(), and binding a null pointer stores NULL, which the NOT
  // NULL column refuses. A real address with length 0 stores an empty blob.
  static const uint8_t kEmpty = 0;
  sqlite3_bind_blob(s.get(), 5, value.data.empty() ? &kEmpty : value.data.data(),
                    static_cast<int>(value.data.size()), SQLITE_TRANSIENT);
  s.Step();
}

bool SqliteRegistry::RemoveValue(KeyId key, const std::u16string& folded) {
  Statement s(db_, "DELETE FROM registry_values WHERE key = ?1 AND folded = ?2");
  sqlite3_bind_int64(s.get(), 1, key);
  BindText(s, 2, folded);
  s.Step();
  // Counts the rows of the DELETE just run, so it is 0 when the value was not there.
  return sqlite3_changes(db_.Handle()) > 0;
}

void SqliteRegistry::RemoveKey(KeyId key) {
  // Values must go first: the subtree is found through registry_keys, so once those rows were gone
  // only the key itself would be listed and the values of deeper keys would stay behind.
  const std::string values = std::string(kSubtree) + "DELETE FROM registry_values WHERE key IN sub";
  const std::string keys = std::string(kSubtree) + "DELETE FROM registry_keys WHERE id IN sub";
  for (const std::string& sql : {values, keys}) {
    Statement s(db_, sql.c_str());
    sqlite3_bind_int64(s.get(), 1, key);
    s.Step();
  }
}

void SqliteRegistry::Write(const std::function<void()>& write) {
  Transaction t(db_);
  // An exception from write skips the Commit and travels on to Guard, which makes it an error
  // code.
  write();
  t.Commit();
}

}  // namespace quorvel::platform
