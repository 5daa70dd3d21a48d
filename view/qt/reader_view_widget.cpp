#include "view/qt/reader_view_widget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>

#include "platform/qt/entry_guard.h"
#include "view/qt/reader_view_accessible.h"
#include "view/render/page_paint.h"

namespace quorvel::reader {

using platform::QtDeviceContext;
using platform::Rect;

namespace {

// The reader's key for a key press: the arrows, the paging keys, and Space
// (Shift+Space) for the next (previous) page; with Alt nothing (Alt+Left
// is the frame's jump back).
ReaderKey KeyOf(int key, Qt::KeyboardModifiers modifiers) {
  if (modifiers & Qt::AltModifier) return ReaderKey::kOther;
  switch (key) {
    case Qt::Key_Space: return modifiers & Qt::ShiftModifier ? ReaderKey::kPageUp : ReaderKey::kPageDown;
    case Qt::Key_Up: return ReaderKey::kUp;
    case Qt::Key_Down: return ReaderKey::kDown;
    case Qt::Key_PageUp: return ReaderKey::kPageUp;
    case Qt::Key_PageDown: return ReaderKey::kPageDown;
    case Qt::Key_Home: return ReaderKey::kHome;
    case Qt::Key_End: return ReaderKey::kEnd;
    case Qt::Key_Left: return ReaderKey::kLeft;
    case Qt::Key_Right: return ReaderKey::kRight;
    default: return ReaderKey::kOther;
  }
}

}  // namespace

// The client area: paints through the view and forwards its events.
class ReaderViewWidget::Client : public QWidget {
 public:
  explicit Client(ReaderViewWidget& owner) : QWidget(&owner), owner_(owner) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    QtDeviceContext dc(painter);
    // Each rectangle of the region on its own, clipped to it: a band
    // scrolled in and a band repainted far from it cost two bands, not the
    // page between them.
    for (const QRect& r : event->region()) {
      painter.setClipRect(r);
      const Rect update{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
      dc.FillSolidRect(update, owner_.view_ != nullptr ? owner_.view_->Look().theme.background : platform::kWhite);
      if (owner_.view_ != nullptr && !paintGuard_.Run([&] { owner_.view_->Paint(dc, update); })) break;
    }
    painter.setClipRegion(event->region());
    if ((owner_.view_ == nullptr || !owner_.view_->HasChapter()) && !owner_.emptyText_.isEmpty()) {
      painter.setPen(palette().color(QPalette::WindowText));
      painter.setFont(font());
      const int margin = 16;
      const int top = owner_.view_ != nullptr ? owner_.view_->HeaderRect().bottom : 0;
      painter.drawText(rect().adjusted(margin, top + margin, -margin, -margin),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, owner_.emptyText_);
    }
  }
  void resizeEvent(QResizeEvent* event) override {
    if (owner_.view_ == nullptr) return;
    platform::Guard([&] { owner_.view_->OnSize(event->size().width(), event->size().height()); });
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton || owner_.view_ == nullptr) return;
    const QPoint p = event->position().toPoint();
    platform::Guard([&] {
      // The chapter header is a button over the view: a tap on it is its command.
      const Rect header = owner_.view_->HeaderRect();
      if (p.x() >= header.left && p.x() < header.right && p.y() >= header.top && p.y() < header.bottom) {
        owner_.view_->OnHeaderCommand();
        return;
      }
      owner_.view_->OnTap(p.x(), p.y());
    });
  }
  // A double tap is a tap.
  void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }
  void wheelEvent(QWheelEvent* event) override { owner_.OnWheel(*event); }
  void keyPressEvent(QKeyEvent* event) override {
    if (owner_.view_ == nullptr) return;
    const ReaderKey key = KeyOf(event->key(), event->modifiers());
    if (key == ReaderKey::kOther) {
      QWidget::keyPressEvent(event);
      return;
    }
    platform::Guard([&] { owner_.view_->OnKeyDown(key, (event->modifiers() & Qt::ControlModifier) != 0); });
  }

 private:
  ReaderViewWidget& owner_;
  platform::DeferredGuard paintGuard_{this};
};

ReaderViewWidget::ReaderViewWidget(QWidget* parent) : QWidget(parent) {
  InstallReaderViewAccessibility();
  client_ = new Client(*this);
  bar_ = new QScrollBar(Qt::Vertical, this);
  bar_->setRange(0, 0);
  bar_->setTracking(false);
  bar_->setFocusPolicy(Qt::NoFocus);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(client_, 1);
  layout->addWidget(bar_);
  setFocusProxy(client_);
  bar_->installEventFilter(this);
  connect(bar_, &QAbstractSlider::actionTriggered, this, platform::Guarded([this](int action) { OnAction(action); }));
  connect(bar_, &QAbstractSlider::sliderReleased, this, platform::Guarded([this] { OnReleased(); }));
  // A value set without an action ("Scroll here" of the bar's context
  // menu) moves the text to it; values the view set itself are skipped.
  connect(bar_, &QAbstractSlider::valueChanged, this, platform::Guarded([this](int value) {
    if (view_ == nullptr || settingBar_ || bar_->isSliderDown() || value == view_->TopLine()) return;
    view_->OnVScroll(ScrollAction::kThumbPosition, value);
    SetScrollPos(view_->TopLine());
  }));
}

