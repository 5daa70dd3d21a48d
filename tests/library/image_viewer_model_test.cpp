// The Image Viewer without widgets: fitting, zoom, the scroll bars, keys,
// taps and the picture control's place, stepping through a chapter's
// pictures, rotation, and the bounds hostile sizes meet.
#include "library/image_viewer_model.h"

#include <gtest/gtest.h>

#include "testing/fake_png_library.h"
#include "platform/memory_file_system.h"
#include "tests/library/library_fixture.h"
#include "tests/library/picture_fixture.h"

namespace quorvel {
namespace {

using testing::PlainPng;

constexpr const char* kImages = "\\My Documents\\AtlasI.pdb";
// A client of 240 x 274 gives the 230 x 240 view.
constexpr int kClientWidth = 240, kClientHeight = 274;

class ImageViewerTest : public ::testing::Test {
 protected:
  // An image file whose record k is a plain picture of sizes[k].
  void Images(const std::vector<std::pair<uint32_t, uint32_t>>& sizes) {
    std::vector<maker::Bytes> pictures;
    for (const auto& [w, h] : sizes) pictures.push_back(PlainPng(w, h));
    fs.AddFile(kImages, maker::WritePictureFile("Atlas", pictures));
  }
  // An open viewer on anchors, at position.
  std::unique_ptr<ImageViewerModel> Viewer(std::vector<PictureAnchor> anchors, int position = 0) {
    auto v = std::make_unique<ImageViewerModel>(library, fs, ui, kImages, std::move(anchors), position);
    EXPECT_TRUE(v->LoadPicture());
    v->Open(kClientWidth, kClientHeight);
    return v;
  }

