// The graphics service's device context on Qt: QPainter for drawing,
// QFontMetrics for measuring, QFontDatabase for the installed fonts.
//
// A context draws on a QPaintDevice (a QImage, or a widget inside its
// paint event) through its own QPainter, or through a painter the caller
// already has. A QGuiApplication must exist (see qt_graphics.h).
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <memory>

#include "platform/graphics.h"

namespace quorvel::platform {

// A font made by the Qt context. Its vertical metrics are those the
// device's graphics interface gives an outline font: ascent and descent from
// the font's Windows metrics (OS/2 usWinAscent, usWinDescent) scaled to the
// pixel size and rounded, where Qt may use the typographic ones; the
// glyphs are drawn inside that cell (Baseline).
class QtFont : public Font {
 public:
  explicit QtFont(const LogFont& description);
  const QFont& GetQFont() const { return font_; }
  const QFontMetrics& Metrics() const { return metrics_; }
  int Ascent() const { return ascent_; }
  int Descent() const { return descent_; }
  int Height() const { return ascent_ + descent_; }
  int ExternalLeading() const { return externalLeading_; }
  // Where text is drawn, below the cell's top: the ascent, less the rows by
  // which the rendered descenders would reach below the cell, as far as
  // the room above the ascenders and capitals allows. The glyphs then stay
  // inside their cell, so a line painted below does not cut them.
  int Baseline() const { return baseline_; }

 private:
  // The cell's ascent, descent and external leading from the font's tables.
  void ReadCellMetrics();

  QFont font_;
  QFontMetrics metrics_;
  int baseline_ = 0;
  int ascent_ = 0;
  int descent_ = 0;
  int externalLeading_ = 0;
};

// A bitmap of the Qt context (32-bit RGB).
class QtBitmap : public Bitmap {
 public:
  explicit QtBitmap(QImage image) : Bitmap(image.width(), image.height()), image_(std::move(image)) {}
  const QImage& Image() const { return image_; }

 private:
  QImage image_;
};

class QtDeviceContext : public IDeviceContext {
 public:
  // Draws on device with a painter of its own (ended when the context is
  // destroyed). device must outlive the context. Without a device the
  // context only measures and creates fonts; drawing does nothing.
  explicit QtDeviceContext(QPaintDevice* device);
  // Draws through the caller's painter, which must outlive the context.
  explicit QtDeviceContext(QPainter& painter);
  ~QtDeviceContext() override;

  void EnumFontFamilies(std::u16string_view face, const FontStyleCallback& callback) override;
  FontHandle CreateFontIndirect(const LogFont& description) override;
  FontHandle GetStockFont() override;
  FontHandle SelectFont(FontHandle font) override;
  const FontHandle& GetSelectedFont() const override { return font_; }
  TextMetrics GetTextMetrics() override;

  Colour SetTextColor(Colour colour) override;
  Colour SetBkColor(Colour colour) override;
  Colour GetTextColor() const override { return text_; }
  Colour GetBkColor() const override { return bk_; }
  Size GetTextExtent(std::u16string_view text) override;
  void ExtTextOut(int x, int y, unsigned options, std::u16string_view text) override;

  void FillSolidRect(const Rect& rect, Colour colour) override;
  void InvertRect(const Rect& rect) override;
  void DrawLine(int x1, int y1, int x2, int y2, Colour colour) override;
  void FillEllipse(const Rect& box, Colour colour) override;

  BitmapHandle CreateBitmap(int width, int height, std::span<const Colour> pixels) override;
  void BitBlt(int x, int y, int width, int height, const Bitmap& bitmap, int srcX, int srcY,
              uint32_t rop) override;
  void StretchBlt(int x, int y, int width, int height, const Bitmap& bitmap, int srcX, int srcY, int srcWidth,
                  int srcHeight, uint32_t rop) override;

 private:
  void Init();
  // The Qt font for the selected handle (its own, or one made from the
  // description of a foreign handle).
  const QtFont& Selected();

  std::unique_ptr<QPainter> ownPainter_;
  QPainter* painter_ = nullptr;
  FontHandle font_;
  std::shared_ptr<const QtFont> qtFont_;
  Colour text_ = kBlack;
  Colour bk_ = kWhite;
};

// Colour conversions.
QColor ToQColor(Colour c);
Colour FromQColor(const QColor& c);

}  // namespace quorvel::platform
