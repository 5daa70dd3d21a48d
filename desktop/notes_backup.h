// The Backup and Restore buttons: the device's Annotations and Bookmarks
// databases to and from Annotations.bak and Bookmarks.bak in a desktop
// folder (layout: desktop/backup_format.h).
//
// Backup walks each database, counting the records it actually reads, and
// writes the file whole under a temporary name that then replaces the old
// backup in one step; a database without records writes no file, so its
// older backup stays. More than 65,535 records, a record that cannot be
// read or a file that cannot be written are reported, and the old backup
// of that database stays as it was.
//
// Restore reads and checks each whole file before it touches the device: a
// damaged file is reported and the device's records stay as they were.
// Then it asks whether to clear the database first and adds the file's
// records (annotation keys rebuilt from title, chapter and position).
//
// Messages go through the user interface with the window's caption;
// status and counts through progress. Both procedures open the databases
// at their start and close them at their end. One thread.
#pragma once

#include <string>

#include "desktop/progress.h"
#include "platform/files.h"
#include "notes/notes_context.h"
#include "platform/user_interface.h"

namespace quorvel {

struct NotesTransferResult {
  bool failed = false;  // something was reported as an error
  int files = 0;        // backup files written, or restored from
};

NotesTransferResult BackupNotes(NotesContext& notes, platform::IFileSystem& desktop, const std::string& folder,
                                platform::IUserInterface& ui, IProgress& progress);

NotesTransferResult RestoreNotes(NotesContext& notes, platform::IFileSystem& desktop, const std::string& folder,
                                 platform::IUserInterface& ui, IProgress& progress);

}  // namespace quorvel
