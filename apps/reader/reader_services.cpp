/*
 * Builds the reader's services from one device folder. The folder is opened first; whether it can
 * be written decides if the database is the file itself or a copy in memory, and registry, store,
 * notes and library all rest on that choice.
 */
#include "apps/reader/reader_services.h"

#include "view/reader/reader_view.h"

namespace quorvel {
namespace {

std::unique_ptr<platform::SystemDb> OpenSystemDb(const platform::DeviceFolder& folder) {
  if (folder.IsReadOnly()) {
    return std::make_unique<platform::SystemDb>(folder.SystemDbPath(), platform::SystemDb::InMemoryCopy{});
  }
  return std::make_unique<platform::SystemDb>(folder.SystemDbPath());
}

}  // namespace

std::string ReadOnlyDeviceNotice(const std::string& root) {
  return "The device folder " + root +
         " cannot be written. Titles can be read, but notes, bookmarks and settings changed now will not be "
         "saved.";
}

// Members are initialised in the header's order, so folder is ready for fs and db, and db for
// registry and store.
ReaderServices::ReaderServices(const std::string& deviceRoot)
    : folder(platform::DeviceFolder::Open(deviceRoot)),
      fs(folder),
      db(OpenSystemDb(folder)),
      registry(*db),
      store(*db),
      typography(graphics),
      notes(store, NotesProgram::kReader),
      library(fs, registry, &ui),
      link(platform::TcpIrLinkOptionsFor(folder.Root())) {
  library.SetHostFs(&hostFs);
}

void ReaderServices::TellWhenReadOnly() {
  if (folder.IsReadOnly()) {
    ui.MessageBox(ReadOnlyDeviceNotice(folder.Root()), kReaderCaption, platform::kMbOk | platform::kMbIconWarning);
  }
}

}  // namespace quorvel
