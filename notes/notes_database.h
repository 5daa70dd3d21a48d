// Opening, closing, clearing and counting the three device databases.
//
// Users open a database around each piece of work and close it afterwards;
// the record classes work on the open handle. CAnnotationRec, CBookmarkRec
// and CCategoryRec offer these as their static OpenDb, CloseDb, DeleteDb
// and RecordCount.
#pragma once

#include <cstdint>
#include <string_view>

#include "notes/notes_context.h"

namespace quorvel {

// The database's name: "Annotations", "Bookmarks", "Bookmark Categories".
std::u16string_view NotesDbName(NotesDb db);

// Opens the database (by name, or by its identifier once known), creating
// it empty when it does not exist; Annotations is opened on its key order.
// A handle already held is closed first. On failure no handle is held and
// false is returned: for the reader, when the store fails for another
// reason than a missing database; for both, when creating or opening the
// new database fails. A remembered identifier whose database has gone (the
// other program deleted it) is forgotten and the database found by name
// again; a database that another program created in the meantime is opened.
bool OpenNotesDb(NotesContext& ctx, NotesDb db);

// Closes the handle if one is open.
void CloseNotesDb(NotesContext& ctx, NotesDb db);

// Closes the handle, deletes the database, forgets its identifier and opens
// it again, which creates it empty. False when no identifier is known yet,
// or when the deletion or the new open fails; the database is open again
// afterwards whenever it can be.
bool DeleteNotesDb(NotesContext& ctx, NotesDb db);

// The number of records (at most 65535) by the database's information; 0
// when no identifier is known yet or the information cannot be read.
uint16_t NotesDbRecordCount(NotesContext& ctx, NotesDb db);

}  // namespace quorvel
