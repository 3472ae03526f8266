/*
 * These tests cover the graphics unit. They check the tables that map colours and cursors to their
 * identifiers, the way system colours resolve to RGB, and font height and size conversion along
 * with change notification and published type information. They also check loading and saving BMP
 * files and parsing cursor files. Put16 and Put32 write little-endian fields into byte buffers.
 * MakeBmp and MakeCursor use them to build files field by field, so each malformed case can change
 * a single field of a known-good file and expect a refusal that leaves the existing picture in
 * place.
 */
#include "vcl/graphics.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "vcl/typinfo.h"

namespace vcl {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low 16 bits of v low byte first. The buffer must already hold at+2 bytes, because
// indexing does not grow it.
void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
// Writes v as four bytes, low byte first, so 0x11223344 is stored as 44 33 22 11. The buffer must
// already hold at+4 bytes.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// ---------------------------------------------------------------- colours

TEST(Colors, EveryIdentRoundTripsAndReadsCaseBlind) {
  const TColor all[] = {
      clBlack,         clMaroon,
      clGreen,         clOlive,
      clNavy,          clPurple,
      clTeal,          clGray,
      clSilver,        clRed,
      clLime,          clYellow,
      clBlue,          clFuchsia,
      clAqua,          clWhite,
      clNone,          clDefault,
      clScrollBar,     clBackground,
      clActiveCaption, clInactiveCaption,
      clMenu,          clWindow,
      clWindowFrame,   clMenuText,
      clWindowText,    clCaptionText,
      clActiveBorder,  clInactiveBorder,
      clAppWorkSpace,  clHighlight,
      clHighlightText, clBtnFace,
      clBtnShadow,     clGrayText,
      clBtnText,       clInactiveCaptionText,
      clBtnHighlight,  clInfoText,
      clInfoBk,
  };
  for (TColor c : all) {
    const auto ident = ColorToIdent(c);
    // ASSERT stops this test here, because dereferencing an empty ident below would not be valid.
    ASSERT_TRUE(ident) << std::hex << c;
    EXPECT_EQ(ident->substr(0, 2), "cl");
    EXPECT_EQ(IdentToColor(*ident), c) << *ident;
    std::string upper = *ident;
    // The cast to unsigned char keeps std::toupper away from negative char values, which it does
    // not accept.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(IdentToColor(upper), c) << upper;
  }
  EXPECT_EQ(ColorToIdent(clRed), "clRed");
  EXPECT_EQ(ColorToIdent(clWindowText), "clWindowText");
  EXPECT_EQ(IdentToColor("clwindow"), clWindow);
  EXPECT_FALSE(IdentToColor("clNoSuchColour"));
  // A name without the cl prefix is not found, and an RGB value that is not in the table has no
  // identifier.
  EXPECT_FALSE(IdentToColor("Red"));
  EXPECT_FALSE(IdentToColor(""));
  EXPECT_FALSE(ColorToIdent(0x123456));
}

TEST(Colors, ColorToRGBResolvesSystemColours) {
  struct {
    TColor In;
    TColor Out;
  } cases[] = {
      {clWindow, 0xFFFFFF},   {clWindowText, 0x000000}, {clBtnFace, 0xF0F0F0},
      {clBtnText, 0x000000},  {clHighlight, 0xD77800},  {clHighlightText, 0xFFFFFF},
      {clGrayText, 0x6D6D6D}, {clInfoBk, 0xE1FFFF},     {clRed, clRed},
      {0x123456, 0x123456},   {clNone, clNone},
  };
  for (const auto& c : cases) EXPECT_EQ(ColorToRGB(c.In), c.Out) << std::hex << c.In;
  // Every resolved system colour is a plain RGB value.
  for (int i = 0; i <= 24; ++i) {
    const TColor rgb = ColorToRGB(clSystemColor | i);
    EXPECT_EQ(rgb & ~0xFFFFFF, 0) << i;
  }
}

TEST(Cursors, IdentsRoundTrip) {
  // Walks every cursor value from crSizeAll up to crDefault. Each value except -5 must map to a
  // name and back.
  for (TCursor c = crSizeAll; c <= crDefault; ++c) {
    if (c == -5) {
      EXPECT_FALSE(CursorToIdent(c));  // the framework has no constant for it
      continue;
    }
    const auto ident = CursorToIdent(c);
    ASSERT_TRUE(ident) << c;
    EXPECT_EQ(IdentToCursor(*ident), c) << *ident;
  }
  EXPECT_EQ(CursorToIdent(crHandPoint), "crHandPoint");
  EXPECT_EQ(IdentToCursor("CRHANDPOINT"), crHandPoint);
  EXPECT_FALSE(IdentToCursor("crFinger"));
  EXPECT_EQ(CursorToIdent(crSizeAll), "crSizeAll");
  EXPECT_FALSE(CursorToIdent(-23));
}

// ---------------------------------------------------------------- font

TEST(Font, SizeAndHeightFollowWindowsRounding) {
  struct {
    int Height;
    int Size;
  } heightToSize[] = {{-11, 8},  {-13, 10}, {-16, 12}, {-15, 11},
                      {-14, 11}, {-10, 8},  {-1, 1},   {0, 0}};
  for (const auto& c : heightToSize) {
    TFont font;
    font.setHeight(c.Height);
    EXPECT_EQ(font.Size(), c.Size) << c.Height;
  }
  struct {
    int Size;
    int Height;
  } sizeToHeight[] = {{8, -11}, {9, -12}, {10, -13}, {11, -15}, {12, -16}, {72, -96}, {0, 0}};
  for (const auto& c : sizeToHeight) {
    TFont font;
    font.setSize(c.Size);
    EXPECT_EQ(font.Height(), c.Height) << c.Size;
  }
}

TEST(Font, ChangeFiresOnlyOnRealChange) {
  TFont font;
  int changes = 0;
  font.OnChange = [&] { ++changes; };
  // Each setter is given the value the fresh font already holds, so none of these calls may fire
  // OnChange.
  const std::function<void(TFont&)> sameValue[] = {
      [](TFont& f) { f.setColor(TFont::DefaultColor); },
      [](TFont& f) { f.setHeight(TFont::DefaultHeight); },
      [](TFont& f) { f.setSize(8); },  // is the default height
      [](TFont& f) { f.setName(TFont::DefaultName); },
      [](TFont& f) { f.setStyle({}); },
      [](TFont& f) { f.setCharset(TFont::DefaultCharset); },
      [](TFont& f) { f.setPitch(fpDefault); },
  };
  for (const auto& set : sameValue) set(font);
  EXPECT_EQ(changes, 0);

  // The setters run in order on the same font, so each one changes something. setSize(8) counts as
  // a change here because setHeight(-20) ran just before it.
  const std::function<void(TFont&)> newValue[] = {
      [](TFont& f) { f.setColor(clRed); },
      [](TFont& f) { f.setHeight(-20); },
      [](TFont& f) { f.setSize(8); },
      [](TFont& f) { f.setName("Arial"); },
      [](TFont& f) {
        f.setStyle({fsBold, fsUnderline});
      },
      [](TFont& f) { f.setCharset(0); },
      [](TFont& f) { f.setPitch(fpFixed); },
  };
  for (const auto& set : newValue) {
    const int before = changes;
    set(font);
    EXPECT_EQ(changes, before + 1);
  }

  TFont copy;
  int copyChanges = 0;
  copy.OnChange = [&] { ++copyChanges; };
  // The first Assign changes every differing value but fires OnChange only once. The second Assign
  // copies equal values and fires nothing.
  copy.Assign(&font);
  EXPECT_TRUE(copy.Equals(font));
  EXPECT_EQ(copyChanges, 1);
  copy.Assign(&font);
  EXPECT_EQ(copyChanges, 1);
}

TEST(Font, PublishedPropertiesInOrderWithDefaults) {
  const TClassInfo& info = TFont::StaticClassInfo();
  EXPECT_EQ(info.Name(), "TFont");
  ASSERT_NE(info.Parent(), nullptr);
  EXPECT_EQ(info.Parent()->Name(), "TPersistent");

  const auto& props = info.OwnProperties();
  std::vector<std::string> names;
  for (const TPropInfo& p : props) names.push_back(p.Name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"Charset", "Color", "Height", "Name", "Style", "Pitch"}));

  // The lowercase lookup shows that FindProperty matches names without regard to case.
  const TPropInfo* style = info.FindProperty("style");
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->Kind, TTypeKind::tkSet);
  EXPECT_EQ(style->TypeName, "TFontStyles");
  EXPECT_EQ(style->EnumType, &FontStyleTypeInfo());
  EXPECT_EQ(style->Default, 0);
  EXPECT_EQ(info.FindProperty("Charset")->Default, TFont::DefaultCharset);
  EXPECT_EQ(info.FindProperty("Color")->Default, TFont::DefaultColor);
  EXPECT_EQ(info.FindProperty("Color")->Kind, TTypeKind::tkColor);
  EXPECT_FALSE(info.FindProperty("Height")->Default.has_value());
  EXPECT_EQ(info.FindProperty("Pitch")->Default, fpDefault);
  EXPECT_EQ(info.FindProperty("Name")->Kind, TTypeKind::tkString);

  // Writes through the type information reach the setters.
  TFont font;
  int changes = 0;
  font.OnChange = [&] { ++changes; };
  // A write through the type information passes the set as bits to setStyle, which fires OnChange
  // exactly once.
  style->SetOrd(font, TFontStyles{fsItalic, fsStrikeOut}.ToBits());
  EXPECT_EQ(font.Style(), (TFontStyles{fsItalic, fsStrikeOut}));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(FontStyleTypeInfo().Identifiers,
            (std::vector<std::string>{"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}));
  EXPECT_EQ(FontPitchTypeInfo().Identifiers,
            (std::vector<std::string>{"fpDefault", "fpVariable", "fpFixed"}));
}

// ---------------------------------------------------------------- bitmap

// A BMP file built field by field, so tests can also spoil single fields.
struct TBmpSpec {
  int Width = 0;
  // A negative height makes the rows run top-down, and the file's row order follows the sign.
  int Height = 0;  // negative: top-down
  int BitCount = 24;
  std::uint32_t Compression = 0;
  std::vector<std::uint32_t> Palette;  // $00RRGGBB as stored (B, G, R, 0)
  // When present, the masks are written before the palette, directly after the 40-byte info
  // header.
  std::vector<std::uint32_t> Masks;    // BI_BITFIELDS after the header
  // Each row is given without padding. MakeBmp pads it to a 4-byte stride with zeros.
  std::vector<Bytes> Rows;             // file order, unpadded
};

Bytes MakeBmp(const TBmpSpec& s) {
  // The row length in bits is rounded up to a multiple of 32. For example, width 10 at 1 bit gives
  // 4 bytes, and width 3 at 24 bits gives 9 bytes padded to 12.
  const std::size_t stride = ((static_cast<std::size_t>(s.Width) * s.BitCount + 31) / 32) * 4;
  const std::size_t tableBytes = s.Palette.size() * 4 + s.Masks.size() * 4;
  const std::size_t offBits = 14 + 40 + tableBytes;
  // The buffer size comes from the number of Rows, not from Height, so a spec may hold fewer or
  // more rows than its header declares.
  Bytes b(offBits + stride * s.Rows.size(), 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<std::uint32_t>(b.size()));
  Put32(b, 10, static_cast<std::uint32_t>(offBits));
  Put32(b, 14, 40);
  Put32(b, 18, static_cast<std::uint32_t>(s.Width));
  Put32(b, 22, static_cast<std::uint32_t>(s.Height));
  Put16(b, 26, 1);
  Put16(b, 28, static_cast<std::uint32_t>(s.BitCount));
  Put32(b, 30, s.Compression);
  // The colours-used field is set to the palette length, so a reader knows how many entries
  // follow.
  Put32(b, 46, static_cast<std::uint32_t>(s.Palette.size()));
  std::size_t at = 54;
  // The masks and then the palette are written back to back from offset 54, so the pixel offset
  // sits right after the tables.
  for (const auto& table : {s.Masks, s.Palette}) {
    for (std::uint32_t v : table) {
      Put32(b, at, v);
      at += 4;
    }
  }
  for (std::size_t r = 0; r < s.Rows.size(); ++r)
    std::copy(s.Rows[r].begin(), s.Rows[r].end(),
              b.begin() + static_cast<std::ptrdiff_t>(offBits + r * stride));
  return b;
}

// Collects pixels row by row from the top, matching the top-down order of the expected lists.
std::vector<TColor> PixelsOf(const TBitmap& bmp) {
  std::vector<TColor> out;
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = 0; x < bmp.Width(); ++x) out.push_back(bmp.Pixel(x, y));
  return out;
}

// Fills a w by h bitmap with colours computed from each pixel's coordinates, so a swapped row or
// column shows up in comparisons.
void Paint(TBitmap& bmp, int w, int h) {
  bmp.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      bmp.setPixel(x, y, static_cast<TColor>((x * 40) | ((y * 50) << 8) | (((x + y) * 13) << 16)));
}

TEST(Bitmap, SaveLoadRoundTripsOddSizes) {
  for (auto [w, h] : {std::pair{1, 1}, {3, 2}, {5, 7}, {16, 3}}) {
    TBitmap src;
    Paint(src, w, h);
    const Bytes bmp = src.SaveToBmp();
    // 24-bit rows are padded to 4 bytes. For example, width 5 needs 15 bytes and is stored as 16,
    // so a 5 by 7 file is 54 + 16*7 = 166 bytes with no palette.
    const std::size_t stride = (static_cast<std::size_t>(w) * 3 + 3) / 4 * 4;
    EXPECT_EQ(bmp.size(), 54 + stride * static_cast<std::size_t>(h));
    TBitmap dst;
    dst.LoadFromBmp(bmp);
    EXPECT_EQ(dst.Width(), w);
    EXPECT_EQ(dst.Height(), h);
    EXPECT_EQ(PixelsOf(dst), PixelsOf(src)) << w << "x" << h;
  }
}

TEST(Bitmap, SavedFileIsBottomUpBgr) {
  TBitmap bmp;
  bmp.SetSize(1, 2);
  bmp.setPixel(0, 0, clRed);   // top
  bmp.setPixel(0, 1, clBlue);  // bottom
  const Bytes file = bmp.SaveToBmp();
  // Offset 28 holds the bit count, and the writer always saves 24 bits per pixel here.
  EXPECT_EQ(file[28], 24);
  // First stored row is the bottom one: blue = B 0xFF, G 0, R 0.
  EXPECT_EQ((Bytes{file[54], file[55], file[56]}), (Bytes{0xFF, 0, 0}));
  // The second stored row starts at 58, because the 3-byte row of a 1-pixel-wide image is padded
  // to 4.
  EXPECT_EQ((Bytes{file[58], file[59], file[60]}), (Bytes{0, 0, 0xFF}));
}

// In the 1-bit case, the file's first row is the bottom one because Height is positive. Its bits 7
// of byte 0 and 6 of byte 1 light pixels 0 and 9, which are entries 10 and 19 of the top-down
// list.
TEST(Bitmap, ReadsHandMadeFiles) {
  struct {
    const char* Name;
    TBmpSpec Spec;
    std::vector<TColor> Expected;  // top-down
  } cases[] = {
      {"1 bit bottom-up",
       {10,
        2,
        1,
        0,
        {0x000000, 0x00FF00},
        {},
        {{0b10000000, 0b01000000}, {0b01000000, 0b10000000}}},
       {clBlack, clLime,  clBlack, clBlack, clBlack, clBlack, clBlack, clBlack, clLime,  clBlack,
        clLime,  clBlack, clBlack, clBlack, clBlack, clBlack, clBlack, clBlack, clBlack, clLime}},
      {"4 bit top-down",
       {3, -2, 4, 0, {0x000000, 0xFF0000, 0x0000FF}, {}, {{0x12, 0x00}, {0x21, 0x10}}},
       {clRed, clBlue, clBlack, clBlue, clRed, clRed}},
      {"8 bit bottom-up, index past the palette is black",
       {2, 2, 8, 0, {0xFFFFFF, 0x808080}, {}, {{1, 0}, {0, 7}}},
       {clWhite, clBlack, clGray, clWhite}},
      {"24 bit top-down",
       {2, -1, 24, 0, {}, {}, {{0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00}}},
       {clRed, clBlue}},
      {"32 bit BI_RGB ignores the fourth byte",
       {2, 1, 32, 0, {}, {}, {{0x00, 0xFF, 0x00, 0x7F, 0x10, 0x20, 0x30, 0xFF}}},
       {clLime, 0x102030}},
      {"32 bit BI_BITFIELDS, masks in RGBA order",
       {1, 1, 32, 3, {}, {0xFF000000, 0x00FF0000, 0x0000FF00}, {{0x00, 0x33, 0x22, 0x11}}},
       {0x332211}},
  };
  for (const auto& c : cases) {
    TBitmap bmp;
    bmp.LoadFromBmp(MakeBmp(c.Spec));
    EXPECT_EQ(bmp.Width(), c.Spec.Width) << c.Name;
    // A top-down file has a negative height field, but the loaded bitmap reports the absolute
    // value.
    EXPECT_EQ(bmp.Height(), std::abs(c.Spec.Height)) << c.Name;
    EXPECT_EQ(PixelsOf(bmp), c.Expected) << c.Name;
  }
}

TEST(Bitmap, MalformedFilesRaiseAndKeepThePicture) {
  // The good file is 2 by 2 at 24 bits, with 8-byte rows, 70 bytes in all. Each case alters one
  // field, so that field alone causes the refusal.
  const Bytes good = MakeBmp({2, 2, 24, 0, {}, {}, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}});
  auto spoil = [&](std::function<void(Bytes&)> f) {
    Bytes b = good;
    f(b);
    return b;
  };
  struct {
    const char* Name;
    Bytes File;
  } cases[] = {
      {"empty", {}},
      {"only the file header", Bytes(good.begin(), good.begin() + 14)},
      {"not BM", spoil([](Bytes& b) { b[0] = 'X'; })},
      {"core header", spoil([](Bytes& b) { Put32(b, 14, 12); })},
      {"header larger than file", spoil([](Bytes& b) { Put32(b, 14, 4000); })},
      {"negative width", spoil([](Bytes& b) { Put32(b, 18, static_cast<std::uint32_t>(-2)); })},
      {"width too large", spoil([](Bytes& b) { Put32(b, 18, 40000); })},
      {"too many pixels", spoil([](Bytes& b) {
         Put32(b, 18, 30000);
         Put32(b, 22, 30000);
       })},
      {"height INT_MIN", spoil([](Bytes& b) { Put32(b, 22, 0x80000000u); })},
      {"two planes", spoil([](Bytes& b) { Put16(b, 26, 2); })},
      {"16 bit", spoil([](Bytes& b) { Put16(b, 28, 16); })},
      {"RLE8", spoil([](Bytes& b) { Put32(b, 30, 1); })},
      {"bitfields on 24 bit", spoil([](Bytes& b) { Put32(b, 30, 3); })},
      {"pixel data truncated", Bytes(good.begin(), good.end() - 1)},
      {"pixel offset past end", spoil([](Bytes& b) { Put32(b, 10, 0xFFFFFFF0u); })},
      {"pixel offset inside header", spoil([](Bytes& b) { Put32(b, 10, 20); })},
      {"height makes data too big", spoil([](Bytes& b) { Put32(b, 22, 3); })},
      {"palette larger than depth", MakeBmp({1, 1, 1, 0, {0, 0, 0}, {}, {{0}}})},
      {"palette past end", spoil([](Bytes& b) {
         Put16(b, 28, 8);
         Put32(b, 46, 256);
       })},
      {"bitfields masks missing", spoil([](Bytes& b) {
         Put16(b, 28, 32);
         Put32(b, 30, 3);
         b.resize(60);
       })},
      {"bitfields zero mask", MakeBmp({1, 1, 32, 3, {}, {0, 0xFF00, 0xFF}, {{0, 0, 0, 0}}})},
      {"bitfields split mask",
       MakeBmp({1, 1, 32, 3, {}, {0xF0F00000, 0xFF00, 0xFF}, {{0, 0, 0, 0}}})},
  };
  for (const auto& c : cases) {
    TBitmap bmp;
    // Each load starts from a 1 by 1 red picture, so the checks after a refused load prove the old
    // picture was kept.
    bmp.SetSize(1, 1);
    bmp.setPixel(0, 0, clRed);
    try {
      bmp.LoadFromBmp(c.File);
      ADD_FAILURE() << c.Name << ": no exception";
    } catch (const Exception& e) {
      // rfind with position 0 matches only at the start, so this checks that the message begins
      // with the prefix.
      EXPECT_EQ(e.Message().rfind("Invalid bitmap: ", 0), 0u) << c.Name << ": " << e.Message();
    }
    EXPECT_EQ(bmp.Width(), 1) << c.Name;
    EXPECT_EQ(bmp.Pixel(0, 0), clRed) << c.Name;
  }
}

