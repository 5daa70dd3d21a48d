/*
 * Manages the databases through the handle and identifier that the context keeps for each. The
 * identifier outlives the handle: closing drops only the handle, and the next open goes by the
 * identifier. Deleting is a close, a delete and a fresh open in a row, while counting needs the
 * identifier alone and works with no handle open.
 */
#include "notes/notes_database.h"

#include <algorithm>

namespace quorvel {

using platform::CeHandle;
using platform::CEOID;
using platform::kInvalidHandle;

namespace {

constexpr platform::CEPROPID kAnnotationKeyProp = 0x0000001F;
// Used when the database is created; opening names the same property through SortPropertyOf, and
// the two must agree for the key order to be found.
constexpr platform::SortOrderSpec kAnnotationOrder{kAnnotationKeyProp,
                                                   platform::kCedbSortCaseInsensitive |
                                                       platform::kCedbSortUnknownFirst};

platform::CEPROPID SortPropertyOf(NotesDb db) { return db == NotesDb::kAnnotations ? kAnnotationKeyProp : 0; }

std::span<const platform::SortOrderSpec> SortOrdersOf(NotesDb db) {
  if (db == NotesDb::kAnnotations) return {&kAnnotationOrder, 1};
  return {};
}

// With oid 0 the store looks the database up by name and fills in the identifier; otherwise it
// opens by the identifier.
CeHandle Open(NotesContext& ctx, NotesDb db, CEOID& oid) {
  return ctx.Store().CeOpenDatabase(&oid, NotesDbName(db), SortPropertyOf(db));
}

}  // namespace

NotesContext::~NotesContext() {
  for (DbState& st : states_)
    if (st.handle != kInvalidHandle) store_.CeCloseHandle(st.handle);
}

std::u16string_view NotesDbName(NotesDb db) {
  switch (db) {
    case NotesDb::kAnnotations:
      return u"Annotations";
    case NotesDb::kBookmarks:
      return u"Bookmarks";
    case NotesDb::kCategories:
      return u"Bookmark Categories";
  }
  return u"";
}

bool OpenNotesDb(NotesContext& ctx, NotesDb db) {
  NotesContext::DbState& st = ctx.State(db);
  platform::IObjectStore& store = ctx.Store();
  CloseNotesDb(ctx, db);

  // A copy, so that a failed open cannot alter the remembered identifier.
  CEOID oid = st.oid;
  CeHandle h = Open(ctx, db, oid);
  if (h == kInvalidHandle && st.oid != 0 && store.GetLastError() == platform::kErrorFileNotFound) {
    st.oid = 0;  // deleted behind our back: look for it by name
    oid = 0;
    h = Open(ctx, db, oid);
  }
  if (h != kInvalidHandle) {
    st.handle = h;
    st.oid = oid;
    return true;
  }
  // The reader gives up on an error such as a damaged store, while the desktop goes on to try
  // creating the database if no identifier is known.
  if (ctx.Program() == NotesProgram::kReader && store.GetLastError() != platform::kErrorFileNotFound) return false;
  // An identifier still set here means the store did not report the database missing, so no new
  // one is created.
  if (st.oid != 0) return false;

  CEOID created = store.CeCreateDatabase(NotesDbName(db), 0, SortOrdersOf(db));
  if (created == 0) {
    if (store.GetLastError() != platform::kErrorAlreadyExists) return false;
    // Another program created it since we looked.
    created = 0;
    h = Open(ctx, db, created);
    if (h == kInvalidHandle) return false;
    st.handle = h;
    st.oid = created;
    return true;
  }
  // Kept before the open, so that if the open fails the next call goes straight to this database.
  st.oid = created;
  oid = created;
  h = Open(ctx, db, oid);
  if (h == kInvalidHandle) return false;
  st.handle = h;
  return true;
}

void CloseNotesDb(NotesContext& ctx, NotesDb db) {
  NotesContext::DbState& st = ctx.State(db);
  if (st.handle != kInvalidHandle) ctx.Store().CeCloseHandle(st.handle);
  st.handle = kInvalidHandle;
}

bool DeleteNotesDb(NotesContext& ctx, NotesDb db) {
  NotesContext::DbState& st = ctx.State(db);
  if (st.oid == 0) return false;
  CloseNotesDb(ctx, db);
  // A database already gone is as good as deleted.
  const bool deleted =
      ctx.Store().CeDeleteDatabase(st.oid) || ctx.Store().GetLastError() == platform::kErrorFileNotFound;
  if (deleted) st.oid = 0;
  // Runs after a failed deletion too. The identifier is then still set, so the old database opens
  // with its records and the result is false although a handle is held.
  const bool opened = OpenNotesDb(ctx, db);
  return deleted && opened;
}

uint16_t NotesDbRecordCount(NotesContext& ctx, NotesDb db) {
  const NotesContext::DbState& st = ctx.State(db);
  if (st.oid == 0) return 0;
  platform::CeOidInfo info;
  if (!ctx.Store().CeOidGetInfo(st.oid, info) || info.type != platform::CeObjectType::kDatabase) return 0;
  // Clamped before the cast: 70000 records give 65535, where the cast alone would give 4464.
  return static_cast<uint16_t>(std::min<uint32_t>(info.numRecords, 0xFFFF));
}

}  // namespace quorvel
