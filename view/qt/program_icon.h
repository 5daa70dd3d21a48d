// The reader's program icon, drawn once: an open book on a blue tile. Used
// for the windows and the About dialog. Needs a QGuiApplication.
#pragma once

#include <QIcon>

namespace quorvel::reader {

QIcon ProgramIcon();

}  // namespace quorvel::reader
