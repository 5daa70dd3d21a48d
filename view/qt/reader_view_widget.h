// The reader view's window on Qt Widgets: a client area that CReaderView
// paints and that forwards taps, keys and size changes to it, and a
// vertical scroll bar on its right whose actions go to the view too. The
// mouse wheel, over either, scrolls line by line like the bar's arrows.
//
// The widget is the view's IReaderWindow. Its device context measures
// with the screen's fonts and draws nothing: everything on screen is
// painted in the paint event through CReaderView::Paint. The view is
// attached after construction and must outlive the widget's use of it (or
// be detached with Attach(nullptr)). The client area shows itself to screen
// readers as a document of the lines on the page
// (view/qt/reader_view_accessible.h).
#pragma once

#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "platform/qt/qt_device_context.h"
#include "view/reader/reader_view.h"
#include "view/reader/reader_view_frame.h"

namespace quorvel::reader {

class ReaderViewWidget : public QWidget, public IReaderWindow {
 public:
  explicit ReaderViewWidget(QWidget* parent = nullptr);
  ~ReaderViewWidget() override;

  void Attach(CReaderView* view);
  CReaderView* View() const { return view_; }
  // The client area (what the view paints) and the scroll bar.
  QWidget* ClientArea() const { return client_; }
  QScrollBar* ScrollBar() const { return bar_; }
  // What the page says while the view shows no chapter (no title is
  // open); lines are separated by newlines.
  void SetEmptyText(const QString& text) {
    emptyText_ = text;
    PageMayHaveChanged();
    client_->update();
  }
  const QString& EmptyText() const { return emptyText_; }
  // Counts the requests to repaint or scroll the page: the page may have
  // changed since the count a reader of it saw (its accessible face).
  uint64_t PageGeneration() const { return pageGeneration_; }

  // IReaderWindow
  platform::IDeviceContext& DeviceContext() override { return measure_; }
  platform::Rect WindowRect() override;
  void Invalidate() override;
  void InvalidateRect(const platform::Rect& rect) override;
  void ScrollContents(int dy) override;
  void SetScrollRange(int minimum, int maximum) override;
  void SetScrollPos(int position) override;
  void CallLater(int milliseconds, std::function<void()> task) override;

 private:
  class Client;
  friend class Client;
  void OnAction(int action);
  void OnReleased();
  void OnWheel(QWheelEvent& event);
  void ScrollByWheel(const QWheelEvent& event);
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Counts a change and, when a screen reader listens, tells it once the
  // event loop next runs (AnnouncePageChange).
  void PageMayHaveChanged();

  CReaderView* view_ = nullptr;
  QWidget* client_ = nullptr;  // a Client
  QScrollBar* bar_ = nullptr;
  platform::QtDeviceContext measure_{static_cast<QPaintDevice*>(nullptr)};
  bool settingBar_ = false;
  int wheel_ = 0;  // wheel turns not yet scrolled, in eighths of a degree
  QString emptyText_;
  uint64_t pageGeneration_ = 0;
  bool announcePending_ = false;
};

}  // namespace quorvel::reader
