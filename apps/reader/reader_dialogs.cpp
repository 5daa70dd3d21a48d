/*
 * Each command of the frame that needs a dialog ends up here: a method builds the model from the
 * frame's notes, library or title, runs the Qt dialog on it and hands back what the model holds.
 * Most of these dialogs are modal and their models live on the stack; the transfer dialog and the
 * search window are kept in members and outlast the call. Commands that need the frame do nothing,
 * or return an empty or failed result, until SetFrame has been called.
 */
#include "apps/reader/reader_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/qt/entry_guard.h"
#include "library/image_viewer_model.h"
#include "library/preferences_model.h"
#include "library/qt/image_viewer_dlg.h"
#include "library/qt/contents_tree_dlg.h"
#include "library/qt/open_title_dlg.h"
#include "library/qt/path_picker_dlg.h"
#include "library/qt/preferences_dlg.h"
#include "library/qt/title_cover_dlg.h"
#include "library/qt/title_file_chooser.h"
#include "library/qt/title_properties_dialog.h"
#include "view/qt/about_dialog.h"
#include "view/qt/reading_settings_dialog.h"
#include "notes/annotation_model.h"
#include "notes/favorites_model.h"
#include "notes/qt/annotation_dialog.h"
#include "view/qt/annotation_chapter.h"
#include "notes/qt/bookmark_dialogs.h"
#include "view/qt/find_text_dlg.h"
#include "view/reader/find_text_model.h"
#include "navigator/qt/index_dlg.h"
#include "platform/qt/qt_user_interface.h"

namespace quorvel {

// parent_ is a QPointer: once the window is destroyed the dialogs get a null parent rather than a
// dangling one.
void ReaderDialogs::RunOpenTitle(OpenTitleModel& model) { RunOpenTitleDialog(model, parent_.data()); }

std::optional<std::string> ReaderDialogs::ChooseTitleFile() {
  // The first time, a title read from elsewhere gives its folder.
  if (titleFileFolder_.isEmpty() && frame_ != nullptr && frame_->HasTitle() &&
      frame_->Library().Catalogue().IsOutsideTitle(static_cast<size_t>(frame_->TitleIndex()))) {
    titleFileFolder_ = QFileInfo(QString::fromStdString(frame_->Title()->GetPath())).absolutePath();
  }
  // The qualified name picks the free function; unqualified, this method would hide it and call
  // itself.
  return quorvel::ChooseTitleFile(parent_.data(), titleFileFolder_);
}

// The wait cursor is restored by a destructor, so it goes away even when work throws. Qt stacks
// override cursors, so nested calls each undo just their own.
void ReaderDialogs::RunBusy(const std::function<void()>& work) {
  struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  } busy;
  work();
}

void ReaderDialogs::RunTitleProperties(TitlePropertiesModel& model) {
  RunTitlePropertiesDialog(model, parent_.data());
}

void ReaderDialogs::RunPathPicker(PathPickerModel& model) { RunPathPickerDialog(model, parent_.data()); }

void ReaderDialogs::SetTransferServices(platform::IIrLink& link, platform::IFileSystem& fs,
                                        platform::IUserInterface& ui) {
  // Only the addresses are kept. StartTransfer tests link_ alone, which is enough because the
  // three are set together.
  link_ = &link;
  transferFiles_ = &fs;
  transferUi_ = &ui;
}

void ReaderDialogs::StartTransfer(TransferMode mode, const std::string& path) {
  // A running transfer is left untouched, and the new request is dropped. Otherwise the ended
  // dialog is destroyed before anything else, so without a link TransferDialog() returns null
  // afterwards.
  if (transfer_ && transfer_->IsBusy()) return;
  transfer_.reset();
  if (link_ == nullptr) {
    NotAvailableYet();
    return;
  }
  // The reader goes on after a transfer: a title received is listed for
  // opening (after the dialog's own call has returned); a sender stays on
  // its page.
  const auto ended = [this, mode](const exchange::TransferResult& result) {
    // Only a received title with a file name goes on to the frame; a send, a failure or an empty
    // name ends here.
    if (mode != TransferMode::kReceive || !result.IsOk() || result.file.empty()) return;
    // The file name is copied because result is just a reference, while this runs on a later pass
    // of the event loop. By then the dialog's callback has returned, so work that follows from
    // TitleReceived does not run inside it.
    QTimer::singleShot(0, parent_.data(), platform::Guarded([this, file = result.file] {
      if (frame_ != nullptr) frame_->TitleReceived(file);
    }));
  };
  transfer_ = std::make_unique<exchange::CTransferDlg>(*link_, *transferFiles_, *transferUi_, ended, parent_.data());
  transfer_->setWindowFlag(Qt::Dialog);
  // show() returns at once, so the transfer goes on while the reader stays usable; the ended
  // callback is what reports back.
  transfer_->show();
  transfer_->StartTransfer(mode == TransferMode::kSend ? exchange::TransferRole::kSend
                                                       : exchange::TransferRole::kReceive,
                           path);
}