TEST(Bitmap, TruncatedPrefixesNeverReadPastTheEnd) {
  TBitmap src;
  Paint(src, 3, 3);
  const Bytes file = src.SaveToBmp();
  // A 3 by 3 file is 54 + 3*12 = 90 bytes. Every shorter prefix, down to empty, must be refused.
  for (std::size_t n = 0; n < file.size(); ++n) {
    // Copied into a buffer of exactly n bytes, so a sanitizer sees overreads.
    const Bytes prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
    TBitmap dst;
    EXPECT_THROW(dst.LoadFromBmp(prefix), Exception) << n;
  }
}

TEST(Bitmap, PixelOutsideRaises) {
  TBitmap bmp;
  bmp.SetSize(2, 3);
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 3}}) {
    EXPECT_THROW((void)bmp.Pixel(x, y), Exception) << x << "," << y;
    EXPECT_THROW(bmp.setPixel(x, y, clRed), Exception) << x << "," << y;
  }
  TBitmap empty;
  EXPECT_THROW((void)empty.Pixel(0, 0), Exception);
}

TEST(Bitmap, SetSizeKeepsPixelsAndFillsWhite) {
  TBitmap bmp;
  Paint(bmp, 3, 2);
  const TColor corner = bmp.Pixel(2, 1);
  const TColor origin = bmp.Pixel(0, 0);
  bmp.SetSize(4, 3);
  EXPECT_EQ(bmp.Pixel(0, 0), origin);
  EXPECT_EQ(bmp.Pixel(2, 1), corner);
  EXPECT_EQ(bmp.Pixel(3, 0), clWhite);
  EXPECT_EQ(bmp.Pixel(0, 2), clWhite);
  // Setting the width to zero empties the bitmap, whatever its height was.
  bmp.setWidth(0);
  EXPECT_TRUE(bmp.Empty());
}

