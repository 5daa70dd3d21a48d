/*
 * Puts an ImageViewerModel on screen and feeds it the user's input. Buttons, keys, taps and scroll
 * bar actions change the model first, and Refresh then copies its caption, bars and picture place
 * back into the widgets, so the widgets hold no viewing state of their own. The model is opened in
 * the first showEvent, when the dialog has its real size, and later resizes are passed on to it.
 * Closing also goes through the model: Refresh ends the dialog once the model's End() is no longer
 * kOpen.
 */
#include "library/qt/image_viewer_dlg.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "library/library_texts.h"
#include "library/qt/picture_control.h"
#include "platform/qt/entry_guard.h"

namespace quorvel {
namespace {

enum class ViewerIcon { kZoomIn, kZoomOut, kCentre, kRotateLeft, kRotateRight, kPrevious, kNext, kClose };

// The buttons' pictures, drawn in the button text's colour on 16 x 16
// (at twice that for sharp high-density screens).
QIcon DrawViewerIcon(ViewerIcon icon, const QColor& colour) {
  // 32 x 32 device pixels at a ratio of 2 make a 16 x 16 drawing area, so the coordinates below
  // run from 0 to 16.
  QPixmap pixmap(32, 32);
  pixmap.setDevicePixelRatio(2.0);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  const auto arrowHead = [&](QPointF tip, QPointF back1, QPointF back2) {
    QPainterPath head;
    head.moveTo(back1);
    head.lineTo(tip);
    head.lineTo(back2);
    p.drawPath(head);
  };
  switch (icon) {
    case ViewerIcon::kZoomIn:
    case ViewerIcon::kZoomOut:
      p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
      p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
      p.drawLine(QPointF(4.5, 6.5), QPointF(8.5, 6.5));
      // Both zoom icons share the lens, handle and horizontal stroke; the vertical stroke turns
      // the minus into a plus.
      if (icon == ViewerIcon::kZoomIn) p.drawLine(QPointF(6.5, 4.5), QPointF(6.5, 8.5));
      break;
    case ViewerIcon::kCentre:
      p.drawRect(QRectF(2, 2, 12, 12));
      p.drawLine(QPointF(8, 5), QPointF(8, 11));
      p.drawLine(QPointF(5, 8), QPointF(11, 8));
      break;
    case ViewerIcon::kRotateLeft:
    case ViewerIcon::kRotateRight: {
      const bool left = icon == ViewerIcon::kRotateLeft;
      // Three quarters of a circle, the arrow at its open end.
      p.drawArc(QRectF(3, 3, 10, 10), left ? 0 * 16 : 180 * 16, left ? 270 * 16 : -270 * 16);
      if (left) {
        arrowHead(QPointF(8, 3), QPointF(11, 0.8), QPointF(11, 5.2));
      } else {
        arrowHead(QPointF(8, 3), QPointF(5, 0.8), QPointF(5, 5.2));
      }
      break;
    }
    case ViewerIcon::kPrevious:
      arrowHead(QPointF(4, 8), QPointF(10, 2), QPointF(10, 14));
      break;
    case ViewerIcon::kNext:
      arrowHead(QPointF(12, 8), QPointF(6, 2), QPointF(6, 14));
      break;
    case ViewerIcon::kClose:
      p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
      p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
      break;
  }
  // p would otherwise still be painting on the pixmap while the icon takes its copy.
  p.end();
  return QIcon(pixmap);
}

}  // namespace

// Only creates and connects the widgets. Their places are set by PlaceControls and their contents
// by Refresh, both first run from showEvent.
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
  // The bars and buttons refuse the focus so that key events keep going to the dialog, which
  // handles them itself.
  hBar_->setFocusPolicy(Qt::NoFocus);
  vBar_->setFocusPolicy(Qt::NoFocus);
  connect(hBar_, &QScrollBar::actionTriggered, this,
          platform::Guarded([this](int action) { OnScroll(Bar::kHorizontal, action); }));
  connect(vBar_, &QScrollBar::actionTriggered, this,
          platform::Guarded([this](int action) { OnScroll(Bar::kVertical, action); }));

