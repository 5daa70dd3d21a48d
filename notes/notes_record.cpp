/*
 * Moves records between the store and the fields of the derived classes. The seeks differ only in
 * how they position the handle; all end in Reached, which fills or resets the record through the
 * derived class's overrides. The position belongs to the database's handle, so two record objects
 * on the same database move each other's place.
 */
#include "notes/notes_record.h"

#include "platform/object_store_codec.h"

namespace quorvel {

using namespace platform;

bool CNotesRecord::Reached(CEOID reached, bool* readOk) {
  if (readOk) *readOk = reached != 0;
  if (reached == 0) {
    Reset();
    return false;
  }
  oid = reached;
  // Only a starting size, since kCedbAllowRealloc lets the store enlarge the buffer for a longer
  // record.
  PropBuffer buffer(1024);
  uint16_t count = 0;
  if (Store().CeReadRecordProps(Handle(), kCedbAllowRealloc, &count, {}, buffer) == 0) {
    // Values of the record read before must not pass for this one's.
    Reset();
    if (!readOk) return false;
    *readOk = false;
    // Reset has just cleared the identifier, so it is put back.
    oid = reached;
    return true;
  }
  // Properties absent from this record then show reset values instead of those read before.
  ResetFields();
  for (const CePropVal& v : buffer.Props())
    if ((v.flags & kCedbPropNotFound) == 0) TakeProperty(v);
  return true;
}

bool CNotesRecord::SeekById(CEOID id) { return Reached(Store().CeSeekDatabase(Handle(), kCedbSeekCeoid, id)); }

bool CNotesRecord::SeekFirst() { return Reached(Store().CeSeekDatabase(Handle(), kCedbSeekBeginning, 0)); }

bool CNotesRecord::SeekNext() { return Reached(Store().CeSeekDatabase(Handle(), kCedbSeekCurrent, 1)); }

bool CNotesRecord::Write() {
  const std::vector<CePropVal> props = MakeProperties();
  const CEOID written = Store().CeWriteRecordProps(Handle(), oid, props);
  // On failure the identifier stays, so writing again replaces the record
  // instead of adding a second one.
  if (written != 0) oid = written;
  return written != 0;
}

bool CNotesRecord::FitsStore() {
  try {
    // Called only for the exception it throws when the properties do not fit; the result is
    // dropped and nothing is written.
    platform::MergeProps({}, MakeProperties());
    return true;
  } catch (const platform::StoreError&) {
    return false;
  }
}

bool CNotesRecord::Delete() {
  if (oid == 0) return false;
  const bool ok = Store().CeDeleteRecord(Handle(), oid);
  // Happens after a failed delete as well, so the return value is what tells the two apart.
  Reset();
  return ok;
}

void CNotesRecord::Reset() {
  oid = 0;
  ResetFields();
}

}  // namespace quorvel
