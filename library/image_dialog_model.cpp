/*
 * Computes where a zoomed picture stands in its view and how far it can be scrolled. The view
 * size, zoom and bitmap size give the scaled size and the half ranges; UpdateLayout then limits
 * the offsets and rebuilds both scroll bars from them. Setting the view size does not do this by
 * itself, so Centre or UpdateLayout has to follow. PictureControl turns the resulting state into
 * rectangles.
 */
#include "library/image_dialog_model.h"

#include <algorithm>
#include <cmath>

namespace quorvel {
namespace {

constexpr double kZoomInFactor = 1.5;
constexpr double kZoomOutFactor = 2.0 / 3.0;
constexpr double kFitStep = 0.001;

// (int)v for a scroll step: steps beyond any range are cut to one that
// still moves an offset to its end.
int StepOf(double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); }

}  // namespace

void ImageDialogModel::SetClientSize(int clientWidth, int clientHeight) {
  SetViewSize(clientWidth - kScrollBarSize, clientHeight - kButtonBandHeight);
}

void ImageDialogModel::SetViewSize(int width, int height) {
  viewWidth_ = width;
  viewHeight_ = height;
}

int ImageDialogModel::ScaledWidth() const { return static_cast<int>(dib_.Width() * zoom_); }
int ImageDialogModel::ScaledHeight() const { return static_cast<int>(dib_.Height() * zoom_); }

void ImageDialogModel::Centre(bool fitted) {
  sx_ = sy_ = 0;
  zoom_ = 1.0;
  const int w = dib_.Width(), h = dib_.Height();
  // Without a picture or a view area there is nothing to divide by or fit to, so the zoom stays 1.
  if (fitted && w > 0 && h > 0 && viewWidth_ > 0 && viewHeight_ > 0) {
    const int dw = std::abs(viewWidth_ - w), dh = std::abs(viewHeight_ - h);
    // Starts from the side whose length is nearer to the view's; a picture smaller than the view
    // is enlarged. For 400 x 300 in a 200 x 200 view, z starts at 200 / 300 = 0.667, where the
    // width is still 267, and the loop lowers it to about 0.4997.
    double z = dw < dh ? static_cast<double>(viewWidth_) / w : static_cast<double>(viewHeight_) / h;
    while (z * w >= viewWidth_ || z * h >= viewHeight_) {
      // A picture so long that steps of 0.001 would reach 0 halves instead.
      z = z - kFitStep > 0 ? z - kFitStep : z / 2;
    }
    zoom_ = z;
  }
  UpdateLayout();
}

void ImageDialogModel::UpdateLayout() {
  const int rx = HalfRangeX(), ry = HalfRangeY();
  // A picture larger than the view has a half range of at least 0, which keeps the clamp bounds in
  // order. With 101 against 100 pixels the range is 50 - 50 = 0: the bar is shown but nothing can
  // move.
  if (viewWidth_ < ScaledWidth()) {
    // An offset from before a rotation or a zoom stays inside the range:
    // no band beside the picture.
    sx_ = std::clamp(sx_, -rx, rx);
    hBar_ = {true, -rx, rx, sx_};
  } else {
    sx_ = 0;
    hBar_ = {};
  }
  if (ScaledHeight() <= viewHeight_) {
    sy_ = 0;
    vBar_ = {};
  } else {
    sy_ = std::clamp(sy_, -ry, ry);
    vBar_ = {true, -ry, ry, sy_};
  }
}

bool ImageDialogModel::ZoomIn() {
  const double z = zoom_ * kZoomInFactor;
  // Tested before zoom_ changes, so a refusal leaves the state alone. A side of 1000 pixels
  // reaches 25628 after eight steps from zoom 1; the ninth would give 38443 and is refused.
  if (dib_.Width() * z > kMaxScaledSide || dib_.Height() * z > kMaxScaledSide) return false;
  zoom_ = z;
  UpdateLayout();
  return true;
}

