// The part the three record classes share: moving over the records of the
// database's open handle, reading the one reached into the fields, writing
// and deleting.
//
// Every operation works on the handle its database has in the context (the
// database must have been opened) and leaves the record either filled or
// reset. A record is in the reset state (identifier 0, strings empty,
// numbers 0) after construction, after a seek that found nothing or whose
// record could not be read, and after Delete.
#pragma once

#include <vector>

#include "notes/notes_context.h"
#include "notes/notes_database.h"

namespace quorvel {

class CNotesRecord {
 public:
  virtual ~CNotesRecord() = default;

  // The store's identifier of the record; 0 for none.
  platform::CEOID oid = 0;

  // Positions on the record with that identifier and reads it.
  bool SeekById(platform::CEOID id);
  // Positions on the first record (in key order for Annotations, in
  // creation order otherwise) and reads it.
  bool SeekFirst();
  // Moves one record forward from the handle's current record and reads it.
  bool SeekNext();
  // True when the last seek found nothing (the identifier is 0).
  bool IsEnd() const { return oid == 0; }
  // Writes all properties: identifier 0 creates a record, otherwise the
  // record is replaced. The store's identifier is kept; on failure the
  // identifier is left as it was (0 for a record not yet written), so a
  // retry replaces rather than duplicates.
  bool Write();
  // Deletes the record with this identifier (false, nothing done, when it
  // is 0) and resets the record.
  bool Delete();
  void Reset();
  // Whether the store can hold the record as it is now: its properties,
  // encoded, within the store's limit of a record (platform::kMaxRecordBytes).
  bool FitsStore();

 protected:
  CNotesRecord(NotesContext& ctx, NotesDb db) : ctx_(&ctx), db_(db) {}
  CNotesRecord(const CNotesRecord&) = default;
  CNotesRecord& operator=(const CNotesRecord&) = default;

  // Fields to their reset values, oid excepted.
  virtual void ResetFields() = 0;
  // Takes one property read from the record, if it is one of the record's.
  virtual void TakeProperty(const platform::CePropVal& value) = 0;
  // The properties to write, in the record's order; they may point into
  // the record (and into scratch members the record fills here).
  virtual std::vector<platform::CePropVal> MakeProperties() = 0;

  platform::CeHandle Handle() const { return ctx_->State(db_).handle; }
  platform::IObjectStore& Store() const { return ctx_->Store(); }

  // After a seek reached `reached` (0: nothing) reads it. Reset and false
  // when nothing was reached or the record cannot be read (the store's
  // last error tells which). With readOk, a record reached but unreadable
  // gives true instead, its fields reset, its identifier kept and *readOk
  // false, for callers that must tell it from the end.
  bool Reached(platform::CEOID reached, bool* readOk = nullptr);

 private:
  NotesContext* ctx_;
  NotesDb db_;
};

}  // namespace quorvel
