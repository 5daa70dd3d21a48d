// The reader's program icon: the picture files the desktop's menu shows
// (platform/qt/program_icon.h). Used for the windows and the About dialog.
#pragma once

#include <QIcon>

namespace quorvel::reader {

QIcon ProgramIcon();

}  // namespace quorvel::reader
