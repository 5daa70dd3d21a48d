/*
 * Draws text, shapes and bitmaps with a QPainter and measures fonts, using Windows-style calls and
 * font descriptions. A LogFont becomes a QtFont, whose cell metrics come from the font file's
 * tables and whose baseline is adjusted by the ink of a test rendering. The context keeps the
 * selected font, and Selected turns it into the QtFont that both measuring and drawing use, so the
 * two agree. Without a painter the drawing calls do nothing, while measuring still works.
 */
#include "platform/qt/qt_device_context.h"

#include <QFontDatabase>
#include <QRawFont>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>

#include "platform/qt/qt_graphics.h"

namespace quorvel::platform {
namespace {

constexpr int kDefaultPixelSize = 12;

QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// The family a new font without a face, and the stock font, use.
QString DefaultFamily() {
  if (auto family = InstalledFamilyFor(u"Liberation Sans")) return *family;
  return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

QFont MakeQFont(const LogFont& d) {
  QFont font;
  std::optional<QString> family;
  if (!d.faceName.empty()) family = InstalledFamilyFor(d.faceName);
  // An installed match comes first, then the default family when no face was asked for; a face
  // with no match is passed on by name for Qt to resolve.
  font.setFamily(family ? *family : d.faceName.empty() ? DefaultFamily() : ToQString(d.faceName));
  // A negative height gives the em size directly (-16 is 16 pixels), and 0 falls back to the
  // default size.
  const int pixels = d.height < 0 ? -d.height : d.height > 0 ? d.height : kDefaultPixelSize;
  font.setPixelSize(std::max(1, pixels));
  font.setWeight(static_cast<QFont::Weight>(d.weight <= 0 ? kFontWeightNormal : std::clamp(d.weight, 1, 1000)));
  font.setItalic(d.italic);
  font.setUnderline(d.underline);
  font.setStrikeOut(d.strikeOut);
  // Whole-pixel advances without kerning: a run measures as the sum of its
  // characters.
  font.setKerning(false);
  font.setHintingPreference(QFont::PreferFullHinting);
  if (d.height > 0) {
    // A positive height is the cell height: scale the em to fit it.
    const int cell = QFontMetrics(font).height();
    // With height 16 and a measured cell of 19, the em becomes 16 * 16 / 19 = 13 pixels. The
    // integer division rounds down, and at least one pixel is kept.
    if (cell > 0 && cell != d.height) font.setPixelSize(std::max(1, pixels * d.height / cell));
  }
  return font;
}

QPainter::CompositionMode ModeFor(uint32_t rop) {
  switch (rop) {
    case kSrcPaint:
      return QPainter::RasterOp_SourceOrDestination;
    case kSrcAnd:
      return QPainter::RasterOp_SourceAndDestination;
    case kSrcInvert:
      return QPainter::RasterOp_SourceXorDestination;
    case kNotSrcCopy:
      return QPainter::RasterOp_NotSource;
    // A plain copy, and also the answer for any operation not listed above.
    default:
      return QPainter::CompositionMode_Source;
  }
}

QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// An unsigned 16-bit big-endian value of a font table.
int BigEndian16(const QByteArray& table, int at) {
  // The casts stop bytes above 0x7F from being sign-extended: 0x03 0xE8 gives 1000. The caller
  // checks that at + 1 lies inside the table.
  return static_cast<uint8_t>(table[at]) << 8 | static_cast<uint8_t>(table[at + 1]);
}

// How far a font's rendered ink reaches from the baseline: the rows above
// it of ascenders and capitals, and the rows below it of descenders.
struct InkReach {
  int above = 0;
  int below = 0;
};

// Draws sample letters in black on white and scans the rows for dark pixels. The margin of one
// size at each side leaves room for slanted glyphs that overhang their advance.
InkReach RenderedInk(const QFont& font) {
  static const QString kAscending = QStringLiteral("bdfhklt|ABCHMW");
  static const QString kDescending = QStringLiteral("gjpqy,;");
  const int size = std::max(1, font.pixelSize());
  // A font larger than any text is not probed: its glyphs are drawn at its ascent.
  if (size > 256) return {};
  const QFontMetrics metrics(font);
  const int width = metrics.horizontalAdvance(kAscending + kDescending) + 2 * size;
  QImage image(std::max(1, width), 4 * size, QImage::Format_RGB32);
  image.fill(Qt::white);
  // The baseline lies halfway down the image, leaving two em sizes for ink on either side.
  const int baseline = 2 * size;
  {
    // The inner block ends the painter before the image's rows are read.
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(size, baseline), kAscending + kDescending);
  }
  InkReach reach;
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // Nearly white pixels, such as the faint edge of a smoothed glyph, do not count as ink.
      if (qGray(row[x]) >= 250) continue;
      // The row at the baseline counts as the first one below. At size 16 the baseline is row 32,
      // so ink in rows 20 to 35 gives 12 above and 4 below. One dark pixel settles a row.
      reach.above = std::max(reach.above, baseline - y);
      reach.below = std::max(reach.below, y - baseline + 1);
      break;
    }
  }
  return reach;
}

