#include "library/qt/image_viewer_dlg.h"

#include <QKeyEvent>

#include "library/library_texts.h"
#include "library/qt/picture_control.h"
#include "platform/qt/entry_guard.h"

namespace quorvel {

CImageViewerDlg::CImageViewerDlg(ImageViewerModel& model, QWidget* parent)
    : QDialog(parent), model_(model) {
  setWindowTitle(kLibraryCaption);
  view_ = new QWidget(this);
  view_->setAutoFillBackground(true);
  picture_ = new PictureControl(model_, true, view_);
  picture_->setObjectName("picture");
  picture_->onTap = [this](int x, int y) {
    model_.TapPicture(x, y);
    Refresh();
  };
  hBar_ = new QScrollBar(Qt::Horizontal, this);
  vBar_ = new QScrollBar(Qt::Vertical, this);
  hBar_->setFocusPolicy(Qt::NoFocus);
  vBar_->setFocusPolicy(Qt::NoFocus);
  connect(hBar_, &QScrollBar::actionTriggered, this,
          platform::Guarded([this](int action) { OnScroll(Bar::kHorizontal, action); }));
  connect(vBar_, &QScrollBar::actionTriggered, this,
          platform::Guarded([this](int action) { OnScroll(Bar::kVertical, action); }));

  const struct {
    const char* caption;
    const char* tip;
    int x;
    std::function<void()> act;
  } specs[] = {
      {"ZI", "Zoom in", 0, [this] { model_.ZoomIn(); }},
      {"ZO", "Zoom out", 30, [this] { model_.ZoomOut(); }},
      {"C", "Centre", 60, [this] { model_.CentreButton(); }},
      {"RL", "Rotate left", 90, [this] { model_.RotateLeft(); }},
      {"RR", "Rotate right", 120, [this] { model_.RotateRight(); }},
      {"P", "Previous picture", 150, [this] { model_.Previous(); }},
      {"N", "Next picture", 180, [this] { model_.Next(); }},
      {"X", "Close", 215, [this] { model_.Close(); }},
  };
  for (const auto& spec : specs) {
    auto* button = new QToolButton(this);
    button->setText(spec.caption);
    button->setObjectName(spec.caption);
    button->setToolTip(spec.tip);
    button->setFocusPolicy(Qt::NoFocus);
    button->setProperty("buttonLeft", spec.x);
    QFont font = button->font();
    font.setPixelSize(9);
    button->setFont(font);
    connect(button, &QToolButton::clicked, this, platform::Guarded([this, act = spec.act] {
      act();
      Refresh();
    }));
    buttons_.push_back(button);
  }
  setFocusPolicy(Qt::StrongFocus);
  if (parent != nullptr) resize(parent->size());
}

QToolButton* CImageViewerDlg::Button(const QString& caption) const {
  for (QToolButton* b : buttons_) {
    if (b->text() == caption) return b;
  }
  return nullptr;
}

QWidget* CImageViewerDlg::Picture() const { return picture_; }

void CImageViewerDlg::showEvent(QShowEvent* event) {
  platform::Guard([&] {
    QDialog::showEvent(event);
    if (!model_.IsOpen()) model_.Open(width(), height());
    PlaceControls();
    Refresh();
  });
}

void CImageViewerDlg::resizeEvent(QResizeEvent* event) {
  platform::Guard([&] {
    QDialog::resizeEvent(event);
    if (!model_.IsOpen()) return;
    model_.SetClientSize(width(), height());
    model_.UpdateLayout();
    PlaceControls();
    Refresh();
  });
}

void CImageViewerDlg::PlaceControls() {
  const int w = width(), h = height();
  const int vw = std::max(0, w - kScrollBarSize), vh = std::max(0, h - kButtonBandHeight);
  view_->setGeometry(0, 0, vw, vh);
  vBar_->setGeometry(w - kScrollBarSize, 0, kScrollBarSize, vh);
  hBar_->setGeometry(0, h - kButtonBandHeight, vw, kScrollBarSize);
  for (QToolButton* b : buttons_) b->setGeometry(b->property("buttonLeft").toInt(), h - 20, 20, 20);
}

void CImageViewerDlg::Refresh() {
  if (model_.End() != DialogEnd::kOpen) {
    done(kDialogOkCode);
    return;
  }
  syncing_ = true;
  const auto show = [](QScrollBar* bar, const ScrollBarState& s) {
    bar->setVisible(s.shown);
    if (s.shown) {
      bar->setRange(s.min, s.max);
      bar->setValue(s.pos);
    }
  };
  show(hBar_, model_.HorizontalBar());
  show(vBar_, model_.VerticalBar());
  syncing_ = false;
  const platform::Rect c = model_.PictureControl(true).control;
  picture_->setGeometry(c.left, c.top, std::max(0, c.Width()), std::max(0, c.Height()));
  picture_->update();
}

void CImageViewerDlg::OnScroll(Bar bar, int action) {
  if (syncing_) return;
  QScrollBar* scrollBar = bar == Bar::kHorizontal ? hBar_ : vBar_;
  ScrollRequest request;
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: request = ScrollRequest::kLineUp; break;
    case QAbstractSlider::SliderSingleStepAdd: request = ScrollRequest::kLineDown; break;
    case QAbstractSlider::SliderPageStepSub: request = ScrollRequest::kPageUp; break;
    case QAbstractSlider::SliderPageStepAdd: request = ScrollRequest::kPageDown; break;
    case QAbstractSlider::SliderToMinimum: request = ScrollRequest::kTop; break;
    case QAbstractSlider::SliderToMaximum: request = ScrollRequest::kBottom; break;
    case QAbstractSlider::SliderMove: request = ScrollRequest::kThumbTrack; break;
    default: return;
  }
  // The bar moves itself after this signal; the model's offset wins.
  model_.Scroll(bar, request, scrollBar->sliderPosition());
  QMetaObject::invokeMethod(this, platform::Guarded([this] { Refresh(); }), Qt::QueuedConnection);
}

void CImageViewerDlg::keyPressEvent(QKeyEvent* event) { event->accept(); }

void CImageViewerDlg::keyReleaseEvent(QKeyEvent* event) {
  platform::Guard([&] {
    event->accept();
    if (event->isAutoRepeat()) return;
    switch (event->key()) {
      case Qt::Key_Left: if (model_.ArrowKeyUp(ArrowKey::kLeft)) Refresh(); break;
      case Qt::Key_Right: if (model_.ArrowKeyUp(ArrowKey::kRight)) Refresh(); break;
      case Qt::Key_Up: if (model_.ArrowKeyUp(ArrowKey::kUp)) Refresh(); break;
      case Qt::Key_Down: if (model_.ArrowKeyUp(ArrowKey::kDown)) Refresh(); break;
      default: break;
    }
  });
}

bool CImageViewerDlg::event(QEvent* event) {
  // Every key is the viewer's: no Escape, no Tab moving the focus.
  if (event->type() == QEvent::ShortcutOverride) {
    event->accept();
    return true;
  }
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
    event->accept();
    return true;
  }
  return QDialog::event(event);
}

void RunImageViewerDialog(ImageViewerModel& model, QWidget* parent) {
  CImageViewerDlg dialog(model, parent);
  dialog.exec();
}

}  // namespace quorvel
