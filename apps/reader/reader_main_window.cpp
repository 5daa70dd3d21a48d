#include "apps/reader/reader_main_window.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QStatusBar>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QScreen>
#include <QToolBar>
#include <QUrl>
#include <algorithm>
#include <map>

#include "import/imported_title_cache.h"
#include "library/qt/link_list_popup.h"
#include "library/settings_store.h"
#include "library/window_placement.h"
#include "platform/qt/entry_guard.h"
#include "view/qt/help_window.h"
#include "view/qt/program_icon.h"
#include "view/reader/frame_commands.h"
#include "view/reader/main_frame_startup.h"
#include "view/reader/web_link.h"

namespace quorvel {
using namespace quorvel::reader;

namespace {

// The toolbar's pictures: the style's standard icons nearest to each
// button's meaning.
QIcon ToolbarIcon(QStyle* style, int id) {
  switch (id) {
    case kCmdAddToFavorites: return style->standardIcon(QStyle::SP_DialogApplyButton);
    case kCmdGotoLastPosition: return style->standardIcon(QStyle::SP_BrowserReload);
    case kCmdPreviousChapter: return style->standardIcon(QStyle::SP_ArrowLeft);
    case kCmdNextChapter: return style->standardIcon(QStyle::SP_ArrowRight);
    case kCmdResourceNavigation: return style->standardIcon(QStyle::SP_FileDialogContentsView);
    case kCmdGotoNavigator: return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    case kCmdHelpTopics: return style->standardIcon(QStyle::SP_DialogHelpButton);
    case kCmdOpen: return style->standardIcon(QStyle::SP_DialogOpenButton);
    default: return {};
  }
}

// What a tool bar button shows until its picture is loaded: nothing, in
// the picture's size.
QIcon BlankPicture() {
  static const QIcon blank = [] {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    return QIcon(pixmap);
  }();
  return blank;
}

// A label's text before its tab (the menu shows the shortcut itself).
QString LabelText(const char* label) { return QString::fromUtf8(label).section('\t', 0, 0); }

}  // namespace

ReaderMainWindow::ReaderMainWindow(ReaderServices& services, QWidget* parent)
    : QMainWindow(parent), services_(services), dialogs_(this) {
  setWindowTitle(kReaderCaption);
  setWindowIcon(ProgramIcon());
  services_.ui.SetParent(this);
  viewWidget_ = new reader::ReaderViewWidget(this);
  setCentralWidget(viewWidget_);
  frame_ = std::make_unique<CMainFrame>(MainFrameServices{services_.library, services_.notes, services_.typography,
                                                          *viewWidget_, *this, dialogs_, services_.ui});
  dialogs_.SetFrame(frame_.get());
  dialogs_.SetTransferServices(services_.link, services_.fs, services_.ui);
  viewWidget_->Attach(&frame_->View());
  viewWidget_->SetEmptyText(QString::fromUtf8(kNoTitleText));
  copyModeStatus_ = new QLabel(QString::fromUtf8(kCopyModeStatusText), this);
  copyModeStatus_->setObjectName("copyMode");
  copyModeStatus_->setVisible(false);
  statusBar()->addPermanentWidget(copyModeStatus_);
  indexingStatus_ = new QLabel(this);
  indexingStatus_->setObjectName("indexing");
  indexingStatus_->setTextFormat(Qt::PlainText);
  indexingStatus_->setVisible(false);
  statusBar()->addPermanentWidget(indexingStatus_);
  // The index comes up to date after each scan of the title folders (the
  // start's, a rescan, a title installed or received) and after a book is
  // imported by Open File (the imported titles are searched too); notes
  // after the dialogs that write them.
  indexer_ = std::make_unique<LibraryIndexer>(services_.folder.Root(), services_.folder.IsReadOnly(),
                                              importer::ImportCacheFolder());
  indexer_->AddListener([this] { ShowIndexingState(); });
  services_.library.SetLibraryChanged([this] { indexer_->Update(SearchFolders(services_.registry)); });
  dialogs_.SetSearchIndexer(indexer_.get());
  dialogs_.SetNotesChanged([this] { indexer_->UpdateNotes(); });
  BuildCommands();
  TakeDesktopTheme();
  LookChanged();
  fullScreenBars_ = new FullScreenBars(*this, {menuBar(), toolbar_});
  leaveFullScreen_ = new QAction(this);
  leaveFullScreen_->setShortcut(QKeySequence(Qt::Key_Escape));
  leaveFullScreen_->setShortcutContext(Qt::WindowShortcut);
  leaveFullScreen_->setEnabled(false);
  addAction(leaveFullScreen_);
  connect(leaveFullScreen_, &QAction::triggered, this, platform::Guarded([this] { SetFullScreen(false); }));
  RestorePlacement();
  viewWidget_->setFocus();
}

ReaderMainWindow::~ReaderMainWindow() {
  SavePlacement();
  services_.library.SetLibraryChanged({});
  // The search window goes before the indexer it listens to; the worker
  // stops between two titles.
  delete dialogs_.SearchWindow();
  indexer_.reset();
  viewWidget_->Attach(nullptr);
}

void ReaderMainWindow::ShowIndexingState() {
  const LibraryIndexer::State& s = indexer_->Current();
  indexingStatus_->setText(s.total > 0 ? QString::fromStdString(IndexingProgressText(s.done, s.total))
                                       : QString("Indexing..."));
  indexingStatus_->setVisible(s.indexing);
  // Each notice (a title skipped, the index rebuilt or kept in memory)
  // shows once in the status line as it comes.
  if (s.notices.size() > noticesShown_) {
    noticesShown_ = s.notices.size();
    statusBar()->showMessage(QString::fromStdString(s.notices.back()), kNoticeShownMs);
  }
  if (!s.problem.empty() && !problemShown_) {
    problemShown_ = true;
    statusBar()->showMessage(QString::fromStdString(s.problem), kNoticeShownMs);
  }
}

void ReaderMainWindow::BuildCommands() {
  std::map<std::string, QMenu*> menus;
  for (const FrameCommand& command : FrameCommands()) {
    QMenu*& menu = menus[command.menu];
    if (menu == nullptr) {
      menu = menuBar()->addMenu(QString("&") + command.menu);
      connect(menu, &QMenu::aboutToShow, this, platform::Guarded([this] { UpdateCommands(); }));
    }
    QAction* action = menu->addAction(LabelText(command.label));
    action->setCheckable(command.checked != nullptr);
    // The status text's first line is the status bar's, the second the tip.
    const QString status = QString::fromUtf8(command.statusText);
    action->setStatusTip(status.section('\n', 0, 0));
    if (status.contains('\n')) action->setToolTip(status.section('\n', 1, 1));
    // The window carries every command too, so that its keys still work
    // while full screen hides the menus.
    addAction(action);
    const int id = command.id;
    connect(action, &QAction::triggered, this, [this, id] {
      platform::Guard([&] { RunFrameCommand(*frame_, id); });
      if (id == kCmdAddBookmark) platform::Guard([&] { indexer_->UpdateNotes(); });
      platform::Guard([&] { UpdateCommands(); });
    });
    commands_.push_back({id, action});
  }

  // A command with several accelerators shows the first in its menu.
  for (const FrameAccelerator& accelerator : FrameAccelerators()) {
    if (QAction* action = Action(accelerator.command)) {
      action->setShortcuts(action->shortcuts() << QKeySequence(accelerator.keys));
    }
  }

  QToolBar* toolbar = toolbar_ = addToolBar("Toolbar");
  toolbar->setMovable(false);
  toolbar->setIconSize(QSize(16, 16));
  int last = -1;
  for (int id : ToolbarButtons()) {
    if (id == 0) {
      toolbar->addSeparator();
    } else if (QAction* action = Action(id); action != nullptr && id != last) {
      // One action shows once on a bar: a second button for the same
      // command adds nothing.
      action->setIcon(BlankPicture());
      toolbar->addAction(action);
      toolbarButtons_.push_back({id, action});
    }
    last = id;
  }
  UpdateCommands();
}

void ReaderMainWindow::SetFullScreen(bool on) {
  if (on == isFullScreen()) return;
  fullScreenBars_->SetActive(on);
  leaveFullScreen_->setEnabled(on);
  if (on) {
    showFullScreen();
  } else {
    showNormal();
  }
  UpdateCommands();
}

void ReaderMainWindow::LookChanged() { palette_.Follow(frame_->GetTypography().Look().theme); }

void ReaderMainWindow::TakeDesktopTheme() {
  // The desktop's own colours, also while a theme dresses the windows.
  const QPalette& p = palette_.Desktop();
  const auto colour = [&](QPalette::ColorRole role) {
    const QColor c = p.color(QPalette::Active, role);
    return platform::MakeColour(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
                                static_cast<uint8_t>(c.blue()));
  };
  frame_->SetDesktopTheme(render::DesktopTheme(colour(QPalette::Base), colour(QPalette::Text),
                                               colour(QPalette::Link), colour(QPalette::Highlight)));
}

void ReaderMainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::PaletteChange && frame_) {
    platform::Guard([&] {
      palette_.PaletteChanged();
      TakeDesktopTheme();
    });
  }
  // Full screen left by the desktop (its window manager's key), not by us:
  // the bars come back as when Esc leaves.
  if (event->type() == QEvent::WindowStateChange && fullScreenBars_ != nullptr && fullScreenBars_->IsActive() &&
      !isFullScreen()) {
    fullScreenBars_->SetActive(false);
    leaveFullScreen_->setEnabled(false);
    platform::Guard([&] { UpdateCommands(); });
  }
}