  // One row for each button: object name, tooltip, icon, key, left edge and model call. Zoom in
  // must stay first, because the "=" key added after the loop borrows the action at the front of
  // keys_.
  const struct {
    const char* name;
    const char* tip;
    ViewerIcon icon;
    Qt::Key key;
    const char* keyName;
    int x;
    std::function<void()> act;
  } specs[] = {
      {"ZI", "Zoom in", ViewerIcon::kZoomIn, Qt::Key_Plus, "+", 0, [this] { model_.ZoomIn(); }},
      {"ZO", "Zoom out", ViewerIcon::kZoomOut, Qt::Key_Minus, "-", 30, [this] { model_.ZoomOut(); }},
      {"C", "Centre", ViewerIcon::kCentre, Qt::Key_C, "C", 60, [this] { model_.CentreButton(); }},
      {"RL", "Rotate left", ViewerIcon::kRotateLeft, Qt::Key_L, "L", 90, [this] { model_.RotateLeft(); }},
      {"RR", "Rotate right", ViewerIcon::kRotateRight, Qt::Key_R, "R", 120, [this] { model_.RotateRight(); }},
      {"P", "Previous picture", ViewerIcon::kPrevious, Qt::Key_PageUp, "Page Up", 150, [this] { model_.Previous(); }},
      {"N", "Next picture", ViewerIcon::kNext, Qt::Key_PageDown, "Page Down", 180, [this] { model_.Next(); }},
      {"X", "Close", ViewerIcon::kClose, Qt::Key_Escape, "Esc", 215, [this] { model_.Close(); }},
  };
  for (const auto& spec : specs) {
    auto* button = new QToolButton(this);
    button->setObjectName(spec.name);
    button->setIcon(DrawViewerIcon(spec.icon, palette().color(QPalette::ButtonText)));
    button->setIconSize(QSize(14, 14));
    button->setAutoRaise(true);
    button->setToolTip(QString("%1 (%2)").arg(spec.tip, spec.keyName));
    button->setFocusPolicy(Qt::NoFocus);
    button->setProperty("buttonLeft", spec.x);
    // The click and the key share this one action, so they cannot drift apart. It copies spec.act
    // because the table is gone once the constructor returns. Refresh follows each model call, and
    // after Close it is what ends the dialog.
    const auto act = platform::Guarded([this, act = spec.act] {
      act();
      Refresh();
    });
    connect(button, &QToolButton::clicked, this, act);
    keys_.push_back({spec.key, act});
    buttons_.push_back(button);
  }
  // "=" is the unshifted "+" on many keyboards.
  keys_.push_back({Qt::Key_Equal, keys_.front().act});
  setFocusPolicy(Qt::StrongFocus);
  // Sized before it is shown, so that showEvent opens the model with the parent's size.
  if (parent != nullptr) resize(parent->size());
}

QToolButton* CImageViewerDlg::Button(const QString& name) const {
  for (QToolButton* b : buttons_) {
    if (b->objectName() == name) return b;
  }
  return nullptr;
}

QWidget* CImageViewerDlg::Picture() const { return picture_; }

// The model is opened only if it is not open yet, so showing the dialog again keeps the picture
// and its state.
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
    // A resize before the first show has no open model to lay out; showEvent does that work later.
    if (!model_.IsOpen()) return;
    // The order matters: the model needs the new size before it recomputes its layout, and Refresh
    // reads the result of that.
    model_.SetClientSize(width(), height());
    model_.UpdateLayout();
    PlaceControls();
    Refresh();
  });
}

