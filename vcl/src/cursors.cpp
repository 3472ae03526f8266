// Cursor identifiers and the reader of monochrome .cur files.

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bytes.h"
#include "vcl/graphics.h"

namespace vcl {

namespace {

using detail::I32;
using detail::U16;
using detail::U32;

using TCursorIdent = detail::TIdentEntry<TCursor>;

// Both IdentToCursor and CursorToIdent search this one table, so a cursor added here gets a name
// in both directions.
constexpr TCursorIdent kCursorIdents[] = {
    {crDefault, "crDefault"},     {crNone, "crNone"},           {crArrow, "crArrow"},
    {crCross, "crCross"},         {crIBeam, "crIBeam"},         {crSizeNESW, "crSizeNESW"},
    {crSizeNS, "crSizeNS"},       {crSizeNWSE, "crSizeNWSE"},   {crSizeWE, "crSizeWE"},
    {crUpArrow, "crUpArrow"},     {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},
    {crNoDrop, "crNoDrop"},       {crHSplit, "crHSplit"},       {crVSplit, "crVSplit"},
    {crMultiDrag, "crMultiDrag"}, {crSQLWait, "crSQLWait"},     {crNo, "crNo"},
    {crAppStart, "crAppStart"},   {crHelp, "crHelp"},           {crHandPoint, "crHandPoint"},
    {crSizeAll, "crSizeAll"},
};

// The directory header holds three 16-bit fields: a zero field, the type (2 for cursors) and the
// entry count.
constexpr std::size_t kIconDirSize = 6;
// In each entry, the hot spot's X and Y lie at bytes 4 and 6, and the image's offset in the file
// at byte 12.
constexpr std::size_t kIconDirEntrySize = 16;
constexpr std::size_t kBitmapInfoHeaderSize = 40;
// Limits both the width and the half of the stored height that each mask covers.
constexpr int kMaxCursorSide = 256;

// The image of one directory entry, or nullptr when the entry is not a
// monochrome bitmap that lies wholly inside the file.
std::shared_ptr<TCursorImage> ReadEntry(const std::uint8_t* data, std::size_t size,
                                        const std::uint8_t* entry) {
  // Checking offset against size first keeps size - offset from wrapping below zero.
  const std::uint32_t offset = U32(entry + 12);
  if (offset > size || size - offset < kBitmapInfoHeaderSize) return nullptr;
  const std::uint8_t* bih = data + offset;
  const std::uint32_t headerSize = U32(bih);
  const std::int32_t width = I32(bih + 4);
  const std::int32_t doubledHeight = I32(bih + 8);
  const std::uint16_t planes = U16(bih + 12);
  const std::uint16_t bitCount = U16(bih + 14);
  const std::uint32_t compression = U32(bih + 16);
  const std::uint32_t colorsUsed = U32(bih + 32);
  // The palette starts right after the header, so the declared header size must also fit in the
  // file.
  if (headerSize < kBitmapInfoHeaderSize || headerSize > size - offset) return nullptr;
  if (planes != 1 || bitCount != 1 || compression != 0) return nullptr;
  if (width <= 0 || width > kMaxCursorSide || doubledHeight <= 0 ||
      doubledHeight > 2 * kMaxCursorSide || doubledHeight % 2 != 0)
    return nullptr;
  // A colour count of zero stands for the full two-entry palette of a 1-bit image.
  const std::uint32_t paletteCount = colorsUsed == 0 ? 2 : colorsUsed;
  if (paletteCount > 2) return nullptr;

  // The stored height counts the XOR and AND masks together, so 64 means a 32-row image.
  const int height = doubledHeight / 2;
  // Each row is padded to whole 4-byte words: width 32 gives 4 bytes, width 33 gives 8.
  const std::size_t stride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
  const std::size_t maskBytes = stride * static_cast<std::size_t>(height);
  const std::size_t paletteOffset = offset + headerSize;
  // Each palette entry takes 4 bytes, so the XOR mask starts 8 bytes after the header when there
  // are two entries.
  const std::size_t xorOffset = paletteOffset + paletteCount * 4;
  const std::size_t andOffset = xorOffset + maskBytes;
  // The XOR mask ends where the AND mask begins, so this one check proves that both masks lie
  // inside the data.
  if (andOffset > size || size - andOffset < maskBytes) return nullptr;

  auto image = std::make_shared<TCursorImage>();
  image->Width = width;
  image->Height = height;
  image->HotSpotX = U16(entry + 4);
  image->HotSpotY = U16(entry + 6);
  image->XorMask.resize(maskBytes);
  image->AndMask.resize(maskBytes);
  // The file stores rows bottom-up; the image keeps them top-down.
  for (int row = 0; row < height; ++row) {
    // With height 32, image row 0 is copied from file row 31.
    const std::size_t fileRow = static_cast<std::size_t>(height - 1 - row) * stride;
    const std::size_t imageRow = static_cast<std::size_t>(row) * stride;
    std::memcpy(image->XorMask.data() + imageRow, data + xorOffset + fileRow, stride);
    std::memcpy(image->AndMask.data() + imageRow, data + andOffset + fileRow, stride);
  }

  // The masks are read against a black (index 0) and white (index 1) palette.
  // A file whose palette is the other way round draws its opaque pixels in
  // swapped colours, so flip their colour bits to keep what it shows.
  if (paletteCount == 2) {
    const std::uint8_t* pal = data + paletteOffset;
    // Only the first three bytes of each 4-byte palette entry are compared; the fourth is ignored.
    const bool firstWhite = pal[0] == 0xFF && pal[1] == 0xFF && pal[2] == 0xFF;
    const bool secondBlack = pal[4] == 0 && pal[5] == 0 && pal[6] == 0;
    if (firstWhite && secondBlack)
      for (std::size_t i = 0; i < maskBytes; ++i)
        image->XorMask[i] = static_cast<std::uint8_t>(image->XorMask[i] ^ ~image->AndMask[i]);
  }
  return image;
}

}  // namespace

std::optional<TCursor> IdentToCursor(std::string_view ident) {
  return detail::IdentToValue(kCursorIdents, ident);
}

std::optional<std::string> CursorToIdent(TCursor cursor) {
  return detail::ValueToIdent(kCursorIdents, cursor);
}

TCursorImage::Pixel TCursorImage::PixelAt(int x, int y) const {
  // Points outside the image read as transparent rather than failing.
  if (x < 0 || y < 0 || x >= Width || y >= Height) return Pixel::Transparent;
  const std::size_t stride = ((static_cast<std::size_t>(Width) + 31) / 32) * 4;
  // Bits run from the high bit down, so x = 9 is byte 1 of the row, mask 0x40.
  const std::size_t byte = static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) / 8;
  if (byte >= AndMask.size() || byte >= XorMask.size()) return Pixel::Transparent;
  const auto bit = static_cast<std::uint8_t>(0x80u >> (x % 8));
  const bool andBit = (AndMask[byte] & bit) != 0;
  const bool xorBit = (XorMask[byte] & bit) != 0;
  // AND 1 with XOR 0 leaves the screen as it is, and AND 1 with XOR 1 inverts it; AND 0 paints the
  // XOR bit as white or black.
  if (andBit) return xorBit ? Pixel::Inverted : Pixel::Transparent;
  return xorBit ? Pixel::White : Pixel::Black;
}

HCURSOR LoadCursorFromBytes(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || size < kIconDirSize) return nullptr;
  if (U16(data) != 0 || U16(data + 2) != 2) return nullptr;
  const std::uint16_t count = U16(data + 4);
  // Dividing the space left after the header, rather than multiplying count, keeps the bound from
  // overflowing.
  if (count == 0 || (size - kIconDirSize) / kIconDirEntrySize < count) return nullptr;
  // Take the first monochrome image; entries in other formats are passed over.
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::size_t at = kIconDirSize + static_cast<std::size_t>(i) * kIconDirEntrySize;
    // An entry that fails any check yields nullptr, and the loop moves on to the next one.
    if (auto image = ReadEntry(data, size, data + at)) return image;
  }
  // Reached when no entry is a usable monochrome bitmap.
  return nullptr;
}

}  // namespace vcl
