// The frame's dialogs in the Qt reader. Open Title and About are real
// windows; the dialogs of the parts not built into this program yet end
// at once as if cancelled (the navigator as if it chose the chapter shown).
#pragma once

#include <QPointer>
#include <QWidget>

#include "view/reader/main_frame.h"
#include "view/reader/main_frame_startup.h"
#include "view/reader/main_frame_ui.h"

namespace quorvel {
using namespace quorvel::reader;

class ReaderDialogs : public IFrameDialogs {
 public:
  // parent: the window the dialogs are modal over (may be null).
  explicit ReaderDialogs(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }
  // The frame whose chapter the navigator stand-in answers with.
  void SetFrame(const CMainFrame* frame) { frame_ = frame; }

  void RunOpenTitle(OpenTitleModel& model) override;
  void RunTitleProperties(TitlePropertiesModel& model) override;
  void RunPathPicker(PathPickerModel& model) override;
  void ShowTitleCover(const std::string&, CTitle&) override {}
  NavigatorChoice RunNavigator(int titleIndex, const std::u16string& selection) override;
  void RunFind() override {}
  std::optional<BookmarkInput> RunAddBookmark(const std::u16string&) override { return std::nullopt; }
  void RunBookmarks() override {}
  void RunBookmarkCategories() override {}
  void RunPreferences() override {}
  void RunAbout() override;
  int RunNewAnnotation(int) override { return 0; }
  bool OpenAnnotation(uint32_t, int) override { return false; }
  void ShowImage(const std::string&, const std::vector<CAnchorRec>&, int) override {}
  void AddFavorite(CTitle&, const std::u16string&, int, const std::u16string&) override {}
  void StartTransfer(TransferMode, const std::string&) override {}

 private:
  QPointer<QWidget> parent_;
  const CMainFrame* frame_ = nullptr;
};

}  // namespace quorvel