void ReaderMainWindow::RestorePlacement() {
  const std::optional<WindowPlacement> stored = ParseWindowPlacement(
      ReadSettingText(services_.registry, kPreferencesSection, kWindowPlacementValue, u""));
  // The screen the window was on, else the primary one.
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (stored) {
    const QPoint centre(stored->left + stored->width / 2, stored->top + stored->height / 2);
    if (const QScreen* at = QGuiApplication::screenAt(centre)) screen = at;
  }
  platform::Rect free;
  if (screen != nullptr) {
    const QRect r = screen->availableGeometry();
    free = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  }
  if (stored) {
    const WindowPlacement p = ClampWindowPlacement(*stored, free);
    resize(p.width, p.height);
    move(p.left, p.top);
    if (p.maximized) setWindowState(windowState() | Qt::WindowMaximized);
    return;
  }
  const WindowPlacement first =
      ClampWindowPlacement({free.left + (free.Width() - kReaderWidth) / 2,
                            free.top + (free.Height() - kReaderHeight) / 2, kReaderWidth, kReaderHeight},
                           free);
  resize(first.width, first.height);
  move(first.left, first.top);
}

void ReaderMainWindow::SavePlacement() {
  // Qt's coordinates are device-independent pixels: the same at any scale
  // factor. A maximised window keeps the size it returns to.
  const QRect normal = isMaximized() ? normalGeometry() : QRect(pos(), size());
  const WindowPlacement placement{normal.x(), normal.y(), normal.width(), normal.height(), isMaximized()};
  try {
    WriteSettingText(services_.registry, kPreferencesSection, kWindowPlacementValue,
                     FormatWindowPlacement(placement));
  } catch (const std::exception&) {
    // A device whose settings cannot be written keeps the last placement.
  }
}

