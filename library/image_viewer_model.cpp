/*
 * Runs the viewer's state over one chapter's pictures: the current position, the loaded bitmap and
 * whether the dialog is open. LoadPicture fills the inherited bitmap, and the inherited layout
 * code then places it. ShowImage sets the order: load, run the dialog, release.
 */
#include "library/image_viewer_model.h"

#include "library/dib_rotate.h"
#include "library/library_texts.h"
#include "platform/code_page.h"

namespace quorvel {

ImageViewerModel::ImageViewerModel(platform::IPngLibrary& library, platform::IFileSystem& fs,
                                 platform::IUserInterface& ui, std::string imagePath,
                                 std::vector<PictureAnchor> anchors, int position)
    : ui_(ui), loader_(library, fs), imagePath_(std::move(imagePath)), anchors_(std::move(anchors)),
      position_(position) {}

// Decides the zoom mode for Centre: true means fitted, false actual size. A position outside the
// list gives true without touching anchors_.
bool ImageViewerModel::CurrentIsImage() const {
  return position_ < 0 || position_ >= static_cast<int>(anchors_.size()) || anchors_[position_].kind == 0;
}

bool ImageViewerModel::LoadPicture() {
  PictureError error = PictureError::kNoRecord;
  if (position_ >= 0 && position_ < static_cast<int>(anchors_.size())) {
    error = loader_.Load(imagePath_, anchors_[position_].number, dib_);
  }
  if (error != PictureError::kNone) {
    // Bitmap and scroll bars are emptied before the message box, so they already agree while it is
    // shown.
    dib_.Clear();
    UpdateLayout();
    ui_.MessageBox(PictureErrorMessage(error), kLibraryCaption, platform::kMbOk);
    return false;
  }
  // Before Open there is no view size to fit to, so the first load leaves centring to Open.
  if (open_) Centre();
  return true;
}

void ImageViewerModel::ReleasePicture() {
  dib_.Clear();
  loader_.Release();
}

void ImageViewerModel::Open(int clientWidth, int clientHeight) {
  open_ = true;
  SetClientSize(clientWidth, clientHeight);
  Centre();
}

void ImageViewerModel::CentreButton() { Centre(); }

std::u16string ImageViewerModel::Caption(const std::u16string& titleName) const {
  const auto number = [](int n) {
    const std::string digits = std::to_string(n);
    // Decimal digits are ASCII, so widening them one by one gives valid UTF-16.
    return std::u16string(digits.begin(), digits.end());
  };
  const std::u16string name = titleName.empty() ? platform::Utf8ToUtf16(kLibraryCaption) : titleName;
  // Position 2 of 5 anchors reads "picture 3 of 5".
  return name + u" \u2014 picture " + number(position_ + 1) + u" of " + number(LastPosition() + 1);
}

void ImageViewerModel::RotateLeft() {
  // The zoom is kept, so a fitted picture may outgrow the view after a turn and get a scroll bar.
  if (RotateDib(dib_, Turn::kLeft)) UpdateLayout();
}

void ImageViewerModel::RotateRight() {
  if (RotateDib(dib_, Turn::kRight)) UpdateLayout();
}

void ImageViewerModel::Previous() {
  if (position_ <= 0) return;
  // Released before the move; if the new load fails, the viewer stays empty at the new position.
  ReleasePicture();
  --position_;
  LoadPicture();
}

void ImageViewerModel::Next() {
  if (position_ >= LastPosition()) return;
  ReleasePicture();
  ++position_;
  LoadPicture();
}

void ShowImage(platform::IPngLibrary& library, platform::IFileSystem& fs, platform::IUserInterface& ui,
               const std::string& imagePath, const std::vector<PictureAnchor>& anchors, int position,
               const std::function<void(ImageViewerModel&)>& runDialog) {
  ImageViewerModel viewer(library, fs, ui, imagePath, anchors, position);
  // LoadPicture has already shown its message and cleared the bitmap when it fails.
  if (!viewer.LoadPicture()) return;
  runDialog(viewer);
  viewer.ReleasePicture();
}

}  // namespace quorvel
