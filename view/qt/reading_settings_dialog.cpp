/*
 * Fills a form from one settings value and reads the whole form back after a user's change,
 * handing the result to a callback at once. Show writes the fields and FieldsChanged reads them; a
 * flag they share keeps the first from setting off the second. Choosing a preset goes through
 * both, so the callback gets one complete value. The starting settings are kept for the whole run,
 * so that rejecting the dialog can apply them again.
 */
#include "view/qt/reading_settings_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <cmath>

#include "platform/qt/entry_guard.h"
#include "view/reader/main_frame.h"

namespace quorvel::reader {

ReadingSettingsDialog::ReadingSettingsDialog(const ReadingSettings& start, Apply apply, QWidget* parent)
    : QDialog(parent), start_(start), current_(start), apply_(std::move(apply)) {
  setWindowTitle("Reading Settings");
  auto* form = new QFormLayout(this);
  theme_ = new QComboBox(this);
  for (ThemeKind kind : {ThemeKind::kLight, ThemeKind::kSepia, ThemeKind::kDark, ThemeKind::kDesktop}) {
    const std::string_view name = ThemeName(kind);
    // The kind travels as the item's data, so reading and selecting don't depend on the order of
    // the list.
    theme_->addItem(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())), static_cast<int>(kind));
  }
  preset_ = new QComboBox(this);
  for (PresetKind kind : {PresetKind::kHandheld, PresetKind::kComfortable}) {
    const std::string_view name = PresetName(kind);
    preset_->addItem(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())), static_cast<int>(kind));
  }
  face_ = new QFontComboBox(this);
  face_->setFontFilters(QFontComboBox::ScalableFonts);
  face_->setEditable(false);
  auto spin = [this](int low, int high, const char* suffix) {
    auto* box = new QSpinBox(this);
    box->setRange(low, high);
    box->setSuffix(suffix);
    return box;
  };
  marginX_ = spin(0, 400, " px");
  marginY_ = spin(0, 200, " px");
  maxLine_ = spin(0, 400, " characters");
  // Shown in place of the box's lowest value, here 0.
  maxLine_->setSpecialValueText("No limit");
  spacing_ = new QDoubleSpinBox(this);
  spacing_->setRange(1.0, 2.0);
  spacing_->setSingleStep(0.1);
  spacing_->setDecimals(2);
  paragraph_ = new QDoubleSpinBox(this);
  paragraph_->setRange(0.0, 1.0);
  paragraph_->setSingleStep(0.25);
  paragraph_->setDecimals(2);
  paragraph_->setSuffix(" line");
  form->addRow("&Theme:", theme_);
  form->addRow("&Preset:", preset_);
  form->addRow("Body t&ypeface:", face_);
  form->addRow("Side &margins:", marginX_);
  form->addRow("Top and &bottom margins:", marginY_);
  form->addRow("Longest &line:", maxLine_);
  form->addRow("Line &spacing:", spacing_);
  form->addRow("Space after a p&aragraph:", paragraph_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Filled before the change signals are connected.
  Show(start);
  const auto changed = platform::Guarded([this] { FieldsChanged(); });
  connect(theme_, &QComboBox::currentIndexChanged, this, changed);
  // Has its own handler because a preset also refills the other fields.
  connect(preset_, &QComboBox::currentIndexChanged, this, platform::Guarded([this] { PresetChosen(); }));
  connect(face_, &QFontComboBox::currentFontChanged, this, changed);
  for (QSpinBox* box : {marginX_, marginY_, maxLine_}) connect(box, &QSpinBox::valueChanged, this, changed);
  for (QDoubleSpinBox* box : {spacing_, paragraph_}) connect(box, &QDoubleSpinBox::valueChanged, this, changed);
}

// The setters emit the same signals as a user's edit. Without filling_, the first one would make
// FieldsChanged read a form still half filled with old values and apply that mixture.
void ReadingSettingsDialog::Show(const ReadingSettings& s) {
  filling_ = true;
  theme_->setCurrentIndex(theme_->findData(static_cast<int>(s.theme)));
  preset_->setCurrentIndex(preset_->findData(static_cast<int>(s.preset)));
  ShowFace(s.face);
  marginX_->setValue(s.geometry.marginX);
  marginY_->setValue(s.geometry.marginY);
  maxLine_->setValue(s.geometry.maxLineChars);
  // Spacing is held in hundredths of a line: 135 is shown as 1.35.
  spacing_->setValue(s.geometry.spacing / 100.0);
  paragraph_->setValue(s.geometry.paragraphSpace / 100.0);
  filling_ = false;
}

void ReadingSettingsDialog::ShowFace(const std::u16string& face) {
  const QString name = QString::fromStdU16String(face);
  // The handheld's face is the program's own font, not always among the
  // families the box lists: it is offered all the same.
  int index = face_->findText(name, Qt::MatchFixedString);
  // Once added, the name is found by the next search, so it isn't added again.
  if (index < 0) {
    face_->addItem(name);
    index = face_->count() - 1;
  }
  face_->setCurrentIndex(index);
}

void ReadingSettingsDialog::FieldsChanged() {
  if (filling_) return;
  current_.theme = static_cast<ThemeKind>(theme_->currentData().toInt());
  current_.preset = static_cast<PresetKind>(preset_->currentData().toInt());
  current_.face = face_->currentText().toStdU16String();
  current_.geometry.marginX = marginX_->value();
  current_.geometry.marginY = marginY_->value();
  current_.geometry.maxLineChars = maxLine_->value();
  // Rounded, not cut off: 1.15 * 100 comes out just below 115 in floating point, and a plain cast
  // would give 114.
  current_.geometry.spacing = static_cast<int>(std::lround(spacing_->value() * 100));
  current_.geometry.paragraphSpace = static_cast<int>(std::lround(paragraph_->value() * 100));
  current_.geometry = current_.geometry.Clamped();
  if (apply_) apply_(current_);
}

// The theme chosen now is carried into the preset's settings. Show stays silent, so FieldsChanged
// is called by hand to apply them all in one step.
void ReadingSettingsDialog::PresetChosen() {
  if (filling_) return;
  const PresetKind preset = static_cast<PresetKind>(preset_->currentData().toInt());
  Show(ReadingSettings::OfPreset(preset, static_cast<ThemeKind>(theme_->currentData().toInt())));
  FieldsChanged();
}

// Escape and the window's close button end here too. With nothing changed, nothing is applied.
void ReadingSettingsDialog::reject() {
  if (apply_ && !(current_ == start_)) apply_(start_);
  current_ = start_;
  QDialog::reject();
}

// The callback holds frame by reference, so frame must live until exec returns.
void RunReadingSettingsDialog(CMainFrame& frame, QWidget* parent) {
  ReadingSettingsDialog dialog(
      frame.GetReadingSettings(), [&frame](const ReadingSettings& s) { frame.ApplyReadingSettings(s); }, parent);
  dialog.exec();
}

}  // namespace quorvel::reader