void ReaderDialogs::NotAvailableYet() {
  platform::QtUserInterface(parent_.data())
      .MessageBox(kNotAvailableYetText, kReaderCaption, platform::kMbOk | platform::kMbIconInformation);
}

// Without a title, or when the dialog is cancelled, choice goes back as it was constructed; ok is
// set only after an accepted dialog whose own result is also ok.
NavigatorChoice ReaderDialogs::RunNavigator(int /*titleIndex*/, const std::u16string& selection) {
  NavigatorChoice choice;
  CTitle* title = frame_ != nullptr ? frame_->Title() : nullptr;
  if (title == nullptr) return choice;
  auto makeTree = [title](QWidget* parent, std::function<void(uint16_t)> chosen) -> QWidget* {
    return new CContentsTreeDlg(*title, 0, std::move(chosen), parent);
  };
  // Declared before the dialog so that it outlives it: removeFavorite holds it by reference and
  // may be called for as long as exec() runs.
  FavoritesModel favorites(*title, frame_->Ui(), kReaderCaption);
  auto removeFavorite = [&favorites](int64_t index) { return favorites.Remove(index); };
  CIndexDlg dialog(*title, selection, makeTree, removeFavorite, parent_.data());
  if (dialog.exec() != QDialog::Accepted || !dialog.Result().ok) return choice;
  const IndexChoice& result = dialog.Result();
  choice.ok = true;
  choice.selection = result.selection;
  choice.chapter = result.chapter;
  choice.targetName = result.targetName;
  return choice;
}

void ReaderDialogs::ShowTitleCover(const std::string& path, CTitle& title) {
  if (frame_ == nullptr) return;
  // The cover's picture lies beside the title, on the file system it is read from.
  ShowTitleCoverDialog(pngLibrary_, title.FileSystem(), path, title, parent_.data());
}

void ReaderDialogs::RunPreferences() {
  if (frame_ == nullptr) return;
  PreferencesModel model(frame_->Library().Registry());
  // The model must be opened before the dialog runs on it.
  model.Open();
  RunPreferencesDialog(model, parent_.data());
}

void ReaderDialogs::RunReadingSettings() {
  if (frame_ != nullptr) RunReadingSettingsDialog(*frame_, parent_.data());
}

void ReaderDialogs::ShowImage(const std::string& imagePath, const std::vector<CAnchorRec>& anchors, int index) {
  if (frame_ == nullptr) return;
  // The order of anchors is kept, so index points at the same entry in pictures: index 2 is still
  // the third anchor.
  std::vector<PictureAnchor> pictures;
  pictures.reserve(anchors.size());
  for (const CAnchorRec& a : anchors) pictures.push_back({a.kind, a.number});
  // The picture file lies beside the title shown, wherever that is read from.
  platform::IFileSystem& fs = frame_->Title() != nullptr ? frame_->Title()->FileSystem() : frame_->Library().FileSystem();
  const std::u16string titleName = frame_->Title() != nullptr ? frame_->Title()->GetName() : std::u16string();
  // The callback holds titleName by reference, so it may run only before this method returns. The
  // qualified call reaches the free function, not this method.
  quorvel::ShowImage(pngLibrary_, fs, frame_->Ui(), imagePath, pictures, index, [this, &titleName](ImageViewerModel& viewer) {
    RunImageViewerDialog(viewer, titleName, parent_.data());
  });
}

void ReaderDialogs::RunAbout() { RunAboutDialog(parent_.data()); }

void ReaderDialogs::ShowFindText(std::unique_ptr<FindTextModel> find) {
  CFindTextDlg::Show(std::move(find), parent_.data());
}

