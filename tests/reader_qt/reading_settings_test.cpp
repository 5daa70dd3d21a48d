// View > Reading Settings on the reader's window: a new user reads in the
// Comfortable preset, at a desktop size; the dialog's changes show on the
// page at once, Cancel takes them back, OK keeps them for the next run; F11
// and Esc go in and out of full screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QImage>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <map>
#include <memory>

#include "apps/reader/reader_main_window.h"
#include "maker/content_builder.h"
#include "maker/title_writer.h"
#include "platform/device_folder.h"
#include "platform/qt/qt_device_context.h"
#include "tests/reader_qt/modal_script.h"
#include "tests/reader_qt/navigator_closer.h"
#include "view/qt/reading_settings_dialog.h"
#include "view/reader/frame_commands.h"

namespace quorvel {
using namespace quorvel::reader;
namespace {

using testing::ModalScript;

class ReadingSettingsTest : public ::testing::Test {
 protected:
  ReadingSettingsTest() {
    root = device.path().toStdString();
    platform::DeviceFolder::Open(root);
    maker::TitleDescription atlas;
    atlas.name = "Atlas";
    atlas.contents = {maker::ContentsNode::Chapter(0, "One")};
    maker::ContentBuilder text(4);
    for (int i = 0; i < 120; ++i) text.Paragraph().Text("Alpha paragraph " + std::to_string(i));
    atlas.chapters.push_back(text.Finish());
    const maker::Bytes bytes = maker::WriteTitle(atlas).file;
    std::ofstream(root + "/files/My Documents/Atlas.pdb", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    services = std::make_unique<ReaderServices>(root);
    Start();
  }

  void Start() {
    window = std::make_unique<ReaderMainWindow>(*services);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_TRUE(window->Frame().ChooseAndOpenTitle("Atlas.pdb"));
    QCoreApplication::processEvents();
  }
  void Trigger(int command) {
    window->UpdateCommands();
    window->Action(command)->trigger();
  }
  CReaderView& View() { return window->Frame().View(); }
  // The colour of the page's client area near its bottom-left corner: the
  // margin, never text.
  QRgb MarginPixel() {
    QCoreApplication::processEvents();
    QWidget* client = window->ViewWidget().ClientArea();
    return client->grab().toImage().pixel(1, client->height() - 2);
  }
  static QRgb Rgb(platform::Colour c) { return qRgb(platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c)); }

