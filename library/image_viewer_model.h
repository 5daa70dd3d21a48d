// ImageViewerModel without widgets: the Image Viewer's pictures, buttons,
// scroll bars, keys and taps over the picture anchors of one chapter.
//
// The widget shows the state (the scroll bars, the picture control at
// PictureControl(true), the bitmap) after every call it forwards, and
// closes when End() is no longer kOpen. Load failures are shown through
// the user interface with the application's name as caption and an OK
// button. User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialog_end.h"
#include "library/image_dialog_model.h"
#include "library/picture_loader.h"
#include "platform/user_interface.h"

namespace quorvel {

// One picture anchor of a chapter: its record in the image file and its
// kind (0 an image, shown fitted; any other a table, at actual size).
struct PictureAnchor {
  uint8_t kind = 0;
  uint16_t number = 0;
};

class ImageViewerModel : public ImageDialogModel {
 public:
  // The services must outlive the viewer. position indexes anchors.
  ImageViewerModel(platform::IPngLibrary& library, platform::IFileSystem& fs, platform::IUserInterface& ui,
                  std::string imagePath, std::vector<PictureAnchor> anchors, int position);

  // Loads the picture of the current anchor; on failure shows its message
  // and leaves the viewer without a picture. Once the dialog is open a
  // load centres the picture (fitted for an image, actual size otherwise).
  bool LoadPicture();
  // Frees the picture and releases the decoder, the file and the library.
  void ReleasePicture();

  // The dialog opens with its client size: centres the picture.
  void Open(int clientWidth, int clientHeight);
  bool IsOpen() const { return open_; }

  // The buttons: ZoomIn and ZoomOut as in ImageDialogModel, and
  // C: centres the picture as a load does, by the anchor's kind.
  void CentreButton();
  void RotateLeft();
  void RotateRight();
  void Previous();
  void Next();
  void Close() { end_ = DialogEnd::kOk; }

  // The window's caption: "<titleName> — picture <n> of <count>", n the
  // 1-based position among the chapter's pictures; the program's name
  // stands for an empty title name.
  std::u16string Caption(const std::u16string& titleName) const;

  int Position() const { return position_; }
  int LastPosition() const { return static_cast<int>(anchors_.size()) - 1; }
  bool CurrentIsImage() const;
  DialogEnd End() const { return end_; }

 private:
  void Centre() { ImageDialogModel::Centre(CurrentIsImage()); }

  platform::IUserInterface& ui_;
  PictureLoader loader_;
  std::string imagePath_;
  std::vector<PictureAnchor> anchors_;
  int position_;
  bool open_ = false;
  DialogEnd end_ = DialogEnd::kOpen;
};

// ShowImage: loads the picture at position and, when that succeeds, runs
// the dialog (runDialog shows it modally until End() is no longer kOpen);
// then releases the picture. Nothing is shown after a failed first load
// but its message.
void ShowImage(platform::IPngLibrary& library, platform::IFileSystem& fs, platform::IUserInterface& ui,
               const std::string& imagePath, const std::vector<PictureAnchor>& anchors, int position,
               const std::function<void(ImageViewerModel&)>& runDialog);

}  // namespace quorvel