// RenderedInk, kept per family, pixel size, weight and slant: fonts are
// made often, and a face's ink does not change.
InkReach CachedInk(const QFont& font) {
  static std::mutex mutex;
  static std::map<std::tuple<QString, int, int, bool>, InkReach> cache;
  const auto key = std::make_tuple(font.family(), font.pixelSize(), static_cast<int>(font.weight()), font.italic());
  {
    const std::lock_guard<std::mutex> lock(mutex);
    if (const auto found = cache.find(key); found != cache.end()) return found->second;
  }
  // Rendering happens outside the lock so that other threads can still look up fonts. Two threads
  // may both render the same font; emplace keeps the first result.
  const InkReach reach = RenderedInk(font);
  const std::lock_guard<std::mutex> lock(mutex);
  cache.emplace(key, reach);
  return reach;
}

}  // namespace

QColor ToQColor(Colour c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }
Colour FromQColor(const QColor& c) {
  return MakeColour(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue()));
}

QtFont::QtFont(const LogFont& description)
    : Font(description), font_(MakeQFont(description)), metrics_(font_) {
  ReadCellMetrics();
  const InkReach ink = CachedInk(font_);
  const int reachesBelow = std::max(0, ink.below - descent_);
  const int roomAbove = std::max(0, ascent_ - ink.above);
  // Moves the baseline up when descenders would leave the cell, but no further than the free rows
  // above the ink allow. With ascent 15, descent 3 and ink of 12 above and 4 below, one row is
  // missing and three are free, so the baseline becomes 14.
  baseline_ = ascent_ - std::min(reachesBelow, roomAbove);
}

// Starts with Qt's metrics and replaces them when the font's own tables can be read, so a font
// without those tables still has usable values.
void QtFont::ReadCellMetrics() {
  ascent_ = metrics_.ascent();
  descent_ = metrics_.descent();
  externalLeading_ = std::max(0, metrics_.leading());
  const QRawFont raw = QRawFont::fromFont(font_);
  const QByteArray head = raw.fontTable("head"), hhea = raw.fontTable("hhea"), os2 = raw.fontTable("OS/2");
  // Each minimum covers the last value read below: bytes 18 and 19 of head, 8 and 9 of hhea, 76
  // and 77 of OS/2.
  if (head.size() < 20 || hhea.size() < 10 || os2.size() < 78) return;
  const int unitsPerEm = BigEndian16(head, 18);
  if (unitsPerEm <= 0) return;
  const int winAscent = BigEndian16(os2, 74), winDescent = BigEndian16(os2, 76);
  // The hhea values are signed, so 0xFF38 must become -200 and not 65336.
  const int hheaAscender = static_cast<int16_t>(BigEndian16(hhea, 4));
  const int hheaDescender = static_cast<int16_t>(BigEndian16(hhea, 6));
  const int lineGap = static_cast<int16_t>(BigEndian16(hhea, 8));
  const double scale = static_cast<double>(font_.pixelSize()) / unitsPerEm;
  ascent_ = static_cast<int>(std::lround(winAscent * scale));
  descent_ = static_cast<int>(std::lround(winDescent * scale));
  // Only the part of the line gap that the Windows cell does not already cover is external
  // leading. With a gap of 67 and both cell heights 2334, extra is 67; at 16 pixels and 2048 units
  // per em that rounds from 0.52 to 1.
  const int extra = lineGap - ((winAscent + winDescent) - (hheaAscender - hheaDescender));
  externalLeading_ = extra > 0 ? static_cast<int>(std::lround(extra * scale)) : 0;
}

// A null device gives a context for measuring only.
QtDeviceContext::QtDeviceContext(QPaintDevice* device) {
  if (device) {
    ownPainter_ = std::make_unique<QPainter>(device);
    painter_ = ownPainter_.get();
  }
  Init();
}

// The painter stays the caller's and must outlive the context.
QtDeviceContext::QtDeviceContext(QPainter& painter) : painter_(&painter) { Init(); }

QtDeviceContext::~QtDeviceContext() = default;

void QtDeviceContext::Init() {
  if (painter_) painter_->setRenderHint(QPainter::Antialiasing, false);
  // Guarantees a selected font from the start; Selected dereferences font_ without a check, and
  // SelectFont refuses null.
  SelectFont(GetStockFont());
}

