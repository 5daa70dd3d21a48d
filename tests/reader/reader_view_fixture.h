// A reader view driven without a window: a frame over a small catalogue of
// titles made by the maker, a recording window on the fixed-metrics context
// (6 pixels a character, 14 a line) and a scripted clipboard.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "maker/content_builder.h"
#include "maker/title_writer.h"
#include "platform/code_page.h"
#include "platform/fixed_metrics_dc.h"
#include "platform/memory_file_system.h"
#include "tests/titles/title_test_util.h"
#include "titles/title_lookup.h"
#include "view/render/layout.h"
#include "view/render/paint.h"
#include "view/reader/reader_view.h"
#include "view/render/line_bands.h"

namespace quorvel::testing {
using namespace quorvel::reader;

class FakeClipboard : public IClipboard {
 public:
  bool Open() override {
    ++opens;
    if (!opens_ok) return false;
    open = true;
    return true;
  }
  void Close() override { open = false; }
  bool Empty() override {
    text.clear();
    return true;
  }
  std::u16string GetUnicodeText() override { return text; }
  bool SetUnicodeText(std::u16string_view t) override {
    if (!writes_ok) return false;
    text = t;
    return true;
  }
  std::u16string text;
  bool opens_ok = true;
  bool writes_ok = true;
  bool open = false;
  int opens = 0;
};

class FakeSearch : public ISearchHitSink {
 public:
  std::u16string SearchText() const override { return text; }
  void AddHit(const SearchHitPlace& hit) override { hits.push_back(hit); }
  std::u16string text;
  std::vector<SearchHitPlace> hits;
};

class FakeWindow : public IReaderWindow {
 public:
  platform::IDeviceContext& DeviceContext() override { return dc; }
  platform::Rect WindowRect() override { return {0, 26, 240, 346}; }
  void Invalidate() override { ++invalidations; }
  void InvalidateRect(const platform::Rect& rect) override { invalidatedRects.push_back(rect); }
  void ScrollContents(int dy) override { scrolls.push_back(dy); }
  void SetScrollRange(int minimum, int maximum) override { range = {minimum, maximum}; }
  void SetScrollPos(int position) override { pos = position; }
  void CallLater(int milliseconds, std::function<void()> task) override { later.push_back({milliseconds, std::move(task)}); }
  // Runs the tasks asked for so far, in order.
  void RunLater() {
    auto tasks = std::move(later);
    later.clear();
    for (auto& [ms, task] : tasks) task();
  }

  platform::FixedMetricsDC dc;
  std::vector<std::pair<int, std::function<void()>>> later;
  int invalidations = 0;
  std::vector<platform::Rect> invalidatedRects;
  std::vector<int> scrolls;
  std::pair<int, int> range{0, 0};
  int pos = 0;
};

class ChapterAnnotations : public IAnnotationSource {
 public:
  bool ReadChapterAnnotations(const std::u16string&, uint16_t chapter, std::vector<AnnotationMark>& out) override {
    out.clear();
    if (chapter == markedChapter) out = marks;
    return true;
  }
  int markedChapter = -1;
  std::vector<AnnotationMark> marks;
};

struct Place {
  std::u16string titleName, chapterName;
  int chapter = 0;
  long offset = 0;
  bool operator==(const Place&) const = default;
};

// The frame's commands as the reader's frame carries them out, over a
// catalogue of titles kept in memory.
class FakeFrame : public IReaderFrame {
 public:
  CTitle* CatalogueTitle(int i) override {
    return i >= 0 && i < static_cast<int>(catalogue.size()) ? catalogue[i].get() : nullptr;
  }
  ITitleLookup& Lookup() override { return anyInstalled; }
  IAnnotationSource& Annotations() override { return annotations; }
  CTitle* Title() override { return CatalogueTitle(titleIndex); }
  int TitleIndex() const override { return titleIndex; }
  int CurrentChapter() const override { return chapter; }
  void SetCurrentChapter(int c) override { chapter = c; }
  void PreviousChapter() override {
    if (chapter <= 0) return;
    LoadInView(chapter - 1);
  }
  ResolvedTarget ResolveLinkTarget(const CLinkRec& link) override {
    ResolvedTarget r;
    const std::string name = link.targetTitle.empty() ? platform::WideToAnsi(Title()->GetName()) : link.targetTitle;
    for (auto& t : catalogue) {
      if (TargetMatchesTitleName(name, t->GetName())) {
        if (!t->IsOpen()) t->Open();
        r.chapter = link.targetChapter - 1;
        t->GetChapterNames(r.chapter, r.titleName, r.chapterName);
        return r;
      }
    }
    return r;
  }
  bool ShowPlace(const std::u16string& titleName, const std::u16string& chapterName, int c, long offset) override {
    places.push_back({titleName, chapterName, c, offset});
    for (size_t i = 0; i < catalogue.size(); ++i) {
      if (catalogue[i]->GetName() == titleName && (Title() == nullptr || Title()->GetName() != titleName)) {
        titleIndex = static_cast<int>(i);
        catalogue[i]->Open();
        break;
      }
    }
    if (titleIndex < 0) return false;
    chapter = c;
    view->LoadChapter(titleIndex, c, titleName, chapterName);
    view->GoToOffset(offset);
    return true;
  }
  bool CopyMode() const override { return copyMode; }
  bool FirstCopy() const override { return firstCopy; }
  void ClearFirstCopy() override { firstCopy = false; }
  void CopyCommand() override {
    ++copyCommands;
    copyMode = !copyMode;
  }
  ISearchHitSink* SearchResults() override { return searching ? &search : nullptr; }
  int ActionButton() override { return actionButton; }
  void ActivateView() override { ++activations; }
  bool OpenAnnotation(uint32_t id, int width) override {
    annotationsOpened.emplace_back(id, width);
    if (duringAnnotation) duringAnnotation();
    return annotationAnswer;
  }
  void ShowImage(const std::string& path, const std::vector<CAnchorRec>& anchors, int index) override {
    images.push_back({path, anchors, index});
  }
  bool StartProgram(const std::string& program, const std::string& verb, const std::string& params) override {
    programs.push_back({program, verb, params});
    return programStarts;
  }
  IClipboard& Clipboard() override { return clipboard; }
  int RunLinkListPopup(const std::vector<std::u16string>& labels, const platform::Rect& placement) override {
    popups.push_back({labels, placement});
    if (duringPopup) duringPopup();
    return popupChoice;
  }

