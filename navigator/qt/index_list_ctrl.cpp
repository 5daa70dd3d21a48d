/*
 * Connects the list model to a Qt scroll area. Mouse, wheel and key input goes to the model, which
 * has its pages made by NewPage; PostPage and PostFound carry finished pages and search results to
 * the GUI thread as queued calls. Painting only copies the last page that arrived. SyncScrollBar
 * sets the bar from the model, with syncing_ raised so that the bar's own change is not sent back
 * as a scroll.
 */
#include "navigator/qt/index_list_ctrl.h"

#include <QFocusEvent>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <limits>

#include "platform/qt/entry_guard.h"
#include "platform/qt/qt_device_context.h"
#include "platform/qt/qt_graphics.h"

namespace quorvel {
namespace {

// A page: a QImage at the screen's pixel ratio and a context drawing on it
// in logical pixels.
class QtListPage : public IIndexListPage {
 public:
  // The image is sized in device pixels, at least 1 each way because a QImage without area is
  // null. A page of 200 by 100 at ratio 1.5 gets 300 by 150 pixels and is still addressed as 200
  // by 100.
  QtListPage(int width, int height, qreal ratio)
      : image_(std::max(1, int(width * ratio)), std::max(1, int(height * ratio)), QImage::Format_RGB32) {
    image_.setDevicePixelRatio(ratio);
    image_.fill(Qt::white);
    dc_ = std::make_unique<platform::QtDeviceContext>(&image_);
  }
  platform::IDeviceContext& Dc() override { return *dc_; }
  // Ends the drawing and hands the image over.
  QImage Finish() {
    // The context goes first, because it draws on the image about to be moved out; Dc() must not
    // be called after this.
    dc_.reset();
    return std::move(image_);
  }

 private:
  QImage image_;
  std::unique_ptr<platform::QtDeviceContext> dc_;
};

// Packs red into the low byte, then green, then blue: pure red gives 0x0000FF, pure blue 0xFF0000.
platform::Colour ToColour(const QColor& c) {
  return static_cast<platform::Colour>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

constexpr int kScrollBarMax = std::numeric_limits<int>::max();

}  // namespace

CIndexListCtrl::CIndexListCtrl(CTitle& title, QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameShape(QFrame::StyledPanel);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::StrongFocus);
  pixelRatio_ = devicePixelRatioF();

  IndexListLook look;
  const QFont font = this->font();
  look.font.faceName = font.family().toStdU16String();
  look.font.height = -std::max(1, QFontInfo(font).pixelSize());
  {
    platform::QtDeviceContext measure(nullptr);
    platform::FontHandle made = measure.CreateFontIndirect(look.font);
    if (made) measure.SelectFont(made);
    const platform::TextMetrics metrics = measure.GetTextMetrics();
    // A font of height 16 with external leading 1 gives lines of 16 + 1 + 2 = 19 pixels.
    look.lineHeight = std::max(1, metrics.height + metrics.externalLeading + 2);
  }
  const QPalette& p = palette();
  look.windowColour = ToColour(p.color(QPalette::Base));
  look.textColour = ToColour(p.color(QPalette::Text));
  look.highlightColour = ToColour(p.color(QPalette::Highlight));
  look.highlightTextColour = ToColour(p.color(QPalette::HighlightedText));
  // The base is private, so make_unique could not convert to it; the cast is done here, where the
  // base is accessible.
  model_ = std::make_unique<IndexListModel>(title, static_cast<IIndexListWindow&>(*this), look);
  verticalScrollBar()->setSingleStep(1);
}

CIndexListCtrl::~CIndexListCtrl() {
  // The workers end before anything they use goes.
  model_.reset();
}

void CIndexListCtrl::LoadList(const std::u16string& name, bool favorites) {
  model_->LoadList(name, favorites);
  SyncScrollBar();
}

void CIndexListCtrl::StartFind(const std::u16string& text) {
  model_->StartFind(text);
  SyncScrollBar();
}

std::unique_ptr<IIndexListPage> CIndexListCtrl::NewPage(int width, int height) {
  return std::make_unique<QtListPage>(width, height, pixelRatio_);
}

void CIndexListCtrl::PostPage(std::unique_ptr<IIndexListPage> page) {
  // The cast holds only for pages that NewPage made.
  auto* qtPage = static_cast<QtListPage*>(page.get());
  const int64_t top = page->top;
  // Finish ends the drawing on the calling thread before the GUI thread gets the image; the
  // closure carries it by shared pointer and moves it into page_.
  auto image = std::make_shared<QImage>(qtPage->Finish());
  // With the control as receiver, Qt discards calls still queued when the control is destroyed.
  QMetaObject::invokeMethod(
      this,
      platform::Guarded([this, image, top] {
        page_ = std::move(*image);
        pageTop_ = top;
        viewport()->update();
      }),
      Qt::QueuedConnection);
}

void CIndexListCtrl::PostFound(uint64_t search, int64_t index) {
  QMetaObject::invokeMethod(
      this,
      platform::Guarded([this, search, index] {
        // The search number travels with the index, since another search may have started before
        // this queued call runs.
        model_->ApplyFound(search, index);
        SyncScrollBar();
      }),
      Qt::QueuedConnection);
}

void CIndexListCtrl::SyncScrollBar() {
  // setRange may clamp the old value and setValue changes it; either can reach scrollContentsBy at
  // once, which without the flag would scroll the model to a position it did not choose.
  syncing_ = true;
  QScrollBar* bar = verticalScrollBar();
  const int64_t last = std::max<int64_t>(model_->LastIndex(), 0);
  // One step of the bar is one entry. An empty list gives the range 0 to 0, and larger indices are
  // capped because the bar holds an int.
  bar->setRange(0, static_cast<int>(std::min<int64_t>(last, kScrollBarMax)));
  // A page step is one line less than is visible, so 10 lines move by 9 and one stays in view as a
  // guide.
  bar->setPageStep(std::max(model_->VisibleLines() - 1, 1));
  bar->setValue(static_cast<int>(std::min<int64_t>(model_->Top(), kScrollBarMax)));
  syncing_ = false;
}

void CIndexListCtrl::scrollContentsBy(int, int) {
  platform::Guard([&] {
    if (syncing_) return;
    model_->ScrollTo(verticalScrollBar()->value());
  });
}

void CIndexListCtrl::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const QRect area = viewport()->rect();
  // The base colour shows until the first page arrives, and around a page still smaller than a
  // viewport that has just grown.
  painter.fillRect(area, palette().color(QPalette::Base));
  if (!page_.isNull()) painter.drawImage(QPoint(0, 0), page_);
}

