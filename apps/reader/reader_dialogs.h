// The frame's dialogs in the Qt reader. A dialog that this program does not
// have yet says so in a message box and ends as if cancelled.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "exchange/qt/transfer_dlg.h"
#include "platform/ir_link.h"
#include "platform/png_library_dl.h"
#include "search/qt/library_indexer.h"
#include "view/qt/search_all_titles_window.h"
#include "view/reader/main_frame.h"
#include "view/reader/main_frame_startup.h"
#include "view/reader/main_frame_ui.h"

namespace quorvel {
using namespace quorvel::reader;

inline constexpr const char* kNotAvailableYetText = "This command is not available yet.";

class ReaderDialogs : public IFrameDialogs {
 public:
  // parent: the window the dialogs are modal over (may be null).
  explicit ReaderDialogs(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }
  // The frame the dialogs work for (its notes, title, view and places).
  void SetFrame(CMainFrame* frame) { frame_ = frame; }
  // What the transfer dialog works on: the short-range link, the device's
  // files and message boxes. All must outlive the dialogs. When a transfer
  // has ended the frame is told of a title received (TitleReceived),
  // once the event loop runs again.
  void SetTransferServices(platform::IIrLink& link, platform::IFileSystem& fs, platform::IUserInterface& ui);
  // The transfer dialog of the last Send or Receive; null before one.
  exchange::CTransferDlg* TransferDialog() const { return transfer_.get(); }

  void RunOpenTitle(OpenTitleModel& model) override;
  void RunTitleProperties(TitlePropertiesModel& model) override;
  void RunPathPicker(PathPickerModel& model) override;
  void ShowTitleCover(const std::string& path, CTitle& title) override;
  std::optional<std::string> ChooseTitleFile() override;
  void RunBusy(const std::function<void()>& work) override;
  NavigatorChoice RunNavigator(int titleIndex, const std::u16string& selection) override;
  void RunFind() override {}
  void ShowFindText(std::unique_ptr<FindTextModel> find) override;
  std::optional<Bookmark> RunAddBookmark(const std::u16string& proposedDescription) override;
  void RunBookmarks() override;
  void RunBookmarkCategories() override;
  void RunPreferences() override;
  void RunReadingSettings() override;
  void RunAbout() override;
  int RunNewAnnotation(int textWidth) override;
  bool OpenAnnotation(uint32_t annotationId, int textWidth) override;
  void ShowImage(const std::string& imagePath, const std::vector<CAnchorRec>& anchors, int index) override;
  void AddFavorite(CTitle& title, const std::u16string& name, int chapterNumber,
                   const std::u16string& targetName) override;
  // A new modeless transfer dialog over the frame, unless one is busy
  // (then nothing happens); the one before is closed first.
  void StartTransfer(TransferMode mode, const std::string& path) override;
  // Search All Titles over indexer (must outlive the dialogs); without
  // one the command says it is not available.
  void SetSearchIndexer(LibraryIndexer* indexer) { indexer_ = indexer; }
  void ShowSearchAllTitles() override;
  // The Search All Titles window; null before it is first shown.
  SearchAllTitlesWindow* SearchWindow() const { return searchWindow_.data(); }
  // Called after a dialog that may have written notes has ended.
  void SetNotesChanged(std::function<void()> changed) { notesChanged_ = std::move(changed); }

 private:
  // Tells the user that the command's dialog is not in this program yet.
  void NotAvailableYet();

  QPointer<QWidget> parent_;
  CMainFrame* frame_ = nullptr;
  platform::DlPngLibrary pngLibrary_;  // liblpngce, loaded for each picture
  platform::IIrLink* link_ = nullptr;
  platform::IFileSystem* transferFiles_ = nullptr;
  platform::IUserInterface* transferUi_ = nullptr;
  std::unique_ptr<exchange::CTransferDlg> transfer_;
  QString titleFileFolder_;  // where the file chooser opens next
  LibraryIndexer* indexer_ = nullptr;
  QPointer<SearchAllTitlesWindow> searchWindow_;
  std::function<void()> notesChanged_;
  void NotesChanged() const {
    if (notesChanged_) notesChanged_();
  }
};

}  // namespace quorvel
