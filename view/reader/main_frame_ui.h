// What the main frame needs of the program around it: the window shell
// (caption, quitting, clipboard, programs, the link list popup) and the
// dialogs and windows its commands open.
//
// The Qt reader implements both with real windows; tests give scripted
// fakes. Dialogs whose logic lives in a model (Open Title, Title
// Properties, Path Picker) get the model: the frame has already initialised
// it, the widget shows it and forwards the user's acts until its End() is no
// longer kOpen. All calls come on the user-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library/open_title_model.h"
#include "library/path_picker_model.h"
#include "library/title_properties_model.h"
#include "notes/bookmark.h"
#include "platform/graphics.h"
#include "view/reader/engine.h"
#include "view/render/chapter_layout.h"
#include "titles/title.h"
#include "view/reader/reader_view_frame.h"

namespace quorvel::reader {

class FindTextModel;

class IFrameShell {
 public:
  virtual ~IFrameShell() = default;
  // The frame window's caption.
  virtual void SetCaption(const std::u16string& caption) = 0;
  // Asks the application to leave its message loop with exitCode.
  virtual void RequestQuit(int exitCode) = 0;
  virtual IClipboard& Clipboard() = 0;
  // Starts a program with a verb and parameters (UTF-8) in a normal
  // window; false when it could not be started.
  virtual bool StartProgram(const std::string& program, const std::string& verb,
                            const std::string& parameters) = 0;
  // Shows the link list popup and waits until it hides; the label chosen,
  // or -1.
  virtual int RunLinkListPopup(const std::vector<std::u16string>& labels, const platform::Rect& placement) = 0;
  // Makes the reader view the active view with the keyboard focus.
  virtual void ActivateView() = 0;
  // The platform's help viewer on the help file.
  virtual void ShowHelp(const std::string& helpFile) = 0;
  // Something the command rules read may have changed (the title, the
  // chapter, the history, copy mode, the text size): the shell enables its
  // commands anew. Called often; the shell may gather the calls.
  virtual void StateChanged() {}
  // The reading look (theme, geometry, face) has changed: the shell may
  // dress its windows in the new theme.
  virtual void LookChanged() {}
  // Full screen: the window covers the screen, menus and tool bar hidden;
  // a shell without one is never full screen.
  virtual bool IsFullScreen() const { return false; }
  virtual void SetFullScreen(bool /*on*/) {}
};

// What the navigator dialog ended with.
struct NavigatorChoice {
  bool ok = false;
  std::u16string selection;   // what it showed last, for the next run
  int chapter = 0;            // the chapter chosen (0-based)
  std::u16string targetName;  // a link target in that chapter; empty for none
};

enum class TransferMode { kSend, kReceive };

class IFrameDialogs {
 public:
  virtual ~IFrameDialogs() = default;

  // --- the title library ---
  virtual void RunOpenTitle(OpenTitleModel& model) = 0;
  virtual void RunTitleProperties(TitlePropertiesModel& model) = 0;
  virtual void RunPathPicker(PathPickerModel& model) = 0;
  // The title's cover, when it has one (the dialog decides).
  virtual void ShowTitleCover(const std::string& path, CTitle& title) = 0;
  // The file chooser for a title file anywhere on the computer: the host
  // path chosen, or none when the user cancels (or there is no chooser).
  virtual std::optional<std::string> ChooseTitleFile() { return std::nullopt; }
  // Runs work (a long one: importing a book) with the busy cursor shown;
  // whatever work throws passes through, the cursor restored.
  virtual void RunBusy(const std::function<void()>& work) { work(); }

  // --- dialogs of the other subsystems ---
  // The Index navigator for the open title at titleIndex, showing
  // selection first when it is not empty.
  virtual NavigatorChoice RunNavigator(int titleIndex, const std::u16string& selection) = 0;
  // The Find Text window.
  virtual void RunFind() = 0;
  // A new modeless Find Text window over find: the widget keeps the model,
  // calls its Open with itself, forwards the user's acts and deletes the
  // model when the model destroys the window. Without a window of its own
  // the model is dropped and RunFind runs.
  virtual void ShowFindText(std::unique_ptr<FindTextModel> find);
  // The Search All Titles window (modeless, one at a time: shown again and
  // raised when it is open); without one nothing happens.
  virtual void ShowSearchAllTitles() {}
  // Add Bookmark with a proposed description; none unless it ends with OK.
  // The answer holds the description, note and category chosen; the frame
  // fills in the place.
  virtual std::optional<Bookmark> RunAddBookmark(const std::u16string& proposedDescription) = 0;
  virtual void RunBookmarks() = 0;
  virtual void RunBookmarkCategories() = 0;
  virtual void RunPreferences() = 0;
  // Reading Settings: theme, preset, margins and spacing, applied at once
  // through the frame (CMainFrame::ApplyReadingSettings).
  virtual void RunReadingSettings() {}
  virtual void RunAbout() = 0;
  // Annotation Properties for a new annotation at the reading position;
  // its result (non-zero when an annotation was written).
  virtual int RunNewAnnotation(int textWidth) = 0;
  // Annotation Properties for an existing annotation; true on OK.
  virtual bool OpenAnnotation(uint32_t annotationId, int textWidth) = 0;
  // The image viewer on an image file, at anchor index of the table.
  virtual void ShowImage(const std::string& imagePath, const std::vector<CAnchorRec>& anchors, int index) = 0;
  // Adds an entry to the title's favourites file (name, 1-based chapter
  // number, target name).
  virtual void AddFavorite(CTitle& title, const std::u16string& name, int chapterNumber,
                           const std::u16string& targetName) = 0;
  // Sets up the infrared transfer dialog: for kSend, path is the title file
  // to send; for kReceive, the folder to store the received title in.
  virtual void StartTransfer(TransferMode mode, const std::string& path) = 0;
};

}  // namespace quorvel::reader