ReaderViewWidget::~ReaderViewWidget() = default;

void ReaderViewWidget::Attach(CReaderView* view) {
  view_ = view;
  if (view_ != nullptr) view_->OnSize(client_->width(), client_->height());
  PageMayHaveChanged();
  client_->update();
}

Rect ReaderViewWidget::WindowRect() {
  const QPoint origin = client_->mapToGlobal(QPoint(0, 0));
  return {origin.x(), origin.y(), origin.x() + width(), origin.y() + height()};
}

void ReaderViewWidget::Invalidate() {
  PageMayHaveChanged();
  client_->update();
}

void ReaderViewWidget::PageMayHaveChanged() {
  ++pageGeneration_;
  if (announcePending_ || !PageAnnouncementsHeard()) return;
  announcePending_ = true;
  QTimer::singleShot(0, this, platform::Guarded([this] {
    announcePending_ = false;
    AnnouncePageChange(*this);
  }));
}

void ReaderViewWidget::InvalidateRect(const Rect& rect) {
  if (!rect.IsEmpty()) client_->update(QRect(rect.left, rect.top, rect.Width(), rect.Height()));
}

void ReaderViewWidget::ScrollContents(int dy) {
  // The chapter header stays: only what lies below it moves.
  const int top = view_ != nullptr ? view_->HeaderRect().bottom : 0;
  PageMayHaveChanged();
  client_->scroll(0, dy, QRect(0, top, client_->width(), std::max(0, client_->height() - top)));
}

void ReaderViewWidget::SetScrollRange(int minimum, int maximum) {
  settingBar_ = true;
  bar_->setRange(minimum, maximum);
  bar_->setPageStep(view_ != nullptr ? std::max(1, view_->LinesPerPage()) : 1);
  settingBar_ = false;
}

void ReaderViewWidget::SetScrollPos(int position) {
  PageMayHaveChanged();
  settingBar_ = true;
  bar_->setValue(position);
  bar_->setSliderPosition(position);
  settingBar_ = false;
}

void ReaderViewWidget::OnAction(int action) {
  if (view_ == nullptr || settingBar_) return;
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: view_->OnVScroll(ScrollAction::kLineUp, 0); break;
    case QAbstractSlider::SliderSingleStepAdd: view_->OnVScroll(ScrollAction::kLineDown, 0); break;
    case QAbstractSlider::SliderPageStepSub: view_->OnVScroll(ScrollAction::kPageUp, 0); break;
    case QAbstractSlider::SliderPageStepAdd: view_->OnVScroll(ScrollAction::kPageDown, 0); break;
    // The bar's context menu: Top and Bottom go where Home and End do.
    case QAbstractSlider::SliderToMinimum: view_->OnKeyDown(ReaderKey::kHome, false); break;
    case QAbstractSlider::SliderToMaximum: view_->OnKeyDown(ReaderKey::kEnd, false); break;
    case QAbstractSlider::SliderMove: return;  // dragging the thumb: only its release counts
    default: break;                             // other actions are ignored
  }
  // The bar shows the view's top line, whatever the action asked for.
  bar_->setSliderPosition(view_->TopLine());
}

bool ReaderViewWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == bar_ && event->type() == QEvent::Wheel) {
    OnWheel(*static_cast<QWheelEvent*>(event));  // guarded itself
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void ReaderViewWidget::OnWheel(QWheelEvent& event) {
  event.accept();
  if (view_ == nullptr) return;
  if (!platform::Guard([&] { ScrollByWheel(event); })) wheel_ = 0;  // a failed scroll keeps no turns
}

void ReaderViewWidget::ScrollByWheel(const QWheelEvent& event) {
  // Each notch (120) scrolls the desktop's wheel lines, one line at a time
  // as the scroll bar's arrows do.
  wheel_ += event.angleDelta().y();
  const int lines = QApplication::wheelScrollLines();
  for (; wheel_ >= 120; wheel_ -= 120) {
    for (int i = 0; i < lines; ++i) view_->OnVScroll(ScrollAction::kLineUp, 0);
  }
  for (; wheel_ <= -120; wheel_ += 120) {
    for (int i = 0; i < lines; ++i) view_->OnVScroll(ScrollAction::kLineDown, 0);
  }
}

void ReaderViewWidget::OnReleased() {
  if (view_ == nullptr) return;
  view_->OnVScroll(ScrollAction::kThumbPosition, bar_->sliderPosition());
  SetScrollPos(view_->TopLine());
}

void ReaderViewWidget::CallLater(int milliseconds, std::function<void()> task) {
  // Tied to the widget: a task still waiting when it goes is dropped.
  QTimer::singleShot(milliseconds, this, platform::Guarded(std::move(task)));
}

}  // namespace quorvel::reader
