// View > Reading Settings: the theme, the preset, the body typeface (any
// installed family; the preset fills in its own) and the page geometry
// (margins, longest line, line spacing, space after a paragraph). Every
// change is applied at once through `apply`, so the page behind the dialog
// is its preview; Cancel applies the settings the dialog started with
// again, OK keeps the last ones.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QSpinBox>
#include <functional>

#include "view/reader/reading_settings.h"

namespace quorvel::reader {

class ReadingSettingsDialog : public QDialog {
 public:
  using Apply = std::function<void(const ReadingSettings&)>;
  ReadingSettingsDialog(const ReadingSettings& start, Apply apply, QWidget* parent = nullptr);

  ReadingSettings Settings() const { return current_; }
  QComboBox* ThemeBox() const { return theme_; }
  QComboBox* PresetBox() const { return preset_; }
  QFontComboBox* FaceBox() const { return face_; }
  QSpinBox* MarginXBox() const { return marginX_; }
  QSpinBox* MarginYBox() const { return marginY_; }
  QSpinBox* MaxLineBox() const { return maxLine_; }
  QDoubleSpinBox* SpacingBox() const { return spacing_; }
  QDoubleSpinBox* ParagraphBox() const { return paragraph_; }

  void reject() override;

 private:
  void Show(const ReadingSettings& settings);  // fills the fields without applying
  void ShowFace(const std::u16string& face);
  void FieldsChanged();
  void PresetChosen();

  const ReadingSettings start_;
  ReadingSettings current_;
  Apply apply_;
  bool filling_ = false;
  QComboBox* theme_ = nullptr;
  QComboBox* preset_ = nullptr;
  QFontComboBox* face_ = nullptr;
  QSpinBox* marginX_ = nullptr;
  QSpinBox* marginY_ = nullptr;
  QSpinBox* maxLine_ = nullptr;
  QDoubleSpinBox* spacing_ = nullptr;
  QDoubleSpinBox* paragraph_ = nullptr;
};

// Runs the dialog modally over parent, applying through frame.
void RunReadingSettingsDialog(class CMainFrame& frame, QWidget* parent);

}  // namespace quorvel::reader
