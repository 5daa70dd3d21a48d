// The frame's own actions behind its menu and toolbar commands.
#include "notes/bookmark_write.h"
#include "platform/case_fold.h"
#include "platform/object_store.h"
#include "platform/code_page.h"
#include "view/reader/find_text_model.h"
#include "view/reader/main_frame.h"

namespace quorvel::reader {

void CMainFrame::NextChapterCommand() {
  // Chapters count from 0, so with 5 chapters the last is 4 and the command stops there; a count
  // of 0 also returns, since 0 >= -1.
  if (title_ == nullptr || chapter_ >= title_->GetChapterCount() - 1) return;
  ShowChapter(chapter_ + 1);
}

void CMainFrame::PreviousChapterCommand() {
  if (title_ == nullptr || chapter_ <= 0) return;
  ShowChapter(chapter_ - 1);
}

void CMainFrame::NavigatorCommand() { RunNavigator(true); }

void CMainFrame::RunNavigator(bool rememberPlace) {
  // When the file has changed on disk, CheckTitleUnchanged has already reopened or closed the
  // title, so this run ends instead of listing stale chapters.
  if (title_ == nullptr || !CheckTitleUnchanged()) return;
  const NavigatorChoice choice = services_.dialogs.RunNavigator(titleIndex_, navigatorSelection_);
  // Cancelling leaves the reader where it was: on the page shown, or on
  // the chapter a title just opened shows first.
  if (!choice.ok) return;
  navigatorSelection_ = choice.selection;
  // The place must be pushed before ShowChapter replaces it.
  if (rememberPlace && view_.HasChapter()) view_.PushPosition();
  ShowChapter(choice.chapter);
  const LaidOutChapter* chapter = view_.Chapter();
  if (choice.targetName.empty() || chapter == nullptr) return;
  // Names are matched without regard to case and the first match wins; with no match the view
  // stays where ShowChapter put it.
  for (const CTargetRec& target : chapter->targets) {
    if (platform::EqualsFolded(platform::AnsiToWide(target.name), choice.targetName)) {
      view_.GoToOffset(target.textOffset);
      return;
    }
  }
}

void CMainFrame::JumpBackCommand() {
  const std::optional<CPositionRec> position = view_.PopPosition();
  if (!position) return;
  try {
    // ShowPlace rather than GoToPlace, which would push the place being left, so that repeated
    // jumps back would swing between two places.
    ShowPlace(position->titleName, position->chapterName, position->chapter, position->offset);
  } catch (const TitleOpenFailure& e) {
    Ui().ReportError(e.what());  // the chapter shown stays
  }
}

void CMainFrame::PropertiesCommand() {
  if (title_ == nullptr || !CheckTitleUnchanged()) return;
  TitlePropertiesModel model(services_.library, static_cast<size_t>(titleIndex_));
  services_.dialogs.RunTitleProperties(model);
  if (model.End() != DialogEnd::kDeleted) return;
  // The title is dropped before the list opens, so cancelling the list leaves the frame empty
  // rather than on a deleted file.
  ForgetTitle();
  OpenCommand();
}

void CMainFrame::SendCommand() {
  std::string path;
  int index = -1;
  const bool chosen = RunOpenTitleDialog(std::string(), path, index);
  // The list's scan refilled the catalogue: the title shown is put back.
  KeepTitleInCatalogue();
  if (chosen) services_.dialogs.StartTransfer(TransferMode::kSend, path);
}

void CMainFrame::ReceiveCommand() {
  PathPickerModel model(services_.library);
  model.Initialise();
  // When the picker need not be shown, the transfer still starts if Initialise has already ended
  // the model with kOk.
  if (model.ShouldShow()) services_.dialogs.RunPathPicker(model);
  if (model.End() != DialogEnd::kOk) return;
  services_.dialogs.StartTransfer(TransferMode::kReceive, platform::Utf16ToUtf8(model.ChosenFolder()));
}

void CMainFrame::NewBookmarkCommand() {
  const FramePlace place = GetCurrentPlace();
  if (!place.valid) {
    Ui().MessageBox(kInvalidBookmarkPositionText, kReaderCaption, platform::kMbOk);
    return;
  }
  std::optional<Bookmark> bookmark = services_.dialogs.RunAddBookmark(place.chapterName);
  if (!bookmark) return;
  // The dialog supplies only description, note and category; the position comes from the place
  // read before it opened.
  bookmark->titleName = place.titleName;
  bookmark->chapterName = place.chapterName;
  bookmark->chapter = static_cast<uint16_t>(place.chapter);
  bookmark->position = static_cast<int32_t>(place.offset);
  // A record the store refuses is named: the dialog has closed, so
  // nothing else would tell that the bookmark is not kept.
  if (WriteNewBookmark(services_.notes, *bookmark) == 0) {
    Ui().ReportError(std::string(kBookmarkNotWrittenText) +
                     platform::ObjectStoreErrorText(services_.notes.Store().GetLastError()) + ".");
  }
}

void CMainFrame::NewAnnotationCommand() {
  if (!view_.HasChapter() || title_ == nullptr) return;
  // ShowChapter loads the chapter afresh after the annotation is written, which loses the scroll
  // position, so the top offset is saved first and restored last.
  const long position = view_.GetTopOffset();
  if (services_.dialogs.RunNewAnnotation(view_.TextRect().Width()) == 0) return;
  ShowChapter(chapter_);
  view_.GoToOffset(position);
}

void CMainFrame::NewFavoriteCommand() {
  if (title_ == nullptr) return;
  if (Ui().MessageBox(kAddFavoriteQuestion, kReaderCaption, platform::kMbYesNo | platform::kMbIconQuestion) !=
      platform::kIdYes) {
    return;
  }
  std::u16string titleName, chapterName;
  title_->GetChapterNames(chapter_, titleName, chapterName);
  // AddFavorite takes a 1-based chapter number, so chapter 0 is passed as 1; the empty target name
  // means the chapter as a whole.
  services_.dialogs.AddFavorite(*title_, chapterName, chapter_ + 1, std::u16string());
}

void CMainFrame::FindCommand() { services_.dialogs.ShowFindText(std::make_unique<FindTextModel>(*this)); }

// The default for dialogs without their own window: the unnamed model is destroyed on return. It
// is defined here because destroying it needs the complete FindTextModel, which the header only
// forward-declares.
void IFrameDialogs::ShowFindText(std::unique_ptr<FindTextModel>) { RunFind(); }

}  // namespace quorvel::reader