TEST(Bitmap, SetPixelStoresPlainRgb) {
  TBitmap bmp;
  bmp.SetSize(1, 1);
  bmp.setPixel(0, 0, clBtnFace);
  // A system colour is resolved through ColorToRGB before it is stored, so Pixel never returns the
  // system-colour value itself.
  EXPECT_EQ(bmp.Pixel(0, 0), ColorToRGB(clBtnFace));
}

TEST(Bitmap, AssignCopiesOrEmpties) {
  TBitmap src, dst;
  Paint(src, 2, 2);
  src.setTransparent(true);
  src.setTransparentColor(clLime);
  int changes = 0;
  dst.OnChange = [&] { ++changes; };
  dst.Assign(&src);
  EXPECT_EQ(PixelsOf(dst), PixelsOf(src));
  EXPECT_TRUE(dst.Transparent());
  EXPECT_EQ(dst.TransparentColor(), clLime);
  // Assign copies the pixels together with the transparency settings, and fires OnChange only once
  // for all of it.
  EXPECT_EQ(changes, 1);

  TBitmap empty;
  dst.Assign(&empty);
  EXPECT_TRUE(dst.Empty());
  dst.Assign(&src);
  // Assigning an empty bitmap or nullptr leaves dst with width 0.
  dst.Assign(nullptr);
  EXPECT_TRUE(dst.Empty());
  EXPECT_EQ(dst.Width(), 0);
}

