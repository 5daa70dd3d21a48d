// Finding text through a whole title as the reader does, against decoding it.
//
// BM_FindTextTitle: the Find Text window's walk (FindTextModel::Next from
// the start of the book) for a word the title does not hold, so every
// chapter is loaded into the frame's view with the hits marked and
// recorded, through a CMainFrame on the fixed-metrics context. The title
// is about 4 MB of pseudo-English in chapters of 48 KB, made by the maker
// (about the size of the King James Bible).
//
// BM_DecodeTitle: DecodeChapter of every chapter of the same title as the
// reader decodes it (the frame's catalogue lookup and annotations), in the
// same run: the floor the walk is measured against (target: at most 1.3x).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "library/library_context.h"
#include "library/open_title_model.h"
#include "library/title_folders.h"
#include "maker/content_builder.h"
#include "maker/pseudo_english.h"
#include "maker/title_writer.h"
#include "notes/notes_context.h"
#include "platform/fixed_metrics_dc.h"
#include "platform/memory_file_system.h"
#include "platform/object_store_memory.h"
#include "platform/registry_memory.h"
#include "titles/decode_chapter.h"
#include "view/reader/find_text_model.h"
#include "view/reader/main_frame.h"

namespace {

using namespace quorvel;
using namespace quorvel::reader;

constexpr size_t kTextBytes = 4u << 20;
constexpr size_t kChapterBytes = 48u << 10;

class QuietClipboard : public IClipboard {
 public:
  bool Open() override { return false; }
  void Close() override {}
  bool Empty() override { return false; }
  std::u16string GetUnicodeText() override { return {}; }
  bool SetUnicodeText(std::u16string_view) override { return false; }
};

class BenchWindow : public IReaderWindow {
 public:
  platform::IDeviceContext& DeviceContext() override { return dc; }
  platform::Rect WindowRect() override { return {0, 0, 240, 320}; }
  void Invalidate() override {}
  void InvalidateRect(const platform::Rect&) override {}
  void ScrollContents(int) override {}
  void SetScrollRange(int, int) override {}
  void SetScrollPos(int) override {}
  void CallLater(int, std::function<void()>) override {}
  platform::FixedMetricsDC dc;
};

class BenchShell : public IFrameShell {
 public:
  void SetCaption(const std::u16string&) override {}
  void RequestQuit(int) override {}
  IClipboard& Clipboard() override { return clipboard; }
  bool StartProgram(const std::string&, const std::string&, const std::string&) override { return false; }
  int RunLinkListPopup(const std::vector<std::u16string>&, const platform::Rect&) override { return -1; }
  void ActivateView() override {}
  void ShowHelp(const std::string&) override {}
  QuietClipboard clipboard;
};

// Opens the first listed title and lets the navigator go on with chapter 0.
class BenchDialogs : public IFrameDialogs {
 public:
  void RunOpenTitle(OpenTitleModel& model) override { model.Choose(0); }
  void RunTitleProperties(TitlePropertiesModel&) override {}
  void RunPathPicker(PathPickerModel&) override {}
  void ShowTitleCover(const std::string&, CTitle&) override {}
  NavigatorChoice RunNavigator(int, const std::u16string& selection) override {
    NavigatorChoice choice;
    choice.ok = true;
    choice.selection = selection;
    return choice;
  }
  void RunFind() override {}
  std::optional<Bookmark> RunAddBookmark(const std::u16string&) override { return std::nullopt; }
  void RunBookmarks() override {}
  void RunBookmarkCategories() override {}
  void RunPreferences() override {}
  void RunAbout() override {}
  int RunNewAnnotation(int) override { return 0; }
  bool OpenAnnotation(uint32_t, int) override { return false; }
  void ShowImage(const std::string&, const std::vector<CAnchorRec>&, int) override {}
  void AddFavorite(CTitle&, const std::u16string&, int, const std::u16string&) override {}
  void StartTransfer(TransferMode, const std::string&) override {}
};

class BenchFindWindow : public IFindTextWindow {
 public:
  platform::Rect WindowRect() override { return {0, 25, 200, 125}; }
  platform::Rect FrameRect() override { return {0, 0, 240, 320}; }
  platform::Rect ScreenRect() override { return {0, 0, 240, 320}; }
  void MoveTo(int, int) override {}
  void Refresh() override {}
  void SetInputPanel(bool) override {}
  void PumpMessages() override {}
  void Destroy() override {}
};

// Answers every message box with OK, showing nothing.
class BenchUi : public platform::IUserInterface {
 public:
  int MessageBox(const std::string&, const std::string&, unsigned) override { return platform::kIdOk; }
};

struct FindFixture {
  FindFixture() {
    const std::vector<std::string> paragraphs = maker::PseudoEnglishParagraphs(kTextBytes, 2718);
    maker::TitleDescription d;
    d.name = "Find";
    d.format = 4;
    std::vector<maker::ContentsNode> items;
    size_t i = 0;
    while (i < paragraphs.size()) {
      maker::ContentBuilder b(4);
      for (size_t size = 0; i < paragraphs.size() && size < kChapterBytes; ++i) {
        b.Paragraph().Text(paragraphs[i]);
        size += paragraphs[i].size();
      }
      const uint16_t k = static_cast<uint16_t>(d.chapters.size());
      d.chapters.push_back(b.Finish());
      items.push_back(maker::ContentsNode::Chapter(k, "Chapter " + std::to_string(k + 1)));
    }
    d.contents = {maker::ContentsNode::Section("Find", std::move(items))};
    chapters = static_cast<int>(d.chapters.size());
    fs.AddFile("\\My Documents\\Find.pdb", maker::WriteTitle(d).file);
    AppendTitleFolder(registry, u"\\My Documents");
    if (!frame.ChooseAndOpenTitle()) std::fprintf(stderr, "bench title does not open\n");
  }
  int chapters = 0;
  platform::MemoryFileSystem fs;
  platform::MemoryRegistry registry;
  LibraryContext library{fs, registry, nullptr};
  platform::MemoryObjectStore store;
  NotesContext notes{store, NotesProgram::kReader};
  platform::FixedMetricsGraphics graphics;
  Typography typography{graphics};
  BenchWindow window;
  BenchShell shell;
  BenchDialogs dialogs;
  BenchUi ui;
  CMainFrame frame{{library, notes, typography, window, shell, dialogs, ui}};
};

FindFixture& Fixture() {
  static FindFixture fixture;
  return fixture;
}

void BM_FindTextTitle(benchmark::State& state) {
  FindFixture& f = Fixture();
  BenchFindWindow window;
  for (auto _ : state) {
    FindTextModel find(f.frame);
    find.Open(window);
    find.SetRange(FindRange::kFromStartOfBook);
    find.SetText(u"thereqz");  // no chapter holds it: the walk reads them all
    find.Next();
    benchmark::DoNotOptimize(find.Status());
  }
  state.counters["chapters"] = f.chapters;
}
BENCHMARK(BM_FindTextTitle)->Unit(benchmark::kMillisecond);

void BM_DecodeTitle(benchmark::State& state) {
  FindFixture& f = Fixture();
  CTitle* title = f.frame.Title();
  for (auto _ : state) {
    for (int k = 0; k < f.chapters; ++k) {
      // As the reader decodes: links looked up in the catalogue, the
      // chapter's annotations read from the device.
      std::unique_ptr<CChapterContent> c = DecodeChapter(*title, k, f.frame.Lookup(), f.frame.Annotations());
      benchmark::DoNotOptimize(c);
    }
  }
  state.counters["chapters"] = f.chapters;
}
BENCHMARK(BM_DecodeTitle)->Unit(benchmark::kMillisecond);

}  // namespace
