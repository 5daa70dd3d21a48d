/*
 * Shows a list of labels with a Cancel button as a popup and records the answer in a
 * LinkListPopupModel. Each way of answering tells the model first and hides the popup second, and
 * hiding is the signal that RunLinkListPopup waits for. Any other way of hiding counts as a
 * dismissal, through hideEvent. The rows stand in the order of the model's labels, so a row number
 * is also the index passed to Choose.
 */
#include "library/qt/link_list_popup.h"

#include <QEventLoop>
#include <QHideEvent>
#include <QKeyEvent>
#include <QPalette>

#include "platform/qt/entry_guard.h"

namespace quorvel {
namespace {

// The lowest byte is red, then green, then blue: 0x80FFFF gives red 255, green 255, blue 128.
QColor ToQColor(platform::Colour c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace

CLinkListPopup::CLinkListPopup(LinkListPopupModel& model, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), model_(model) {
  // The popup is a local variable in RunLinkListPopup, so closing must not delete it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  QPalette colours = palette();
  // The popup's own background is painted with Window and the list's with Base, so both roles get
  // the colour.
  for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base}) colours.setColor(role, ToQColor(kLinkListBackground));
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text}) colours.setColor(role, ToQColor(kLinkListText));
  setPalette(colours);
  setAutoFillBackground(true);

  cancel_ = new QPushButton(QString::fromLatin1(kLinkListCancel), this);
  list_ = new QListWidget(this);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list_->setPalette(colours);
  QFont font(QString::fromStdU16String(kLinkListFace));
  // The size is kept in tenths of a point: 105 would give 10.5 points.
  font.setPointSizeF(kLinkListFontTenths / 10.0);
  font.setUnderline(true);
  list_->setFont(font);
  for (const std::u16string& label : model_.Labels()) list_->addItem(QString::fromStdU16String(label));

  connect(list_, &QListWidget::itemClicked, this, platform::Guarded([this](QListWidgetItem* item) {
    // Choose must come before hide, because hideEvent dismisses the model and would otherwise get
    // in first.
    model_.Choose(static_cast<size_t>(list_->row(item)));
    hide();
  }));
  connect(list_, &QListWidget::itemActivated, this, platform::Guarded([this](QListWidgetItem* item) {
    model_.Choose(static_cast<size_t>(list_->row(item)));
    hide();
  }));
  connect(cancel_, &QPushButton::clicked, this, platform::Guarded([this] {
    model_.Dismiss();
    hide();
  }));
  const platform::Rect& at = model_.Placement();
  // A small placement is widened to at least 40 and made tall enough for the Cancel strip and 20
  // pixels of list; a width of 25 becomes 40.
  setGeometry(at.left, at.top, std::max(at.Width(), 40), std::max(at.Height(), kLinkListCancelHeight + 20));
  // Needed here because Qt holds back the resize event of a hidden widget until it is shown.
  Place();
}

// Borrows the model's layout rules through a throwaway model without labels. Its placement starts
// at 0, 0 and has the popup's actual size, so the rectangles fit as child geometry even where the
// constructor enlarged the popup.
void CLinkListPopup::Place() {
  LinkListPopupModel sized({}, {}, {}, {0, 0, width(), height()});
  const platform::Rect c = sized.CancelRect();
  const platform::Rect l = sized.ListRect();
  cancel_->setGeometry(c.left, c.top, c.Width(), c.Height());
  list_->setGeometry(l.left, l.top, l.Width(), l.Height());
}

void CLinkListPopup::resizeEvent(QResizeEvent* event) {
  platform::Guard([&] {
    QWidget::resizeEvent(event);
    Place();
  });
}

void CLinkListPopup::keyPressEvent(QKeyEvent* event) {
  platform::Guard([&] {
    if (event->key() != Qt::Key_Escape) {
      QWidget::keyPressEvent(event);
      return;
    }
    model_.Dismiss();
    hide();
  });
}

void CLinkListPopup::hideEvent(QHideEvent* event) {
  platform::Guard([&] {
    model_.Dismiss();  // a tap outside: nothing chosen (no effect after a choice)
    QWidget::hideEvent(event);
  });
}

int RunLinkListPopup(const std::vector<std::u16string>& labels, const platform::Rect& placement,
                     QWidget* parent) {
  // Sized in full before any address is taken: the values point into this vector, and growing it
  // would leave them dangling. It must also live until the answer is read.
  std::vector<size_t> indexes(labels.size());
  std::vector<LinkListPopupModel::Value> values;
  for (size_t i = 0; i < labels.size(); ++i) {
    indexes[i] = i;
    values.push_back(&indexes[i]);
  }
  LinkListPopupModel model(labels, values, {}, placement);
  CLinkListPopup popup(model, parent);
  QEventLoop wait;
  popup.show();
  popup.List()->setFocus();
  // The popup hides itself when answered; until then the events run.
  while (popup.isVisible()) wait.processEvents(QEventLoop::WaitForMoreEvents);
  const std::optional<LinkListPopupModel::Value> chosen = model.ChosenA();
  // The chosen value points at its own index: for the third label it points at indexes[2], which
  // holds 2. A dismissed popup has no value and gives -1.
  return chosen ? static_cast<int>(*static_cast<const size_t*>(*chosen)) : -1;
}

}  // namespace quorvel