TEST(Bitmap, DataPropertyRoundTrip) {
  TBitmap src;
  Paint(src, 4, 3);
  std::vector<TPersistent::TDefinedProperty> props;
  src.DefineProperties(props);
  ASSERT_EQ(props.size(), 1u);
  EXPECT_EQ(props[0].Name, "Data");
  EXPECT_TRUE(props[0].HasData());
  const Bytes block = props[0].Write();
  const Bytes bmp = src.SaveToBmp();
  // The block is the BMP file preceded by its length as 4 little-endian bytes.
  ASSERT_EQ(block.size(), bmp.size() + 4);
  EXPECT_EQ(block[0] | (block[1] << 8) | (block[2] << 16) | (block[3] << 24),
            static_cast<int>(bmp.size()));
  EXPECT_EQ(Bytes(block.begin() + 4, block.end()), bmp);

  TBitmap dst;
  std::vector<TPersistent::TDefinedProperty> dstProps;
  dst.DefineProperties(dstProps);
  EXPECT_FALSE(dstProps[0].HasData());
  dstProps[0].Read(block);
  EXPECT_EQ(PixelsOf(dst), PixelsOf(src));
  EXPECT_TRUE(dstProps[0].HasData());

  TBitmap bare;
  std::vector<TPersistent::TDefinedProperty> bareProps;
  bare.DefineProperties(bareProps);
  bareProps[0].Read(bmp);  // a bare BMP file is accepted as well
  EXPECT_EQ(PixelsOf(bare), PixelsOf(src));

  EXPECT_THROW(bareProps[0].Read(Bytes{1, 2, 3, 4, 5, 6}), Exception);
  // Garbage is refused with an exception, while an empty block empties the bitmap.
  bareProps[0].Read(Bytes{});
  EXPECT_TRUE(bare.Empty());
}

