#include "apps/reader/reader_services.h"

namespace quorvel {

ReaderServices::ReaderServices(const std::string& deviceRoot)
    : folder(platform::DeviceFolder::Open(deviceRoot)),
      fs(folder),
      db(folder.systemDbPath()),
      registry(db),
      store(db),
      typography(graphics, ui),
      notes(store, NotesProgram::kReader),
      library(fs, registry, &ui) {}

}  // namespace quorvel
