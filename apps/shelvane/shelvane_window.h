// Shelvane with its window: the wait window while the device is connected,
// then "Manage Quorvel Reader Titles" until the user ends it.
#pragma once

#include <string>

#include "platform/remote_device.h"
#include "platform/user_interface.h"

namespace quorvel::shelvane {

// Connects to device (message 102 with the device's reason and how to
// choose a device folder, and exit code 1, when there is none), runs
// the window modally with the current folder as the desktop folder, and
// disconnects. A QApplication must exist.
int RunShelvaneWindow(platform::IRemoteDevice& device, platform::IUserInterface& ui);

}  // namespace quorvel::shelvane