// ---------------------------------------------------------------- cursors

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // If the file cannot be opened, the iterators compare equal at once and the result is empty,
  // which the tests then catch with ASSERT_FALSE(file.empty()).
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string kHandPointPath = TEST_DATA_DIR "/../../urllabel/resources/handpoint.cur";

TEST(CursorFile, HandPointResourceParses) {
  const Bytes file = ReadFile(kHandPointPath);
  ASSERT_FALSE(file.empty()) << kHandPointPath;
  const HCURSOR cur = LoadCursorFromBytes(file.data(), file.size());
  ASSERT_TRUE(cur);
  EXPECT_EQ(cur->Width, 32);
  EXPECT_EQ(cur->Height, 32);
  EXPECT_EQ(cur->HotSpotX, 12);
  EXPECT_EQ(cur->HotSpotY, 5);
  // The hot spot at 12, 5 must be drawn, while all four corners are transparent.
  EXPECT_NE(cur->PixelAt(12, 5), TCursorImage::Pixel::Transparent);
  for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}})
    EXPECT_EQ(cur->PixelAt(x, y), TCursorImage::Pixel::Transparent) << x << "," << y;
  // The finger tip is the top of the drawing: nothing opaque above it.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 32; ++x)
      EXPECT_EQ(cur->PixelAt(x, y), TCursorImage::Pixel::Transparent) << x << "," << y;
  // The drawing must use both black and white pixels and no inverted pixels.
  int black = 0, white = 0, inverted = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const auto p = cur->PixelAt(x, y);
      black += p == TCursorImage::Pixel::Black;
      white += p == TCursorImage::Pixel::White;
      inverted += p == TCursorImage::Pixel::Inverted;
    }
  EXPECT_GT(black, 0);
  EXPECT_GT(white, 0);
  EXPECT_EQ(inverted, 0);
}

