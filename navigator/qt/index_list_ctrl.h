// The navigator's list control (CIndexListCtrl) on Qt Widgets: a scrolling
// list that shows IndexListModel's pages.
//
// The model's workers draw pages on QImages on their own threads; the
// control is handed each finished page and the prefix search's results
// through queued calls, so everything that touches the widget happens on
// the GUI thread. The scroll bar, the wheel and the keys (arrows, page
// keys, Home, End, Enter) drive the model; with the focus and nothing
// selected, the top line's entry is selected. A tap opens the entry under it
// (Opened), or on the favourites list's icon asks for its removal
// (RemoveRequested). Destroying the control stops the workers first.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <functional>
#include <memory>

#include "navigator/index_list_model.h"

namespace quorvel {

class CIndexListCtrl : public QAbstractScrollArea, private IIndexListWindow {
 public:
  // title must outlive the control.
  CIndexListCtrl(CTitle& title, QWidget* parent = nullptr);
  ~CIndexListCtrl() override;

  IndexListModel& Model() { return *model_; }
  void LoadList(const std::u16string& name, bool favorites);
  void StartFind(const std::u16string& text);

  std::function<void()> onOpened;
  std::function<void()> onRemoveRequested;

  // The page shown now (null before the first one arrives); for tests.
  const QImage& ShownPage() const { return page_; }
  int64_t ShownTop() const { return pageTop_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Selects the top line's entry when nothing is selected.
  void focusInEvent(QFocusEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  std::unique_ptr<IIndexListPage> NewPage(int width, int height) override;
  void PostPage(std::unique_ptr<IIndexListPage> page) override;
  void PostFound(uint64_t search, int64_t index) override;
  // Brings the scroll bar in line with the model.
  void SyncScrollBar();

  std::unique_ptr<IndexListModel> model_;
  QImage page_;
  int64_t pageTop_ = -1;
  bool syncing_ = false;
  qreal pixelRatio_ = 1;
};

}  // namespace quorvel
