// CMainFrame: the reader's main frame without its window. It owns the one
// reader view and holds the open title (also the catalogue entry at its
// title index), the chapter shown, the copy-mode flags and the navigator's
// last selection; it chooses and opens titles, moves between places and
// carries out the menu and toolbar commands (view/reader/frame_commands.h).
//
// The window around it (IFrameShell) and the dialogs (IFrameDialogs) are
// handed in, so a test drives the whole frame from a script. Used on the
// user-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "library/library_context.h"
#include "notes/annotation_db_source.h"
#include "notes/bookmark_frame.h"
#include "notes/notes_context.h"
#include "view/reader/engine.h"
#include "view/reader/main_frame_ui.h"
#include "view/reader/reader_view.h"
#include "view/reader/reading_settings.h"
#include "view/reader/search_results.h"
#include "view/render/typography.h"

namespace quorvel::reader {

inline constexpr const char* kReaderHelpFile = "\\Windows\\QuorvelReader.htp";
inline constexpr const char* kInvalidBookmarkPositionText = "Invalid bookmark position.";  // 131
// Add Bookmark's message when the device does not take the record; the
// store's cause and a full stop follow.
inline constexpr const char* kBookmarkNotWrittenText = "The bookmark could not be saved on this device: ";
inline constexpr const char* kAddFavoriteQuestion =
    "Are you sure you wish to add the current chapter to your favorites list?";

// What the frame works with; everything must outlive the frame.
struct MainFrameServices {
  LibraryContext& library;
  NotesContext& notes;
  Typography& typography;
  IReaderWindow& window;  // the view's window
  IFrameShell& shell;
  IFrameDialogs& dialogs;
  platform::IUserInterface& ui;  // shows the frame's and the view's messages
};

// The reading position as the frame reports it.
struct FramePlace {
  std::u16string titleName;
  std::u16string chapterName;
  int chapter = 0;
  long offset = 0;
  bool valid = false;  // both names known
};

class CMainFrame : public IReaderFrame, public IBookmarkFrame {
 public:
  explicit CMainFrame(const MainFrameServices& services);
  ~CMainFrame() override;
  CMainFrame(const CMainFrame&) = delete;
  CMainFrame& operator=(const CMainFrame&) = delete;

  CReaderView& View() { return view_; }
  const CReaderView& View() const { return view_; }
  LibraryContext& Library() const { return services_.library; }
  IFrameDialogs& Dialogs() const { return services_.dialogs; }
  IFrameShell& Shell() const { return services_.shell; }
  NotesContext& Notes() const { return services_.notes; }
  Typography& GetTypography() const { return services_.typography; }

  // ---- choosing and opening titles ----
  // Opens the title file at path as the frame's title, in place of the
  // catalogue entry at the title index, and shows its chapter 0. Throws
  // TitleOpenFailure, for the caller to show, when the file cannot be
  // opened as a title.
  void OpenTitle(const std::string& path);
  // The start's Open Title dialog, run until a title is opened, then its
  // cover and the navigator. requestedFileName (a bare file name, may be
  // empty) is chosen by itself when a title folder holds it. Cancelling a
  // list of titles with no title open asks the application to quit; when
  // the title folders hold no title the dialog is not shown and the frame
  // stays without a title (its empty page says how to add one). Returns
  // whether a title was opened.
  bool ChooseAndOpenTitle(const std::string& requestedFileName = std::string());
  // Opens the title file at hostPath on the host's file system (the
  // library's hostFs), reading it in place: it joins the catalogue after
  // the scanned titles, where it stays across scans, and is shown like a
  // title chosen from the list (chapter 0, its cover, the navigator). Its
  // favourites and picture files are those beside it; its notes are those
  // of its title name. A path that reaches nothing or a folder, a file
  // that cannot be read or is no title, is reported once and changes
  // nothing: the title shown stays. Returns whether the title was opened.
  // A book of another kind (IsImportableBook: EPUB, HTML, plain text) is
  // imported first into the cache of imported titles (ImportIntoCache; a
  // book opened before opens at once) and that title is read in place.
  bool OpenTitleFile(const std::string& hostPath);
  // Makes the title file a search hit names the frame's title, unless it
  // is already: file is a device path of the title folders (the catalogue's
  // entry of that path), or a host path (an imported title in the cache,
  // read in place as OpenTitleFile reads it, without its cover and the
  // navigator: a jump). The chapter shown is the caller's to choose.
  // Returns false, changing nothing, when the catalogue holds no such
  // device path or the program opens no host files; throws
  // TitleOpenFailure when the file cannot be opened as a title.
  bool SelectTitleFile(const std::string& file);
  // The start's open flow: the title file at hostPath when it is not empty
  // (OpenTitleFile), and when that cannot be opened the Open Title dialog
  // with nothing chosen by itself; without hostPath the Open Title dialog
  // with requestedFileName (ChooseAndOpenTitle). Returns whether a title
  // was opened.
  bool OpenStartTitle(const std::string& hostPath, const std::string& requestedFileName);
  // Whether a quit has been asked for (the program is ending).
  bool QuitRequested() const { return quitRequested_; }

