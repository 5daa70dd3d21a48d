// The real fonts and pictures for qtitle: the Qt graphics service when the
// build has Qt, else nothing (the commands then say so).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics.h"

namespace quorvel::qtitle {

// The graphics service with the installed fonts, or nullptr in a build
// without Qt. Makes the offscreen application on first use.
std::unique_ptr<platform::IGraphics> MakeRealGraphics();

// Calls paint with a context on a white width x height picture and saves it
// as PNG at path, replacing it whole (platform::ReplaceFile). Returns false
// with a reason when there is no Qt, the size is not sensible or the file
// cannot be written.
bool PaintToPng(const std::string& path, int width, int height,
                const std::function<void(platform::IDeviceContext&)>& paint, std::string& error);

}  // namespace quorvel::qtitle
