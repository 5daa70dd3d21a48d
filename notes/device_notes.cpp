/*
 * Builds the path of system.db, the store on that path and the context on that store, in the order
 * the class declares them, because each is constructed from the one before. Failure texts join the
 * store's error code with its detail message when there is one.
 */
#include "notes/device_notes.h"

#include "notes/annotation_rec.h"
#include "platform/device_folder.h"

namespace quorvel {

DeviceNotes::DeviceNotes(const std::string& root, NotesProgram program)
    : systemDbPath_(platform::DeviceFolder::Open(root).SystemDbPath()),
      store_(systemDbPath_),
      context_(store_, program) {}

bool DeviceNotes::OpenAnnotations(std::string& message) {
  if (CAnnotationRec::OpenDb(context_)) return true;
  message = "cannot open the Annotations database in " + systemDbPath_ + ": " + LastErrorText();
  return false;
}

std::string DeviceNotes::LastErrorText() const {
  std::string text = platform::ObjectStoreErrorText(store_.GetLastError());
  const std::string& detail = store_.LastErrorMessage();
  if (!detail.empty()) text += " (" + detail + ")";
  return text;
}

}  // namespace quorvel