  // ---- the frame's state ----
  bool HasTitle() const { return title_ != nullptr; }
  int Chapter() const { return chapter_; }
  // The open title's chapter count; 0 without a title.
  int ChapterCount() const { return title_ ? title_->GetChapterCount() : 0; }
  const std::u16string& NavigatorSelection() const { return navigatorSelection_; }
  // Drops the open title: closes the view's chapter, chapter 0, no title.
  void ForgetTitle();

  // ---- places ----
  FramePlace GetCurrentPlace();
  // The catalogue index of the title a name names ("#" and a title ID, or
  // a display name without regard to case), or TitleCatalogue::kNoTitle.
  uint16_t FindCatalogueTitle(const std::u16string& name) const;

  // ---- the frame's own actions (the commands run these) ----
  void NextChapterCommand();
  void PreviousChapterCommand();
  // The navigator; the chapter it chooses is a jump (the place left goes
  // onto the jump-back history).
  void NavigatorCommand();
  void JumpBackCommand();
  // File > Open: the Open Title dialog, shown even with an empty list (its
  // search may find titles); cancelling leaves the frame as it was, with
  // or without a title.
  void OpenCommand() { ChooseTitle(std::string(), true); }
  // File > Open File...: the dialogs' file chooser, then OpenTitleFile.
  void OpenFileCommand();
  // Whether the program can open title files from elsewhere.
  bool CanOpenFiles() const { return services_.library.HostFileSystem() != nullptr; }
  void PropertiesCommand();
  // File > Send: a title chosen in the Open Title list is sent; the title
  // and page shown stay.
  void SendCommand();
  void ReceiveCommand();
  // A transfer stored a title at path (a device path): the Open Title list
  // comes up with it selected; cancelling it leaves what was shown.
  void TitleReceived(const std::string& path) { ChooseTitle(std::string(), true, path); }
  void NewBookmarkCommand();
  void NewAnnotationCommand();
  void NewFavoriteCommand();
  // Opens a new Find Text window (view/reader/find_text_model.h) each time.
  void FindCommand();
  // One step larger (step > 0) or smaller (step < 0) text, or the base size
  // (0): the view reflows keeping its place and the size is stored.
  void TextSizeCommand(int step);
  unsigned TextPoints() const { return services_.typography.TextPoints(); }
  // The reading settings in force (read from Preferences at start), and
  // applying new ones: stored, drawn with at once in every title, the top
  // line kept.
  const ReadingSettings& GetReadingSettings() const { return readingSettings_; }
  void ApplyReadingSettings(const ReadingSettings& settings);
  // The desktop's colours, which the "as the desktop" theme draws in.
  void SetDesktopTheme(const Theme& desktop);

  // ---- the current text search (at most one, shared by the Find windows) ----
  std::shared_ptr<CSearchResults> CurrentSearch() const { return search_; }
  // Replaces the search with a new one for text.
  std::shared_ptr<CSearchResults> StartSearch(const std::u16string& text) {
    search_ = std::make_shared<CSearchResults>(text);
    return search_;
  }
  void DiscardSearch() { search_.reset(); }
  // Calls changed each time the frame shows another title or none (a Find
  // window then clears what it said of the last search), for as long as
  // the returned token is kept; the token may outlive the frame.
  std::shared_ptr<void> WatchTitleChanges(std::function<void()> changed);
  // Where the frame's messages are shown.
  platform::IUserInterface& Ui() const { return services_.ui; }

  // ---- IReaderFrame ----
  CTitle* CatalogueTitle(int titleIndex) override;
  ITitleLookup& Lookup() override { return services_.library.Catalogue(); }
  IAnnotationSource& Annotations() override { return annotations_; }
  CTitle* Title() override { return title_.get(); }
  int TitleIndex() const override { return titleIndex_; }
  int CurrentChapter() const override { return chapter_; }
  void SetCurrentChapter(int chapter) override {
    chapter_ = chapter;
    services_.shell.StateChanged();
  }
  void ViewStateChanged() override { services_.shell.StateChanged(); }
  void PreviousChapter() override { PreviousChapterCommand(); }
  ResolvedTarget ResolveLinkTarget(const CLinkRec& link) override;
  void TitleChangedOnDisk(int titleIndex) override;
  ISearchHitSink* SearchResults() override { return search_.get(); }
  bool ShowPlace(const std::u16string& titleName, const std::u16string& chapterName, int chapter,
                 long offset) override;
  // A jump to a place (a bookmark, an annotation, a search's or another
  // window's choice): ShowPlace, and when the place is shown the place left
  // goes onto the jump-back history.
  bool GoToPlace(const std::u16string& titleName, const std::u16string& chapterName, int chapter,
                 long offset) override;

