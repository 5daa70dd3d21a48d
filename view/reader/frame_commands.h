// The reader frame's command table: every menu and toolbar command with its
// identifier, menu and label, whether the toolbar carries it, its status-line
// text, the rule that enables it and its action on a CMainFrame.
//
// The Qt frame builds its menus and toolbar from the table, asks
// FrameCommandState before showing a menu or updating the toolbar and sends
// every command through RunFrameCommand. Used on the user-interface thread.
#pragma once

#include <span>

#include "view/reader/engine.h"

namespace quorvel::reader {

class CMainFrame;

enum FrameCommandId : int {
  kCmdPreviousChapter = 32771,
  kCmdNextChapter = 32772,
  kCmdAddBookmark = 32774,
  kCmdBookmarks = 32775,
  kCmdBookmarkCategories = 32776,
  kCmdFind = 32777,
  kCmdProperties = 32778,
  kCmdPreferences = 32780,
  kCmdGotoNavigator = 32781,
  kCmdGotoLastPosition = 32784,
  kCmdAddAnnotation = 32785,
  kCmdSend = 32786,
  kCmdReceive = 32787,
  kCmdQuickNavigation = 32789,
  kCmdResourceNavigation = 32792,
  kCmdAddToFavorites = 32794,
  kCmdOpen = 57601,
  kCmdCopy = 57634,
  kCmdAbout = 57664,
  kCmdExit = 57665,
  kCmdHelpTopics = 57670,
  // The desktop reader's own commands.
  kCmdTextLarger = 33001,
  kCmdTextSmaller = 33002,
  kCmdTextNormal = 33003,
  kCmdOpenFile = 33004,
  kCmdReadingSettings = 33005,
  kCmdFullScreen = 33006,
  kCmdSearchAllTitles = 33007,
};

struct FrameCommand {
  int id;
  const char* menu;        // "File", "Edit", "View", "Tools", "Help"
  const char* label;       // with its "&" mnemonic
  bool toolbar;            // a toolbar button carries it
  const char* statusText;  // "" when it has none
  bool (*enabled)(const CMainFrame&);  // null: always enabled
  bool (*checked)(const CMainFrame&);  // null: never checked
  void (*run)(CMainFrame&);
};

// In menu order.
std::span<const FrameCommand> FrameCommands();
// The command with the identifier, or null.
const FrameCommand* FindFrameCommand(int id);

struct FrameCommandStatus {
  bool enabled = false;
  bool checked = false;
};
// Whether the command is enabled (false for an unknown one) and checked.
FrameCommandStatus FrameCommandState(const CMainFrame& frame, int id);
// Runs the command when it is known and enabled; returns whether it ran.
bool RunFrameCommand(CMainFrame& frame, int id);

// The accelerators that reach a frame command, as key sequences ("Ctrl+O").
struct FrameAccelerator {
  const char* keys;
  int command;
};
std::span<const FrameAccelerator> FrameAccelerators();

// Toolbar 128, left to right: command identifiers, 0 for a separator.
std::span<const int> ToolbarButtons();

}  // namespace quorvel::reader
