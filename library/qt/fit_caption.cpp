#include "library/qt/fit_caption.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStyle>
#include <algorithm>

namespace quorvel {
namespace {

// The width a caption needs: its text in the title bar's font and the
// title bar's buttons.
int CaptionWidth(const QWidget& dialog) {
  const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
  const int buttons = 4 * dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight);
  return metrics.horizontalAdvance(dialog.windowTitle()) + buttons;
}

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

// The name of the spacer that holds a message box open to its caption.
constexpr char kCaptionRoom[] = "quorvelCaptionRoom";

}  // namespace

void FitCaption(QWidget& dialog) {
  const int width = CaptionWidth(dialog);
  if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
    // A message box fixes its own size from its layout's minimum: a spacer
    // of the caption's width widens it.
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    if (grid == nullptr) return;
    const QVariant placed = box->property(kCaptionRoom);
    if (placed.isValid() && placed.toInt() >= width) return;
    box->setProperty(kCaptionRoom, width);
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
    return;
  }
  dialog.setMinimumWidth(std::max(dialog.minimumWidth(), width));
}

void FitEveryCaption() {
  if (qApp == nullptr) return;
  qApp->installEventFilter(new CaptionFitter(qApp));
}

}  // namespace quorvel