  // ---- IBookmarkFrame (GoToPlace above) ----
  std::optional<std::u16string> OpenTitleName() const override {
    if (!title_) return std::nullopt;
    return title_->GetName();
  }
  void ClearPositions() override { view_.ClearPositions(); }
  bool CopyMode() const override { return copyMode_; }
  bool FirstCopy() const override { return firstCopy_; }
  void ClearFirstCopy() override { firstCopy_ = false; }
  void CopyCommand() override;
  int ActionButton() override;
  void ActivateView() override { services_.shell.ActivateView(); }
  bool OpenAnnotation(uint32_t annotationId, int textWidth) override {
    return services_.dialogs.OpenAnnotation(annotationId, textWidth);
  }
  void ShowImage(const std::string& imagePath, const std::vector<CAnchorRec>& anchors, int index) override {
    services_.dialogs.ShowImage(imagePath, anchors, index);
  }
  bool StartProgram(const std::string& program, const std::string& verb, const std::string& parameters) override {
    return services_.shell.StartProgram(program, verb, parameters);
  }
  IClipboard& Clipboard() override { return services_.shell.Clipboard(); }
  int RunLinkListPopup(const std::vector<std::u16string>& labels, const platform::Rect& placement) override {
    return services_.shell.RunLinkListPopup(labels, placement);
  }

 private:
  ReadingSettings readingSettings_;
  Theme desktopTheme_ = ThemeOf(ThemeKind::kLight);
  // The cached title of the book at bookPath, imported with the busy
  // cursor when it is not there; none, the failure shown once, when the
  // book cannot be imported.
  std::optional<std::string> ImportedTitlePath(platform::IFileSystem& host, const std::string& bookPath);
  // Makes the title of path on fs and opens it fully. A failure throws
  // TitleOpenFailure with the reason.
  std::shared_ptr<CTitle> LoadTitle(platform::IFileSystem& fs, const std::string& path);
  // Opens the title of path on fs as the frame's title, in place of the
  // catalogue entry at the title index; see OpenTitle.
  void OpenTitleOn(platform::IFileSystem& fs, const std::string& path);
  // Makes title, fully open and in the catalogue at the title index, the
  // frame's title and shows its chapter 0.
  void ShowTitle(std::shared_ptr<CTitle> title);
  // The navigator and its choice; with rememberPlace the place left goes
  // onto the jump-back history (not for a title just opened).
  void RunNavigator(bool rememberPlace);
  // The Open Title dialog run once; true when it ended with OK. An empty
  // list is shown only with showEmpty; listed tells whether titles were
  // listed.
  bool RunOpenTitleDialog(const std::string& requestedFileName, std::string& path, int& titleIndex,
                          bool showEmpty = true, bool* listed = nullptr, const std::string& firstPath = {});
  // How a run of the open flow ended.
  enum class ChooseEnd { kOpened, kCancelled, kNothingListed };
  // The Open Title dialog until a title opens (its cover and the
  // navigator follow) or the user cancels; see ChooseAndOpenTitle and
  // OpenCommand. firstPath is the path the list selects first.
  ChooseEnd ChooseTitle(const std::string& requestedFileName, bool showEmpty, const std::string& firstPath = {});
  // Looks up the names of chapter of the open title and loads it into the
  // view (no hit marking); then it is the current chapter.
  void ShowChapter(int chapter);
  // After a folder scan that opened nothing: puts the open title back into
  // the refilled catalogue at the entry of its path (reloading the view
  // when that index moved); without such an entry the title is dropped and
  // the Open Title dialog comes back.
  void KeepTitleInCatalogue();
  // When the open title's file has changed on disk since it was opened:
  // tells the user once, opens it again and returns false. Before a
  // command reads what the open kept (index lists, properties).
  bool CheckTitleUnchanged();
  // Opens the open title's file again in place of the changed one, at the
  // chapter shown when it still has it, else chapter 0; when it no longer
  // opens, the title is closed and the Open Title dialog comes back.
  void ReopenTitle();

  MainFrameServices services_;
  AnnotationDbSource annotations_;
  CReaderView view_;
  int chapter_ = 0;
  std::shared_ptr<CTitle> title_;
  int titleIndex_ = -1;
  bool copyMode_ = false;
  bool firstCopy_ = false;
  std::u16string navigatorSelection_;
  bool quitRequested_ = false;
  std::shared_ptr<CSearchResults> search_;
  std::vector<std::weak_ptr<std::function<void()>>> titleWatchers_;
  void TitleChanged();
};

}  // namespace quorvel::reader
