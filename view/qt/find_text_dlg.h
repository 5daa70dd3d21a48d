// The Find Text window on Qt Widgets: a small modeless tool window beside
// the reader over FindTextModel, with the search box, the range drop-down
// ("From Current Chapter", "From Start of Book"), "<< &Prev", "&Next >>"
// (the default) and the centred status line.
//
// The window owns its model and deletes itself (and so the model) when the
// model destroys it; closing it asks the model to close. frame is the
// reader's main window, beside which the model places the window.
// Object names for tests: "text", "range", "prev", "next", "status".
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <memory>

#include "view/reader/find_text_model.h"

namespace quorvel {

class CFindTextDlg : public QWidget, public reader::IFindTextWindow {
 public:
  // Shows the window over frame (may be null) and opens the model on it.
  static CFindTextDlg* Show(std::unique_ptr<reader::FindTextModel> model, QWidget* frame);

  reader::FindTextModel& Model() { return *model_; }

  // IFindTextWindow
  platform::Rect WindowRect() override;
  platform::Rect FrameRect() override;
  platform::Rect ScreenRect() override;
  void MoveTo(int left, int top) override;
  void Refresh() override;
  void SetInputPanel(bool) override {}
  void PumpMessages() override;
  void Destroy() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  CFindTextDlg(std::unique_ptr<reader::FindTextModel> model, QWidget* frame);

  std::unique_ptr<reader::FindTextModel> model_;
  QPointer<QWidget> frame_;
  QLineEdit* text_;
  QComboBox* range_;
  QPushButton* prev_;
  QPushButton* next_;
  QLabel* status_;
  bool destroyed_ = false;
};

}  // namespace quorvel