void CIndexListCtrl::resizeEvent(QResizeEvent* event) {
  platform::Guard([&] {
    QAbstractScrollArea::resizeEvent(event);
    // Refreshed before Resize, so that pages made for the new size use the current ratio.
    pixelRatio_ = devicePixelRatioF();
    model_->Resize(viewport()->width(), viewport()->height());
    SyncScrollBar();
  });
}

void CIndexListCtrl::mousePressEvent(QMouseEvent* event) {
  platform::Guard([&] {
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    const IndexListModel::Tap tap = model_->TapAt(at.x(), at.y());
    if (tap == IndexListModel::Tap::kOpen && onOpened) onOpened();
    if (tap == IndexListModel::Tap::kRemoveFavorite && onRemoveRequested) onRemoveRequested();
  });
}

void CIndexListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  platform::Guard([&] {
    if (event->button() == Qt::LeftButton && onOpened) onOpened();
  });
}

void CIndexListCtrl::keyPressEvent(QKeyEvent* event) {
  platform::Guard([&] {
    switch (event->key()) {
      case Qt::Key_Up: model_->MoveSelection(-1); break;
      case Qt::Key_Down: model_->MoveSelection(1); break;
      case Qt::Key_PageUp: model_->MoveSelection(-(model_->VisibleLines() - 1)); break;
      case Qt::Key_PageDown: model_->MoveSelection(model_->VisibleLines() - 1); break;
      case Qt::Key_Home: model_->Select(0); model_->ScrollTo(0); break;
      case Qt::Key_End:
        model_->Select(model_->LastIndex());
        // With last index 99 and 10 visible lines this asks for top 91, which puts the last entry
        // on the ninth line, clear of the bottom edge.
        model_->ScrollTo(model_->LastIndex() - model_->VisibleLines() + 2);
        break;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        if (onOpened) onOpened();
        return;
      default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    SyncScrollBar();
  });
}

void CIndexListCtrl::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  // The keys act on a selection from the start: the top line's entry.
  platform::Guard([&] {
    if (model_->Selected() < 0 && model_->LastIndex() >= 0) model_->Select(model_->Top());
  });
}

void CIndexListCtrl::wheelEvent(QWheelEvent* event) {
  platform::Guard([&] {
    // An ordinary wheel notch is 120, so it moves 3 lines; turning away from the user is positive
    // and takes the top from 10 to 7.
    const int steps = event->angleDelta().y() / 40;
    if (steps == 0) return;
    model_->ScrollTo(model_->Top() - steps);
    SyncScrollBar();
  });
}

}  // namespace quorvel
