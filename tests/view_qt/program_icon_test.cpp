// The programs' icons come from the same picture files as the menu's.
#include "platform/qt/program_icon.h"

#include <gtest/gtest.h>

#include <QImage>

namespace quorvel::platform {
namespace {

TEST(ProgramIcon, EachProgramHasItsPictureFilesAtEverySizeAndAnUnknownIdNone) {
  for (const char* id : {kReaderAppId, kShelvaneAppId}) {
    const QIcon icon = ProgramIcon(id);
    ASSERT_FALSE(icon.isNull()) << id;
    EXPECT_EQ(icon.availableSizes().size(), 7) << id;
    const QImage large = icon.pixmap(QSize(256, 256)).toImage();
    EXPECT_EQ(large.size(), QSize(256, 256)) << id;
    EXPECT_EQ(qAlpha(large.pixel(0, 0)), 0) << id << ": the tile's corner is transparent";
    EXPECT_EQ(qAlpha(large.pixel(128, 128)), 255) << id;
  }
  // The two programs do not share one picture.
  EXPECT_NE(ProgramIcon(kReaderAppId).pixmap(QSize(48, 48)).toImage(),
            ProgramIcon(kShelvaneAppId).pixmap(QSize(48, 48)).toImage());
  EXPECT_TRUE(ProgramIcon("org.example.Nothing").isNull());
}

}  // namespace
}  // namespace quorvel::platform
