// TBitmap: a picture of 32-bit pixels and its BMP codec.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bytes.h"
#include "vcl/graphics.h"
#include "vcl/limits.h"
#include "vcl/typinfo.h"

namespace vcl {

namespace {

using detail::I32;
using detail::U16;
using detail::U32;

// Largest width or height accepted, both by CheckSize when loading and by SetSize.
constexpr std::int64_t kMaxSide = 32768;
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
// The BMP compression codes BI_RGB and BI_BITFIELDS.
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;

[[noreturn]] void Invalid(const std::string& why) {
  throw Exception("Invalid bitmap: " + why);
}

// Little-endian writers into a buffer already sized by the caller.
void Put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  out[at] = static_cast<std::uint8_t>(v);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// TColor keeps red in the low byte, green in bits 8-15 and blue in bits 16-23.
TColor Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<TColor>(r | (g << 8) | (b << 16));
}

void CheckSize(std::int64_t width, std::int64_t height) {
  if (width < 0 || height < 0) Invalid("negative size");
  // The product is taken in 64 bits, so two maximal sides cannot overflow before being compared.
  if (width > kMaxSide || height > kMaxSide || width * height > MaxPicturePixels)
    Invalid("dimensions too large (" + std::to_string(width) + "x" + std::to_string(height) +
            "; the limit is " + std::to_string(MaxPicturePixels) + " pixels)");
}

// One colour channel of a BI_BITFIELDS pixel: a contiguous run of mask bits.
struct TChannel {
  std::uint32_t Mask = 0;
  int Shift = 0;
  int Bits = 0;

  // Shift is the lowest set bit and Bits the length of the run from there; the mask shifted down
  // must equal exactly that many ones. 0xF800 gives Shift 11, Bits 5; 0xF0F0 gives Shift 4, Bits 4
  // but shifts to 0xF0F, so it is rejected.
  static TChannel From(std::uint32_t mask) {
    TChannel c;
    c.Mask = mask;
    if (mask == 0) Invalid("empty colour mask");
    while (((mask >> c.Shift) & 1u) == 0) ++c.Shift;
    while (c.Shift + c.Bits < 32 && ((mask >> (c.Shift + c.Bits)) & 1u) != 0) ++c.Bits;
    // A full 32-bit run is compared to the mask itself, because 1u << 32 is undefined.
    if ((mask >> c.Shift) != ((c.Bits == 32) ? mask : ((1u << c.Bits) - 1u)))
      Invalid("colour mask is not contiguous");
    return c;
  }
  // Channels of 8 bits or more keep their top 8 bits; narrower ones scale to 0..255 with rounding,
  // so a 5-bit 31 reads 255 and 16 reads 132.
  std::uint8_t Read(std::uint32_t pixel) const {
    const std::uint32_t v = (pixel & Mask) >> Shift;
    if (Bits >= 8) return static_cast<std::uint8_t>(v >> (Bits - 8));
    const std::uint32_t max = (1u << Bits) - 1u;
    return static_cast<std::uint8_t>((v * 255u + max / 2) / max);
  }
};

}  // namespace

const TClassInfo& TBitmap::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TBitmap>("TBitmap", &TPersistent::StaticClassInfo()).Build();
  return info;
}

std::uint64_t TBitmap::NextGeneration() noexcept {
  // Numbered across every picture of the process, on the platform's thread.
  static std::uint64_t last = 0;
  return ++last;
}

// The painted cache and its painter are dropped before OnChange runs, so a handler that repaints
// never sees stale output.
void TBitmap::Changed() {
  FGeneration = NextGeneration();
  FPainted.reset();
  FPaintedBy = nullptr;
  if (OnChange) OnChange();
}

