/*
 * Steps through the picture anchors of one image file, holding one picture at a time. ShowImage
 * loads the first picture before the dialog runs; after that Previous and Next release the old
 * picture, move position_ and load again. A failed load ends in a message and an empty bitmap,
 * with position_ left at the new place.
 */
#include "library/image_viewer.h"

#include "library/dib_rotate.h"
#include "library/library_texts.h"

namespace quorvel {

CImageViewerDlg::CImageViewerDlg(platform::IPngLibrary& library, platform::IFileSystem& fs,
                                 platform::IUserInterface& ui, std::string imagePath,
                                 std::vector<PictureAnchor> anchors, int position)
    : ui_(ui), loader_(library, fs), imagePath_(std::move(imagePath)), anchors_(std::move(anchors)),
      position_(position) {}

bool CImageViewerDlg::CurrentIsImage() const {
  // The range tests come first so that anchors_ is not indexed outside; a position without an
  // anchor counts as an image.
  return position_ < 0 || position_ >= static_cast<int>(anchors_.size()) || anchors_[position_].kind == 0;
}

bool CImageViewerDlg::LoadPicture() {
  // Starting with an error sends a position outside the list down the same path as a failed load.
  PictureError error = PictureError::kNoRecord;
  if (position_ >= 0 && position_ < static_cast<int>(anchors_.size())) {
    error = loader_.Load(imagePath_, anchors_[position_].number, dib_);
  }
  if (error != PictureError::kNone) {
    dib_.Clear();
    UpdateLayout();
    ui_.MessageBox(PictureErrorMessage(error), kLibraryCaption, platform::kMbOk);
    return false;
  }
  // The load made before Open skips this; Open centres once the client size is known.
  if (open_) Centre();
  return true;
}

void CImageViewerDlg::ReleasePicture() {
  dib_.Clear();
  loader_.Release();
}

void CImageViewerDlg::Open(int clientWidth, int clientHeight) {
  open_ = true;
  SetClientSize(clientWidth, clientHeight);
  Centre();
}

void CImageViewerDlg::CentreButton() { Centre(); }

void CImageViewerDlg::RotateLeft() {
  // A bitmap that RotateDib refuses, such as one not 24 bits deep, keeps its layout.
  if (RotateDib(dib_, Turn::kLeft)) UpdateLayout();
}

void CImageViewerDlg::RotateRight() {
  if (RotateDib(dib_, Turn::kRight)) UpdateLayout();
}

void CImageViewerDlg::Previous() {
  if (position_ <= 0) return;
  ReleasePicture();
  --position_;
  LoadPicture();
}

void CImageViewerDlg::Next() {
  // Returning before the release keeps the last picture on display.
  if (position_ >= LastPosition()) return;
  ReleasePicture();
  ++position_;
  LoadPicture();
}

void ShowImage(platform::IPngLibrary& library, platform::IFileSystem& fs, platform::IUserInterface& ui,
               const std::string& imagePath, const std::vector<PictureAnchor>& anchors, int position,
               const std::function<void(CImageViewerDlg&)>& runDialog) {
  CImageViewerDlg viewer(library, fs, ui, imagePath, anchors, position);
  if (!viewer.LoadPicture()) return;
  runDialog(viewer);
  viewer.ReleasePicture();
}

}  // namespace quorvel
