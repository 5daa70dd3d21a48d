/*
 * Builds the help window on the first request and, when there is a parent, finds the same window
 * again by its object name on later ones. With a parent, closing only hides it, and the parent
 * deletes it in the end.
 */
#include "view/qt/help_window.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "view/qt/program_icon.h"

namespace quorvel::reader {

QWidget* ShowHelpWindow(QWidget* parent) {
  static constexpr const char* kHelpWindowName = "quorvelHelpWindow";
  QDialog* window = parent != nullptr ? parent->findChild<QDialog*>(kHelpWindowName) : nullptr;
  if (window == nullptr) {
    window = new QDialog(parent);
    window->setObjectName(kHelpWindowName);
    window->setWindowTitle(kHelpCaption);
    window->setWindowIcon(ProgramIcon());
    window->setModal(false);
    // Without a parent nothing could find or delete the window later, so it deletes itself on
    // closing and the returned pointer is then stale.
    if (parent == nullptr) window->setAttribute(Qt::WA_DeleteOnClose);
    auto* text = new QTextBrowser(window);
    text->setOpenExternalLinks(false);
    text->setHtml(ReaderHelpText());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::close);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(text);
    layout->addWidget(buttons);
    window->resize(460, 560);
  }
  window->show();
  // show() does nothing for a window already visible behind others.
  window->raise();
  window->activateWindow();
  return window;
}

}  // namespace quorvel::reader
