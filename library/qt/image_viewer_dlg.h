// The Image Viewer on Qt Widgets: the picture in its view area with the two
// scroll bars and the eight icon buttons along the bottom (named ZI, ZO,
// C, RL, RR, P, N, X: zoom in and out, centre, rotate left and right,
// previous and next picture, close), all forwarded to a ImageViewerModel.
// Each button's tooltip names its key (+, -, C, L, R, Page Up, Page Down,
// Esc). It fills its parent's size (the reader's window), takes every key
// (arrows act on release), centres a tapped point and is captioned with
// the title's name and the picture's number. RunImageViewerDialog runs it
// modally until the model ends.
#pragma once

#include <QDialog>
#include <QScrollBar>
#include <QToolButton>
#include <functional>
#include <string>
#include <vector>

#include "library/image_viewer_model.h"

namespace quorvel {

class PictureControl;

class CImageViewerDlg : public QDialog {
 public:
  CImageViewerDlg(ImageViewerModel& model, QWidget* parent);

  // The title named in the caption.
  void SetTitleName(const std::u16string& name) { titleName_ = name; }

  // The widgets, for tests: the buttons by their names.
  QToolButton* Button(const QString& name) const;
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
  struct KeyAction {
    int key;
    std::function<void()> act;
  };
  std::vector<KeyAction> keys_;  // a key's button action (and refresh)
  std::u16string titleName_;
  bool syncing_ = false;
};

void RunImageViewerDialog(ImageViewerModel& model, const std::u16string& titleName, QWidget* parent);

}  // namespace quorvel
