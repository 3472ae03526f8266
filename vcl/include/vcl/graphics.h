#pragma once
// Colours, fonts, brushes, pictures and cursors.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/classes.h"
#include "vcl/export.h"
#include "vcl/typinfo.h"

namespace vcl {

// A colour: $00BBGGRR, or a system colour with the high bit set.
using TColor = std::int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

inline constexpr TColor clSystemColor = static_cast<TColor>(0x80000000u);
inline constexpr TColor clScrollBar = clSystemColor | 0;
inline constexpr TColor clBackground = clSystemColor | 1;
inline constexpr TColor clActiveCaption = clSystemColor | 2;
inline constexpr TColor clInactiveCaption = clSystemColor | 3;
inline constexpr TColor clMenu = clSystemColor | 4;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowFrame = clSystemColor | 6;
inline constexpr TColor clMenuText = clSystemColor | 7;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clCaptionText = clSystemColor | 9;
inline constexpr TColor clActiveBorder = clSystemColor | 10;
inline constexpr TColor clInactiveBorder = clSystemColor | 11;
inline constexpr TColor clAppWorkSpace = clSystemColor | 12;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clGrayText = clSystemColor | 17;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clInactiveCaptionText = clSystemColor | 19;
inline constexpr TColor clBtnHighlight = clSystemColor | 20;
inline constexpr TColor clInfoText = clSystemColor | 23;
inline constexpr TColor clInfoBk = clSystemColor | 24;

// "clRed" <-> clRed; used by form files. Letter case ignored on reading.
VCL_EXPORT std::optional<TColor> IdentToColor(std::string_view ident);
VCL_EXPORT std::optional<std::string> ColorToIdent(TColor color);
// A system colour resolved to RGB ($00BBGGRR) with a fixed light palette.
VCL_EXPORT TColor ColorToRGB(TColor color);

// Cursor numbers of the screen's cursor table.
using TCursor = std::int16_t;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crMultiDrag = -16;
inline constexpr TCursor crSQLWait = -17;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;
VCL_EXPORT std::optional<TCursor> IdentToCursor(std::string_view ident);
VCL_EXPORT std::optional<std::string> CursorToIdent(TCursor cursor);

// A monochrome cursor image as a cursor file carries it: AND mask and XOR
// mask, one bit a pixel, rows top to bottom, each row padded to 32 bits.
struct VCL_EXPORT TCursorImage {
  int Width = 0;
  int Height = 0;
  int HotSpotX = 0;
  int HotSpotY = 0;
  std::vector<std::uint8_t> AndMask;
  std::vector<std::uint8_t> XorMask;

  enum class Pixel : std::uint8_t { Black, White, Transparent, Inverted };
  Pixel PixelAt(int x, int y) const;
};
using HCURSOR = std::shared_ptr<const TCursorImage>;

// Parses a .cur file (the first monochrome image in it). Returns nullptr on
// anything malformed, like the platform's loader returns a null handle.
VCL_EXPORT HCURSOR LoadCursorFromBytes(const std::uint8_t* data, std::size_t size);

enum TFontStyle : std::uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
VCL_EXPORT const TEnumTypeInfo& FontStyleTypeInfo();

enum TFontPitch : std::uint8_t { fpDefault, fpVariable, fpFixed };
VCL_EXPORT const TEnumTypeInfo& FontPitchTypeInfo();

class VCL_EXPORT TFont : public TPersistent {
  VCL_DECLARE_CLASS(TFont)

 public:
  static constexpr TColor DefaultColor = clWindowText;
  static constexpr int DefaultHeight = -11;
  static constexpr const char* DefaultName = "MS Sans Serif";
  static constexpr int DefaultCharset = 1;  // DEFAULT_CHARSET
  static constexpr int PixelsPerInch = 96;

  TFont();

  TColor Color() const { return FColor; }
  void setColor(TColor value);
  // Negative: character height in pixels; positive: cell height.
  int Height() const { return FHeight; }
  void setHeight(int value);
  // Size in points, derived from the height at 96 pixels per inch.
  int Size() const;
  void setSize(int value);
  const std::string& Name() const { return FName; }
  void setName(const std::string& value);
  TFontStyles Style() const { return FStyle; }
  void setStyle(TFontStyles value);
  int Charset() const { return FCharset; }
  void setCharset(int value);
  TFontPitch Pitch() const { return FPitch; }
  void setPitch(TFontPitch value);

