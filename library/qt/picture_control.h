// The picture control of the image viewer and the title cover: draws the
// bitmap of a ImageDialogModel stretched to the scaled size and reports taps
// released over it. The owner places it (ImageDialogModel::PictureControl).
#pragma once

#include <QWidget>
#include <functional>

#include "library/image_dialog_model.h"
#include "platform/qt/entry_guard.h"

namespace quorvel {

class PictureControl : public QWidget {
 public:
  // widen: as PictureControl(widen) of the model (the viewer widens).
  PictureControl(const ImageDialogModel& model, bool widen, QWidget* parent);
  std::function<void(int x, int y)> onTap;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  const ImageDialogModel& model_;
  bool widen_;
  platform::DeferredGuard paintGuard_{this};
};

}  // namespace quorvel
