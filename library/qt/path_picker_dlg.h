// The Path Picker on Qt Widgets (CPathPickerDlg): the title folders in the
// order stored, one to choose, OK and Cancel. OK without a choice lets the
// model say so and keeps the dialog open; Cancel or closing cancels.
#pragma once

#include <QDialog>
#include <QListWidget>

#include "library/path_picker_model.h"

namespace quorvel {

inline constexpr const char* kPathPickerCaption = "Receive Title";

class CPathPickerDlg : public QDialog {
 public:
  // model (already initialised) must outlive the dialog.
  CPathPickerDlg(PathPickerModel& model, QWidget* parent = nullptr);

  QListWidget* List() const { return list_; }

  void accept() override;
  void reject() override;

 private:
  void EndIfDone();

  PathPickerModel& model_;
  QListWidget* list_ = nullptr;
};

// Runs the dialog modally when the model wants it shown.
void RunPathPickerDialog(PathPickerModel& model, QWidget* parent);

}  // namespace quorvel
