// A record class of one of the three databases: the database operations
// as static members (CAnnotationRec::OpenDb(ctx) and so on).
#pragma once

#include "notes/notes_record.h"

namespace quorvel {

template <NotesDb kDb>
class CNotesRecordIn : public CNotesRecord {
 public:
  static bool OpenDb(NotesContext& ctx) { return OpenNotesDb(ctx, kDb); }
  static void CloseDb(NotesContext& ctx) { CloseNotesDb(ctx, kDb); }
  // Desktop manager: clears the database (see DeleteNotesDb).
  static bool DeleteDb(NotesContext& ctx) { return DeleteNotesDb(ctx, kDb); }
  // Desktop manager: the number of records (see NotesDbRecordCount).
  static uint16_t RecordCount(NotesContext& ctx) { return NotesDbRecordCount(ctx, kDb); }

 protected:
  explicit CNotesRecordIn(NotesContext& ctx) : CNotesRecord(ctx, kDb) {}
};

}  // namespace quorvel
