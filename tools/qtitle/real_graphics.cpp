#include "tools/qtitle/real_graphics.h"

#ifdef QUORVEL_HAVE_QT
#include <QBuffer>
#include <QByteArray>

#include "platform/host_file_system.h"
#include "tools/qtitle/host_files.h"

#include "platform/qt/qt_device_context.h"
#include "platform/qt/qt_graphics.h"
#endif

namespace quorvel::qtitle {
namespace {

[[maybe_unused]] constexpr int kMaxSide = 16384;

}  // namespace

#ifdef QUORVEL_HAVE_QT

std::unique_ptr<platform::IGraphics> MakeRealGraphics() {
  // Qt's font classes need a running QGuiApplication, so this comes before the graphics object is
  // made.
  platform::EnsureGuiApplication();
  return std::make_unique<platform::QtGraphics>();
}

bool PaintToPng(const std::string& path, int width, int height,
                const std::function<void(platform::IDeviceContext&)>& paint, std::string& error) {
  // Checked before the canvas is allocated: a side of 16384 passes, 0 or 16385 is refused.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    error = "the picture must be 1 to " + std::to_string(kMaxSide) + " pixels wide and high";
    return false;
  }
  QImage image = platform::MakeCanvas(width, height);
  {
    // The inner block ends the device context's life before image is encoded below.
    platform::QtDeviceContext dc(&image);
    paint(dc);
  }
  // Encoded in memory, then put in place whole: a full disk or a killed
  // run never leaves half a picture, nor loses the one that was there.
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
    error = "cannot encode the picture of " + path;
    return false;
  }
  try {
    platform::HostFileSystem fs;
    // Reached only with a complete encoding, so a failed one leaves path untouched.
    WriteWholeFile(fs, path, std::vector<uint8_t>(png.begin(), png.end()));
  } catch (const platform::FileError& e) {
    error = e.what();
    return false;
  }
  return true;
}

#else

std::unique_ptr<platform::IGraphics> MakeRealGraphics() { return nullptr; }

bool PaintToPng(const std::string&, int, int,
                const std::function<void(platform::IDeviceContext&)>&, std::string& error) {
  error = "this build has no real fonts (built without Qt)";
  return false;
}

#endif

}  // namespace quorvel::qtitle
