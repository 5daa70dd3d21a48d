// system.db: the SQLite database that holds the device's registry and its
// object-store databases.
//
// One SystemDb is one connection. It runs in WAL mode with a busy timeout,
// so the reader and the desktop manager can use the same device at once.
// Not thread-safe: one connection per thread. Errors throw SystemDbError
// with SQLite's message.
#pragma once

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace quorvel::platform {

class SystemDbError : public std::runtime_error {
 public:
  SystemDbError(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
  int code() const { return code_; }  // SQLite's primary result code

 private:
  int code_;
};

class SystemDb {
 public:
  // Opens (creating when missing) the database at path; ":memory:" gives a
  // private in-memory database. Throws SystemDbError when the file is not a
  // database, is damaged, or cannot be opened.
  explicit SystemDb(const std::string& path, int busyTimeoutMs = 5000);
  ~SystemDb();
  SystemDb(const SystemDb&) = delete;
  SystemDb& operator=(const SystemDb&) = delete;

  sqlite3* handle() const { return db_; }
  const std::string& path() const { return path_; }

  // Runs SQL without parameters (schema, pragmas). Throws on failure.
  void Exec(const char* sql);

  // Throws SystemDbError for a failing SQLite result code.
  void Check(int rc, const char* what) const;

 private:
  sqlite3* db_ = nullptr;
  std::string path_;
};

// A prepared statement, finalised on destruction.
class Statement {
 public:
  Statement(SystemDb& db, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  sqlite3_stmt* get() const { return stmt_; }
  // Steps once: true for a row, false when done. Throws on error.
  bool Step();
  void Reset();

 private:
  SystemDb& db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// BEGIN IMMEDIATE ... COMMIT; rolls back when destroyed without Commit().
class Transaction {
 public:
  explicit Transaction(SystemDb& db);
  ~Transaction();
  void Commit();

 private:
  SystemDb& db_;
  bool done_ = false;
};

}  // namespace quorvel::platform
