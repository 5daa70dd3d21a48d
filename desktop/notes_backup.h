// The Backup and Restore buttons: the device's Annotations and Bookmarks
// databases to and from Annotations.bak and Bookmarks.bak in a desktop
// folder (layout: desktop/backup_format.h). They show nothing themselves:
// what went wrong comes back as messages in the result, for the caller to
// show once; the one question Restore asks goes through IClearQuestion.
//
// Backup reads each database whole, counting the records it actually
// reads, and replaces its backup file in one step (platform::ReplaceFile);
// a database without records writes a backup without records. More than
// 65,535 records, a record that cannot be read or a file that cannot be
// written are reported, and the old backup of that database stays.
//
// Restore reads and checks each whole file before it touches the device:
// a damaged file, a record the device cannot store (larger than the
// store's limit of a record, an annotation position the key cannot hold)
// or a result of more than 65,535 records is reported and that database
// stays as it was. Then it asks, per database, whether to clear it first,
// and writes everything in one transaction of the object store: all the
// records are restored or, on any failure or a kill, none, and the
// device keeps the notes it had. Without clearing, a record identical to
// one already on the device is not added again.
//
// Both open the databases at their start and close them at their end; the
// status line and the progress bar go to progress. One thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "desktop/progress.h"
#include "notes/notes_context.h"
#include "platform/files.h"

namespace quorvel {

// Restore's question before it adds a database's records: Yes (true) clears
// the database first. question is the text to show (kClearAnnotationsQuestion,
// kClearBookmarksQuestion). Yes destroys, so a person's default is No.
class IClearQuestion {
 public:
  virtual ~IClearQuestion() = default;
  virtual bool ClearFirst(const std::string& question) = 0;
};

// Something for the user to read, as the entry point shows it.
struct NotesMessage {
  std::string text;
  bool warning = false;  // a warning (a backup file that is not there), not an error
};

// What came of one database.
struct NotesPart {
  bool done = false;        // its file written, or its file's records restored
  size_t records = 0;       // records in the file written or read
  size_t added = 0;         // restore: records written to the device
  size_t unreadBytes = 0;   // restore: bytes after the file's counted records, not read
};

struct NotesTransferResult {
  std::string folder;  // the desktop folder, as named to the user
  NotesPart annotations;
  NotesPart bookmarks;
  std::vector<NotesMessage> messages;  // in the order they arose

  // Whether anything was reported as an error (a warning is not).
  bool Failed() const;
  // Backup files written, or restored from.
  int Files() const;
  // When something was done: "Backed up 12 annotations and 5 bookmarks to
  // FOLDER." or "Restored 12 annotations and 5 bookmarks from FOLDER." (with
  // records already there and bytes not read, when there were); else "".
  std::string BackupSummary() const;
  std::string RestoreSummary() const;
};

// desktop: the desktop side's host file system; folder: the desktop folder
// (empty: the current one).
NotesTransferResult BackupNotes(NotesContext& notes, platform::IFileSystem& desktop, const std::string& folder,
                                IProgress& progress);

NotesTransferResult RestoreNotes(NotesContext& notes, platform::IFileSystem& desktop, const std::string& folder,
                                 IClearQuestion& question, IProgress& progress);

}  // namespace quorvel
