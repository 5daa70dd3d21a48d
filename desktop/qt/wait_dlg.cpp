/*
 * Lays out a fixed line above a changing one and, at each change, handles waiting non-input events
 * on the caller's own thread.
 */
#include "desktop/qt/wait_dlg.h"

#include <QApplication>
#include <QVBoxLayout>

#include "desktop/desktop_texts.h"

namespace quorvel {

CWaitDlg::CWaitDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(kWaitCaption);
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(kWaitText, this));
  text_ = new QLabel(this);
  text_->setObjectName("waitText");
  text_->setTextFormat(Qt::PlainText);  // file and title names, never markup
  text_->setMinimumWidth(260);
  layout->addWidget(text_);
}

void CWaitDlg::SetText(const std::string& text) {
  text_->setText(QString::fromStdString(text));
  text_->repaint();
  // Key presses and clicks stay queued, so none can start a command midway through the caller's
  // work.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace quorvel