// Resolves the selected font on first use and keeps the result until SelectFont resets it. A font
// that is not a QtFont is rebuilt from its description.
const QtFont& QtDeviceContext::Selected() {
  if (!qtFont_) {
    if (auto own = std::dynamic_pointer_cast<const QtFont>(font_)) {
      qtFont_ = std::move(own);
    } else {
      qtFont_ = std::make_shared<QtFont>(font_->Description());
    }
  }
  return *qtFont_;
}

void QtDeviceContext::EnumFontFamilies(std::u16string_view face, const FontStyleCallback& callback) {
  const std::optional<QString> family = InstalledFamilyFor(face);
  if (!family) return;
  // A substitute is offered under the face name asked for.
  const QString reported = family->compare(ToQString(face), Qt::CaseInsensitive) == 0 ? *family : ToQString(face);
  for (const QString& style : QFontDatabase::styles(*family)) {
    FontStyleInfo info;
    info.logFont.height = 16;
    info.logFont.weight = QFontDatabase::weight(*family, style);
    info.logFont.italic = QFontDatabase::italic(*family, style);
    info.logFont.faceName = reported.toStdU16String();
    info.styleName = style.toStdU16String();
    info.trueType = QFontDatabase::isSmoothlyScalable(*family, style);
    // The callback ends the listing by returning false.
    if (!callback(info)) return;
  }
}

FontHandle QtDeviceContext::CreateFontIndirect(const LogFont& description) {
  return std::make_shared<QtFont>(description);
}

FontHandle QtDeviceContext::GetStockFont() {
  // Made once and never destroyed: a font must not outlive the application
  // object at exit.
  static const FontHandle* const stock = [] {
    LogFont d;
    d.height = -kDefaultPixelSize;
    d.faceName = DefaultFamily().toStdU16String();
    return new FontHandle(std::make_shared<QtFont>(d));
  }();
  return *stock;
}

FontHandle QtDeviceContext::SelectFont(FontHandle font) {
  // A null font leaves the selection as it was, and the null result tells the caller so.
  if (!font) return nullptr;
  FontHandle previous = std::move(font_);
  font_ = std::move(font);
  qtFont_.reset();
  return previous;
}

TextMetrics QtDeviceContext::GetTextMetrics() {
  const QtFont& font = Selected();
  TextMetrics t;
  t.ascent = font.Ascent();
  t.descent = font.Descent();
  t.height = font.Height();
  // The part of the cell height beyond the em size; a cell smaller than the em counts as 0.
  t.internalLeading = std::max(0, t.height - font.GetQFont().pixelSize());
  t.externalLeading = font.ExternalLeading();
  t.aveCharWidth = font.Metrics().averageCharWidth();
  return t;
}

Colour QtDeviceContext::SetTextColor(Colour colour) { return std::exchange(text_, colour); }
Colour QtDeviceContext::SetBkColor(Colour colour) { return std::exchange(bk_, colour); }

Size QtDeviceContext::GetTextExtent(std::u16string_view text) {
  const QtFont& font = Selected();
  const QFontMetrics& m = font.Metrics();
  // A single character is measured directly, without building a QString.
  const int width = text.size() == 1 ? m.horizontalAdvance(QChar(text[0])) : m.horizontalAdvance(ToQString(text));
  return {width, font.Height()};
}

void QtDeviceContext::ExtTextOut(int x, int y, unsigned options, std::u16string_view text) {
  if (!painter_) return;
  const QtFont& font = Selected();
  const QString s = ToQString(text);
  if (options & kEtoOpaque) {
    painter_->fillRect(QRect(x, y, font.Metrics().horizontalAdvance(s), font.Height()), ToQColor(bk_));
  }
  painter_->setFont(font.GetQFont());
  painter_->setPen(ToQColor(text_));
  // y is the top of the text cell, while drawText expects the baseline.
  painter_->drawText(QPoint(x, y + font.Baseline()), s);
}

void QtDeviceContext::FillSolidRect(const Rect& rect, Colour colour) {
  if (painter_ && !rect.IsEmpty()) painter_->fillRect(ToQRect(rect), ToQColor(colour));
}

void QtDeviceContext::InvertRect(const Rect& rect) {
  if (!painter_ || rect.IsEmpty()) return;
  painter_->save();
  // Difference with white turns each channel v into 255 - v, so inverting the same rectangle twice
  // restores it: 30 becomes 225, then 30 again.
  painter_->setCompositionMode(QPainter::CompositionMode_Difference);
  painter_->fillRect(ToQRect(rect), Qt::white);
  painter_->restore();
}