  QTemporaryDir device;
  std::string root;
  testing::NavigatorCloser navigator;
  std::unique_ptr<ReaderServices> services;
  std::unique_ptr<ReaderMainWindow> window;
};

TEST_F(ReadingSettingsTest, ANewUserReadsComfortablyAndTheDialogAppliesAtOnce) {
  EXPECT_EQ(window->Frame().GetReadingSettings(), ReadingSettings::OfPreset(PresetKind::kComfortable));
  ASSERT_TRUE(View().HasChapter());
  const int comfortableWidth = View().TextRect().Width();
  const int comfortablePage = View().LinesPerPage();

  ModalScript<ReadingSettingsDialog> script([&](ReadingSettingsDialog& dialog) {
    dialog.ThemeBox()->setCurrentIndex(dialog.ThemeBox()->findData(static_cast<int>(ThemeKind::kSepia)));
    // The page behind the dialog is already sepia.
    EXPECT_EQ(MarginPixel(), Rgb(ThemeOf(ThemeKind::kSepia).background));
    dialog.SpacingBox()->setValue(2.0);
    dialog.MarginXBox()->setValue(60);
    EXPECT_EQ(window->Frame().GetTypography().Look().geometry.spacing, 200);
    EXPECT_LT(View().LinesPerPage(), comfortablePage);
    EXPECT_LT(View().TextRect().Width(), comfortableWidth);
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  Trigger(kCmdReadingSettings);
  ASSERT_TRUE(script.Ran());
  const ReadingSettings chosen = window->Frame().GetReadingSettings();
  EXPECT_EQ(chosen.theme, ThemeKind::kSepia);
  EXPECT_EQ(chosen.geometry.spacing, 200);
  EXPECT_EQ(chosen.geometry.marginX, 60);

  // The next run finds them again.
  window->close();
  window.reset();
  Start();
  EXPECT_EQ(window->Frame().GetReadingSettings(), chosen);
  EXPECT_EQ(MarginPixel(), Rgb(ThemeOf(ThemeKind::kSepia).background));
}

TEST_F(ReadingSettingsTest, CancelTakesBackWhatTheDialogShowedAndThePresetFillsTheFields) {
  const ReadingSettings before = window->Frame().GetReadingSettings();
  const long top = [&] {
    View().SetTopLine(10);
    return View().GetTopOffset();
  }();
  ModalScript<ReadingSettingsDialog> script([&](ReadingSettingsDialog& dialog) {
    dialog.PresetBox()->setCurrentIndex(dialog.PresetBox()->findData(static_cast<int>(PresetKind::kHandheld)));
    EXPECT_EQ(dialog.SpacingBox()->value(), 1.0);
    EXPECT_EQ(dialog.MarginXBox()->value(), 0);
    EXPECT_EQ(window->Frame().GetTypography().Look().geometry, PresetGeometry(PresetKind::kHandheld));
    EXPECT_EQ(View().TextRect().left, 4);  // the handheld's own column
    dialog.ThemeBox()->setCurrentIndex(dialog.ThemeBox()->findData(static_cast<int>(ThemeKind::kDark)));
    EXPECT_EQ(MarginPixel(), Rgb(ThemeOf(ThemeKind::kDark).background));
    dialog.reject();
  });
  Trigger(kCmdReadingSettings);
  ASSERT_TRUE(script.Ran());
  EXPECT_EQ(window->Frame().GetReadingSettings(), before);
  EXPECT_EQ(MarginPixel(), Rgb(platform::kWhite));
  // The reading place survived the relayouts: the top line holds the same byte.
  EXPECT_LE(View().GetTopOffset(), top);
  EXPECT_GT(View().GetTopOffset() + 40, top);
}

// Comfortable reads at a desktop size, 16 pixels at the normal text size,
// and Handheld at the handheld's 12; Larger Text steps from either. The
// lines follow the size and the top line keeps the text it showed.
TEST_F(ReadingSettingsTest, ComfortableReadsAtADesktopSizeAndHandheldAtItsOwn) {
  View().SetTopLine(30);
  const long top = View().GetTopOffset();
  struct Case {
    PresetKind preset;
    int command;  // a text size command first, or 0
    int pixels;   // the body's pixel size
  };
  const Case cases[] = {
      {PresetKind::kComfortable, 0, 16},
      {PresetKind::kComfortable, kCmdTextLarger, 17},
      {PresetKind::kHandheld, 0, 13},
      {PresetKind::kHandheld, kCmdTextNormal, 12},
  };
  std::map<int, int> lineHeights;  // by pixel size
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pixels);
    window->Frame().ApplyReadingSettings(ReadingSettings::OfPreset(c.preset));
    if (c.command != 0) Trigger(c.command);
    const auto font = std::dynamic_pointer_cast<const platform::QtFont>(View().Chapter()->layout.styleFonts.fonts[0]);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(QFontInfo(font->GetQFont()).pixelSize(), c.pixels);
    EXPECT_EQ(View().GetTopOffset(), top);
    lineHeights[c.pixels] = View().LineHeight();
  }
  EXPECT_GT(lineHeights[16], lineHeights[12]);
  EXPECT_GE(lineHeights[17], lineHeights[16]);
}

// A face chosen in the dialog: the page is laid out in it once, its bold
// and italic are the family's own faces, and the next run reads in it.
TEST_F(ReadingSettingsTest, TheChosenFaceReadsThePageAndComesBackAfterARestart) {
  ModalScript<ReadingSettingsDialog> script([&](ReadingSettingsDialog& dialog) {
    EXPECT_EQ(dialog.FaceBox()->currentText(), QString::fromUtf16(kSerifFace));
    const uint32_t before = View().Chapter()->layout.layouts;
    const int index = dialog.FaceBox()->findText(QString::fromUtf16(kSansFace));
    ASSERT_GE(index, 0) << "fonts-liberation is installed";
    dialog.FaceBox()->setCurrentIndex(index);
    EXPECT_EQ(View().Chapter()->layout.layouts, before + 1);
    EXPECT_EQ(window->Frame().GetTypography().Look().face, kSansFace);
    // The preset fills in its own face, with one more layout.
    dialog.PresetBox()->setCurrentIndex(dialog.PresetBox()->findData(static_cast<int>(PresetKind::kHandheld)));
    EXPECT_EQ(dialog.FaceBox()->currentText(), QString::fromUtf16(kHandheldFace));
    EXPECT_EQ(View().Chapter()->layout.layouts, before + 2);
    dialog.PresetBox()->setCurrentIndex(dialog.PresetBox()->findData(static_cast<int>(PresetKind::kComfortable)));
    dialog.FaceBox()->setCurrentIndex(dialog.FaceBox()->findText(QString::fromUtf16(kSansFace)));
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  Trigger(kCmdReadingSettings);
  ASSERT_TRUE(script.Ran());
  ASSERT_EQ(window->Frame().GetReadingSettings().face, kSansFace);
  const CStyleFonts& fonts = View().Chapter()->layout.styleFonts;
  EXPECT_EQ(fonts.face, kSansFace);
  struct Face {
    int index;  // in CStyleFonts' order
    const char* style;
  };
  for (const Face& f : {Face{0, "Regular"}, Face{1, "Bold"}, Face{4, "Bold Italic"}, Face{7, "Italic"}}) {
    SCOPED_TRACE(f.style);
    const auto font = std::dynamic_pointer_cast<const platform::QtFont>(fonts.fonts[f.index]);
    ASSERT_NE(font, nullptr);
    const QFontInfo info(font->GetQFont());
    EXPECT_EQ(info.family(), QString::fromUtf16(kSansFace));
    EXPECT_EQ(info.styleName(), f.style);
  }

  window->close();
  window.reset();
  Start();
  EXPECT_EQ(window->Frame().GetReadingSettings().face, kSansFace);
  EXPECT_EQ(View().Chapter()->layout.styleFonts.face, kSansFace);
}

// Sepia and Dark dress every window in the page's colours, each text role
// readable on its background; Light gives the desktop's palette back.
TEST_F(ReadingSettingsTest, DialogsFollowTheTheme) {
  const QPalette desktop = QApplication::palette();
  const auto colour = [](const QPalette& p, QPalette::ColorRole role) {
    const QColor c = p.color(QPalette::Active, role);
    return platform::MakeColour(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
                                static_cast<uint8_t>(c.blue()));
  };
  for (ThemeKind theme : {ThemeKind::kDark, ThemeKind::kSepia}) {
    SCOPED_TRACE(std::string(ThemeName(theme)));
    window->Frame().ApplyReadingSettings(ReadingSettings::OfPreset(PresetKind::kComfortable, theme));
    ModalScript<ReadingSettingsDialog> script([&](ReadingSettingsDialog& dialog) {
      const QPalette p = dialog.palette();
      EXPECT_EQ(colour(p, QPalette::Base), ThemeOf(theme).background);
      const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
          {QPalette::WindowText, QPalette::Window}, {QPalette::Text, QPalette::Base},
          {QPalette::ButtonText, QPalette::Button}, {QPalette::HighlightedText, QPalette::Highlight},
          {QPalette::ToolTipText, QPalette::ToolTipBase}};
      for (const auto& [text, background] : pairs) {
        EXPECT_GE(ContrastRatio(colour(p, text), colour(p, background)), kMinimumContrast) << text;
      }
      if (theme == ThemeKind::kDark) EXPECT_LT(RelativeLuminance(colour(p, QPalette::Window)), 0.1);
      dialog.reject();
    });
    Trigger(kCmdReadingSettings);
    ASSERT_TRUE(script.Ran());
  }
  window->Frame().ApplyReadingSettings(ReadingSettings::OfPreset(PresetKind::kComfortable, ThemeKind::kLight));
  EXPECT_EQ(QApplication::palette(), desktop);
  // A window closed under a dark theme leaves the desktop's palette behind.
  window->Frame().ApplyReadingSettings(ReadingSettings::OfPreset(PresetKind::kComfortable, ThemeKind::kDark));
  EXPECT_NE(QApplication::palette(), desktop);
  window->close();
  window.reset();
  EXPECT_EQ(QApplication::palette(), desktop);
}

TEST_F(ReadingSettingsTest, F11GoesFullScreenAndEscLeaves) {
  ASSERT_NE(window->Action(kCmdFullScreen), nullptr);
  EXPECT_TRUE(window->Action(kCmdFullScreen)->shortcuts().contains(QKeySequence("F11")));
  Trigger(kCmdFullScreen);
  QCoreApplication::processEvents();
  EXPECT_TRUE(window->isFullScreen());
  EXPECT_FALSE(window->menuBar()->isVisible());
  window->UpdateCommands();
  EXPECT_TRUE(window->Action(kCmdFullScreen)->isChecked());
  QTest::keyClick(window->ViewWidget().ClientArea(), Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_FALSE(window->isFullScreen());
  EXPECT_TRUE(window->menuBar()->isVisible());
}

}  // namespace
}  // namespace quorvel
