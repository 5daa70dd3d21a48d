#include "platform/system_db.h"

#include <sys/stat.h>

namespace quorvel::platform {

void SystemDb::FailOpen(int rc, const std::string& path) {
  std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
  sqlite3_close(db_);
  db_ = nullptr;
  throw SystemDbError(rc, "cannot open " + path + ": " + msg);
}

SystemDb::SystemDb(const std::string& path, int busyTimeoutMs) : path_(path) {
  const int rc = sqlite3_open_v2(
      path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
      nullptr);
  if (rc != SQLITE_OK) FailOpen(rc, path);
  Configure(busyTimeoutMs);
}

namespace {

// "file:" URI of a host path with immutable=1, for a database on a disk
// that cannot be written (nothing beside it can be created).
std::string ImmutableUri(const std::string& path) {
  std::string uri = "file:";
  for (unsigned char c : path) {
    if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7F) {
      static const char kHex[] = "0123456789ABCDEF";
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    } else {
      uri += static_cast<char>(c);
    }
  }
  return uri + "?immutable=1";
}

// Copies the database at path into to; SQLite's code on failure.
int CopyInto(sqlite3* to, const std::string& path, bool immutable) {
  sqlite3* from = nullptr;
  const std::string name = immutable ? ImmutableUri(path) : path;
  int rc = sqlite3_open_v2(name.c_str(), &from,
                           SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW |
                               (immutable ? SQLITE_OPEN_URI : 0),
                           nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup) {
      rc = sqlite3_errcode(to);
    } else {
      rc = sqlite3_backup_step(backup, -1);
      const int finished = sqlite3_backup_finish(backup);
      rc = rc == SQLITE_DONE ? finished : rc;
    }
  }
  sqlite3_close(from);
  return rc;
}

}  // namespace

SystemDb::SystemDb(const std::string& path, InMemoryCopy) : path_(path) {
  int rc = sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) FailOpen(rc, path);
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    // A database in WAL mode on a read-only disk can be read only as
    // immutable when its side files are gone.
    rc = CopyInto(db_, path, false);
    if (rc != SQLITE_OK) rc = CopyInto(db_, path, true);
    if (rc != SQLITE_OK) {
      sqlite3_close(db_);
      db_ = nullptr;
      throw SystemDbError(rc, "cannot read " + path + ": " + sqlite3_errstr(rc));
    }
  }
  Configure(0);
}

void SystemDb::Configure(int busyTimeoutMs) {
  sqlite3_busy_timeout(db_, busyTimeoutMs);
  sqlite3_extended_result_codes(db_, 0);
  const bool inMemory = path_ == ":memory:" || sqlite3_db_filename(db_, "main") == nullptr ||
                        *sqlite3_db_filename(db_, "main") == '\0';
  try {
    // Reading the schema proves the file is a database before anything else.
    // Two connections switching a new file to WAL at once can get BUSY at
    // once (SQLite's deadlock avoidance skips the busy handler): retry
    // within the timeout.
    for (int waited = 0;; waited += 10) {
      try {
        Exec("SELECT count(*) FROM sqlite_master");
        if (!inMemory) Exec("PRAGMA journal_mode=WAL");
        break;
      } catch (const SystemDbError& e) {
        if (e.code() != SQLITE_BUSY || waited >= busyTimeoutMs) throw;
        sqlite3_sleep(10);
      }
    }
    Exec("PRAGMA synchronous=NORMAL");
  } catch (...) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

SystemDb::~SystemDb() { sqlite3_close(db_); }

void SystemDb::Check(int rc, const char* what) const {
  if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
  throw SystemDbError(rc, std::string(what) + " on " + path_ + ": " + sqlite3_errmsg(db_));
}

void SystemDb::Exec(const char* sql) {
  char* err = nullptr;
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string msg = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    throw SystemDbError(rc, path_ + ": " + msg);
  }
}

Statement::Statement(SystemDb& db, const char* sql) : db_(db) {
  db_.Check(sqlite3_prepare_v2(db.Handle(), sql, -1, &stmt_, nullptr), "prepare");
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

bool Statement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  sqlite3_reset(stmt_);
  db_.Check(rc, "step");
  return false;
}

void Statement::Reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

Transaction::Transaction(SystemDb& db) : db_(db), nested_(sqlite3_get_autocommit(db.Handle()) == 0) {
  db_.Exec(nested_ ? "SAVEPOINT quorvel_part" : "BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
  if (done_) return;
  if (nested_) {
    sqlite3_exec(db_.Handle(), "ROLLBACK TO quorvel_part", nullptr, nullptr, nullptr);
    sqlite3_exec(db_.Handle(), "RELEASE quorvel_part", nullptr, nullptr, nullptr);
  } else {
    sqlite3_exec(db_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

void Transaction::Commit() {
  db_.Exec(nested_ ? "RELEASE quorvel_part" : "COMMIT");
  done_ = true;
}

}  // namespace quorvel::platform
