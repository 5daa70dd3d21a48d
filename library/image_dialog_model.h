// ImageDialogModel: what the image viewer and the title cover share, without
// widgets: the picture (a CDib), the zoom, the view area, the scroll
// offsets and their arithmetic.
//
// The picture is shown scaled by the zoom z: scaled width (int)(width x z).
// Its displacement from centred is (sx, sy), within -rx..rx and -ry..ry,
// rx = scaled width / 2 - view width / 2 (halves truncated toward zero),
// ry likewise. A widget shows the scroll bars that HorizontalBar and
// VerticalBar describe and places the picture control at PictureControl.
// Zoom stays within bounds: a scaled side never grows beyond
// kMaxScaledSide nor shrinks below 1 pixel by zooming, and fitting never
// drives the zoom to 0 or below.
#pragma once

#include "library/dib.h"
#include "platform/graphics.h"

namespace quorvel {

inline constexpr int kMaxScaledSide = 32768;
inline constexpr int kScrollBarSize = 10;   // the viewer's bars are 10 pixels thick
inline constexpr int kButtonBandHeight = 34;  // below the view: the horizontal bar and the buttons

struct ScrollBarState {
  bool shown = false;
  int min = 0, max = 0, pos = 0;
  bool operator==(const ScrollBarState&) const = default;
};

// Scroll requests of a scroll bar. Thumb positions are reported in the
// bar's own range (-rx..rx), so dragging to an end scrolls to that end.
enum class ScrollRequest { kLineUp, kLineDown, kPageUp, kPageDown, kThumbPosition, kThumbTrack, kTop, kBottom };
enum class Bar { kHorizontal, kVertical };
enum class ArrowKey { kLeft, kUp, kRight, kDown };

// Where the picture control stands in the view, and the rectangle of the
// control the bitmap is stretched into.
struct PicturePlacement {
  platform::Rect control;
  platform::Rect stretch;
};

class ImageDialogModel {
 public:
  CDib& Dib() { return dib_; }
  const CDib& Dib() const { return dib_; }

  // The viewer's view area from its client size: width - 10, height - 34.
  void SetClientSize(int clientWidth, int clientHeight);
  void SetViewSize(int width, int height);
  int ViewWidth() const { return viewWidth_; }
  int ViewHeight() const { return viewHeight_; }

  double Zoom() const { return zoom_; }
  int ScaledWidth() const;
  int ScaledHeight() const;
  int HalfRangeX() const { return ScaledWidth() / 2 - viewWidth_ / 2; }
  int HalfRangeY() const { return ScaledHeight() / 2 - viewHeight_ / 2; }
  int OffsetX() const { return sx_; }
  int OffsetY() const { return sy_; }

  // Centring: offsets 0; at actual size z = 1; fitted, the largest z found
  // by lowering z in steps of 0.001 from the fit of the nearer side until
  // the scaled picture is smaller than the view both ways. Then the layout
  // is updated.
  void Centre(bool fitted);
  // Recomputes the scroll bars: a bar is shown when the scaled picture is
  // larger than the view that way, its offset clamped to the bar's range;
  // otherwise its offset becomes 0.
  void UpdateLayout();
  const ScrollBarState& HorizontalBar() const { return hBar_; }
  const ScrollBarState& VerticalBar() const { return vBar_; }

  // Zoom in (x 1.5, offsets kept) and out (x 2/3, offsets x 2/3); false,
  // changing nothing, when a scaled side would leave its bounds.
  bool ZoomIn();
  bool ZoomOut();

  // A scroll bar's request; false when nothing moved (or the bar is hidden).
  bool Scroll(Bar bar, ScrollRequest request, int thumb = 0);
  // An arrow key released: moves an offset by a line toward that end.
  // True when an offset changed.
  bool ArrowKeyUp(ArrowKey key);
  // A tap released at (x, y) of the picture control: that point moves to
  // the centre of the view, where the picture is larger than the view.
  void TapPicture(int x, int y);

  // The picture control's place: left = (view width - scaled width) / 2 -
  // sx (top likewise), as wide as the scaled picture but not reaching past
  // the view's right edge when it starts left of it; widened by 10 pixels
  // (the vertical bar's place) when widen is set and that bar is hidden.
  // The bitmap is always stretched to exactly the scaled size.
  PicturePlacement PictureControl(bool widen) const;

  // Takes the picture's size anew after the bitmap changed (rotation).
  void PictureChanged() { UpdateLayout(); }

 protected:
  CDib dib_;
  double zoom_ = 1.0;
  int viewWidth_ = 0, viewHeight_ = 0;
  int sx_ = 0, sy_ = 0;
  ScrollBarState hBar_, vBar_;
};

}  // namespace quorvel
