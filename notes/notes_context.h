// What the notes record layer keeps for the life of a program.
//
// The reader and the desktop manager share the record layer; each makes
// one NotesContext on the object store it works on (the handheld's, or the
// docked device's) and passes it to every database and record operation.
// Per database it holds the open handle (none when closed) and the
// database's identifier (0 until the database has been found or created;
// then kept). Used from one thread.
#pragma once

#include <array>

#include "platform/object_store.h"

namespace quorvel {

// Whose open rules the layer follows (see OpenNotesDb).
enum class NotesProgram { kReader, kDesktop };

// The three device databases.
enum class NotesDb { kAnnotations, kBookmarks, kCategories };

class NotesContext {
 public:
  struct DbState {
    platform::CeHandle handle = platform::kInvalidHandle;
    platform::CEOID oid = 0;
  };

  // store must outlive the context.
  NotesContext(platform::IObjectStore& store, NotesProgram program) : store_(store), program_(program) {}
  // Closes the handles still open.
  ~NotesContext();
  NotesContext(const NotesContext&) = delete;
  NotesContext& operator=(const NotesContext&) = delete;

  platform::IObjectStore& Store() const { return store_; }
  NotesProgram Program() const { return program_; }
  DbState& State(NotesDb db) { return states_[static_cast<size_t>(db)]; }

 private:
  platform::IObjectStore& store_;
  NotesProgram program_;
  std::array<DbState, 3> states_;
};

}  // namespace quorvel