void TBitmap::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // Negative sizes are clamped to zero first; an unchanged size returns without firing Changed.
  if (width == FWidth && height == FHeight) return;
  if (static_cast<std::int64_t>(width) > kMaxSide || static_cast<std::int64_t>(height) > kMaxSide ||
      static_cast<std::int64_t>(width) * height > MaxPicturePixels)
    throw Exception("Bitmap size too large (" + std::to_string(width) + "x" +
                    std::to_string(height) + "; the limit is " + std::to_string(MaxPicturePixels) +
                    " pixels)");
  std::vector<TColor> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                             clWhite);
  // The overlap keeps its pixels in the top-left corner and new area is white; 4x4 resized to 6x2
  // keeps a 4x2 block.
  const int keepW = std::min(width, FWidth);
  const int keepH = std::min(height, FHeight);
  if (!FPixels.empty())
    for (int y = 0; y < keepH; ++y)
      std::copy_n(FPixels.begin() + static_cast<std::ptrdiff_t>(y) * FWidth, keepW,
                  pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
  FWidth = width;
  FHeight = height;
  FPixels = std::move(pixels);
  Changed();
}

TColor TBitmap::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight)
    throw Exception("Bitmap pixel out of range (" + std::to_string(x) + ", " + std::to_string(y) +
                    ")");
  return FPixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(FWidth) +
                 static_cast<std::size_t>(x)];
}

void TBitmap::setPixel(int x, int y, TColor color) {
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight)
    throw Exception("Bitmap pixel out of range (" + std::to_string(x) + ", " + std::to_string(y) +
                    ")");
  // The picture holds plain RGB; a system colour is resolved on the way in.
  const TColor rgb = ColorToRGB(color) & 0x00FFFFFF;
  TColor& slot = FPixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(FWidth) +
                         static_cast<std::size_t>(x)];
  // Writing the colour already there fires no change.
  if (slot == rgb) return;
  slot = rgb;
  Changed();
}

void TBitmap::Assign(const TPersistent* source) {
  const auto* other = dynamic_cast<const TBitmap*>(source);
  // A null source or an empty bitmap clears this one; an already empty bitmap stays silent.
  if (source == nullptr || (other != nullptr && other->Empty())) {
    if (FWidth == 0 && FHeight == 0) return;
    FWidth = 0;
    FHeight = 0;
    FPixels.clear();
    Changed();
    return;
  }
  if (other == nullptr) {
    // Non-bitmap sources go to the base class.
    TPersistent::Assign(source);
    return;
  }
  if (other == this) return;
  FWidth = other->FWidth;
  FHeight = other->FHeight;
  FPixels = other->FPixels;
  // Transparency settings are copied along with the pixels.
  FTransparent = other->FTransparent;
  FTransparentColor = other->FTransparentColor;
  Changed();
}

std::vector<std::uint8_t> TBitmap::SaveToBmp() const {
  const std::size_t w = Empty() ? 0 : static_cast<std::size_t>(FWidth);
  const std::size_t h = Empty() ? 0 : static_cast<std::size_t>(FHeight);
  // Rows are padded to four bytes; width 5 needs 15 bytes and takes a stride of 16. An empty
  // picture saves as a 54-byte header with size 0 by 0.
  const std::size_t stride = (w * 3 + 3) & ~std::size_t{3};
  const std::size_t imageSize = stride * h;
  const std::size_t offBits = kFileHeaderSize + kInfoHeaderSize;
  std::vector<std::uint8_t> out(offBits + imageSize, 0);

  out[0] = 'B';
  out[1] = 'M';
  Put32(out, 2, static_cast<std::uint32_t>(out.size()));
  Put32(out, 10, static_cast<std::uint32_t>(offBits));
  Put32(out, 14, kInfoHeaderSize);
  Put32(out, 18, static_cast<std::uint32_t>(w));
  Put32(out, 22, static_cast<std::uint32_t>(h));  // positive: rows bottom-up
  Put16(out, 26, 1);
  Put16(out, 28, 24);
  Put32(out, 30, kBiRgb);
  Put32(out, 34, static_cast<std::uint32_t>(imageSize));
  Put32(out, 38, 3780);  // 96 dots per inch
  Put32(out, 42, 3780);

  for (std::size_t y = 0; y < h; ++y) {
    // Picture row y goes to file row h-1-y because the file stores rows bottom-up.
    std::uint8_t* row = out.data() + offBits + (h - 1 - y) * stride;
    for (std::size_t x = 0; x < w; ++x) {
      const auto c = static_cast<std::uint32_t>(FPixels[y * w + x]);
      row[x * 3] = static_cast<std::uint8_t>(c >> 16);     // blue
      row[x * 3 + 1] = static_cast<std::uint8_t>(c >> 8);  // green
      row[x * 3 + 2] = static_cast<std::uint8_t>(c);       // red
    }
  }
  return out;
}

