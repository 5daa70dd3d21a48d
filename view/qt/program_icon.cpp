/*
 * Loads the icon on the first call and returns copies after that.
 */
#include "view/qt/program_icon.h"

#include "platform/qt/program_icon.h"

namespace quorvel::reader {

QIcon ProgramIcon() {
  static const QIcon icon = platform::ProgramIcon(platform::kReaderAppId);
  return icon;
}

}  // namespace quorvel::reader
