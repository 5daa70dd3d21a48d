// reader_screenshots --device DIR --out DIR: opens the demo device's tour
// title in the reader's main window and saves PNG pictures of what a user
// sees: the title's cover, its first chapter, the text styles chapter (also
// in the dark theme), a search's highlighted hits, Search All Titles and the
// Open Title dialog; the reader's window each time once the search index
// is idle. Meant for the offscreen platform; the pictures are
// the widgets' own rendering, so no screen is needed. Exits 1 with a
// message when the device has no tour title or a picture cannot be saved.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <string>

#include "apps/reader/reader_main_window.h"
#include "apps/reader/reader_services.h"
#include "navigator/qt/index_dlg.h"
#include "platform/device_folder.h"
#include "view/qt/find_text_dlg.h"
#include "view/qt/search_all_titles_window.h"
#include "view/reader/frame_commands.h"

namespace {

using namespace quorvel;

constexpr const char* kTourFile = "tour.pdb";
constexpr const char16_t* kTourName = u"Guided Tour";
constexpr const char16_t* kStylesChapter = u"Text styles";

QString outFolder;
bool failed = false;

void Save(QWidget& widget, const char* name) {
  const QString path = outFolder + "/" + name;
  if (!widget.grab().save(path, "PNG")) {
    std::fprintf(stderr, "reader_screenshots: cannot write %s\n", qPrintable(path));
    failed = true;
  }
}

// Runs the event loop until done() or about thirty seconds have passed;
// whether done() holds.
bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 1200 && !done(); ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(25);
  }
  return done();
}

// Saves the reader's window once the search index is idle, so the status
// bar shows no indexing progress.
void SaveReader(ReaderMainWindow& window, const char* name) {
  if (!WaitFor([&] { return !window.Indexer().Current().indexing; })) {
    std::fprintf(stderr, "reader_screenshots: the library is not indexed in time\n");
    failed = true;
  }
  QApplication::processEvents();
  Save(window, name);
}

// When the next modal dialog is up: saves it as name, then closes it
// (rejected); nothing when no dialog comes within a few seconds.
void SaveNextDialog(const char* name) {
  auto tries = std::make_shared<int>(0);
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [=] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      Save(*dialog, name);
      dialog->reject();
    } else if (++*tries < 100) {
      QTimer::singleShot(50, *poll);
    }
  };
  QTimer::singleShot(50, *poll);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::string device;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--device") device = argv[i + 1];
    else if (option == "--out") outFolder = argv[i + 1];
  }
  if (device.empty() || outFolder.isEmpty()) {
    std::fprintf(stderr, "usage: reader_screenshots --device DIR --out DIR\n");
    return 2;
  }
  QDir().mkpath(outFolder);
  platform::DeviceFolder::Open(device);
  ReaderServices services(device);
  ReaderMainWindow window(services);
  window.show();
  QApplication::processEvents();
  window.LoadPictures();

  SaveNextDialog("reader-cover.png");  // the tour shows its cover when it opens
  // Then the navigator: it opens the first chapter from the contents.
  QTimer navigator;
  navigator.setInterval(20);
  QObject::connect(&navigator, &QTimer::timeout, [&navigator] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* dialog = dynamic_cast<CIndexDlg*>(w); dialog != nullptr && dialog->isVisible()) {
        navigator.stop();
        dialog->ShowEntry(0);
        dialog->ContentsChosen(0);
      }
    }
  });
  navigator.start();
  if (!window.Frame().ChooseAndOpenTitle(kTourFile)) {
    std::fprintf(stderr, "reader_screenshots: %s does not open on %s\n", kTourFile, device.c_str());
    return 1;
  }
  QApplication::processEvents();
  SaveReader(window, "reader-chapter.png");

  for (int k = 0; k < window.Frame().ChapterCount(); ++k) {
    std::u16string titleName, chapterName;
    window.Frame().Title()->GetChapterNames(k, titleName, chapterName);
    if (chapterName == kStylesChapter) window.Frame().GoToPlace(kTourName, chapterName, k, 0);
  }
  QApplication::processEvents();
  SaveReader(window, "reader-styles.png");

  // The same page in the dark theme, then back to the new user's look.
  window.Frame().ApplyReadingSettings(
      reader::ReadingSettings::OfPreset(render::PresetKind::kComfortable, render::ThemeKind::kDark));
  QApplication::processEvents();
  SaveReader(window, "reader-dark.png");
  window.Frame().ApplyReadingSettings(reader::ReadingSettings::OfPreset(render::PresetKind::kComfortable));
  QApplication::processEvents();

  // Find: the second hit of "the" is current, the others lighter.
  window.UpdateCommands();
  window.Action(reader::kCmdFind)->trigger();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* find = dynamic_cast<CFindTextDlg*>(w);
    if (find == nullptr || !find->isVisible()) continue;
    find->findChild<QLineEdit*>("text")->setText("the");
    find->findChild<QPushButton*>("next")->click();
    find->findChild<QPushButton*>("next")->click();
    QApplication::processEvents();
    SaveReader(window, "reader-find.png");
    find->close();
  }
  QApplication::processEvents();

  // Search All Titles: "whale" on the whole library, once it is indexed.
  if (!WaitFor([&] { return !window.Indexer().Current().indexing; })) {
    std::fprintf(stderr, "reader_screenshots: the library is not indexed in time\n");
    failed = true;
  }
  window.UpdateCommands();
  window.Action(reader::kCmdSearchAllTitles)->trigger();
  if (SearchAllTitlesWindow* search = window.Dialogs().SearchWindow()) {
    search->resize(640, 420);
    search->findChild<QLineEdit*>("query")->setText("whale");
    search->RunQuery();
    WaitFor([&] { return !search->Hits().empty(); });
    QApplication::processEvents();
    Save(*search, "reader-search.png");
    search->close();
  }
  QApplication::processEvents();

  SaveNextDialog("reader-open-title.png");
  window.UpdateCommands();
  window.Action(reader::kCmdOpen)->trigger();
  QApplication::processEvents();
  return failed ? 1 : 0;
}