  void Assign(const TPersistent* source) override;
  // Assign for a source known to be a font: a canvas takes a control's font
  // on every paint.
  void AssignFont(const TFont& other);
  bool Equals(const TFont& other) const;

  std::function<void()> OnChange;

 private:
  void Changed();
  TColor FColor = DefaultColor;
  int FHeight = DefaultHeight;
  std::string FName = DefaultName;
  TFontStyles FStyle;
  int FCharset = DefaultCharset;
  TFontPitch FPitch = fpDefault;
};

enum TBrushStyle : std::uint8_t { bsSolid, bsClear };

class VCL_EXPORT TBrush : public TPersistent {
 public:
  TColor Color() const { return FColor; }
  void setColor(TColor value) { FColor = value; }
  TBrushStyle Style() const { return FStyle; }
  void setStyle(TBrushStyle value) { FStyle = value; }

 private:
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
};

namespace detail {
struct TPaintedPicture;
}  // namespace detail

// A picture held as 32-bit pixels ($00BBGGRR per pixel, rows top down).
// Stored in form files as `Data = { ... }`: a 32-bit little-endian length
// followed by a BMP file.
class VCL_EXPORT TBitmap : public TPersistent {
  VCL_DECLARE_CLASS(TBitmap)

 public:
  TBitmap() noexcept : FGeneration(NextGeneration()) {}

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void setWidth(int value) { SetSize(value, FHeight); }
  void setHeight(int value) { SetSize(FWidth, value); }
  // New pixels are white; existing ones keep their place.
  void SetSize(int width, int height);
  bool Empty() const { return FWidth <= 0 || FHeight <= 0; }

  // Raises when (x, y) lies outside the picture.
  TColor Pixel(int x, int y) const;
  void setPixel(int x, int y, TColor color);

  // When on, pixels of TransparentColor are not drawn.
  bool Transparent() const { return FTransparent; }
  void setTransparent(bool value) { FTransparent = value; }
  TColor TransparentColor() const { return FTransparentColor; }
  void setTransparentColor(TColor value) { FTransparentColor = value; }

  // A null or empty source empties this picture.
  void Assign(const TPersistent* source) override;

  // BMP file bytes (24 bit). LoadFromBmp reads 1, 4, 8, 24 and 32 bit
  // uncompressed files and raises on anything else.
  std::vector<std::uint8_t> SaveToBmp() const;
  void LoadFromBmp(const std::uint8_t* data, std::size_t size);
  void LoadFromBmp(const std::vector<std::uint8_t>& data) { LoadFromBmp(data.data(), data.size()); }

  void DefineProperties(std::vector<TDefinedProperty>& out) override;

  // Changes with every change of the pixels or size, to a number no picture
  // of the process has had before: a painter keeps what it made of a picture
  // under this number alone.
  std::uint64_t Generation() const { return FGeneration; }
  const std::vector<TColor>& Pixels() const { return FPixels; }

  std::function<void()> OnChange;

 private:
  static std::uint64_t NextGeneration() noexcept;
  void Changed();
  int FWidth = 0;
  int FHeight = 0;
  std::vector<TColor> FPixels;
  bool FTransparent = false;
  TColor FTransparentColor = clNone;
  std::uint64_t FGeneration;
  // What a device made of the picture to draw it again, and which device
  // made it: kept with the picture until it changes (vcl/private/).
  friend struct detail::TPaintedPicture;
  mutable std::shared_ptr<const void> FPainted;
  mutable const void* FPaintedBy = nullptr;
};

// Text-drawing flags, with the platform's values.
inline constexpr unsigned DT_TOP = 0x0;
inline constexpr unsigned DT_LEFT = 0x0;
inline constexpr unsigned DT_CENTER = 0x1;
inline constexpr unsigned DT_RIGHT = 0x2;
inline constexpr unsigned DT_VCENTER = 0x4;  // only with DT_SINGLELINE
inline constexpr unsigned DT_BOTTOM = 0x8;   // only with DT_SINGLELINE
inline constexpr unsigned DT_WORDBREAK = 0x10;
inline constexpr unsigned DT_SINGLELINE = 0x20;
inline constexpr unsigned DT_EXPANDTABS = 0x40;
inline constexpr unsigned DT_NOCLIP = 0x100;
inline constexpr unsigned DT_CALCRECT = 0x400;
inline constexpr unsigned DT_NOPREFIX = 0x800;
inline constexpr unsigned DT_END_ELLIPSIS = 0x8000;

struct TRect;
struct TPoint;
class TCanvasDevice;  // backend.h

// A DrawText call that its caller makes again and again: the lines, ellipsis
// and runs are worked out once and the runs prepared by the backend, then
// reused for as long as the text, the font's face, height and style, the
// flags, the rectangle's size, the part of it that can be seen and the backend
// stay the same. The caller keeps one for each text it draws and passes it to
// TCanvas::DrawText. What it keeps is the canvas's own business.
class VCL_EXPORT TKeptText {
 public:
  TKeptText() noexcept;
  ~TKeptText();
  TKeptText(TKeptText&&) noexcept;
  TKeptText& operator=(TKeptText&&) noexcept;

