// QuorvelReader: the reader on the desktop. Arguments: [--device DIR]
// [TITLE-FILE]; the device folder is DIR, else $QUORVEL_DEVICE, else the
// user's data folder (quorvel/device).
#include <QApplication>
#include <cstdio>
#include <exception>
#include <string>

#include "apps/reader/reader_main_window.h"
#include "apps/reader/reader_start.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(quorvel::kReaderCaption);

  quorvel::ReaderArguments args;
  std::string error;
  if (!quorvel::ParseReaderArguments(argc, argv, args, error)) {
    std::fprintf(stderr, "%s\n%s", error.c_str(), quorvel::kReaderUsage);
    return 2;
  }
  if (args.help) {
    std::fputs(quorvel::kReaderUsage, stdout);
    return 0;
  }
  try {
    return quorvel::RunReader(args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "QuorvelReader: %s\n", e.what());
    return 1;
  }
}
