// The picture property's editor: load a BMP file, or empty the picture.

#include <cerrno>
#include <cstring>
#include <fstream>

#include "vcl/designintf.h"
#include "vcl/dialogs.h"
#include "vcl/graphics.h"
#include "vcl/limits.h"

namespace vcl {

namespace {

// The largest picture the framework takes, as an uncompressed BMP of 32 bits
// a pixel, and a little room for its headers.
constexpr std::uintmax_t kMaxPictureFile = MaxPicturePixels * 4 + 64 * 1024;

// Reads 64 KiB chunks. The loop also takes the final short read, which sets failbit but still
// reports bytes through gcount(). It throws once the total exceeds kMaxPictureFile, so at most one
// chunk past the limit is held. bad() separates a read error from an ordinary end of file.
std::vector<std::uint8_t> ReadPictureFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw Exception("Cannot open " + fileName + ": " + std::strerror(errno));
  std::vector<std::uint8_t> bytes;
  char chunk[64 * 1024];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    if (bytes.size() > kMaxPictureFile)
      throw Exception("Cannot load " + fileName + ": it is larger than any picture may be");
  }
  if (in.bad()) throw Exception("Cannot read " + fileName + ": " + std::strerror(errno));
  return bytes;
}

}  // namespace

TPropertyAttributes TBitmapProperty::GetAttributes() {
  return {paDialog, paMultiSelect};
}

// Shows the first entry's picture, for example "(TBitmap 32 x 16)". It shows "(None)" when the
// property has no getter, the object is not a TBitmap, or the picture is empty.
std::string TBitmapProperty::GetValue() {
  const TPropInfo& p = GetPropInfo();
  const auto* picture =
      p.GetObject ? dynamic_cast<const TBitmap*>(p.GetObject(*GetComponent(0))) : nullptr;
  if (picture == nullptr || picture->Empty()) return "(None)";
  return "(" + p.TypeName + " " + std::to_string(picture->Width()) + " x " +
         std::to_string(picture->Height()) + ")";
}

// Only empty text is accepted, and it clears the picture on every entry.
void TBitmapProperty::SetValue(const std::string& value) {
  if (!value.empty())
    InvalidValue(value, "picture (load one with the button, or leave the value empty to clear it)");
  AssignPicture(nullptr);
}

void TBitmapProperty::Edit() {
  TOpenDialog dialog(nullptr);
  dialog.setTitle("Load a picture for " + GetName());
  dialog.setFilter("Bitmap pictures (*.bmp)|*.bmp|All files (*)|*");
  dialog.setOptions({ofPathMustExist, ofFileMustExist});
  // A cancelled dialog changes nothing.
  if (dialog.Execute()) LoadFromFile(dialog.FileName());
}

// File errors from ReadPictureFile propagate as they are, while decoding errors are rethrown with
// the file name. Nothing is assigned unless decoding succeeds.
void TBitmapProperty::LoadFromFile(const std::string& fileName) {
  TBitmap picture;
  const std::vector<std::uint8_t> bytes = ReadPictureFile(fileName);
  try {
    picture.LoadFromBmp(bytes);
  } catch (const Exception& e) {
    throw Exception("Cannot load " + fileName + ": " + e.Message());
  }
  AssignPicture(&picture);
}

// A null picture means an empty one. Each entry uses SetObject if the property has it, else Assign
// onto the object EditObject returns; entries with neither are skipped. Modified runs once, after
// all entries.
void TBitmapProperty::AssignPicture(const TBitmap* picture) {
  const TBitmap empty;
  if (picture == nullptr) picture = &empty;
  for (int i = 0; i < PropCount(); ++i) {
    TPersistent* instance = GetComponent(i);
    const TPropInfo& p = GetPropInfoAt(i);
    if (p.SetObject) {
      p.SetObject(*instance, picture);
    } else if (TPersistent* target = p.EditObject ? p.EditObject(*instance) : nullptr) {
      target->Assign(picture);
    }
  }
  Modified();
}

}  // namespace vcl