void TBitmap::LoadFromBmp(const std::uint8_t* data, std::size_t size) {
  // Eighteen bytes are needed to read the header size; every check throws before any member
  // changes, so a bad file leaves the bitmap as it was.
  if (data == nullptr || size < kFileHeaderSize + 4) Invalid("file too short");
  if (data[0] != 'B' || data[1] != 'M') Invalid("not a BMP file");
  const std::uint32_t offBits = U32(data + 10);
  const std::uint32_t headerSize = U32(data + 14);
  if (headerSize < kInfoHeaderSize)
    Invalid("unsupported header size " + std::to_string(headerSize));
  // With the header size within the file, the fields read below, up to offset 36 of the header,
  // are in range.
  if (headerSize > size - kFileHeaderSize) Invalid("truncated header");

  const std::uint8_t* bih = data + kFileHeaderSize;
  const std::int64_t width = I32(bih + 4);
  const std::int64_t rawHeight = I32(bih + 8);
  const std::uint16_t planes = U16(bih + 12);
  const std::uint16_t bitCount = U16(bih + 14);
  const std::uint32_t compression = U32(bih + 16);
  const std::uint32_t colorsUsed = U32(bih + 32);

  // A negative height marks rows stored top-down.
  const bool topDown = rawHeight < 0;
  const std::int64_t height = topDown ? -rawHeight : rawHeight;
  CheckSize(width, height);
  if (planes != 1) Invalid("plane count " + std::to_string(planes));
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
    Invalid("unsupported bit depth " + std::to_string(bitCount));
  // Masks are accepted only with 32-bit pixels; every other depth must be uncompressed.
  if (compression != kBiRgb && !(compression == kBiBitfields && bitCount == 32))
    Invalid("unsupported compression " + std::to_string(compression));

  // Colour masks of a BI_BITFIELDS file sit in the larger headers, or right
  // after a plain 40-byte one.
  std::size_t tableOffset = kFileHeaderSize + headerSize;
  TChannel red, green, blue;
  if (compression == kBiBitfields) {
    // The masks always sit at offset 54: inside a larger header, or as 12 extra bytes after a
    // 40-byte one, which then pushes the palette start along.
    std::size_t masksAt = kFileHeaderSize + kInfoHeaderSize;
    if (headerSize == kInfoHeaderSize) {
      if (size - tableOffset < 12) Invalid("truncated colour masks");
      tableOffset += 12;
    } else if (headerSize < kInfoHeaderSize + 12) {
      Invalid("truncated colour masks");
    }
    // The masks are read as red, green, blue; without masks the channels stay unused.
    red = TChannel::From(U32(data + masksAt));
    green = TChannel::From(U32(data + masksAt + 4));
    blue = TChannel::From(U32(data + masksAt + 8));
  }

  std::vector<TColor> palette;
  if (bitCount <= 8) {
    const std::uint32_t maxColors = 1u << bitCount;
    // A count of zero means the full 2^bitCount entries; each entry is 4 bytes of blue, green, red
    // and a spare.
    const std::uint32_t count = colorsUsed == 0 ? maxColors : colorsUsed;
    if (count > maxColors) Invalid("palette of " + std::to_string(count) + " colours");
    if (static_cast<std::uint64_t>(count) * 4 > size - tableOffset) Invalid("truncated palette");
    palette.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t* q = data + tableOffset + i * 4;
      palette.push_back(Rgb(q[2], q[1], q[0]));
    }
  }

  // Bits per row round up to a multiple of 32; five 4-bit pixels take 20 bits, so 4 bytes, and
  // five 24-bit pixels take 16 bytes.
  const std::uint64_t stride = ((static_cast<std::uint64_t>(width) * bitCount + 31) / 32) * 4;
  const std::uint64_t pixelBytes = stride * static_cast<std::uint64_t>(height);
  if (offBits < kFileHeaderSize + headerSize) Invalid("pixel data overlaps the header");
  // Checking offBits against size first keeps size - offBits from wrapping.
  if (offBits > size || pixelBytes > size - offBits) Invalid("truncated pixel data");

  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  std::vector<TColor> pixels(w * h);
  for (std::size_t y = 0; y < h; ++y) {
    // A bottom-up file stores the picture's last row first.
    const std::size_t fileRow = topDown ? y : h - 1 - y;
    const std::uint8_t* row = data + offBits + fileRow * stride;
    TColor* dest = pixels.data() + y * w;
    for (std::size_t x = 0; x < w; ++x) {
      switch (bitCount) {
        case 1:
        case 4:
        case 8: {
          const std::size_t bitPos = x * bitCount;
          // Indices are packed from the high bits; at 4 bits, x=3 sits at bit 12, the low nibble
          // of byte 1.
          const unsigned shift = static_cast<unsigned>(8 - bitCount - bitPos % 8);
          const unsigned index = (row[bitPos / 8] >> shift) & ((1u << bitCount) - 1u);
          // An index past the palette draws black, as the platform does.
          dest[x] = index < palette.size() ? palette[index] : clBlack;
          break;
        }
        case 24:
          dest[x] = Rgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
          break;
        case 32:
          if (compression == kBiBitfields) {
            const std::uint32_t px = U32(row + x * 4);
            dest[x] = Rgb(red.Read(px), green.Read(px), blue.Read(px));
          } else {
            dest[x] = Rgb(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]);
          }
          break;
      }
    }
  }

  // A zero width or height is kept as 0 by 0 with no pixels.
  if (w == 0 || h == 0) {
    FWidth = 0;
    FHeight = 0;
    FPixels.clear();
  } else {
    FWidth = static_cast<int>(w);
    FHeight = static_cast<int>(h);
    FPixels = std::move(pixels);
  }
  Changed();
}

