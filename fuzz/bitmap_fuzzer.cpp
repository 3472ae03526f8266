// libFuzzer harness for the picture decoder, through the stored "Data"
// property as a form file hands it over (length-prefixed or a bare BMP file).
// A picture that loads must save and load again to the same pixels.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "vcl/graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vcl::TBitmap picture;
  std::vector<vcl::TPersistent::TDefinedProperty> defined;
  picture.DefineProperties(defined);
  if (defined.size() != 1 || !defined[0].Read) std::abort();
  try {
    defined[0].Read(std::vector<std::uint8_t>(data, data + size));
  } catch (const vcl::Exception&) {
    return 0;
  }
  if (picture.Empty()) return 0;
  const std::vector<std::uint8_t> saved = picture.SaveToBmp();
  vcl::TBitmap copy;
  copy.LoadFromBmp(saved.data(), saved.size());
  if (copy.Width() != picture.Width() || copy.Height() != picture.Height()) std::abort();
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      if (copy.Pixel(x, y) != picture.Pixel(x, y)) std::abort();
  return 0;
}
