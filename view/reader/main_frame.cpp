/*
 * Opens titles, shows their chapters and keeps the frame, the library's catalogue and the view on
 * the same title. title_, titleIndex_ and chapter_ say what is shown; the view gets the index and
 * reads the title through the catalogue entry there. An opening therefore loads the file first,
 * puts it into the catalogue and then goes through ShowTitle. Loading throws TitleOpenFailure
 * before the shown title is touched, so callers can put the index back and keep it. After the
 * catalogue is refilled or a file has changed, KeepTitleInCatalogue and ReopenTitle bring the
 * three back in line.
 */
#include "view/reader/main_frame.h"

#include "import/import_error.h"
#include "import/imported_title_cache.h"
#include "library/outside_title_file.h"
#include "library/settings_store.h"
#include "platform/path_message.h"
#include "platform/code_page.h"
#include "view/reader/reading_settings.h"
#include "view/reader/text_size.h"

namespace quorvel::reader {

// The view receives *this while the frame is still being built, so its constructor may keep the
// reference but must not use frame members that are initialised later.
CMainFrame::CMainFrame(const MainFrameServices& services)
    : services_(services),
      annotations_(services.notes),
      view_(services.typography, services.ui, *this, services.window) {
  services_.typography.SetTextPoints(ReadTextPoints(services_.library.Registry()));
  readingSettings_ = ReadReadingSettings(services_.library.Registry());
  services_.typography.SetLook(LookOf(readingSettings_, desktopTheme_));
}

void CMainFrame::SetDesktopTheme(const Theme& desktop) {
  desktopTheme_ = desktop;
  // The desktop's theme is stored even while another theme is chosen, because ApplyReadingSettings
  // passes it to LookOf when the user changes over to kDesktop. Until then nothing needs
  // repainting.
  if (readingSettings_.theme != ThemeKind::kDesktop) return;
  services_.typography.SetLook(LookOf(readingSettings_, desktopTheme_));
  view_.LookChanged();
  services_.shell.LookChanged();
}

void CMainFrame::ApplyReadingSettings(const ReadingSettings& settings) {
  ReadingSettings clamped = settings;
  clamped.geometry = settings.geometry.Clamped();
  // Clamping comes before the comparison, so values out of range that clamp to the present ones
  // count as no change and are not written to the registry. The look is compared as well, since
  // equal settings alone do not show that the typography holds the look made from them.
  if (clamped == readingSettings_ && services_.typography.Look() == LookOf(clamped, desktopTheme_)) return;
  readingSettings_ = clamped;
  WriteReadingSettings(services_.library.Registry(), clamped);
  // The typography must have the new look before the view and the shell are told, because they
  // take it from there.
  services_.typography.SetLook(LookOf(clamped, desktopTheme_));
  services_.shell.StateChanged();
  view_.LookChanged();
  services_.shell.LookChanged();
}

CMainFrame::~CMainFrame() = default;

// ---- choosing and opening titles ----

void CMainFrame::OpenTitle(const std::string& path) { OpenTitleOn(services_.library.FileSystem(), path); }

// Turns a missing header, a failed Open and exhausted memory into the one exception the callers
// catch, TitleOpenFailure. No member of the frame is touched, so a failure here leaves the shown
// title as it was.
std::shared_ptr<CTitle> CMainFrame::LoadTitle(platform::IFileSystem& fs, const std::string& path) {
  try {
    auto title = std::make_shared<CTitle>(fs, path);
    if (!title->HasDatabaseHeader() || !title->Open()) throw TitleOpenFailure(title->LastError());
    return title;
  } catch (const std::bad_alloc&) {
    throw TitleOpenFailure(kOutOfMemoryText);
  }
}

// The caller sets titleIndex_ to the entry to be replaced before calling. Nothing is put back here
// when the opening throws; SelectTitleFile, ShowPlace and ChooseTitle each do that themselves.
void CMainFrame::OpenTitleOn(platform::IFileSystem& fs, const std::string& path) {
  std::shared_ptr<CTitle> title = LoadTitle(fs, path);
  // The view reads the title through the catalogue entry at the index.
  if (!services_.library.Catalogue().Replace(static_cast<size_t>(titleIndex_), title)) {
    throw TitleOpenFailure(path + " is not in the list of titles.");
  }
  ShowTitle(std::move(title));
}

// The title must already stand in the catalogue at titleIndex_, since ShowChapter loads through
// that index. TitleChanged comes last, so the watchers find the new title with its first chapter
// and caption in place.
void CMainFrame::ShowTitle(std::shared_ptr<CTitle> title) {
  // The hits found belong to the title they were found in.
  DiscardSearch();
  title_ = std::move(title);
  ShowChapter(0);
  services_.shell.SetCaption(title_->GetName());
  TitleChanged();
}

// The frame keeps a weak reference and the caller gets the owning pointer: the watch lasts while
// the caller holds it, and letting go of it is all it takes to end it. FindTextModel has
// titleWatch_ for this.
std::shared_ptr<void> CMainFrame::WatchTitleChanges(std::function<void()> changed) {
  auto watcher = std::make_shared<std::function<void()>>(std::move(changed));
  titleWatchers_.push_back(watcher);
  return watcher;
}

void CMainFrame::TitleChanged() {
  std::erase_if(titleWatchers_, [](const auto& w) { return w.expired(); });
  // A watcher called may add or drop watchers: the calls go to a copy.
  const auto watchers = titleWatchers_;
  for (const auto& w : watchers) {
    // Locking keeps the function alive through its own call, even if it drops its watch, and skips
    // a watcher that an earlier one in this round has dropped.
    if (const auto changed = w.lock()) (*changed)();
  }
}

// On every false return the title shown before stays. The user gets a message for a problem with
// the file, a failed import or a failed load, but not when there is no host file system.
bool CMainFrame::OpenTitleFile(const std::string& hostPath) {
  platform::IFileSystem* host = services_.library.HostFileSystem();
  if (host == nullptr) return false;
  if (const std::string problem = OutsideTitleFileProblem(*host, hostPath); !problem.empty()) {
    Ui().ReportError(problem);
    return false;
  }
  std::string titlePath = hostPath;
  // A book in an importable format is not opened itself: the title made from it in the cache takes
  // its place, and from here on titlePath, not hostPath, is the file to load and to show the cover
  // of.
  if (importer::IsImportableBook(hostPath)) {
    const std::optional<std::string> imported = ImportedTitlePath(*host, hostPath);
    if (!imported) return false;
    titlePath = *imported;
  }
  // The titles it links to are those of the title folders: they are
  // listed once before a title from elsewhere is the first one opened.
  if (!services_.library.Catalogue().HasBeenScanned()) OpenTitleModel(services_.library, std::string()).Initialise();
  std::shared_ptr<CTitle> title;
  try {
    title = LoadTitle(*host, titlePath);
  } catch (const TitleOpenFailure& e) {
    Ui().ReportError(e.what());
    return false;  // what the frame showed stays
  }
  // History and index change only after the load has succeeded, so a file that cannot be opened
  // costs the user neither.
  view_.ClearPositions();
  titleIndex_ = static_cast<int>(services_.library.Catalogue().AddOutsideTitle(title));
  ShowTitle(std::move(title));
  // The local title was moved from in the call above and is null now, hence title_.
  services_.dialogs.ShowTitleCover(titlePath, *title_);
  RunNavigator(false);
  return true;
}

// A path that begins with '/' is looked up on the host, any other in the library's own file
// system. The jump-back history is not cleared, because ShowLibraryHit adds the place left to it
// afterwards.
bool CMainFrame::SelectTitleFile(const std::string& file) {
  const bool onHost = !file.empty() && file.front() == '/';
  platform::IFileSystem* fs = onHost ? services_.library.HostFileSystem() : &services_.library.FileSystem();
  if (fs == nullptr) return false;
  // The file systems are compared too, since the same path may name a file in each. A title
  // already shown is not loaded again and keeps its chapter and position.
  if (title_ != nullptr && title_->GetPath() == file && &title_->FileSystem() == fs) return true;
  if (!services_.library.Catalogue().HasBeenScanned()) OpenTitleModel(services_.library, std::string()).Initialise();
  TitleCatalogue& catalogue = services_.library.Catalogue();
  if (onHost) {
    // A throw here comes before titleIndex_ is changed, so this branch has nothing to put back.
    // The catalogue branch below must set the index first, because OpenTitleOn replaces the entry
    // it names.
    std::shared_ptr<CTitle> title = LoadTitle(*fs, file);
    titleIndex_ = static_cast<int>(catalogue.AddOutsideTitle(title));
    ShowTitle(std::move(title));
    return true;
  }
  for (size_t i = 0; i < catalogue.Count(); ++i) {
    const std::shared_ptr<CTitle> entry = catalogue.At(i);
    if (entry->GetPath() != file || &entry->FileSystem() != fs) continue;
    const int previous = titleIndex_;
    titleIndex_ = static_cast<int>(i);
    try {
      OpenTitleOn(*fs, file);
    } catch (const TitleOpenFailure&) {
      titleIndex_ = previous;  // the open title stays what the view shows
      throw;
    }
    return true;
  }
  return false;
}

std::optional<std::string> CMainFrame::ImportedTitlePath(platform::IFileSystem& host, const std::string& bookPath) {
  try {
    importer::CachedTitle cached;
    // The work writes to cached by reference and the result is read right after, so RunBusy must
    // return only when the work is done, and must let its exceptions through to the handlers
    // below.
    services_.dialogs.RunBusy([&] { cached = importer::ImportIntoCache(host, importer::ImportCacheFolder(), bookPath); });
    // A new imported title is searched with the rest of the library.
    if (cached.imported) services_.library.LibraryChanged();
    return cached.titlePath;
  } catch (const importer::ImportError& e) {
    Ui().ReportError(std::string("Cannot import ") + bookPath + ": " + platform::CauseWithoutPath(e.what(), bookPath));
  } catch (const platform::FileError& e) {
    Ui().ReportError(std::string("Cannot import ") + bookPath + ": " + platform::CauseWithoutPath(e.what(), bookPath));
  }
  return std::nullopt;  // what the frame showed stays
}

bool CMainFrame::OpenStartTitle(const std::string& hostPath, const std::string& requestedFileName) {
  if (hostPath.empty()) return ChooseAndOpenTitle(requestedFileName);
  // The file named was not opened (the user was told): the list comes up
  // for a choice, and no title of the same name is chosen unasked.
  return OpenTitleFile(hostPath) || ChooseAndOpenTitle();
}

void CMainFrame::OpenFileCommand() {
  // The command table applies the same rule; the test here covers calls that do not come through
  // it.
  if (!CanOpenFiles()) return;
  if (const std::optional<std::string> path = services_.dialogs.ChooseTitleFile()) OpenTitleFile(*path);
}

bool CMainFrame::RunOpenTitleDialog(const std::string& requestedFileName, std::string& path, int& titleIndex,
                                    bool showEmpty, bool* listed, const std::string& firstPath) {
  OpenTitleModel model(services_.library, requestedFileName);
  model.Initialise();
  model.SetFirstSelectionPath(firstPath);
  if (listed != nullptr) *listed = !model.Items().empty();
  // The model may have reached its end in Initialise, without the user; the dialog is shown only
  // while it is still open. path and titleIndex are written only when true is returned, but listed
  // is set either way, which lets ChooseTitle tell a cancelled list from an empty one.
  if (model.End() == DialogEnd::kOpen && (showEmpty || !model.Items().empty())) services_.dialogs.RunOpenTitle(model);
  if (model.End() != DialogEnd::kOk) return false;
  path = model.ChosenPath();
  titleIndex = model.ChosenTitleIndex();
  return true;
}

bool CMainFrame::ChooseAndOpenTitle(const std::string& requestedFileName) {
  const ChooseEnd end = ChooseTitle(requestedFileName, false);
  // Cancelling the start's list ends the program; a device without titles
  // keeps the window, from which titles can be opened or received.
  if (end == ChooseEnd::kCancelled && title_ == nullptr) {
    quitRequested_ = true;
    services_.shell.RequestQuit(0);
  }
  return end == ChooseEnd::kOpened;
}

// Repeats the dialog until a title opens or the choice ends without one. A file that fails to open
// is reported and the list comes up again.
CMainFrame::ChooseEnd CMainFrame::ChooseTitle(const std::string& requestedFileName, bool showEmpty,
                                              const std::string& firstPath) {
  std::string requested = requestedFileName;
  for (;;) {
    std::string path;
    int index = -1;
    bool listed = false;
    if (!RunOpenTitleDialog(requested, path, index, showEmpty, &listed, firstPath)) {
      // On a desktop, cancelling goes back to the title being read.
      if (title_ != nullptr) KeepTitleInCatalogue();
      return listed ? ChooseEnd::kCancelled : ChooseEnd::kNothingListed;
    }
    // This index counts in the catalogue as it was before the dialog refilled it, so it may name
    // another title by now. KeepTitleInCatalogue therefore looks the title up by its path.
    const int previousIndex = titleIndex_;
    try {
      titleIndex_ = index;
      OpenTitle(path);
      // Cleared after the opening, so that a failed one leaves the history to the title that
      // stays.
      view_.ClearPositions();
      services_.dialogs.ShowTitleCover(path, *title_);
      RunNavigator(false);
      return ChooseEnd::kOpened;
    } catch (const TitleOpenFailure& e) {
      Ui().ReportError(e.what());
      // The title being read stays (its entry in the refilled catalogue);
      // without one there is nothing to show.
      if (title_ != nullptr) {
        titleIndex_ = previousIndex;
        KeepTitleInCatalogue();
      } else {
        ForgetTitle();
      }
      // The list comes back for the user to choose; choosing the same
      // file by itself again would fail again without end.
      requested.clear();
    }
  }
}

void CMainFrame::ForgetTitle() {
  services_.shell.StateChanged();
  if (title_ != nullptr) services_.shell.SetCaption(platform::Utf8ToUtf16(kReaderCaption));
  // Noted before title_ is reset, so that the watchers are told only when a title really went
  // away. They are called last, when index, view and chapter are already empty.
  const bool hadTitle = title_ != nullptr;
  title_.reset();
  titleIndex_ = -1;
  view_.CloseChapter();
  chapter_ = 0;
  if (hadTitle) TitleChanged();
}

void CMainFrame::KeepTitleInCatalogue() {
  if (title_ == nullptr) return;
  TitleCatalogue& catalogue = services_.library.Catalogue();
  for (size_t i = 0; i < catalogue.Count(); ++i) {
    if (catalogue.At(i)->GetPath() != title_->GetPath()) continue;
    // The refilled entry is another object for the same file; putting the open title in its place
    // makes the view and the frame share one again.
    catalogue.Replace(i, title_);
    // If a title was added before this one, it may have moved from index 2 to 3. The view was
    // loaded with the old index, so the chapter is loaded again under the new one, and the top
    // position, read before the load, is restored after it. An unchanged index needs no reload.
    if (static_cast<int>(i) != titleIndex_) {
      titleIndex_ = static_cast<int>(i);
      const long position = view_.GetTopOffset();
      ShowChapter(chapter_);
      view_.GoToOffset(position);
    }
    return;
  }
  // The catalogue no longer lists the path, so the title is closed before OpenCommand takes over.
  ForgetTitle();
  OpenCommand();
}

// True means the caller may go on with the title it has. After false the title has been reopened
// or closed, so chapter numbers, positions and pointers taken before the call no longer hold.
bool CMainFrame::CheckTitleUnchanged() {
  if (title_ == nullptr || !title_->HasChangedOnDisk()) return true;
  Ui().ReportError(title_->ChangedOnDiskText());
  ReopenTitle();
  return false;
}

void CMainFrame::TitleChangedOnDisk(int titleIndex) {
  // A notice about a title other than the shown one is ignored. Unlike CheckTitleUnchanged, this
  // reopens without a message.
  if (title_ == nullptr || titleIndex != titleIndex_ || !title_->HasChangedOnDisk()) return;
  ReopenTitle();
}

void CMainFrame::ReopenTitle() {
  std::shared_ptr<CTitle> reopened;
  try {
    reopened = LoadTitle(title_->FileSystem(), title_->GetPath());
  } catch (const TitleOpenFailure&) {
    // What it holds now is no title: it is closed without a second message.
    ForgetTitle();
    OpenCommand();
    return;
  }
  services_.library.Catalogue().Replace(static_cast<size_t>(titleIndex_), reopened);
  // The file may have fewer chapters now: with 5 left, chapter 3 is shown again, but 7 falls back
  // to 0. The number is saved before ShowTitle, which sets chapter_ to 0.
  const int chapter = chapter_ < reopened->GetChapterCount() ? chapter_ : 0;
  ShowTitle(std::move(reopened));
  if (chapter != 0) ShowChapter(chapter);
}

// Needs an open title, as the names are read from title_ without a test.
void CMainFrame::ShowChapter(int chapter) {
  chapter_ = chapter;
  std::u16string titleName, chapterName;
  title_->GetChapterNames(chapter, titleName, chapterName);
  view_.LoadChapter(titleIndex_, chapter, titleName, chapterName);
  SetCurrentChapter(chapter);
}

// ---- places ----

FramePlace CMainFrame::GetCurrentPlace() {
  FramePlace place;
  if (title_ == nullptr) return place;
  title_->GetChapterNames(chapter_, place.titleName, place.chapterName);
  place.chapter = chapter_;
  place.offset = view_.GetTopOffset();
  // A place lacking either name is still filled in, but marked as not valid.
  place.valid = !place.titleName.empty() && !place.chapterName.empty();
  return place;
}

uint16_t CMainFrame::FindCatalogueTitle(const std::u16string& name) const {
  return services_.library.Catalogue().FindCatalogueTitle(name);
}

CTitle* CMainFrame::CatalogueTitle(int titleIndex) {
  // Tested before the cast, which would turn -1 into a huge index. The pointer returned owns
  // nothing: it is good only while the catalogue or another owner keeps the title.
  if (titleIndex < 0) return nullptr;
  return services_.library.Catalogue().At(static_cast<size_t>(titleIndex)).get();
}

ResolvedTarget CMainFrame::ResolveLinkTarget(const CLinkRec& link) {
  ResolvedTarget target;
  const TitleCatalogue& catalogue = services_.library.Catalogue();
  uint16_t index = TitleCatalogue::kNoTitle;
  // A link without a title name points into the open title, which is looked up by its own name.
  // When neither way finds an entry, the target goes back as it was constructed.
  if (!link.targetTitle.empty()) {
    index = catalogue.FindCatalogueTarget(link.targetTitle);
  } else if (title_ != nullptr) {
    index = catalogue.FindCatalogueTitle(title_->GetName());
  }
  std::shared_ptr<CTitle> title = catalogue.At(index);
  if (index == TitleCatalogue::kNoTitle || title == nullptr) return target;
  if (!title->IsOpen() && !title->Open()) Ui().ReportError(title->LastError());
  // Links count chapters from 1, the frame from 0: a link to chapter 4 gives 3.
  target.chapter = link.targetChapter - 1;
  title->GetChapterNames(target.chapter, target.titleName, target.chapterName);
  return target;
}

bool CMainFrame::GoToPlace(const std::u16string& titleName, const std::u16string& chapterName, int chapter,
                           long offset) {
  const bool remember = view_.HasChapter();
  // Read before ShowPlace moves the view, but pushed only after it succeeds, so a jump that fails
  // leaves no record. Without a chapter there is no place to return to.
  const CPositionRec left = view_.CurrentPosition();
  if (!ShowPlace(titleName, chapterName, chapter, offset)) return false;
  if (remember) view_.PushPosition(left);
  return true;
}

bool CMainFrame::ShowPlace(const std::u16string& titleName, const std::u16string& chapterName, int chapter,
                           long offset) {
  if (title_ == nullptr || title_->GetName() != titleName) {
    const TitleCatalogue& catalogue = services_.library.Catalogue();
    bool found = false;
    for (size_t i = 0; i < catalogue.Count() && !found; ++i) {
      // OpenTitleOn replaces this entry in the catalogue; the shared_ptr held here keeps the old
      // title alive while its file system and path are in use. The first title of the name is
      // taken, and the loop ends there.
      std::shared_ptr<CTitle> entry = catalogue.At(i);
      if (entry->GetName() != titleName) continue;
      found = true;
      const int previous = titleIndex_;
      titleIndex_ = static_cast<int>(i);
      try {
        OpenTitleOn(entry->FileSystem(), entry->GetPath());
      } catch (const TitleOpenFailure&) {
        titleIndex_ = previous;  // the open title stays what the view shows
        throw;
      }
    }
    // A place in a title that is not installed is not shown in the open
    // title's chapter of the same number.
    if (!found) return false;
  }
  if (titleIndex_ == -1) return false;
  chapter_ = chapter;
  // A place without a chapter name (a note's) takes the title's, as every
  // other load does, so that the header names the chapter.
  std::u16string name = chapterName;
  if (name.empty() && title_ != nullptr) {
    std::u16string ignored;
    title_->GetChapterNames(chapter, ignored, name);
  }
  view_.LoadChapter(titleIndex_, chapter, titleName, name);
  SetCurrentChapter(chapter);
  // The offset counts within the chapter just loaded, so the scroll has to follow the load.
  view_.GoToOffset(offset);
  return true;
}

// ---- IReaderFrame ----

void CMainFrame::CopyCommand() {
  services_.shell.StateChanged();
  if (!copyMode_) {
    copyMode_ = true;
    // Set anew each time copy mode is entered; leaving the mode does not touch it.
    firstCopy_ = true;
  } else {
    copyMode_ = false;
  }
}

void CMainFrame::TextSizeCommand(int step) {
  const unsigned points = StepTextPoints(services_.typography.TextPoints(), step);
  // At the end of the range a step gives back the same size; nothing is then written to the
  // registry or laid out again.
  if (points == services_.typography.TextPoints()) return;
  services_.typography.SetTextPoints(points);
  services_.shell.StateChanged();
  WriteTextPoints(services_.library.Registry(), points);
  view_.TextSizeChanged();
}

int CMainFrame::ActionButton() {
  // Read from the registry at each call, so a changed preference takes effect at the next one.
  return static_cast<int>(
      ReadSettingNumber(services_.library.Registry(), kPreferencesSection, kActionButtonValue, kActionButtonDefault));
}

}  // namespace quorvel::reader
