// The frame's dialogs in the Qt reader. A dialog that this program does not
// have yet says so in a message box and ends as if cancelled (the
// navigator, which the open flow runs, goes on with the chapter shown).
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/png_library_dl.h"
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

  void RunOpenTitle(OpenTitleModel& model) override;
  void RunTitleProperties(TitlePropertiesModel& model) override;
  void RunPathPicker(PathPickerModel& model) override;
  void ShowTitleCover(const std::string& path, CTitle& title) override;
  NavigatorChoice RunNavigator(int titleIndex, const std::u16string& selection) override;
  void RunFind() override {}
  void ShowFindText(std::unique_ptr<CFindTextDlg> find) override;
  std::optional<BookmarkInput> RunAddBookmark(const std::u16string& proposedDescription) override;
  void RunBookmarks() override;
  void RunBookmarkCategories() override;
  void RunPreferences() override;
  void RunAbout() override;
  int RunNewAnnotation(int textWidth) override;
  bool OpenAnnotation(uint32_t annotationId, int textWidth) override;
  void ShowImage(const std::string& imagePath, const std::vector<CAnchorRec>& anchors, int index) override;
  void AddFavorite(CTitle& title, const std::u16string& name, int chapterNumber,
                   const std::u16string& targetName) override;
  void StartTransfer(TransferMode, const std::string&) override { NotAvailableYet(); }

 private:
  // Tells the user that the command's dialog is not in this program yet.
  void NotAvailableYet();

  QPointer<QWidget> parent_;
  CMainFrame* frame_ = nullptr;
  platform::DlPngLibrary pngLibrary_;  // liblpngce, loaded for each picture
};

}  // namespace quorvel
