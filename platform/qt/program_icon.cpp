#include "platform/qt/program_icon.h"

#include <QFile>

// The resource lives in a static library: registered by hand, once.
static void InitProgramIcons() { Q_INIT_RESOURCE(program_icons); }

namespace quorvel::platform {

QIcon ProgramIcon(const QString& appId) {
  static const bool registered = (InitProgramIcons(), true);
  (void)registered;
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    const QString file = QStringLiteral(":/icons/%1x%1/%2.png").arg(size).arg(appId);
    if (QFile::exists(file)) icon.addFile(file, QSize(size, size));
  }
  return icon;
}

}  // namespace quorvel::platform