// A 2x2 cursor: the four AND/XOR combinations, rows given top-down.
Bytes MakeCursor(std::uint8_t andTop, std::uint8_t andBottom, std::uint8_t xorTop,
                 std::uint8_t xorBottom, bool invertedPalette = false) {
  // The layout is a 6-byte directory, a 16-byte entry, a 40-byte info header, two palette entries,
  // and XOR and AND masks of two 4-byte rows each, 86 bytes in all. The image starts at offset 22.
  Bytes b(6 + 16 + 40 + 8 + 16, 0);
  Put16(b, 2, 2);
  Put16(b, 4, 1);
  b[6] = 2;
  b[7] = 2;
  Put16(b, 10, 1);  // hot spot 1, 0
  Put32(b, 14, 40 + 8 + 16);
  Put32(b, 18, 22);
  Put32(b, 22, 40);
  Put32(b, 26, 2);
  // The info header's height is 4, twice the 2-pixel image, because it counts the XOR rows and the
  // AND rows together.
  Put32(b, 30, 4);
  Put16(b, 34, 1);
  Put16(b, 36, 1);
  const std::uint32_t black = 0, white = 0xFFFFFF;
  Put32(b, 62, invertedPalette ? white : black);
  Put32(b, 66, invertedPalette ? black : white);
  // Rows are stored bottom-up, XOR mask first, so the bottom row comes before the top row in each
  // mask.
  b[70] = xorBottom;  // bottom-up
  b[74] = xorTop;
  b[78] = andBottom;
  b[82] = andTop;
  return b;
}

