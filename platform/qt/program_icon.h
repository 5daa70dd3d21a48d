// A program's icon for its windows: the same picture files (dist/icons,
// built in as resources) that the desktop's menu shows. Needs a
// QGuiApplication.
#pragma once

#include <QIcon>
#include <QString>

namespace quorvel::platform {

inline constexpr const char* kReaderAppId = "org.quorvel.QuorvelReader";
inline constexpr const char* kShelvaneAppId = "org.quorvel.Shelvane";

// Every size of appId's icon; an empty icon for an unknown id.
QIcon ProgramIcon(const QString& appId);

}  // namespace quorvel::platform