  platform::FakePngLibrary library;
  platform::MemoryFileSystem fs;
  testing::ScriptedUi ui;
};

TEST_F(ImageViewerTest, FittingAndActualSize) {
  Images({{400, 300}, {100, 100}});
  auto fitted = Viewer({{0, 0}});
  EXPECT_EQ(fitted->ViewWidth(), 230);
  EXPECT_EQ(fitted->ViewHeight(), 240);
  // dw = 170 < dh = 60 is false: from 240 / 300 = 0.8 down until 400 z < 230.
  EXPECT_LT(fitted->Zoom(), 0.575);
  EXPECT_GT(fitted->Zoom(), 0.574);
  EXPECT_LT(400 * fitted->Zoom(), 230);
  EXPECT_FALSE(fitted->HorizontalBar().shown);
  EXPECT_FALSE(fitted->VerticalBar().shown);

  auto actual = Viewer({{1, 1}});  // a table: actual size
  EXPECT_EQ(actual->Zoom(), 1.0);
  EXPECT_FALSE(actual->HorizontalBar().shown);
  EXPECT_FALSE(actual->VerticalBar().shown);
  // Centred, and 10 pixels wider where the hidden vertical bar would be;
  // the picture itself keeps its size.
  const PicturePlacement p = actual->PictureControl(true);
  EXPECT_EQ(p.control, (platform::Rect{65, 70, 175, 170}));
  EXPECT_EQ(p.stretch, (platform::Rect{0, 0, 100, 100}));
}

TEST_F(ImageViewerTest, ScrollBarsKeysAndTaps) {
  Images({{400, 300}});
  auto v = Viewer({{1, 0}});  // actual size: rx = 200 - 115 = 85, ry = 150 - 120 = 30
  EXPECT_EQ(v->HorizontalBar(), (ScrollBarState{true, -85, 85, 0}));
  EXPECT_EQ(v->VerticalBar(), (ScrollBarState{true, -30, 30, 0}));

  struct Step {
    Bar bar;
    ScrollRequest request;
    int thumb;
    bool moved;
    int offset;
  };
  const Step steps[] = {
      {Bar::kHorizontal, ScrollRequest::kLineDown, 0, true, 42},  // 85 / 2
      {Bar::kHorizontal, ScrollRequest::kLineDown, 0, true, 84},
      {Bar::kHorizontal, ScrollRequest::kLineDown, 0, true, 85},
      {Bar::kHorizontal, ScrollRequest::kLineDown, 0, false, 85},
      {Bar::kHorizontal, ScrollRequest::kPageUp, 0, true, 0},
      {Bar::kHorizontal, ScrollRequest::kTop, 0, true, -85},
      {Bar::kHorizontal, ScrollRequest::kLineUp, 0, false, -85},
      {Bar::kHorizontal, ScrollRequest::kThumbTrack, 1000, true, 85},  // dragged past the end
      {Bar::kHorizontal, ScrollRequest::kThumbPosition, 7, true, 7},
      {Bar::kVertical, ScrollRequest::kBottom, 0, true, 30},
      {Bar::kVertical, ScrollRequest::kPageUp, 0, true, 0},
      {Bar::kVertical, ScrollRequest::kThumbTrack, -99, true, -30},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(v->Scroll(s.bar, s.request, s.thumb), s.moved);
    const int offset = s.bar == Bar::kHorizontal ? v->OffsetX() : v->OffsetY();
    EXPECT_EQ(offset, s.offset);
    EXPECT_EQ((s.bar == Bar::kHorizontal ? v->HorizontalBar() : v->VerticalBar()).pos, s.offset);
  }

  // Arrow keys move by the line step toward their end and stop there.
  EXPECT_TRUE(v->ArrowKeyUp(ArrowKey::kDown));  // -30 + 15
  EXPECT_EQ(v->OffsetY(), -15);
  EXPECT_TRUE(v->ArrowKeyUp(ArrowKey::kDown));
  EXPECT_TRUE(v->ArrowKeyUp(ArrowKey::kDown));
  EXPECT_TRUE(v->ArrowKeyUp(ArrowKey::kDown));
  EXPECT_FALSE(v->ArrowKeyUp(ArrowKey::kDown));
  EXPECT_EQ(v->OffsetY(), 30);
  EXPECT_TRUE(v->ArrowKeyUp(ArrowKey::kLeft));
  EXPECT_EQ(v->OffsetX(), 7 - 42);

  // A tap brings its point to the middle, as far as the ranges go.
  v->TapPicture(230, 160);
  EXPECT_EQ(v->OffsetX(), 30);
  EXPECT_EQ(v->OffsetY(), 10);
  EXPECT_EQ(v->PictureControl(true).control.left, (230 - 400) / 2 - 30);
  v->TapPicture(399, 0);
  EXPECT_EQ(v->OffsetX(), 85);
  EXPECT_EQ(v->OffsetY(), -30);
  // Starting left of the view, the control ends at the view's right edge.
  const PicturePlacement p = v->PictureControl(true);
  EXPECT_EQ(p.control.left, -170);
  EXPECT_EQ(p.control.Width(), 230 + 170);
  EXPECT_EQ(p.stretch, (platform::Rect{0, 0, 400, 300}));
}

TEST_F(ImageViewerTest, ZoomInAndOutComeBack) {
  Images({{400, 300}});
  auto v = Viewer({{1, 0}});
  ASSERT_TRUE(v->ZoomIn() && v->ZoomIn());
  EXPECT_EQ(v->ScaledWidth(), 900);
  v->Scroll(Bar::kHorizontal, ScrollRequest::kThumbTrack, 90);
  v->Scroll(Bar::kVertical, ScrollRequest::kThumbTrack, -45);
  ASSERT_TRUE(v->ZoomOut() && v->ZoomOut());
  EXPECT_NEAR(v->Zoom(), 1.0, 1e-12);
  EXPECT_EQ(v->OffsetX(), 40);  // (int)((int)(90 x 2/3) x 2/3): 4/9
  EXPECT_EQ(v->OffsetY(), -20);
}

TEST_F(ImageViewerTest, HostileSizesStayWithinBounds) {
  // So wide that steps of 0.001 would drive the fitted zoom below 0.
  Images({{400000, 2}, {3, 3}});
  auto wide = Viewer({{0, 0}});
  EXPECT_GT(wide->Zoom(), 0.0);
  EXPECT_LT(wide->ScaledWidth(), 230);
  EXPECT_FALSE(wide->ZoomOut());  // its height is already below a pixel
  int zoomsIn = 0;
  while (wide->ZoomIn()) ASSERT_LT(++zoomsIn, 100);
  EXPECT_LE(wide->ScaledWidth(), kMaxScaledSide);
  EXPECT_GT(wide->ScaledWidth() * 1.5, kMaxScaledSide);
  for (auto request : {ScrollRequest::kLineDown, ScrollRequest::kPageDown, ScrollRequest::kBottom}) {
    wide->Scroll(Bar::kHorizontal, request);
    EXPECT_LE(wide->OffsetX(), wide->HalfRangeX());
  }

  auto small = Viewer({{1, 1}});
  int zoomsOut = 0;
  while (small->ZoomOut()) ASSERT_LT(++zoomsOut, 100);
  EXPECT_GE(small->ScaledWidth(), 1);

  // A view without area keeps the actual size.
  ImageViewerModel tiny(library, fs, ui, kImages, {{0, 1}}, 0);
  ASSERT_TRUE(tiny.LoadPicture());
  tiny.Open(5, 20);
  EXPECT_EQ(tiny.Zoom(), 1.0);
}

TEST_F(ImageViewerTest, SteppingRotatingAndFailedLoads) {
  Images({{120, 80}, {60, 20}, {10, 30}});
  auto v = Viewer({{0, 0}, {1, 1}, {0, 2}, {0, 7}});
  v->Previous();  // on the first: nothing
  EXPECT_EQ(v->Position(), 0);
  EXPECT_EQ(library.counters.loads, 1);
  v->Next();
  EXPECT_EQ(v->Position(), 1);
  EXPECT_EQ(v->Dib().Width(), 60);
  EXPECT_EQ(v->Zoom(), 1.0);  // a table
  v->Next();
  EXPECT_EQ(v->Dib().Height(), 30);
  EXPECT_GT(v->Zoom(), 7.99);  // an image: fitted, here enlarged to just below 240 / 30
  EXPECT_LT(v->Zoom(), 8.0);

  // Rotation keeps the zoom and offsets; width and height swap.
  const double zoom = v->Zoom();
  v->RotateRight();
  EXPECT_EQ(v->Dib().Width(), 30);
  EXPECT_EQ(v->Zoom(), zoom);
  v->RotateLeft();
  EXPECT_EQ(v->Dib().Width(), 10);

  // Record 7 of a file of 3: the message, and no picture left to use.
  v->Next();
  EXPECT_EQ(v->Position(), 3);
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{"ImageDlg: Cannot match image record."});
  EXPECT_TRUE(v->Dib().IsEmpty());
  v->RotateRight();
  v->ZoomIn();
  EXPECT_TRUE(v->Dib().IsEmpty());
  v->Next();  // the last: nothing
  EXPECT_EQ(v->Position(), 3);
  v->Previous();
  EXPECT_EQ(v->Dib().Width(), 10);
  v->ReleasePicture();
  EXPECT_EQ(library.counters.unloads, library.counters.loads);
  EXPECT_EQ(library.counters.unInits, library.counters.inits);
}

// Scrolled to the far right of a wide table, a rotation leaves a narrower
// range: the offset is clamped into it, so no empty band shows beside the
// picture.
TEST_F(ImageViewerTest, RotationClampsTheOffsetsToTheNewRange) {
  Images({{600, 300}});
  auto v = Viewer({{1, 0}});  // actual size: rx = 300 - 115 = 185, ry = 150 - 120 = 30
  ASSERT_TRUE(v->Scroll(Bar::kHorizontal, ScrollRequest::kBottom));
  ASSERT_TRUE(v->Scroll(Bar::kVertical, ScrollRequest::kBottom));
  EXPECT_EQ(v->OffsetX(), 185);
  EXPECT_EQ(v->OffsetY(), 30);
  v->RotateRight();  // 300 x 600: rx = 150 - 115 = 35, ry = 300 - 120 = 180
  EXPECT_EQ(v->HorizontalBar(), (ScrollBarState{true, -35, 35, 35}));
  EXPECT_EQ(v->OffsetX(), 35);
  EXPECT_EQ(v->OffsetY(), 30);
  const PicturePlacement p = v->PictureControl(true);
  EXPECT_LE(p.control.left, 0);  // the picture still covers the view
  EXPECT_GE(p.control.right, v->ViewWidth());
}

TEST_F(ImageViewerTest, TheCaptionNamesTheTitleAndThePicturesNumber) {
  Images({{10, 10}, {10, 10}, {10, 10}});
  auto v = Viewer({{0, 0}, {1, 1}, {0, 2}}, 1);
  EXPECT_EQ(v->Caption(u"Guided Tour"), u"Guided Tour \u2014 picture 2 of 3");
  v->Next();
  EXPECT_EQ(v->Caption(u"Guided Tour"), u"Guided Tour \u2014 picture 3 of 3");
  EXPECT_EQ(v->Caption(u""), u"Quorvel Reader \u2014 picture 3 of 3");
}

TEST_F(ImageViewerTest, RotationOfOtherDepthsDoesNothing) {
  Images({{12, 4}});
  library.bitsPerPixel = 8;
  auto v = Viewer({{1, 0}});
  v->RotateRight();
  EXPECT_EQ(v->Dib().Width(), 12);
}

TEST_F(ImageViewerTest, ShowImageRunsTheDialogOnlyAfterALoad) {
  Images({{4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}});
  int runs = 0;
  const auto run = [&](ImageViewerModel& viewer) {
    ++runs;
    viewer.Open(kClientWidth, kClientHeight);
    viewer.Close();
  };
  ShowImage(library, fs, ui, kImages, {{0, 7}}, 0, run);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(ui.Texts(), std::vector<std::string>{"ImageDlg: Cannot match image record."});
  ShowImage(library, fs, ui, kImages, {{0, 3}}, 0, run);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(library.counters.unloads, library.counters.loads);

  library.status = platform::PngLoadStatus::kNoEntryPoints;
  ShowImage(library, fs, ui, kImages, {{0, 3}}, 0, run);
  library.status = platform::PngLoadStatus::kNoLibrary;
  ShowImage(library, fs, ui, kImages, {{0, 3}}, 0, run);
  ShowImage(library, fs, ui, "\\My Documents\\GoneI.pdb", {{0, 3}}, 0, run);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"ImageDlg: Cannot match image record.",
                                                   "ImageDlg: Cannot get function addresses.",
                                                   "ImageDlg: Cannot load PNG utility library.",
                                                   "ImageDlg: Cannot load PNG utility library."}));
}

}  // namespace
}  // namespace quorvel
