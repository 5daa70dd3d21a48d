// Pictures in the reader's window on a temporary device: opening a title
// shows its cover, a tap on a picture icon opens the image viewer, whose
// buttons, bars and keys work, and Preferences changes what the hardware
// buttons do.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include "apps/reader/reader_main_window.h"
#include "library/preferences_model.h"
#include "library/qt/image_viewer_dlg.h"
#include "library/qt/open_title_dlg.h"
#include "library/qt/preferences_dlg.h"
#include "library/qt/splash_dlg.h"
#include "library/qt/title_cover_dlg.h"
#include "library/settings_store.h"
#include "maker/content_builder.h"
#include "maker/picture_file_writer.h"
#include "maker/png_writer.h"
#include "maker/title_writer.h"
#include "tests/reader_qt/modal_script.h"
#include "tests/reader_qt/navigator_closer.h"
#include "view/reader/frame_commands.h"

namespace quorvel {
using namespace quorvel::reader;
namespace {

using testing::ModalScript;

void WriteFile(const std::string& hostPath, const maker::Bytes& bytes) {
  std::ofstream(hostPath, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A picture of one colour, with its top-left pixel red.
maker::Bytes Picture(uint32_t w, uint32_t h, uint32_t rgb) {
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, rgb);
  pixels[0] = 0xFF0000;
  return maker::WriteRgbPng(w, h, pixels);
}

class PicturesWindowTest : public ::testing::Test {
 protected:
  PicturesWindowTest() {
    const std::string root = device.path().toStdString();
    platform::DeviceFolder::Open(root);
    const std::string docs = root + "/files/My Documents/";
    maker::TitleDescription atlas;
    atlas.name = "Atlas";
    atlas.coverCaption = "Welcome aboard";
    atlas.introText = "First line\nSecond line";
    atlas.introImage = Picture(120, 90, 0x2060A0);
    atlas.contents = {maker::ContentsNode::Chapter(0, "Maps")};
    maker::ContentBuilder maps(4);
    maps.Paragraph().Anchor(0).Text(" a map, ").Anchor(1, maker::kAnchorKindTable).Text(" a table");
    for (int i = 0; i < 80; ++i) maps.Paragraph().Text("Line " + std::to_string(i));
    atlas.chapters = {maps.Finish()};
    WriteFile(docs + "Atlas.pdb", maker::WriteTitle(atlas).file);
    WriteFile(docs + "AtlasI.pdb",
              maker::WritePictureFile("Atlas", {Picture(400, 300, 0x00AA00), Picture(300, 130, 0x0000CC)}));

    services = std::make_unique<ReaderServices>(root);
    window = std::make_unique<ReaderMainWindow>(*services);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  // The open flow choosing Atlas; cover runs on the cover dialog.
  void OpenAtlas(const std::function<void(CTitleCoverDlg&)>& cover) {
    ModalScript<COpenTitleDlg> choose([](COpenTitleDlg& dialog) {
      const auto found = dialog.List()->findItems("Atlas", Qt::MatchExactly);
      ASSERT_EQ(found.size(), 1);
      QTest::mouseClick(dialog.List()->viewport(), Qt::LeftButton, {},
                        dialog.List()->visualItemRect(found.front()).center());
    });
    ModalScript<CTitleCoverDlg> coverScript(cover);
    ASSERT_TRUE(window->Frame().ChooseAndOpenTitle());
    EXPECT_TRUE(choose.Ran());
    EXPECT_TRUE(coverScript.Ran()) << "no cover was shown";
  }
  void OpenAtlas() {
    OpenAtlas([](CTitleCoverDlg& d) { d.accept(); });
  }
  // Taps the icon that starts the chapter's first line: the map.
  void TapMap() {
    const platform::Rect text = window->Frame().View().TextRect();
    window->Frame().View().OnTap(text.left + 5, text.top + 4);
  }

  QTemporaryDir device;
  testing::NavigatorCloser navigator;  // opening a title opens its first chapter
  std::unique_ptr<ReaderServices> services;
  std::unique_ptr<ReaderMainWindow> window;
};

TEST_F(PicturesWindowTest, OpeningATitleShowsItsCover) {
  OpenAtlas([](CTitleCoverDlg& d) {
    EXPECT_EQ(d.findChild<QLabel*>("caption")->text(), "Welcome aboard");
    EXPECT_EQ(d.findChild<QPlainTextEdit*>("introText")->toPlainText(), "First line\nSecond line");
    QWidget* picture = d.findChild<QWidget*>("picture");
    EXPECT_EQ(picture->size(), QSize(120, 90));
    // Centred in the band at the top.
    EXPECT_EQ(picture->x() + picture->width() / 2, d.width() / 2);
    const QImage shown = picture->grab().toImage();
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(shown.pixelColor(60, 45), QColor(0x20, 0x60, 0xA0));
    d.accept();
  });
  EXPECT_EQ(window->Frame().Chapter(), 0);
}

TEST_F(PicturesWindowTest, APictureIconOpensTheViewer) {
  OpenAtlas();
  bool shown = false;
  ModalScript<CImageViewerDlg> viewer([&](CImageViewerDlg& d) {
    shown = true;
    QWidget* picture = d.Picture();
    // An image: fitted into the view, no scroll bars (the control takes
    // the place of the hidden vertical bar too).
    EXPECT_LT(picture->width(), d.width());
    EXPECT_FALSE(d.HorizontalBar()->isVisible());
    const int fitted = picture->height();
    QTest::mouseClick(d.Button("ZI"), Qt::LeftButton);
    QTest::mouseClick(d.Button("ZI"), Qt::LeftButton);
    QTest::mouseClick(d.Button("ZI"), Qt::LeftButton);
    EXPECT_TRUE(d.HorizontalBar()->isVisible());
    EXPECT_TRUE(d.VerticalBar()->isVisible());
    // The arrow keys scroll; the bar follows.
    const int before = d.HorizontalBar()->value();
    QTest::keyClick(&d, Qt::Key_Right);
    EXPECT_GT(d.HorizontalBar()->value(), before);
    d.HorizontalBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    QCoreApplication::processEvents();
    EXPECT_EQ(d.HorizontalBar()->value(), d.HorizontalBar()->maximum());
    QTest::mouseClick(d.Button("C"), Qt::LeftButton);
    EXPECT_EQ(picture->height(), fitted);
    // Rotate right: the 400 x 300 picture stands upright.
    QTest::mouseClick(d.Button("RR"), Qt::LeftButton);
    EXPECT_GT(picture->height(), picture->width());
    // Next: the table, at actual size; Next again does nothing.
    QTest::mouseClick(d.Button("N"), Qt::LeftButton);
    QTest::mouseClick(d.Button("N"), Qt::LeftButton);
    EXPECT_EQ(picture->height(), 130);
    EXPECT_EQ(picture->grab().toImage().pixelColor(0, 0), QColor(255, 0, 0));
    QTest::mouseClick(d.Button("P"), Qt::LeftButton);
    EXPECT_LT(picture->width(), d.width());
    EXPECT_EQ(d.windowTitle(), "Atlas \u2014 picture 1 of 2");
    // Icons with tooltips that name their keys, and the keys act.
    EXPECT_TRUE(d.Button("ZI")->text().isEmpty());
    EXPECT_FALSE(d.Button("ZI")->icon().isNull());
    EXPECT_EQ(d.Button("N")->toolTip(), "Next picture (Page Down)");
    QTest::keyClick(&d, Qt::Key_PageDown);
    EXPECT_EQ(d.windowTitle(), "Atlas \u2014 picture 2 of 2");
    QTest::keyClick(&d, Qt::Key_PageUp);
    QTest::keyClick(&d, Qt::Key_Escape);  // closes the viewer
    EXPECT_FALSE(d.isVisible());
  });
  TapMap();
  EXPECT_TRUE(shown);
  EXPECT_FALSE(viewer.Ran() && QApplication::activeModalWidget() != nullptr);
}

TEST_F(PicturesWindowTest, AMissingPictureFileIsReported) {
  OpenAtlas();
  QFile::remove(device.path() + "/files/My Documents/AtlasI.pdb");
  QString message;
  ModalScript<QMessageBox> box([&](QMessageBox& b) {
    message = b.text();
    b.accept();
  });
  ModalScript<CImageViewerDlg> viewer([](CImageViewerDlg& d) { d.reject(); });
  TapMap();
  EXPECT_EQ(message, "ImageDlg: Cannot open image database file.");
  EXPECT_FALSE(viewer.Ran());
}

TEST_F(PicturesWindowTest, PreferencesChangeWhatTheButtonsDo) {
  OpenAtlas();
  ModalScript<CPreferencesDlg> prefs([](CPreferencesDlg& d) {
    EXPECT_EQ(d.List()->currentText(), "Scroll 1 Page");  // never written yet
    d.List()->setCurrentIndex(0);
    QTest::mouseClick(d.OkButton(), Qt::LeftButton);
  });
  window->UpdateCommands();
  window->Action(kCmdPreferences)->trigger();
  ASSERT_TRUE(prefs.Ran());
  EXPECT_EQ(ReadSettingNumber(services->registry, kPreferencesSection, kActionButtonValue, 9), 0u);
  // The down button now moves one line.
  const int top = window->Frame().View().TopLine();
  QTest::keyClick(window->ViewWidget().ClientArea(), Qt::Key_Down);
  EXPECT_EQ(window->Frame().View().TopLine(), top + 1);

  // The close button leaves the value alone.
  ModalScript<CPreferencesDlg> closing([](CPreferencesDlg& d) {
    EXPECT_EQ(d.List()->currentIndex(), 0);
    d.List()->setCurrentIndex(1);
    QTest::mouseClick(d.CloseButton(), Qt::LeftButton);
  });
  window->Action(kCmdPreferences)->trigger();
  ASSERT_TRUE(closing.Ran());
  EXPECT_EQ(ReadSettingNumber(services->registry, kPreferencesSection, kActionButtonValue, 9), 0u);
}

TEST(Splash, ClosesItselfWhenItsTimerFires) {
  CSplashDlg splash;
  EXPECT_EQ(splash.Timer().interval(), 2000);
  EXPECT_TRUE(splash.Timer().isSingleShot());
  // Fired at once here: the window closes itself, accepted.
  const_cast<QTimer&>(splash.Timer()).setInterval(0);
  splash.show();
  for (int i = 0; i < 200 && splash.isVisible(); ++i) QTest::qWait(5);
  EXPECT_FALSE(splash.isVisible());
  EXPECT_EQ(splash.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace quorvel