TEST(CursorFile, PixelKinds) {
  using P = TCursorImage::Pixel;
  // top row: AND 1 1, XOR 0 1; bottom row: AND 0 0, XOR 0 1
  const Bytes file = MakeCursor(0xC0, 0x00, 0x40, 0x40);
  const HCURSOR cur = LoadCursorFromBytes(file.data(), file.size());
  ASSERT_TRUE(cur);
  EXPECT_EQ(cur->HotSpotX, 1);
  EXPECT_EQ(cur->HotSpotY, 0);
  // AND 1 with XOR 0 is transparent, and AND 1 with XOR 1 is inverted. With AND 0, the XOR bit
  // picks palette entry 0 or 1.
  EXPECT_EQ(cur->PixelAt(0, 0), P::Transparent);
  EXPECT_EQ(cur->PixelAt(1, 0), P::Inverted);
  EXPECT_EQ(cur->PixelAt(0, 1), P::Black);
  EXPECT_EQ(cur->PixelAt(1, 1), P::White);
  // Coordinates outside the image give Transparent rather than an error.
  EXPECT_EQ(cur->PixelAt(2, 0), P::Transparent);
  EXPECT_EQ(cur->PixelAt(-1, 0), P::Transparent);

  // A palette listing white first draws the opaque pixels the other way round.
  const Bytes swapped = MakeCursor(0xC0, 0x00, 0x40, 0x40, true);
  const HCURSOR cur2 = LoadCursorFromBytes(swapped.data(), swapped.size());
  ASSERT_TRUE(cur2);
  EXPECT_EQ(cur2->PixelAt(0, 1), P::White);
  EXPECT_EQ(cur2->PixelAt(1, 1), P::Black);
  EXPECT_EQ(cur2->PixelAt(1, 0), P::Inverted);
}