void ReaderMainWindow::LoadPictures() {
  if (picturesLoaded_) return;
  picturesLoaded_ = true;
  for (const Command& button : toolbarButtons_) button.action->setIcon(ToolbarIcon(style(), button.id));
}

void ReaderMainWindow::closeEvent(QCloseEvent* event) {
  platform::Guard([&] { SavePlacement(); });
  QMainWindow::closeEvent(event);
}

QAction* ReaderMainWindow::Action(int command) const {
  for (const Command& c : commands_) {
    if (c.id == command) return c.action;
  }
  return nullptr;
}

void ReaderMainWindow::UpdateCommands() {
  for (const Command& c : commands_) {
    const FrameCommandStatus status = FrameCommandState(*frame_, c.id);
    c.action->setEnabled(status.enabled);
    if (c.action->isCheckable()) c.action->setChecked(status.checked);
  }
  // Copy mode shows: a line in the status bar and a text cursor over the page.
  const bool copying = frame_->CopyMode();
  copyModeStatus_->setVisible(copying);
  viewWidget_->ClientArea()->setCursor(copying ? Qt::IBeamCursor : Qt::ArrowCursor);
}

void ReaderMainWindow::StateChanged() {
  if (updatePending_) return;
  updatePending_ = true;
  QTimer::singleShot(0, this, platform::Guarded([this] {
    updatePending_ = false;
    UpdateCommands();
  }));
}

void ReaderMainWindow::SetCaption(const std::u16string& caption) {
  setWindowTitle(QString::fromStdU16String(caption));
}

void ReaderMainWindow::RequestQuit(int exitCode) {
  // Before the message loop runs (the open flow at start-up) there is no
  // loop to leave: the caller sees the frame's quit request and ends. An
  // exit asked for then would end every later loop at once.
  if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(exitCode);
}

bool ReaderMainWindow::StartProgram(const std::string& program, const std::string& verb,
                                    const std::string& parameters) {
  // The handheld's web browser stands for the desktop's; only the
  // addresses the view lets through (web and mail) are handed on, never
  // read as a path or guessed at.
  if (program != kWebBrowserProgram || verb != "open" || !OpenableWebAddress(parameters)) return false;
  const QUrl url(QString::fromStdString(parameters), QUrl::TolerantMode);
  return url.isValid() && QDesktopServices::openUrl(url);
}

int ReaderMainWindow::RunLinkListPopup(const std::vector<std::u16string>& labels, const platform::Rect& placement) {
  // The placement is in the view's client coordinates; the popup opens at
  // the screen's.
  const QPoint at = viewWidget_->ClientArea()->mapToGlobal(QPoint(placement.left, placement.top));
  const platform::Rect onScreen{at.x(), at.y(), at.x() + placement.Width(), at.y() + placement.Height()};
  return quorvel::RunLinkListPopup(labels, onScreen, this);
}

void ReaderMainWindow::ActivateView() { viewWidget_->setFocus(); }

void ReaderMainWindow::ShowHelp(const std::string& /*helpFile*/) {
  // The desktop reader's help is its own window, not the handheld's file.
  ShowHelpWindow(this);
}

}  // namespace quorvel
