/*
 * Holds the reader frame's commands as one constant table and finds them by identifier. A menu
 * entry, toolbar button or accelerator carries just that identifier: FindFrameCommand turns it
 * into a row, FrameCommandState asks the row's rules about the frame, and RunFrameCommand calls
 * the row's action when its rule allows it. Rules take a const frame and actions a changeable one;
 * the lambdas capture nothing, so that they convert to the plain function pointers of
 * FrameCommand. No state is kept here: each answer is worked out from the frame at the moment of
 * the call.
 */
#include "view/reader/frame_commands.h"

#include <algorithm>
#include <array>

#include "view/reader/main_frame.h"
#include "view/reader/text_size.h"

namespace quorvel::reader {
namespace {

bool TitleOpen(const CMainFrame& f) { return f.HasTitle(); }
bool ChapterShown(const CMainFrame& f) { return f.View().HasChapter(); }
bool NotFirstChapter(const CMainFrame& f) { return f.Chapter() > 0; }
bool NotLastChapter(const CMainFrame& f) {
  if (!f.HasTitle()) return false;
  const int count = f.ChapterCount();
  // Chapters count from 0: with 5 chapters the command is enabled at 0 to 3 and disabled at 4. A
  // count of 0 is tested apart, because chapter 0 differs from -1 and the command would be enabled
  // in a title without chapters.
  return count != 0 && f.Chapter() != count - 1;
}
bool HistoryNotEmpty(const CMainFrame& f) { return f.View().PositionCount() != 0; }
bool CopyModeOn(const CMainFrame& f) { return f.CopyMode(); }
// The number must be the one the command's action passes to ShowLinkList: 1 for Quick Navigation,
// 2 for Resource Navigation below. The chapter is tested first, so the view is not asked for links
// without one.
bool QuickLinks(const CMainFrame& f) { return f.View().HasChapter() && f.View().HasQuickLinks(1); }
bool ResourceLinks(const CMainFrame& f) { return f.View().HasChapter() && f.View().HasQuickLinks(2); }
// Tries the step and compares: a size that comes back unchanged has no further step that way.
// CMainFrame::TextSizeCommand does nothing in the same case.
bool CanGrow(const CMainFrame& f) { return StepTextPoints(f.TextPoints(), 1) != f.TextPoints(); }
bool CanShrink(const CMainFrame& f) { return StepTextPoints(f.TextPoints(), -1) != f.TextPoints(); }
bool NotBaseSize(const CMainFrame& f) { return f.TextPoints() != kBaseTextPoints; }
bool CanOpenFiles(const CMainFrame& f) { return f.CanOpenFiles(); }

// The size must follow the number of rows. Too many do not compile, but missing ones are filled
// with zeros: a row with identifier 0, enabled because its rule is null, and with no action to
// call. The two pointers before the action are the enabling rule and the checking rule, in that
// order; they have the same type, so exchanged ones compile too.
const std::array<FrameCommand, 28> kCommands{{
    {kCmdOpen, "File", "&Open...", true, "", nullptr, nullptr, [](CMainFrame& f) { f.OpenCommand(); }},
    {kCmdOpenFile, "File", "Open &File...", false, "Open a title file from anywhere on this computer\nOpen File",
     CanOpenFiles, nullptr, [](CMainFrame& f) { f.OpenFileCommand(); }},
    {kCmdProperties, "File", "P&roperties...", false, "", TitleOpen, nullptr,
     [](CMainFrame& f) { f.PropertiesCommand(); }},
    {kCmdSend, "File", "&Send", false, "Send a title to another device or computer.", nullptr, nullptr,
     [](CMainFrame& f) { f.SendCommand(); }},
    {kCmdReceive, "File", "R&eceive", false, "Receive a title from another device or computer.", nullptr, nullptr,
     [](CMainFrame& f) { f.ReceiveCommand(); }},
    {kCmdPreviousChapter, "File", "&Previous Chapter", true, "Move to the previous chapter\nPrevious Chapter",
     NotFirstChapter, nullptr, [](CMainFrame& f) { f.PreviousChapterCommand(); }},
    {kCmdNextChapter, "File", "&Next Chapter", true, "Move to the next chapter\nNext Chapter", NotLastChapter,
     nullptr, [](CMainFrame& f) { f.NextChapterCommand(); }},
    {kCmdGotoNavigator, "File", "Goto &Navigator...", true, "Open the navigator dialog\nOpen Navigator", TitleOpen,
     nullptr, [](CMainFrame& f) { f.NavigatorCommand(); }},
    {kCmdGotoLastPosition, "File", "Goto &Last Position...", true,
     "Jump back to the last position that was being viewed\nJump back", HistoryNotEmpty, nullptr,
     [](CMainFrame& f) { f.JumpBackCommand(); }},
    {kCmdExit, "File", "E&xit", false, "", nullptr, nullptr, [](CMainFrame& f) { f.Shell().RequestQuit(0); }},
    {kCmdCopy, "Edit", "&Copy\tCtrl+C", false, "", TitleOpen, CopyModeOn, [](CMainFrame& f) { f.CopyCommand(); }},
    {kCmdFind, "Edit", "&Find...", false, "Search for text.\nSearch", TitleOpen, nullptr,
     [](CMainFrame& f) { f.FindCommand(); }},
    {kCmdSearchAllTitles, "Edit", "Search &All Titles...", false,
     "Search the text and notes of every title in the library\nSearch All Titles", nullptr, nullptr,
     [](CMainFrame& f) { f.Dialogs().ShowSearchAllTitles(); }},
    {kCmdTextLarger, "View", "&Larger Text", false, "Make the text larger\nLarger Text", CanGrow, nullptr,
     [](CMainFrame& f) { f.TextSizeCommand(1); }},
    {kCmdTextSmaller, "View", "&Smaller Text", false, "Make the text smaller\nSmaller Text", CanShrink, nullptr,
     [](CMainFrame& f) { f.TextSizeCommand(-1); }},
    {kCmdTextNormal, "View", "&Normal Text Size", false, "Show the text at its normal size\nNormal Size",
     NotBaseSize, nullptr, [](CMainFrame& f) { f.TextSizeCommand(0); }},
    {kCmdReadingSettings, "View", "&Reading Settings...", false,
     "Choose the theme, margins and spacing of the page\nReading Settings", nullptr, nullptr,
     [](CMainFrame& f) { f.Dialogs().RunReadingSettings(); }},
    {kCmdFullScreen, "View", "&Full Screen", false, "Show the page on the whole screen (Esc leaves)\nFull Screen",
     nullptr, [](const CMainFrame& f) { return f.Shell().IsFullScreen(); },
     [](CMainFrame& f) { f.Shell().SetFullScreen(!f.Shell().IsFullScreen()); }},
    {kCmdAddAnnotation, "Tools", "Add A&nnotation...", false, "Add a new annotation", ChapterShown, nullptr,
     [](CMainFrame& f) { f.NewAnnotationCommand(); }},
    {kCmdAddBookmark, "Tools", "&Add Bookmark...", false, "Add a bookmark\nAdd a bookmark", ChapterShown, nullptr,
     [](CMainFrame& f) { f.NewBookmarkCommand(); }},
    {kCmdBookmarks, "Tools", "&Bookmarks...", false, "Bookmarks\nBookmarks", nullptr, nullptr,
     [](CMainFrame& f) { f.Dialogs().RunBookmarks(); }},
    {kCmdBookmarkCategories, "Tools", "Bookmark &Categories...", false, "Bookmark Categories\nBookmark Categories",
     nullptr, nullptr, [](CMainFrame& f) { f.Dialogs().RunBookmarkCategories(); }},
    {kCmdPreferences, "Tools", "&Preferences...", false, "Edit Quorvel Reader preferences\nPreferences", nullptr,
     nullptr, [](CMainFrame& f) { f.Dialogs().RunPreferences(); }},
    {kCmdQuickNavigation, "Tools", "&Quick Navigation", false, "Quick Hyperlink Navigation.\nQuickNav", QuickLinks,
     nullptr, [](CMainFrame& f) { f.View().ShowLinkList(1); }},
    {kCmdResourceNavigation, "Tools", "&Resource Navigation", true, "Resource Navigation.\nResource", ResourceLinks,
     nullptr, [](CMainFrame& f) { f.View().ShowLinkList(2); }},
    {kCmdAddToFavorites, "Tools", "Add to &Favorites", true,
     "Add the current chapter to the My Favorites index.\nAdd Favorites", TitleOpen, nullptr,
     [](CMainFrame& f) { f.NewFavoriteCommand(); }},
    {kCmdHelpTopics, "Help", "&Help Topics...", true, "", nullptr, nullptr,
     [](CMainFrame& f) { f.Shell().ShowHelp(kReaderHelpFile); }},
    {kCmdAbout, "Help", "&About Quorvel Reader...", false, "", nullptr, nullptr,
     [](CMainFrame& f) { f.Dialogs().RunAbout(); }},
}};

// The identifiers here are those of the rows whose toolbar field is true, so adding or removing a
// button means changing both places. A list shorter than the array's size is padded with 0, which
// reads as further separators at the end.
constexpr std::array<int, 12> kToolbar{kCmdAddToFavorites, kCmdGotoLastPosition, kCmdPreviousChapter,
                                       kCmdNextChapter,    0,
                                       kCmdResourceNavigation, kCmdGotoNavigator, 0, kCmdHelpTopics, 0, kCmdOpen,
                                       kCmdOpen};

// A command may have several rows, as kCmdTextLarger has, but a key sequence stands here once. The
// label of kCmdCopy spells out Ctrl+C as well, so a change of that key has to be made there too.
constexpr std::array<FrameAccelerator, 12> kAccelerators{{
    {"Ctrl+O", kCmdOpen},
    {"Alt+Left", kCmdGotoLastPosition},
    {"Ctrl+Shift+O", kCmdOpenFile},
    {"Ctrl+F", kCmdFind},
    {"Ctrl+Shift+F", kCmdSearchAllTitles},
    {"Ctrl+C", kCmdCopy},
    {"F1", kCmdHelpTopics},
    {"Ctrl++", kCmdTextLarger},
    {"Ctrl+=", kCmdTextLarger},  // the same key without Shift
    {"Ctrl+-", kCmdTextSmaller},
    {"Ctrl+0", kCmdTextNormal},
    {"F11", kCmdFullScreen},
}};

}  // namespace

// These spans look into tables that live as long as the program; nothing is copied, and callers
// may keep them.
std::span<const FrameAccelerator> FrameAccelerators() { return kAccelerators; }
std::span<const FrameCommand> FrameCommands() { return kCommands; }

const FrameCommand* FindFrameCommand(int id) {
  // The first match wins, so a second row with an identifier already in use would never be
  // reached.
  const auto it = std::find_if(kCommands.begin(), kCommands.end(), [id](const FrameCommand& c) { return c.id == id; });
  return it == kCommands.end() ? nullptr : &*it;
}

FrameCommandStatus FrameCommandState(const CMainFrame& frame, int id) {
  const FrameCommand* command = FindFrameCommand(id);
  if (command == nullptr) return {};
  // A null rule means enabled in the first test and unchecked in the second, hence the opposite
  // comparisons. kCmdOpen, with neither rule, gives {true, false}.
  return {command->enabled == nullptr || command->enabled(frame),
          command->checked != nullptr && command->checked(frame)};
}

bool RunFrameCommand(CMainFrame& frame, int id) {
  const FrameCommand* command = FindFrameCommand(id);
  // The rule is asked again at the run, so a command sent from a button or key that has not caught
  // up with the frame does nothing. Being checked does not stop a command: Copy runs in both
  // states and switches between them.
  if (command == nullptr || !FrameCommandState(frame, id).enabled) return false;
  command->run(frame);
  return true;
}

std::span<const int> ToolbarButtons() { return kToolbar; }

}  // namespace quorvel::reader
