// QuorvelReader: the reader on the desktop. Arguments: [--device DIR]
// [TITLE-FILE]; the device folder is DIR, else $QUORVEL_DEVICE, else the
// user's data folder (quorvel/device).
#include <QApplication>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "apps/reader/first_frame_probe.h"
#include "apps/reader/reader_main_window.h"
#include "apps/reader/reader_start.h"
#include "platform/qt/display_check.h"
#include "platform/qt/qt_user_interface.h"

int main(int argc, char** argv) {
  quorvel::MarkProgramStart();
  // The usage is given without a display.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
      std::fputs(quorvel::kReaderUsage, stdout);
      return 0;
    }
  }
  if (!quorvel::platform::HasDisplay(argc, argv)) {
    std::fprintf(stderr, "QuorvelReader: %s\n", quorvel::platform::kNoDisplayText);
    return 1;
  }
  // Qt takes its own options (-platform, -style, ...) out of argv.
  QApplication app(argc, argv);
  QApplication::setApplicationName(quorvel::kReaderCaption);
  quorvel::ReaderArguments args;
  std::string error;
  if (!quorvel::ParseReaderArguments(argc, argv, args, error)) {
    std::fprintf(stderr, "%s\n%s", error.c_str(), quorvel::kReaderUsage);
    return 2;
  }
  try {
    return quorvel::RunReader(args);
  } catch (const std::exception& e) {
    // The device folder cannot be opened: said on the terminal and, for a
    // reader started from the desktop, in a message box.
    std::fprintf(stderr, "QuorvelReader: %s\n", e.what());
    quorvel::platform::QtUserInterface().MessageBox(e.what(), quorvel::kReaderCaption,
                                                    quorvel::platform::kMbOk | quorvel::platform::kMbIconError);
    return 1;
  }
}