 private:
  friend class TCanvas;
  struct TData;
  // Made when a text is first kept.
  std::unique_ptr<TData> d;
};

// A surface to draw on with a font and a brush. The drawing itself goes to a
// device that the platform (or a test) provides; co-ordinates are relative to
// the canvas origin, which a window sets to the top-left corner of the
// control being painted.
class VCL_EXPORT TCanvas : public TPersistent {
 public:
  explicit TCanvas(TCanvasDevice& device);
  ~TCanvas() override;

  TFont* Font() const { return FFont.get(); }
  void setFont(const TFont* value) {
    if (value != nullptr)
      FFont->AssignFont(*value);
    else
      FFont->Assign(value);  // raises, as assigning nothing does
  }
  TBrush* Brush() const { return FBrush.get(); }

  int TextWidth(const std::string& text) const;
  int TextHeight(const std::string& text) const;
  // Fills with the brush colour (nothing when the brush is clear).
  void FillRect(const TRect& rect);
  // Draws the picture at its own size; with its transparency switch on,
  // pixels of its transparent colour are left undrawn.
  void Draw(int x, int y, const TBitmap& bitmap);
  // Draws text into `rect` with DT_* flags, in the font's colour, over the
  // brush when it is solid. Returns the height of the text drawn.
  int DrawText(const std::string& text, TRect& rect, unsigned flags);
  // The same, drawn from what `kept` holds when it was made for this text,
  // font, flags and rectangle size, and remade into it otherwise.
  int DrawText(const std::string& text, TRect& rect, unsigned flags, TKeptText& kept);
  // Draws again the text that `kept` was last drawn with, for a caller that
  // knows its text has not changed since: the text is not compared. Remade
  // where the font, flags or rectangle size changed. False, drawing nothing,
  // while `kept` holds no text.
  bool RedrawText(TRect& rect, unsigned flags, TKeptText& kept);
  // The dotted frame that marks the control with the keyboard focus, on the
  // inside of `rect`.
  void DrawFocusRect(const TRect& rect);

  TCanvasDevice& Device() const { return FDevice; }
  // Moves the origin by (dx, dy) and narrows the clip to `clip` (in the new
  // co-ordinates) for the life of the returned guard.
  class TOriginGuard {
   public:
    TOriginGuard(TCanvas& canvas, int dx, int dy, int clipWidth, int clipHeight);
    ~TOriginGuard();
    TOriginGuard(const TOriginGuard&) = delete;
    TOriginGuard& operator=(const TOriginGuard&) = delete;

   private:
    TCanvas& FCanvas;
  };

 private:
  // Lays `text` out into `kept` for this font, flags and rectangle.
  void Keep(const std::string& text, const TRect& rect, unsigned flags, TKeptText::TData& kept);
  // Draws what `kept` holds, laid out for this font, flags and rectangle.
  int DrawKept(TRect& rect, unsigned flags, const TKeptText::TData& kept);
  // Draws nothing of `kept`, laid out for this font, flags and rectangle,
  // where nothing of the rectangle can be seen.
  int DrawUnseen(TRect& rect, unsigned flags, const TKeptText::TData& kept);

  TCanvasDevice& FDevice;
  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TBrush> FBrush;
};

}  // namespace vcl
