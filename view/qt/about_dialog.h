// The About dialog on Qt Widgets ("About Quorvel Reader"): the program icon, the
// product and version lines, and what the program is on a desktop. Modal
// over parent (may be null); its caption is never cut.
#pragma once

#include <QWidget>

namespace quorvel::reader {

// What the reader is on the desktop, below the product and version lines.
inline constexpr const char* kAboutDesktopLine =
    "A reader for compressed electronic books on this desktop. It reads the titles of "
    "a device folder, keeps their notes there, and sends titles to other readers.";

void RunAboutDialog(QWidget* parent);

}  // namespace quorvel::reader
