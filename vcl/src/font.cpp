// TFont: the description of a typeface that canvases and controls share.

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "vcl/graphics.h"
#include "vcl/limits.h"
#include "vcl/typinfo.h"

namespace vcl {

namespace {

// a * b / c rounded half away from zero, the way the platform's MulDiv
// rounds; -1 when c is 0 or the result does not fit.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  // The product is formed in 64 bits, so no int product can overflow before the division.
  std::int64_t p = static_cast<std::int64_t>(a) * b;
  std::int64_t d = c;
  // A negative divisor is folded into the numerator so that d is positive for the rounding step.
  if (d < 0) {
    p = -p;
    d = -d;
  }
  // Adding or subtracting half the divisor before truncating rounds halves away from zero: 3 * 1 /
  // 2 gives (3 + 1) / 2 = 2, and -1152 / 96 with -12.5 exact gives (-1152 - 48) / 96 = -12.
  const std::int64_t q = p >= 0 ? (p + d / 2) / d : (p - d / 2) / d;
  if (q > INT32_MAX || q < INT32_MIN) return -1;
  return static_cast<int>(q);
}

}  // namespace

const TEnumTypeInfo& FontStyleTypeInfo() {
  static const TEnumTypeInfo info{"TFontStyle",
                                  {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}};
  return info;
}

const TEnumTypeInfo& FontPitchTypeInfo() {
  static const TEnumTypeInfo info{"TFontPitch", {"fpDefault", "fpVariable", "fpFixed"}};
  return info;
}

// Height is published and limited to ±MaxFontHeight; Size is not published and is derived from
// Height.
const TClassInfo& TFont::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TFont>("TFont", &TPersistent::StaticClassInfo())
          .Integer("Charset", &TFont::Charset, &TFont::setCharset, DefaultCharset)
          .Color("Color", &TFont::Color, &TFont::setColor, DefaultColor)
          .Integer("Height", &TFont::Height, &TFont::setHeight)
          .InRange(-MaxFontHeight, MaxFontHeight)
          .String("Name", &TFont::Name, &TFont::setName)
          .Set<TFontStyles>("Style", "TFontStyles", FontStyleTypeInfo(), &TFont::Style,
                            &TFont::setStyle, TFontStyles{})
          .Enum<TFontPitch>("Pitch", FontPitchTypeInfo(), &TFont::Pitch, &TFont::setPitch,
                            fpDefault)
          .Build();
  return info;
}

TFont::TFont() = default;

void TFont::Changed() {
  // Runs only when a handler is set; every setter calls this only after a value has really
  // changed.
  if (OnChange) OnChange();
}

void TFont::setColor(TColor value) {
  if (FColor == value) return;
  FColor = value;
  Changed();
}

void TFont::setHeight(int value) {
  // Kept in range here too, so that negating or scaling it cannot overflow.
  value = std::clamp(value, -MaxFontHeight, MaxFontHeight);
  if (FHeight == value) return;
  FHeight = value;
  Changed();
}

int TFont::Size() const {
  // A negative Height gives a positive point size: Height -16 at 96 pixels per inch gives 12.
  return -MulDiv(FHeight, 72, PixelsPerInch);
}

void TFont::setSize(int value) {
  // Goes through setHeight, so the clamp and the unchanged-value check apply; size 9 at 96 pixels
  // per inch gives 864 / 72 with rounding, so Height becomes -12.
  setHeight(-MulDiv(value, PixelsPerInch, 72));
}

void TFont::setName(const std::string& value) {
  if (FName == value) return;
  FName = value;
  Changed();
}

void TFont::setStyle(TFontStyles value) {
  if (FStyle == value) return;
  FStyle = value;
  Changed();
}

void TFont::setCharset(int value) {
  if (FCharset == value) return;
  FCharset = value;
  Changed();
}

void TFont::setPitch(TFontPitch value) {
  if (FPitch == value) return;
  FPitch = value;
  Changed();
}

bool TFont::Equals(const TFont& other) const {
  // Compares the six typeface fields only; the OnChange handler is not part of equality.
  return FColor == other.FColor && FHeight == other.FHeight && FName == other.FName &&
         FStyle == other.FStyle && FCharset == other.FCharset && FPitch == other.FPitch;
}

// A TFont source is copied field by field; any other source is handed to TPersistent::Assign.
void TFont::Assign(const TPersistent* source) {
  if (const auto* other = dynamic_cast<const TFont*>(source)) {
    AssignFont(*other);
    return;
  }
  TPersistent::Assign(source);
}

void TFont::AssignFont(const TFont& other) {
  // All six fields are copied under a single Changed call, and none is made when the fonts are
  // already equal.
  if (Equals(other)) return;
  FColor = other.FColor;
  FHeight = other.FHeight;
  FName = other.FName;
  FStyle = other.FStyle;
  FCharset = other.FCharset;
  FPitch = other.FPitch;
  Changed();
}

}  // namespace vcl
