// The notes of a device folder: the object store in its system.db and a
// notes context on it, for programs and tools that work on one device.
#pragma once

#include <string>

#include "notes/notes_context.h"
#include "platform/object_store_sqlite.h"

namespace quorvel {

class DeviceNotes {
 public:
  // Opens the device folder at root, creating it on first use
  // (platform::DeviceFolder::Open; throws its FileError or SystemDbError).
  DeviceNotes(const std::string& root, NotesProgram program);

  NotesContext& Context() { return context_; }
  const std::string& SystemDbPath() const { return systemDbPath_; }

  // Opens the Annotations database; on failure false, with message saying
  // why ("cannot open the Annotations database in PATH: REASON").
  bool OpenAnnotations(std::string& message);

  // The store's last error code (platform::kError*).
  uint32_t LastError() const { return store_.GetLastError(); }
  // The store's last failure in one line, e.g. "the store is damaged or not
  // a database (file is not a database)".
  std::string LastErrorText() const;

 private:
  std::string systemDbPath_;
  platform::SqliteObjectStore store_;
  NotesContext context_;
};

}  // namespace quorvel