void QtDeviceContext::DrawLine(int x1, int y1, int x2, int y2, Colour colour) {
  if (!painter_) return;
  const QColor c = ToQColor(colour);
  if (y1 == y2 || x1 == x2) {
    // Straight lines as one fill: the pixels from the start up to, not
    // including, the end.
    if (y1 == y2) {
      if (x1 == x2) return;
      // From 2 to 6 this fills pixels 2 to 5; from 6 to 2 it starts at 3 and fills 3 to 6, so the
      // start is drawn and the end left out in both directions.
      const int from = x1 < x2 ? x1 : x2 + 1;
      painter_->fillRect(QRect(from, y1, std::abs(x2 - x1), 1), c);
    } else {
      const int from = y1 < y2 ? y1 : y2 + 1;
      painter_->fillRect(QRect(x1, from, 1, std::abs(y2 - y1)), c);
    }
    return;
  }
  // Bresenham, the end point left out.
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy, x = x1, y = y1;
  painter_->save();
  // Width 0 is a cosmetic pen, one pixel wide under any transform.
  painter_->setPen(QPen(c, 0));
  while (x != x2 || y != y2) {
    painter_->drawPoint(x, y);
    // Both tests use the error from before this step, which allows a diagonal move. From (0,0) to
    // (4,2) the points are (0,0), (1,1), (2,1) and (3,2).
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  painter_->restore();
}

void QtDeviceContext::FillEllipse(const Rect& box, Colour colour) {
  if (!painter_ || box.IsEmpty()) return;
  painter_->save();
  // Without a pen no outline is added around the filled shape.
  painter_->setPen(Qt::NoPen);
  painter_->setBrush(ToQColor(colour));
  painter_->drawEllipse(ToQRect(box));
  painter_->restore();
}

BitmapHandle QtDeviceContext::CreateBitmap(int width, int height, std::span<const Colour> pixels) {
  // Dividing avoids an overflow in width * height, and the width test before it rules out division
  // by zero. Five pixels for a 3 x 2 bitmap give 5 / 3 = 1, less than 2, and are refused; surplus
  // pixels are ignored.
  if (width <= 0 || height <= 0 || pixels.size() / static_cast<size_t>(width) < static_cast<size_t>(height)) {
    return nullptr;
  }
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    // Rows are addressed through scanLine because the image decides their spacing in memory.
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const Colour c = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
      row[x] = qRgb(RedOf(c), GreenOf(c), BlueOf(c));
    }
  }
  return std::make_shared<QtBitmap>(std::move(image));
}

void QtDeviceContext::BitBlt(int x, int y, int width, int height, const Bitmap& bitmap, int srcX, int srcY,
                             uint32_t rop) {
  const auto* own = dynamic_cast<const QtBitmap*>(&bitmap);
  if (!painter_ || !own || width <= 0 || height <= 0) return;
  // Cuts the source down to the pixels the bitmap has; the target shifts by the same amount below.
  // With srcX -3 and width 10, columns 0 to 6 are drawn from x + 3.
  const QRect source = QRect(srcX, srcY, width, height).intersected(own->Image().rect());
  if (source.isEmpty()) return;
  painter_->save();
  painter_->setCompositionMode(ModeFor(rop));
  painter_->drawImage(QPoint(x + source.x() - srcX, y + source.y() - srcY), own->Image(), source);
  painter_->restore();
}

void QtDeviceContext::StretchBlt(int x, int y, int width, int height, const Bitmap& bitmap, int srcX, int srcY,
                                 int srcWidth, int srcHeight, uint32_t rop) {
  const auto* own = dynamic_cast<const QtBitmap*>(&bitmap);
  if (!painter_ || !own || width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0) return;
  painter_->save();
  painter_->setCompositionMode(ModeFor(rop));
  // Scaling takes the nearest source pixel and does not blend neighbours.
  painter_->setRenderHint(QPainter::SmoothPixmapTransform, false);
  // Only the part of the target inside the clip is scaled, so a picture
  // zoomed far beyond the window costs no more than the window.
  const QRectF target(x, y, width, height);
  QRectF visible = target;
  if (painter_->hasClipping()) visible = target.intersected(painter_->clipBoundingRect());
  if (visible.isEmpty()) {
    painter_->restore();
    return;
  }
  // Source pixels per target pixel, kept fractional so the visible part lines up with the whole
  // picture. For 100 source pixels across 400, the scale is 0.25, and a clip starting 200 pixels
  // in reads from source column 50.
  const double scaleX = static_cast<double>(srcWidth) / width, scaleY = static_cast<double>(srcHeight) / height;
  const QRectF source(srcX + (visible.left() - x) * scaleX, srcY + (visible.top() - y) * scaleY,
                      visible.width() * scaleX, visible.height() * scaleY);
  painter_->drawImage(visible, own->Image(), source);
  painter_->restore();
}

}  // namespace quorvel::platform
