#include "library/qt/fit_caption.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>

#include "platform/qt/caption_width.h"

namespace quorvel {
namespace {

// Fits each dialog as it is shown.
class CaptionFitter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* dialog = qobject_cast<QDialog*>(watched); dialog != nullptr && dialog->isWindow()) {
        FitCaption(*dialog);
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void FitCaption(QWidget& dialog) { platform::FitCaption(dialog); }

void FitEveryCaption() {
  if (qApp == nullptr) return;
  qApp->installEventFilter(new CaptionFitter(qApp));
}

}  // namespace quorvel
