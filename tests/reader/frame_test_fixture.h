// A main frame driven without a window: titles made by the maker in a
// memory file system ("\My Documents" is always a title folder), a memory
// registry and object store, the fixed-metrics context, and a shell and
// dialogs that follow a script and record what they were asked.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "library/library_context.h"
#include "maker/content_builder.h"
#include "maker/title_writer.h"
#include "notes/notes_context.h"
#include "platform/fixed_metrics_dc.h"
#include "platform/memory_file_system.h"
#include "platform/object_store_memory.h"
#include "platform/registry_memory.h"
#include "tests/library/library_fixture.h"
#include "tests/reader/reader_view_fixture.h"
#include "view/reader/frame_commands.h"
#include "view/reader/main_frame.h"

namespace quorvel::testing {
using namespace quorvel::reader;

class ScriptedShell : public IFrameShell {
 public:
  void SetCaption(const std::u16string& caption) override { captions.push_back(caption); }
  void RequestQuit(int exitCode) override { quits.push_back(exitCode); }
  IClipboard& Clipboard() override { return clipboard; }
  bool StartProgram(const std::string& program, const std::string&, const std::string& parameters) override {
    programs.push_back(program + " " + parameters);
    return true;
  }
  int RunLinkListPopup(const std::vector<std::u16string>&, const platform::Rect&) override { return -1; }
  void ActivateView() override {}
  void ShowHelp(const std::string& helpFile) override { help.push_back(helpFile); }

  std::vector<std::u16string> captions;
  std::vector<int> quits;
  std::vector<std::string> programs;
  std::vector<std::string> help;
  FakeClipboard clipboard;
};

class ScriptedDialogs : public IFrameDialogs {
 public:
  // Each run of the Open Title dialog takes the next name and chooses the
  // listed title of that name; an empty name, or none left, cancels.
  void RunOpenTitle(OpenTitleModel& model) override {
    log.push_back("open title");
    if (duringOpenTitle) return duringOpenTitle(model);
    std::u16string name;
    if (!titleChoices.empty()) {
      name = titleChoices.front();
      titleChoices.pop_front();
    }
    const auto& items = model.Items();
    for (size_t i = 0; i < items.size(); ++i) {
      if (!name.empty() && items[i].name == name) return model.Choose(static_cast<int>(i));
    }
    model.Cancel();
  }
  void RunTitleProperties(TitlePropertiesModel& model) override {
    log.push_back("properties");
    if (deleteInProperties) {
      model.Delete();
    } else {
      model.Ok();
    }
  }
  void RunPathPicker(PathPickerModel& model) override {
    log.push_back("path picker");
    model.Ok(0);
  }
  void ShowTitleCover(const std::string& path, CTitle&) override { log.push_back("cover " + path); }
  // Each run takes the next answer; none left cancels.
  std::optional<std::string> ChooseTitleFile() override {
    log.push_back("choose file");
    if (fileChoices.empty()) return std::nullopt;
    std::optional<std::string> choice = fileChoices.front();
    fileChoices.pop_front();
    return choice;
  }
  // Each run takes the next answer; with none left it ends with OK on
  // chapter 0.
  NavigatorChoice RunNavigator(int titleIndex, const std::u16string& selection) override {
    log.push_back("navigator");
    navigatorCalls.push_back({titleIndex, selection});
    NavigatorChoice c{true, u"", 0, u""};
    if (!navigatorAnswers.empty()) {
      c = navigatorAnswers.front();
      navigatorAnswers.pop_front();
    }
    return c;
  }
  void RunFind() override { log.push_back("find"); }
  std::optional<Bookmark> RunAddBookmark(const std::u16string& proposed) override {
    log.push_back("add bookmark");
    proposedDescriptions.push_back(proposed);
    return bookmarkAnswer;
  }
  void RunBookmarks() override { log.push_back("bookmarks"); }
  void RunBookmarkCategories() override { log.push_back("categories"); }
  void RunPreferences() override { log.push_back("preferences"); }
  void RunAbout() override { log.push_back("about"); }
  int RunNewAnnotation(int) override {
    log.push_back("new annotation");
    return duringNewAnnotation ? duringNewAnnotation() : 0;
  }
  bool OpenAnnotation(uint32_t, int) override { return false; }
  void ShowImage(const std::string&, const std::vector<CAnchorRec>&, int) override {}
  void AddFavorite(CTitle& title, const std::u16string& name, int chapterNumber,
                   const std::u16string& targetName) override {
    favorites.push_back({title.GetName(), name, chapterNumber, targetName});
  }
  void StartTransfer(TransferMode mode, const std::string& path) override {
    transfers.push_back((mode == TransferMode::kSend ? "send " : "receive ") + path);
  }

  struct Favorite {
    std::u16string title, name;
    int chapterNumber;
    std::u16string target;
    bool operator==(const Favorite&) const = default;
  };
  std::deque<std::u16string> titleChoices;
  std::deque<std::optional<std::string>> fileChoices;
  std::deque<NavigatorChoice> navigatorAnswers;
  std::vector<std::pair<int, std::u16string>> navigatorCalls;
  bool deleteInProperties = false;
  std::function<int()> duringNewAnnotation;
  std::function<void(OpenTitleModel&)> duringOpenTitle;  // in place of the choices when set  // what the dialog does; its result
  std::optional<Bookmark> bookmarkAnswer;
  std::vector<std::u16string> proposedDescriptions;
  std::vector<Favorite> favorites;
  std::vector<std::string> transfers;
  std::vector<std::string> log;
};

class FrameTest : public ::testing::Test {
 protected:
  FrameTest() { frame.View().OnSize(240, 320); }

  // Writes a title into "\My Documents" as file.
  void AddTitle(const maker::TitleDescription& d, const std::string& file) {
    fs.AddFile("\\My Documents\\" + file, maker::WriteTitle(d).file);
  }
  // A format 4 title of n chapters "C0", "C1", ..., chapter k holding the
  // text "<name> chapter k".
  static maker::TitleDescription Chapters(const std::string& name, int n, uint32_t titleId = 0) {
    maker::TitleDescription d;
    d.name = name;
    d.titleId = titleId;
    std::vector<maker::ContentsNode> nodes;
    for (int k = 0; k < n; ++k) {
      nodes.push_back(maker::ContentsNode::Chapter(static_cast<uint16_t>(k), "C" + std::to_string(k)));
      d.chapters.push_back(maker::ContentBuilder(4)
                               .Paragraph()
                               .Text(name + " chapter " + std::to_string(k))
                               .Finish());
    }
    d.contents = {maker::ContentsNode::Section("Book", nodes)};
    return d;
  }
  // Opens the listed title of that name through the Open command.
  void OpenByName(const std::u16string& name) {
    dialogs.titleChoices.push_back(name);
    ASSERT_TRUE(frame.ChooseAndOpenTitle());
  }
  std::string ShownText() const {
    const LaidOutChapter* c = frame.View().Chapter();
    return c == nullptr ? std::string() : std::string(c->TextView());
  }
  bool Enabled(int id) const { return FrameCommandState(frame, id).enabled; }

  platform::MemoryFileSystem fs;
  platform::MemoryRegistry registry;
  ScriptedUi ui;
  LibraryContext library{fs, registry, &ui};
  platform::MemoryObjectStore store;
  NotesContext notes{store, NotesProgram::kReader};
  platform::FixedMetricsGraphics graphics;
  Typography typography{graphics};
  FakeWindow window;
  ScriptedShell shell;
  ScriptedDialogs dialogs;
  CMainFrame frame{{library, notes, typography, window, shell, dialogs, ui}};
};

}  // namespace quorvel::testing