// The view takes what the right-hand bar and the bottom band leave over, cut off at zero for a
// tiny window. The horizontal bar lies at the top of the band and the buttons at the window's
// lower edge: at a height of 320 their tops are at 300.
void CImageViewerDlg::PlaceControls() {
  const int w = width(), h = height();
  const int vw = std::max(0, w - kScrollBarSize), vh = std::max(0, h - kButtonBandHeight);
  view_->setGeometry(0, 0, vw, vh);
  vBar_->setGeometry(w - kScrollBarSize, 0, kScrollBarSize, vh);
  hBar_->setGeometry(0, h - kButtonBandHeight, vw, kScrollBarSize);
  for (QToolButton* b : buttons_) b->setGeometry(b->property("buttonLeft").toInt(), h - 20, 20, 20);
}

void CImageViewerDlg::Refresh() {
  // An ended model closes the dialog, and nothing more is read from it here.
  if (model_.End() != DialogEnd::kOpen) {
    done(kDialogOkCode);
    return;
  }
  setWindowTitle(QString::fromStdU16String(model_.Caption(titleName_)));
  // While this is set OnScroll ignores the bars, so values written from the model are not sent
  // back to it as the user's scrolling.
  syncing_ = true;
  const auto show = [](QScrollBar* bar, const ScrollBarState& s) {
    // A hidden bar keeps its old range and value; they are set again when it is next shown.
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
  // Repaints even when the place is unchanged, as the picture inside it may be another one.
  picture_->update();
}

// Translates a Qt slider action into the model's scroll request. Both bars use the same requests,
// so for the horizontal bar kLineUp stands for a step left and kLineDown for a step right.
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
  // Queued so that it runs after the bar has taken over its own slider position; a direct call
  // would have its value overwritten when the signal returns.
  QMetaObject::invokeMethod(this, platform::Guarded([this] { Refresh(); }), Qt::QueuedConnection);
}

// Every press is accepted and none reaches QDialog, so its own handling of Escape and Enter does
// not run. Modifiers are not looked at: C and Shift+C both centre. A held key repeats its action.
void CImageViewerDlg::keyPressEvent(QKeyEvent* event) {
  event->accept();
  for (const KeyAction& k : keys_) {
    if (k.key == event->key()) {
      k.act();
      return;
    }
  }
}

void CImageViewerDlg::keyReleaseEvent(QKeyEvent* event) {
  platform::Guard([&] {
    event->accept();
    // A held key sends repeated releases too; skipping them makes one hold count as one arrow
    // step, taken when the key is let go.
    if (event->isAutoRepeat()) return;
    switch (event->key()) {
      // The model's answer decides whether the widgets need a Refresh.
      case Qt::Key_Left: if (model_.ArrowKeyUp(ArrowKey::kLeft)) Refresh(); break;
      case Qt::Key_Right: if (model_.ArrowKeyUp(ArrowKey::kRight)) Refresh(); break;
      case Qt::Key_Up: if (model_.ArrowKeyUp(ArrowKey::kUp)) Refresh(); break;
      case Qt::Key_Down: if (model_.ArrowKeyUp(ArrowKey::kDown)) Refresh(); break;
      default: break;
    }
  });
}

bool CImageViewerDlg::event(QEvent* event) {
  // Every key is the viewer's (Escape closes it through its button's
  // action): no shortcut of the window below, no Tab moving the focus.
  if (event->type() == QEvent::ShortcutOverride) {
    // Accepting the override makes Qt deliver the key as an ordinary press, which keyPressEvent
    // then handles.
    event->accept();
    return true;
  }
  // Caught here because QWidget's event() would use Tab to move the focus before keyPressEvent saw
  // it.
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
    event->accept();
    return true;
  }
  return QDialog::event(event);
}

void RunImageViewerDialog(ImageViewerModel& model, const std::u16string& titleName, QWidget* parent) {
  CImageViewerDlg dialog(model, parent);
  // Set before exec, since the first Refresh, during showing, already puts the name in the
  // caption.
  dialog.SetTitleName(titleName);
  dialog.exec();
}

}  // namespace quorvel