// The bookmark is handed back to the caller and NotesChanged is not called; the main window
// updates the notes index itself after the add-bookmark command.
std::optional<Bookmark> ReaderDialogs::RunAddBookmark(const std::u16string& proposedDescription) {
  if (frame_ == nullptr) return std::nullopt;
  AddBookmarkModel model(frame_->Notes(), frame_->Ui(), AddBookmarkModel::kNewBookmark, proposedDescription);
  RunAddBookmarkDialog(model, parent_.data());
  if (model.End() != DialogEnd::kOk) return std::nullopt;
  Bookmark chosen;
  chosen.description = model.Description();
  chosen.note = model.Note();
  chosen.category = model.Category();
  return chosen;
}

void ReaderDialogs::RunBookmarks() {
  if (frame_ == nullptr) return;
  BookmarksModel model(frame_->Notes(), frame_->Ui(), *frame_);
  RunBookmarksDialog(model, parent_.data());
  // Called however the dialog ended, since the notes may have been changed while it was open.
  NotesChanged();
}

void ReaderDialogs::RunBookmarkCategories() {
  if (frame_ == nullptr) return;
  BookmarkCategoriesModel model(frame_->Notes(), frame_->Ui());
  RunBookmarkCategoriesDialog(model, parent_.data());
}

int ReaderDialogs::RunNewAnnotation(int textWidth) {
  CTitle* title = frame_ != nullptr ? frame_->Title() : nullptr;
  // Zero is returned before any model exists; HasChapter must hold because the note is placed by
  // the view's chapter index and top offset.
  if (title == nullptr || !frame_->View().HasChapter()) return 0;
  AnnotationModel model(frame_->Notes(), frame_->Ui(), title->GetName(),
                        static_cast<uint16_t>(frame_->View().ChapterIndex()), frame_->View().GetTopOffset());
  LaidOutAnnotationChapter chapter(*title, model.Chapter(), frame_->Lookup(), frame_->Annotations(),
                                   frame_->GetTypography(), textWidth);
  // A chapter that could not be laid out is reported, but the annotation dialog still runs.
  if (!chapter.Failure().empty()) frame_->Ui().ReportError(chapter.Failure());
  const int result = RunAnnotationDialog(model, chapter, *title, parent_.data());
  NotesChanged();
  return result;
}

bool ReaderDialogs::OpenAnnotation(uint32_t annotationId, int textWidth) {
  if (frame_ == nullptr) return false;
  AnnotationModel model(frame_->Notes(), frame_->Ui(), annotationId);
  if (!model.Found()) return false;
  // The note's title is looked up in the catalogue and need not be the one the frame shows, so the
  // frame's own title must not be used below.
  CTitle* title = model.FindNoteTitle(frame_->Library().Catalogue());
  if (title == nullptr) return false;
  // Open() is tried only on a closed title, and the title is not closed again here. It has to be
  // open before its chapter is laid out.
  if (!title->IsOpen() && !title->Open()) {
    frame_->Ui().ReportError(title->LastError());
    return false;
  }
  LaidOutAnnotationChapter chapter(*title, model.Chapter(), frame_->Lookup(), frame_->Annotations(),
                                   frame_->GetTypography(), textWidth);
  // Only a result of 1 counts as success, yet NotesChanged runs for the others too.
  const bool ok = RunAnnotationDialog(model, chapter, *title, parent_.data()) == 1;
  NotesChanged();
  return ok;
}

void ReaderDialogs::ShowSearchAllTitles() {
  if (indexer_ == nullptr || frame_ == nullptr) {
    NotAvailableYet();
    return;
  }
  // Created on first use and then reused. The QPointer turns null if the window is deleted, so the
  // next call makes a new one.
  if (searchWindow_ == nullptr) searchWindow_ = new SearchAllTitlesWindow(*indexer_, *frame_, parent_.data());
  // The folders are read from the registry at each call, so a reused window gets the current
  // settings.
  searchWindow_->Present(SearchFolders(frame_->Library().Registry()));
}

void ReaderDialogs::AddFavorite(CTitle& title, const std::u16string& name, int chapterNumber,
                                const std::u16string& /*targetName*/) {
  if (frame_ == nullptr) return;
  // The model lives for this one call and works on the title passed in, which need not be the
  // frame's current one.
  FavoritesModel(title, frame_->Ui(), kReaderCaption).Add(name, static_cast<uint16_t>(chapterNumber));
}

}  // namespace quorvel
