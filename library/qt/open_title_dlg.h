// The Open Title dialog on Qt Widgets: the model's title list, the hint,
// the icon button that searches the device for title folders, OK and
// Cancel. A tap or double tap on a title, Enter or OK chooses it; Cancel
// or closing the dialog cancels. When the list gets the focus with nothing
// selected, it selects the model's first selection. The dialog ends when the model has ended.
#pragma once

#include <QDialog>
#include <QListWidget>

#include "library/open_title_model.h"

namespace quorvel {

inline constexpr const char* kOpenTitleCaption = "Open Title";
inline constexpr int kOpenTitleWidth = 320;
inline constexpr int kOpenTitleHeight = 420;

class COpenTitleDlg : public QDialog {
 public:
  // model (already initialised) must outlive the dialog.
  COpenTitleDlg(OpenTitleModel& model, QWidget* parent = nullptr);

  QListWidget* List() const { return list_; }
  // Chooses the item at row (-1 for none, which cancels) and ends the
  // dialog when the model has ended.
  void ChooseRow(int row);

  // The icon button: the model's library update, with the wait cursor.
  void UpdateLibrary();

  // The row the user has picked, -1 for none.
  int SelectedRow() const;
  // OK: the title picked in the list; without one the dialog stays.
  void accept() override;
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SelectFirst();
  void Fill();
  void EndIfDone();

  OpenTitleModel& model_;
  QListWidget* list_ = nullptr;
};

// Runs the dialog modally for a model that has not ended yet.
void RunOpenTitleDialog(OpenTitleModel& model, QWidget* parent);

}  // namespace quorvel