  // Opens catalogue title i as the frame's title and loads chapter c.
  void OpenAndLoad(int i, int c) {
    titleIndex = i;
    ASSERT_TRUE(catalogue[i]->Open());
    LoadInView(c);
  }
  void LoadInView(int c) {
    std::u16string t, n;
    Title()->GetChapterNames(c, t, n);
    chapter = c;
    view->LoadChapter(titleIndex, c, t, n);
  }

  CReaderView* view = nullptr;
  std::vector<std::unique_ptr<CTitle>> catalogue;
  AnyTitleInstalled anyInstalled;
  ChapterAnnotations annotations;
  FakeClipboard clipboard;
  int titleIndex = -1;
  int chapter = 0;
  bool copyMode = false;
  bool firstCopy = false;
  int copyCommands = 0;
  int actionButton = 1;
  int activations = 0;
  bool annotationAnswer = false;
  FakeSearch search;
  bool searching = false;
  std::function<void()> duringAnnotation;  // what the dialog does
  struct Popup {
    std::vector<std::u16string> labels;
    platform::Rect placement;
  };
  std::vector<Popup> popups;
  int popupChoice = -1;
  std::function<void()> duringPopup;  // what happens while it is shown
  std::vector<Place> places;
  std::vector<std::pair<uint32_t, int>> annotationsOpened;
  struct Image {
    std::string path;
    std::vector<CAnchorRec> anchors;
    int index;
  };
  std::vector<Image> images;
  struct Program {
    std::string program, verb, params;
    bool operator==(const Program&) const = default;
  };
  std::vector<Program> programs;
  bool programStarts = true;  // what StartProgram answers
};

// A 240 x 320 view: the text rectangle is 228 wide (38 characters) and 300
// high (21 lines of 14 pixels).
class ReaderViewTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 240;
  static constexpr int kHeight = 320;
  static constexpr int kH = platform::kFixedLineHeight;
  static constexpr int kLinesPerPage = 21;

  ReaderViewTest() {
    frame.view = &view;
    view.OnSize(kWidth, kHeight);
  }

  // Adds a title written from the description to the catalogue.
  void AddTitle(const maker::TitleDescription& d, const std::string& path) {
    fs.AddFile(path, maker::WriteTitle(d).file);
    frame.catalogue.push_back(std::make_unique<CTitle>(fs, path));
  }

  platform::MemoryFileSystem fs;
  RecordingUi ui;
  platform::FixedMetricsGraphics graphics;
  Typography typography{graphics};
  FakeWindow window;
  FakeFrame frame;
  CReaderView view{typography, ui, frame, window};
};

// A paragraph of n lines of 38 characters each (the last one 37), every
// line "<tag> line <i>" padded with dots, so the lines break exactly where
// they end.
inline std::string Lines(const std::string& tag, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    std::string line = tag + " line " + std::to_string(i);
    line.resize(37, '.');
    text += line + " ";
  }
  text.pop_back();  // no empty line after the last
  return text;
}

}  // namespace quorvel::testing

namespace quorvel::testing {

// The line of the chapter the view shows that holds the first byte of word.
inline int LineOfText(const CReaderView& view, std::string_view word) {
  const LaidOutChapter& c = *view.Chapter();
  const size_t at = c.TextView().find(word);
  EXPECT_NE(at, std::string_view::npos) << word;
  return LineOfOffset(c, static_cast<long>(at));
}

// Where to tap the first byte of `word` in the chapter the view shows: the
// first x whose hit test finds it, and 5 pixels into its line's text under
// the view's page geometry (the line must be on the page).
inline platform::Point TapPointOf(CReaderView& view, platform::IDeviceContext& dc, std::string_view word) {
  LaidOutChapter& chapter = const_cast<LaidOutChapter&>(*view.Chapter());
  const size_t at = chapter.TextView().find(word);
  EXPECT_NE(at, std::string_view::npos) << word;
  const int line = LineOfOffset(chapter, static_cast<long>(at));
  const platform::Rect text = view.TextRect();
  for (int x = text.left; x < text.right; ++x) {
    if (HitTestLine(chapter, dc, line, text.left, text.Width(), x) == static_cast<int>(at)) {
      return {x, text.top + LineTop(chapter, view.TopLine(), line, platform::kFixedLineHeight, view.Look().geometry) + 5};
    }
  }
  ADD_FAILURE() << "no x taps " << word;
  return {};
}

}  // namespace quorvel::testing