bool ImageDialogModel::ZoomOut() {
  const double z = zoom_ * kZoomOutFactor;
  if (dib_.Width() * z < 1 || dib_.Height() * z < 1) return false;
  zoom_ = z;
  // The offsets shrink with the picture, so about the same point stays in the middle; the cast
  // cuts toward zero, 10 becoming 6.
  sx_ = static_cast<int>(sx_ * kZoomOutFactor);
  sy_ = static_cast<int>(sy_ * kZoomOutFactor);
  UpdateLayout();
  return true;
}

bool ImageDialogModel::Scroll(Bar bar, ScrollRequest request, int thumb) {
  ScrollBarState& state = bar == Bar::kHorizontal ? hBar_ : vBar_;
  if (!state.shown) return false;
  int& offset = bar == Bar::kHorizontal ? sx_ : sy_;
  const int range = bar == Bar::kHorizontal ? HalfRangeX() : HalfRangeY();
  // A picture 800 wide at zoom 1 in a view 400 wide has range 200, so a line is 100 and a page
  // 200.
  const int line = StepOf(range / (2 * zoom_));
  const int page = StepOf(range / zoom_);
  int to = offset;
  switch (request) {
    case ScrollRequest::kLineUp:
      if (offset == state.min) return false;
      to = std::max(state.min, offset - line);
      break;
    case ScrollRequest::kLineDown: to = std::min(state.max, offset + line); break;
    case ScrollRequest::kPageUp: to = std::max(state.min, offset - page); break;
    case ScrollRequest::kPageDown: to = std::min(state.max, offset + page); break;
    case ScrollRequest::kThumbPosition:
    case ScrollRequest::kThumbTrack: to = std::clamp(thumb, state.min, state.max); break;
    case ScrollRequest::kTop: to = state.min; break;
    case ScrollRequest::kBottom: to = state.max; break;
  }
  if (to == offset) return false;
  offset = to;
  // The range does not depend on the offset, so updating the bar's position is enough and no new
  // layout is needed.
  state.pos = to;
  return true;
}

bool ImageDialogModel::ArrowKeyUp(ArrowKey key) {
  const int rx = HalfRangeX(), ry = HalfRangeY();
  const int stepX = StepOf(rx / (2 * zoom_)), stepY = StepOf(ry / (2 * zoom_));
  const int oldX = sx_, oldY = sy_;
  switch (key) {
    case ArrowKey::kLeft: sx_ = std::max(-rx, sx_ - stepX); break;
    case ArrowKey::kRight: sx_ = std::min(rx, sx_ + stepX); break;
    case ArrowKey::kUp: sy_ = std::max(-ry, sy_ - stepY); break;
    case ArrowKey::kDown: sy_ = std::min(ry, sy_ + stepY); break;
  }
  if (sx_ == oldX && sy_ == oldY) return false;
  // Carries the new offsets into the scroll bars' positions.
  UpdateLayout();
  return true;
}

void ImageDialogModel::TapPicture(int x, int y) {
  const int sw = ScaledWidth(), sh = ScaledHeight();
  // x counts from the picture's left edge, so x - sw / 2 is its distance from the picture's
  // centre. With sw 800 and view 400, a tap at 500 gives offset 100; a tap at 700 gives 300, cut
  // to 200.
  if (viewWidth_ < sw) sx_ = std::clamp(x - sw / 2, -HalfRangeX(), HalfRangeX());
  if (viewHeight_ < sh) sy_ = std::clamp(y - sh / 2, -HalfRangeY(), HalfRangeY());
  UpdateLayout();
}

PicturePlacement ImageDialogModel::PictureControl(bool widen) const {
  const int sw = ScaledWidth(), sh = ScaledHeight();
  const int left = (viewWidth_ - sw) / 2 - sx_;
  const int top = (viewHeight_ - sh) / 2 - sy_;
  int width = sw, height = sh;
  // Cuts the control at the view's edge: with left -300, view 400 and sw 800 the width becomes
  // 700. The stretch rectangle keeps the full scaled size, so the picture is cropped, not
  // squeezed.
  if (left <= 0 && viewWidth_ - left < width) width = viewWidth_ - left;
  if (top <= 0 && viewHeight_ - top < height) height = viewHeight_ - top;
  if (widen && !vBar_.shown) width += kScrollBarSize;
  return {{left, top, left + width, top + height}, {0, 0, sw, sh}};
}

}  // namespace quorvel
