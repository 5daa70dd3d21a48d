// The services the reader runs on, made once per program for one device
// folder: its file system and the host's, its system.db (registry and object store), the
// notes and library contexts, the Qt graphics, message boxes and clipboard.
// A test makes one on a temporary device folder. A QApplication must exist.
#pragma once

#include <memory>
#include <string>

#include "library/library_context.h"
#include "notes/notes_context.h"
#include "platform/device_file_system.h"
#include "platform/device_folder.h"
#include "platform/host_file_system.h"
#include "platform/object_store_sqlite.h"
#include "platform/qt/entry_guard.h"
#include "platform/qt/qt_graphics.h"
#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_user_interface.h"
#include "platform/registry_sqlite.h"
#include "platform/system_db.h"
#include "platform/tcp_ir_link.h"
#include "view/reader/engine.h"
#include "view/render/typography.h"

namespace quorvel {
using namespace quorvel::reader;

// What the reader says once at start when the device folder at root
// cannot be written.
std::string ReadOnlyDeviceNotice(const std::string& root);

struct ReaderServices {
  // Opens (creating on first use) the device folder at deviceRoot. Throws
  // FileError or SystemDbError when it cannot be opened.
  explicit ReaderServices(const std::string& deviceRoot);
  ReaderServices(const ReaderServices&) = delete;
  // Tells the user, once, when nothing can be saved on the device.
  void TellWhenReadOnly();
  ReaderServices& operator=(const ReaderServices&) = delete;

  platform::DeviceFolder folder;
  platform::DeviceFileSystem fs;
  // Title files opened from elsewhere on the computer, read in place.
  platform::HostFileSystem hostFs;
  // The file itself, or an in-memory copy of it on a read-only device.
  std::unique_ptr<platform::SystemDb> db;
  platform::SqliteRegistry registry;
  platform::SqliteObjectStore store;
  platform::QtGraphics graphics;
  platform::QtUserInterface ui;
  // The guard of the reader's Qt entry points reports through ui.
  platform::EntryPointUiScope uiScope{ui};
  platform::QtClipboard clipboard;
  Typography typography;
  NotesContext notes;
  LibraryContext library;
  // The short-range link of this device (platform/tcp_ir_link.h).
  platform::TcpIrLink link;
};

}  // namespace quorvel
