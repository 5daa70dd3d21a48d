// Preferences on Qt Widgets: "&Up and Down arrow keys:" with its drop-down
// list, OK, and the small close button at the top right; forwarded to a
// PreferencesModel, which the caller has opened.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QPushButton>

#include "library/preferences_model.h"

namespace quorvel {

class CPreferencesDlg : public QDialog {
 public:
  CPreferencesDlg(PreferencesModel& model, QWidget* parent);
  QComboBox* List() const { return list_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CloseButton() const { return close_; }

 private:
  PreferencesModel& model_;
  QComboBox* list_;
  QPushButton* ok_;
  QPushButton* close_;
};

void RunPreferencesDialog(PreferencesModel& model, QWidget* parent);

}  // namespace quorvel