TEST(CursorFile, MalformedInputsGiveNull) {
  const Bytes good = MakeCursor(0, 0, 0, 0);
  ASSERT_TRUE(LoadCursorFromBytes(good.data(), good.size()));
  auto spoil = [&](std::function<void(Bytes&)> f) {
    Bytes b = good;
    f(b);
    return b;
  };
  struct {
    const char* Name;
    Bytes File;
  } cases[] = {
      {"icon, not cursor", spoil([](Bytes& b) { Put16(b, 2, 1); })},
      {"reserved set", spoil([](Bytes& b) { Put16(b, 0, 1); })},
      {"no entries", spoil([](Bytes& b) { Put16(b, 4, 0); })},
      {"entry count past end", spoil([](Bytes& b) { Put16(b, 4, 9); })},
      {"image offset past end", spoil([](Bytes& b) { Put32(b, 18, 5000); })},
      {"image offset wraps", spoil([](Bytes& b) { Put32(b, 18, 0xFFFFFFF0u); })},
      {"odd doubled height", spoil([](Bytes& b) { Put32(b, 30, 3); })},
      {"zero width", spoil([](Bytes& b) { Put32(b, 26, 0); })},
      {"huge width", spoil([](Bytes& b) { Put32(b, 26, 100000); })},
      {"masks past end", spoil([](Bytes& b) { Put32(b, 30, 8); })},
      {"4 bits a pixel", spoil([](Bytes& b) { Put16(b, 36, 4); })},
      {"compressed", spoil([](Bytes& b) { Put32(b, 38, 1); })},
      {"header size small", spoil([](Bytes& b) { Put32(b, 22, 12); })},
      {"header size past end", spoil([](Bytes& b) { Put32(b, 22, 400); })},
      {"palette of 200 colours", spoil([](Bytes& b) { Put32(b, 54, 200); })},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LoadCursorFromBytes(c.File.data(), c.File.size()), nullptr) << c.Name;
  // A null pointer with size zero gives a null cursor.
  EXPECT_EQ(LoadCursorFromBytes(nullptr, 0), nullptr);
}

TEST(CursorFile, EveryTruncationOfTheHandGivesNull) {
  const Bytes file = ReadFile(kHandPointPath);
  ASSERT_FALSE(file.empty());
  // Every prefix shorter than the real cursor file must give null, so no truncation can parse.
  for (std::size_t n = 0; n < file.size(); ++n) {
    const Bytes prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_EQ(LoadCursorFromBytes(prefix.data(), prefix.size()), nullptr) << n;
  }
}

}  // namespace
}  // namespace vcl
