// The Image Viewer on Qt Widgets: the picture in its view area with the two
// scroll bars and the eight buttons along the bottom (ZI, ZO, C, RL, RR, P,
// N, X), all forwarded to a ImageViewerModel. It fills its parent's size
// (the reader's window), takes every key (arrows act on release) and
// centres a tapped point. RunImageViewerDialog runs it modally until the
// model ends.
#pragma once

#include <QDialog>
#include <QScrollBar>
#include <QToolButton>

#include "library/image_viewer_model.h"

namespace quorvel {

class PictureControl;

class CImageViewerDlg : public QDialog {
 public:
  CImageViewerDlg(ImageViewerModel& model, QWidget* parent);

  // The widgets, for tests: the buttons by their captions.
  QToolButton* Button(const QString& caption) const;
  QScrollBar* HorizontalBar() const { return hBar_; }
  QScrollBar* VerticalBar() const { return vBar_; }
  QWidget* Picture() const;

  // Shows the model's state: bars, the picture control's place, repaint;
  // closes the dialog when the model has ended.
  void Refresh();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void PlaceControls();
  void OnScroll(Bar bar, int action);

  ImageViewerModel& model_;
  QWidget* view_;
  PictureControl* picture_;
  QScrollBar* hBar_;
  QScrollBar* vBar_;
  std::vector<QToolButton*> buttons_;
  bool syncing_ = false;
};

void RunImageViewerDialog(ImageViewerModel& model, QWidget* parent);

}  // namespace quorvel
