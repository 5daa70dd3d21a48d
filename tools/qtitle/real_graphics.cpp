#include "tools/qtitle/real_graphics.h"

#ifdef QUORVEL_HAVE_QT
#include <QString>

#include "platform/qt/qt_device_context.h"
#include "platform/qt/qt_graphics.h"
#endif

namespace quorvel::qtitle {
namespace {

[[maybe_unused]] constexpr int kMaxSide = 16384;

}  // namespace

#ifdef QUORVEL_HAVE_QT

std::unique_ptr<platform::IGraphics> MakeRealGraphics() {
  platform::EnsureGuiApplication();
  return std::make_unique<platform::QtGraphics>();
}

bool PaintToPng(const std::string& path, int width, int height,
                const std::function<void(platform::IDeviceContext&)>& paint, std::string& error) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    error = "the picture must be 1 to " + std::to_string(kMaxSide) + " pixels wide and high";
    return false;
  }
  QImage image = platform::MakeCanvas(width, height);
  {
    platform::QtDeviceContext dc(&image);
    paint(dc);
  }
  if (!image.save(QString::fromStdString(path), "PNG")) {
    error = "cannot write " + path;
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
