// The reader's windows and dialogs in the reading theme's colours: a
// palette made from a theme, and the application-wide switch between it
// and the desktop's own palette.
//
// The Light and "as the desktop" themes keep the desktop's palette; Sepia
// and Dark give every window the page's colours, so no dialog is left light
// on a dark page (or dark text on a dark dialog). Every text role of a made
// palette reads on its background (render::kMinimumContrast).
#pragma once

#include <QPalette>

#include "view/render/reading_look.h"

namespace quorvel::reader {

// The palette of theme's colours: the page's background for edit fields
// and lists, a tint of it towards the text for windows and buttons, the
// theme's text, link and current-hit colours; disabled text halfway
// between the text and its background.
QPalette ThemePalette(const render::Theme& theme);

// Whether a theme of this kind dresses the windows (Sepia, Dark), rather
// than leaving them in the desktop's palette.
bool ThemeDressesWindows(render::ThemeKind kind);

// The application's palette, following the reading theme. Made once, on
// the user-interface thread, after the application object; it keeps the
// desktop's palette as it was then (and as the desktop changes it while no
// theme dresses the windows).
class ApplicationPalette {
 public:
  ApplicationPalette();
  // Gives the application the desktop's palette again.
  ~ApplicationPalette();
  ApplicationPalette(const ApplicationPalette&) = delete;
  ApplicationPalette& operator=(const ApplicationPalette&) = delete;
  // Gives the application theme's palette, or the desktop's for a theme
  // that does not dress the windows; nothing when that is already in force.
  void Follow(const render::Theme& theme);
  // The desktop's own palette, whatever is in force.
  const QPalette& Desktop() const { return desktop_; }
  // A palette change reached a window: the desktop's changed, unless this
  // object made it or a theme's palette is in force.
  void PaletteChanged();

 private:
  QPalette desktop_;
  bool dressed_ = false;
  bool applying_ = false;
  render::Theme applied_;
};

}  // namespace quorvel::reader
