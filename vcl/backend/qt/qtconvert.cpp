// Colours, fonts and cursors from the framework's types to Qt's.

#include "qtconvert.h"

#include <QBitmap>
#include <QFontDatabase>
#include <QImage>
#include <map>
#include <string>
#include <unordered_map>

#include "vcl/forms.h"

namespace vcl::qt {

namespace {

// Used when the system's font database has no family of the requested name.
constexpr const char* kFallbackFamily = "DejaVu Sans";

// Each name is looked up in the font database only once, and the family chosen for it is kept for
// later calls. A case-insensitive match keeps the spelling the form asked for.
QString FamilyFor(const std::string& name) {
  static std::unordered_map<std::string, QString> known;
  auto it = known.find(name);
  if (it != known.end()) return it->second;
  const QString family = QString::fromStdString(name);
  const QString chosen =
      QFontDatabase::families().contains(family, Qt::CaseInsensitive) ? family : kFallbackFamily;
  return known.emplace(name, chosen).first->second;
}

}  // namespace

QColor ColorFor(TColor color) {
  const TColor rgb = ColorToRGB(color);
  // The red channel is the low byte. For example, 0x00FF8040 gives red 0x40, green 0x80 and blue
  // 0xFF.
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

QFont FontFor(const TFont& font) {
  QFont f(FamilyFor(font.Name()));
  const int h = font.Height();
  // A positive height is the cell, internal leading included; take the
  // character height as four fifths of it.
  int pixels = h < 0 ? -h : h * 4 / 5;
  if (pixels <= 0) pixels = -TFont::DefaultHeight;
  f.setPixelSize(pixels);
  const TFontStyles s = font.Style();
  f.setBold(s.Contains(fsBold));
  f.setItalic(s.Contains(fsItalic));
  f.setUnderline(s.Contains(fsUnderline));
  f.setStrikeOut(s.Contains(fsStrikeOut));
  return f;
}

QCursor CursorFromImage(const TCursorImage& image) {
  // An image with no area cannot make a bitmap cursor, so the arrow stands in.
  if (image.Width <= 0 || image.Height <= 0) return QCursor(Qt::ArrowCursor);
  // Qt's cursor bitmaps: bitmap 1 + mask 1 black, bitmap 0 + mask 1 white,
  // mask 0 transparent.
  QImage bits(image.Width, image.Height, QImage::Format_Mono);
  QImage mask(image.Width, image.Height, QImage::Format_Mono);
  // Index 0 is white and index 1 is black in both images. Filling with 0 starts every pixel
  // transparent, since the mask is 0 there.
  for (QImage* img : {&bits, &mask}) {
    img->setColor(0, qRgb(255, 255, 255));
    img->setColor(1, qRgb(0, 0, 0));
    img->fill(0);
  }
  for (int y = 0; y < image.Height; ++y)
    for (int x = 0; x < image.Width; ++x) {
      switch (image.PixelAt(x, y)) {
        case TCursorImage::Pixel::Black:
        // Both kinds set bitmap 1 and mask 1, so an inverted pixel shows as black.
        case TCursorImage::Pixel::Inverted:
          bits.setPixel(x, y, 1);
          mask.setPixel(x, y, 1);
          break;
        case TCursorImage::Pixel::White:
          mask.setPixel(x, y, 1);
          break;
        case TCursorImage::Pixel::Transparent:
          break;
      }
    }
  return QCursor(QBitmap::fromImage(bits), QBitmap::fromImage(mask), image.HotSpotX,
                 image.HotSpotY);
}

QCursor CursorFor(TCursor cursor) {
  // Keyed by the cursor handle, so each image is converted once and kept for the life of the
  // program.
  static std::map<HCURSOR, QCursor> converted;
  auto fromTable = [](HCURSOR image) {
    auto it = converted.find(image);
    if (it == converted.end()) it = converted.emplace(image, CursorFromImage(*image)).first;
    return it->second;
  };
  // The screen's table comes before Qt's shapes. A number it knows but holds no image for shows
  // the arrow, even if it is a standard number.
  if (Screen != nullptr && Screen->HasCursor(cursor)) {
    if (HCURSOR image = Screen->Cursors(cursor)) return fromTable(image);
    return QCursor(Qt::ArrowCursor);
  }
  static const std::map<TCursor, Qt::CursorShape> standard = {
      {crNone, Qt::BlankCursor},         {crArrow, Qt::ArrowCursor},
      {crCross, Qt::CrossCursor},        {crIBeam, Qt::IBeamCursor},
      {crSizeNESW, Qt::SizeBDiagCursor}, {crSizeNS, Qt::SizeVerCursor},
      {crSizeNWSE, Qt::SizeFDiagCursor}, {crSizeWE, Qt::SizeHorCursor},
      {crUpArrow, Qt::UpArrowCursor},    {crHourGlass, Qt::WaitCursor},
      {crDrag, Qt::DragMoveCursor},      {crNoDrop, Qt::ForbiddenCursor},
      {crHSplit, Qt::SplitHCursor},      {crVSplit, Qt::SplitVCursor},
      {crMultiDrag, Qt::DragCopyCursor}, {crSQLWait, Qt::BusyCursor},
      {crNo, Qt::ForbiddenCursor},       {crAppStart, Qt::BusyCursor},
      {crHelp, Qt::WhatsThisCursor},     {crHandPoint, Qt::PointingHandCursor},
      {crSizeAll, Qt::SizeAllCursor},
  };
  auto it = standard.find(cursor);
  if (it != standard.end()) return QCursor(it->second);
  // A number that is neither in the screen's table nor standard still gets one more try at the
  // screen's cursor list.
  if (Screen != nullptr)
    if (HCURSOR image = Screen->Cursors(cursor)) return fromTable(image);
  return QCursor(Qt::ArrowCursor);
}

}  // namespace vcl::qt
