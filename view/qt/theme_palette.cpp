/*
 * Derives a Qt palette from a reading theme and switches the application between it and the
 * desktop's own. Follow makes the switch and records it in dressed_ and applied_; PaletteChanged
 * keeps desktop_ up to date, but only while the desktop's palette is in force, so that a theme's
 * colours are never saved as the desktop's.
 */
#include "view/qt/theme_palette.h"

#include <QApplication>

#include "platform/qt/qt_device_context.h"

namespace quorvel::reader {
namespace {

using platform::Colour;

// share parts in 256 of `to`, the rest of `from`.
Colour Mix(Colour from, Colour to, int share) {
  // Whole-number arithmetic, rounded down: share 0 gives from, 256 gives to. A channel going from
  // 255 to 0 with share 20 becomes 255 * 236 / 256 = 235.
  const auto channel = [&](uint8_t (*of)(Colour)) {
    return static_cast<uint8_t>((of(from) * (256 - share) + of(to) * share) / 256);
  };
  return platform::MakeColour(channel(platform::RedOf), channel(platform::GreenOf), channel(platform::BlueOf));
}

QColor Q(Colour c) { return platform::ToQColor(c); }

}  // namespace

QPalette ThemePalette(const render::Theme& theme) {
  const Colour base = theme.background;
  const Colour window = Mix(base, theme.text, 20);
  const Colour button = Mix(base, theme.text, 32);
  // Window and button backgrounds are tints: their text is made to read on them.
  const Colour windowText = render::ReadableOn(theme.text, window);
  const Colour buttonText = render::ReadableOn(theme.text, button);
  QPalette p(Q(button), Q(window));
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const bool disabled = group == QPalette::Disabled;
    p.setColor(group, QPalette::Window, Q(window));
    p.setColor(group, QPalette::Base, Q(base));
    p.setColor(group, QPalette::AlternateBase, Q(Mix(base, theme.text, 12)));
    p.setColor(group, QPalette::Button, Q(button));
    p.setColor(group, QPalette::ToolTipBase, Q(window));
    p.setColor(group, QPalette::WindowText, Q(disabled ? Mix(windowText, window, 128) : windowText));
    p.setColor(group, QPalette::Text, Q(disabled ? Mix(theme.text, base, 128) : theme.text));
    p.setColor(group, QPalette::ButtonText, Q(disabled ? Mix(buttonText, button, 128) : buttonText));
    p.setColor(group, QPalette::ToolTipText, Q(windowText));
    p.setColor(group, QPalette::PlaceholderText, Q(Mix(theme.text, base, 128)));
    p.setColor(group, QPalette::BrightText, Q(render::ReadableOn(platform::MakeColour(0xFF, 0x40, 0x40), base)));
    p.setColor(group, QPalette::Link, Q(theme.link));
    p.setColor(group, QPalette::LinkVisited, Q(theme.link));
    p.setColor(group, QPalette::Highlight, Q(disabled ? Mix(base, theme.currentHitBand, 128) : theme.currentHitBand));
    p.setColor(group, QPalette::HighlightedText, Q(theme.currentHitText));
  }
  return p;
}

bool ThemeDressesWindows(render::ThemeKind kind) {
  return kind == render::ThemeKind::kSepia || kind == render::ThemeKind::kDark;
}

ApplicationPalette::ApplicationPalette() : desktop_(QApplication::palette()) {}

ApplicationPalette::~ApplicationPalette() {
  if (dressed_) QApplication::setPalette(desktop_);
}

void ApplicationPalette::Follow(const render::Theme& theme) {
  const bool dress = ThemeDressesWindows(theme.kind);
  // Two themes that both leave the windows alone count as the same, so only a dressing theme is
  // compared with applied_. Going from Sepia to Dark sets a new palette.
  if (dress == dressed_ && (!dress || theme == applied_)) return;
  // setPalette can bring PaletteChanged about while it runs, before dressed_ is updated; without
  // this flag the theme's palette would be stored in desktop_.
  applying_ = true;
  QApplication::setPalette(dress ? ThemePalette(theme) : desktop_);
  applying_ = false;
  dressed_ = dress;
  applied_ = theme;
}

void ApplicationPalette::PaletteChanged() {
  if (applying_ || dressed_) return;
  desktop_ = QApplication::palette();
}

}  // namespace quorvel::reader
