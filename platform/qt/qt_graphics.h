// The graphics service on Qt: the program-wide part.
//
// Qt's font database needs a QGuiApplication. Programs with a window make
// their own; tools and tests call EnsureGuiApplication, which makes one on
// the offscreen platform when none exists yet.
#pragma once

#include <QImage>
#include <QString>
#include <memory>
#include <optional>

#include "platform/graphics.h"

namespace quorvel::platform {

// Makes a QGuiApplication for the rest of the process when none exists
// (on the offscreen platform unless QT_QPA_PLATFORM names another).
// Call from the main thread.
void EnsureGuiApplication();

// Adds the regular Tahoma face of fonts-wine (/usr/share/wine/fonts/
// tahoma.ttf) to the application's fonts, once per process; nothing when
// absent. Bold Tahoma is the regular face emboldened by Qt.
void RegisterBundledFonts();

// The installed family that stands for a face name (matched without regard
// to case), or none. Faces that are not installed but have a
// metric-compatible substitute (Arial, Times New Roman, Courier New from
// fonts-liberation) map to the substitute.
std::optional<QString> InstalledFamilyFor(std::u16string_view face);

// A 32-bit RGB image of the given size at 96 pixels per inch, filled white.
QImage MakeCanvas(int width, int height);

class QtGraphics : public IGraphics {
 public:
  // Registers the bundled fonts; a QGuiApplication must exist.
  QtGraphics();
  // A context for measuring and creating fonts; it draws nothing.
  std::unique_ptr<IDeviceContext> GetScreenDC() override;
};

}  // namespace quorvel::platform
