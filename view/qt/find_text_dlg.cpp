/*
 * Joins the widgets of the search window to a FindTextModel. Edits and clicks go to the model, and
 * its status text and button states come back through Refresh. The window owns the model while the
 * model calls the window, so Destroy only marks and hides the window and leaves the deletion to
 * the event loop.
 */
#include "view/qt/find_text_dlg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/qt/entry_guard.h"

namespace quorvel {

using reader::FindTextModel;

namespace {

// QRect::right() is left + width - 1, so the far edges are added up here: left 10 and width 100
// give 110, not 109.
platform::Rect ToRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

}  // namespace

// The caller must not delete the returned window, and the pointer goes stale once Destroy has run
// and the event loop has deleted it.
CFindTextDlg* CFindTextDlg::Show(std::unique_ptr<FindTextModel> model, QWidget* frame) {
  auto* window = new CFindTextDlg(std::move(model), frame);
  window->show();
  window->model_->Open(*window);
  window->Refresh();
  window->text_->setFocus();
  return window;
}

CFindTextDlg::CFindTextDlg(std::unique_ptr<FindTextModel> model, QWidget* frame)
    : QWidget(frame, Qt::Tool), model_(std::move(model)), frame_(frame) {
  // Closing must not delete the window; only Destroy leads to that.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowTitle(reader::kFindTextCaption);
  text_ = new QLineEdit(this);
  text_->setObjectName("text");
  range_ = new QComboBox(this);
  range_->setObjectName("range");
  range_->addItem(reader::kFromCurrentChapterText);
  range_->addItem(reader::kFromStartOfBookText);
  prev_ = new QPushButton("<< &Prev", this);
  prev_->setObjectName("prev");
  next_ = new QPushButton("&Next >>", this);
  next_->setObjectName("next");
  next_->setDefault(true);
  status_ = new QLabel(this);
  status_->setTextFormat(Qt::PlainText);  // names from the title, never markup
  status_->setObjectName("status");
  status_->setAlignment(Qt::AlignCenter);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addWidget(range_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(prev_);
  buttons->addWidget(next_);
  layout->addLayout(buttons);
  layout->addWidget(status_);

  connect(text_, &QLineEdit::textChanged, this, platform::Guarded([this](const QString& text) {
    model_->SetText(text.toStdU16String());
    Refresh();
  }));
  // Goes through the button, whose click() does nothing while it is disabled.
  connect(text_, &QLineEdit::returnPressed, next_, &QPushButton::click);
  // Index 1 is the second item added above. The items were added before this connection, so the
  // change to index 0 while filling does not reach the model.
  connect(range_, &QComboBox::currentIndexChanged, this, platform::Guarded([this](int i) {
    model_->SetRange(i == 1 ? reader::FindRange::kFromStartOfBook : reader::FindRange::kFromCurrentChapter);
  }));
  connect(next_, &QPushButton::clicked, this, platform::Guarded([this] {
    if (model_->NextEnabled()) model_->Next();
  }));
  connect(prev_, &QPushButton::clicked, this, platform::Guarded([this] { model_->Prev(); }));
}

platform::Rect CFindTextDlg::WindowRect() { return ToRect(frameGeometry()); }

platform::Rect CFindTextDlg::FrameRect() {
  return frame_ ? ToRect(frame_->frameGeometry()) : ToRect(frameGeometry());
}

platform::Rect CFindTextDlg::ScreenRect() {
  // The screen the reader stands on (the window's own before it has one).
  const QWidget* on = frame_ ? frame_.data() : this;
  const QScreen* screen = on->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen ? ToRect(screen->availableGeometry()) : ToRect(frameGeometry());
}

void CFindTextDlg::MoveTo(int left, int top) { move(left, top); }

void CFindTextDlg::Refresh() {
  if (destroyed_) return;
  status_->setText(QString::fromStdU16String(model_->Status()));
  next_->setEnabled(model_->NextEnabled());
  prev_->setEnabled(model_->PrevEnabled());
  // Draws the status at once, even if a long search keeps the event loop waiting; update() below
  // only queues the frame's painting.
  status_->repaint();
  if (frame_) frame_->update();
}

// Waiting clicks and key presses are handled inside this call, so the model's methods can be
// entered again before it returns.
void CFindTextDlg::PumpMessages() { QCoreApplication::processEvents(); }

void CFindTextDlg::Destroy() {
  // Set first: from here on Refresh and closeEvent no longer touch the model.
  destroyed_ = true;
  hide();
  deleteLater();  // the model goes with the window, after the call that destroyed it
}

void CFindTextDlg::closeEvent(QCloseEvent* event) {
  // The window stays open unless the model, asked below, calls Destroy.
  event->ignore();
  if (!destroyed_) platform::Guard([this] { model_->Close(); });
}

}  // namespace quorvel
