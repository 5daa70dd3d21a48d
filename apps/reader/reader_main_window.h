// ReaderMainWindow: the reader's frame window on Qt Widgets. A portrait
// window (240 x 320 by default, resizable) with the frame's menus and
// toolbar and the one reader view; it is the frame's shell and carries the
// frame core (CMainFrame), which does all the work. Menu items and toolbar
// buttons are enabled and checked by the command table's rules after each
// command and whenever the frame says its state has changed. The library's
// search index is brought up to date in the background after each scan of
// the title folders; the status bar shows its progress and, once each, its
// notices.
#pragma once

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QToolBar>
#include <memory>
#include <vector>

#include "apps/reader/full_screen_bars.h"
#include "apps/reader/reader_dialogs.h"
#include "apps/reader/reader_services.h"
#include "view/qt/reader_view_widget.h"
#include "view/qt/theme_palette.h"
#include "view/reader/main_frame.h"

namespace quorvel {
using namespace quorvel::reader;

// The window's first size on a desktop (the handheld's screen was 240 x 320);
// later runs take the size and place the window had when it closed, kept in
// the settings store's Preferences as "WindowPlacement" in device-independent
// pixels (library/window_placement.h) and clamped to the screen.
inline constexpr const char* kCopyModeStatusText = "Copy mode: tap a paragraph to copy it";
inline constexpr int kReaderWidth = 480;
inline constexpr int kReaderHeight = 640;
inline constexpr char16_t kWindowPlacementValue[] = u"WindowPlacement";

class ReaderMainWindow : public QMainWindow, public IFrameShell {
 public:
  // services must outlive the window.
  explicit ReaderMainWindow(ReaderServices& services, QWidget* parent = nullptr);
  ~ReaderMainWindow() override;

  CMainFrame& Frame() { return *frame_; }
  ReaderDialogs& Dialogs() { return dialogs_; }
  // The search index kept in step with the library (after each scan).
  LibraryIndexer& Indexer() { return *indexer_; }
  reader::ReaderViewWidget& ViewWidget() { return *viewWidget_; }
  // The action of a command identifier; null when the frame has none.
  QAction* Action(int command) const;
  // Enables and checks every command by its rule.
  void UpdateCommands();

  // IFrameShell
  void SetCaption(const std::u16string& caption) override;
  void RequestQuit(int exitCode) override;
  IClipboard& Clipboard() override { return services_.clipboard; }
  bool StartProgram(const std::string& program, const std::string& verb, const std::string& parameters) override;
  int RunLinkListPopup(const std::vector<std::u16string>& labels, const platform::Rect& placement) override;
  void ActivateView() override;
  void ShowHelp(const std::string& helpFile) override;
  // Gathers the frame's change notices into one UpdateCommands when the
  // event loop next runs.
  void StateChanged() override;
  bool IsFullScreen() const override { return isFullScreen(); }
  // Full screen hides the menus and the tool bar until the pointer reaches
  // the screen's top edge (FullScreenBars); Esc (or F11) leaves.
  void SetFullScreen(bool on) override;
  // The application's windows and dialogs follow the reading theme.
  void LookChanged() override;

  // Stores the window's size and place for the next run.
  void SavePlacement();

  // Loads the tool bar's pictures, which the window is made without (its
  // buttons keep their places with blank pictures) so that its first frame
  // comes sooner: the start calls it once that frame is painted, before
  // any dialog opens. Again, it changes nothing.
  void LoadPictures();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void RestorePlacement();
  // The desktop's colours for the "as the desktop" theme.
  void TakeDesktopTheme();
  void changeEvent(QEvent* event) override;
  void BuildCommands();

  ReaderServices& services_;
  // Made before the frame and gone after it: the desktop's palette is the
  // application's when the window goes.
  reader::ApplicationPalette palette_;
  ReaderDialogs dialogs_;
  reader::ReaderViewWidget* viewWidget_ = nullptr;
  std::unique_ptr<CMainFrame> frame_;
  struct Command {
    int id;
    QAction* action;
  };
  std::vector<Command> commands_;
  // Shown in the status bar while copy mode is on (object name "copyMode").
  QLabel* copyModeStatus_ = nullptr;
  // The search index's progress in the status bar (object name "indexing").
  QLabel* indexingStatus_ = nullptr;
  std::unique_ptr<LibraryIndexer> indexer_;
  size_t noticesShown_ = 0;
  bool problemShown_ = false;
  static constexpr int kNoticeShownMs = 15000;
  void ShowIndexingState();
  bool updatePending_ = false;
  QToolBar* toolbar_ = nullptr;
  std::vector<Command> toolbarButtons_;  // the tool bar's actions by command
  bool picturesLoaded_ = false;
  QAction* leaveFullScreen_ = nullptr;  // Esc, active in full screen only
  FullScreenBars* fullScreenBars_ = nullptr;
};

}  // namespace quorvel
