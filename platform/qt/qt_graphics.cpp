#include "platform/qt/qt_graphics.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/qt/qt_device_context.h"

namespace quorvel::platform {
namespace {

constexpr const char* kBundledFontDir = "/usr/share/wine/fonts";
constexpr const char* kBundledRegularFile = "tahoma.ttf";

struct Substitute {
  const char* face;
  const char* family;
};
constexpr Substitute kSubstitutes[] = {
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
};

std::optional<QString> FindFamily(const QString& name) {
  for (const QString& family : QFontDatabase::families()) {
    if (family.compare(name, Qt::CaseInsensitive) == 0) return family;
  }
  return std::nullopt;
}

// Tools print their own messages: Qt's warnings (a missing runtime folder
// and the like) are dropped, its critical and fatal messages kept.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) return;
  std::fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

void EnsureGuiApplication() {
  if (QCoreApplication::instance()) return;
  qInstallMessageHandler(QuietMessages);
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "quorvel";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = new QGuiApplication(argc, argv);  // lives for the process
  (void)app;
}

void RegisterBundledFonts() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Only the regular face: the bold file of fonts-wine (tahomabd.ttf)
    // holds the regular outlines at bold advances, so its text looks
    // letter-spaced rather than bold. Without it Qt emboldens the regular
    // outlines for a bold font, which looks bold.
    const QDir dir(kBundledFontDir);
    if (dir.exists(kBundledRegularFile)) QFontDatabase::addApplicationFont(dir.filePath(kBundledRegularFile));
  });
}

std::optional<QString> InstalledFamilyFor(std::u16string_view face) {
  const QString name = QString::fromUtf16(face.data(), static_cast<qsizetype>(face.size()));
  if (auto family = FindFamily(name)) return family;
  for (const Substitute& s : kSubstitutes) {
    if (name.compare(QLatin1String(s.face), Qt::CaseInsensitive) == 0) return FindFamily(QLatin1String(s.family));
  }
  return std::nullopt;
}

QImage MakeCanvas(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.setDotsPerMeterX(3780);  // 96 pixels per inch
  image.setDotsPerMeterY(3780);
  image.fill(Qt::white);
  return image;
}

QtGraphics::QtGraphics() { RegisterBundledFonts(); }

std::unique_ptr<IDeviceContext> QtGraphics::GetScreenDC() { return std::make_unique<QtDeviceContext>(nullptr); }

}  // namespace quorvel::platform