// The "Data" property stores a 4-byte little-endian length followed by the BMP file, and is
// written only when the picture has pixels.
void TBitmap::DefineProperties(std::vector<TDefinedProperty>& out) {
  TDefinedProperty data;
  data.Name = "Data";
  data.HasData = [this] { return !Empty(); };
  data.Write = [this] {
    const std::vector<std::uint8_t> bmp = SaveToBmp();
    std::vector<std::uint8_t> block(4 + bmp.size());
    Put32(block, 0, static_cast<std::uint32_t>(bmp.size()));
    std::copy(bmp.begin(), bmp.end(), block.begin() + 4);
    return block;
  };
  data.Read = [this](const std::vector<std::uint8_t>& block) {
    // An empty block clears the picture.
    if (block.empty()) {
      Assign(nullptr);
      return;
    }
    // The stored layout is a length and then the file; a bare file is
    // accepted too. A length whose low bytes read "BM" is told apart by
    // checking that it matches the block.
    if (block.size() >= 4) {
      const std::uint32_t length = U32(block.data());
      // A length equal to the rest of the block is the stored layout; a zero length clears.
      if (length == block.size() - 4) {
        if (length == 0)
          Assign(nullptr);
        else
          LoadFromBmp(block.data() + 4, length);
        return;
      }
    }
    if (block.size() >= 2 && block[0] == 'B' && block[1] == 'M') {
      LoadFromBmp(block.data(), block.size());
      return;
    }
    // A length shorter than the rest loads only that prefix and ignores the trailing bytes.
    if (block.size() >= 4 && U32(block.data()) < block.size() - 4) {
      LoadFromBmp(block.data() + 4, U32(block.data()));
      return;
    }
    // Anything else is rejected.
    Invalid("picture data of " + std::to_string(block.size()) + " bytes does not hold a BMP file");
  };
  out.push_back(std::move(data));
}

}  // namespace vcl
