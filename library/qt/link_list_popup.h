// The link list popup (CLinkListPopup) on Qt Widgets: a borderless popup
// with a Cancel strip across its top and the labels below, in pale yellow
// with 10-point underlined Arial.
//
// Tapping a label (or Enter on it) chooses it; Cancel, Escape or a tap
// outside the popup dismiss it. Either hides the popup; its model then
// holds the answer.
#pragma once

#include <QListWidget>
#include <QPushButton>
#include <QWidget>

#include "library/link_list_popup_model.h"

namespace quorvel {

class CLinkListPopup : public QWidget {
 public:
  // model must outlive the popup. placement is in screen coordinates.
  explicit CLinkListPopup(LinkListPopupModel& model, QWidget* parent = nullptr);

  QListWidget* List() const { return list_; }
  QPushButton* Cancel() const { return cancel_; }

 protected:
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Place();

  LinkListPopupModel& model_;
  QListWidget* list_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// Shows a popup for labels at placement (screen coordinates) and waits,
// letting the event loop run, until it hides. The label chosen, or -1.
int RunLinkListPopup(const std::vector<std::u16string>& labels, const platform::Rect& placement,
                     QWidget* parent);

}  // namespace quorvel
