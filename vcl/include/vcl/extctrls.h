#pragma once
// Extra controls: panels, bevels and images.

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "vcl/controls.h"
#include "vcl/export.h"
#include "vcl/graphics.h"

namespace vcl {

enum TPanelBevel : std::uint8_t { bvNone, bvLowered, bvRaised, bvSpace };
VCL_EXPORT const TEnumTypeInfo& PanelBevelTypeInfo();

// A container with a face, an outer and an inner bevel, and a centred caption.
class VCL_EXPORT TPanel : public TWinControl {
  VCL_DECLARE_CLASS(TPanel)

 public:
  static constexpr TPanelBevel DefaultBevelOuter = bvRaised;
  static constexpr TPanelBevel DefaultBevelInner = bvNone;
  static constexpr int DefaultBevelWidth = 1;

  explicit TPanel(TComponent* owner);

  TPanelBevel BevelOuter() const { return FBevelOuter; }
  void setBevelOuter(TPanelBevel value);
  TPanelBevel BevelInner() const { return FBevelInner; }
  void setBevelInner(TPanelBevel value);
  int BevelWidth() const { return FBevelWidth; }
  void setBevelWidth(int value);
  // Aligned children stay inside the bevels and the border.
  TRect AlignRect() const override;

 protected:
  void Paint(TCanvas& canvas, const TRect& region) override;

 private:
  int BevelsWidth() const;
  TPanelBevel FBevelOuter = DefaultBevelOuter;
  TPanelBevel FBevelInner = DefaultBevelInner;
  int FBevelWidth = DefaultBevelWidth;
};

enum TBevelShape : std::uint8_t {
  bsBox,
  bsFrame,
  bsTopLine,
  bsBottomLine,
  bsLeftLine,
  bsRightLine,
  bsSpacer,
};
VCL_EXPORT const TEnumTypeInfo& BevelShapeTypeInfo();
enum TBevelStyle : std::uint8_t { bsLowered, bsRaised };
VCL_EXPORT const TEnumTypeInfo& BevelStyleTypeInfo();

// An etched line or frame.
class VCL_EXPORT TBevel : public TGraphicControl {
  VCL_DECLARE_CLASS(TBevel)

 public:
  static constexpr TBevelShape DefaultShape = bsBox;
  static constexpr TBevelStyle DefaultStyle = bsLowered;

  explicit TBevel(TComponent* owner);

  TBevelShape Shape() const { return FShape; }
  void setShape(TBevelShape value);
  TBevelStyle Style() const { return FStyle; }
  void setStyle(TBevelStyle value);
  // A line is a separator; a box, a frame or a spacer says nothing.
  TAccessibleInfo AccessibleInfo() const override;

 protected:
  void Paint() override;

 private:
  TBevelShape FShape = DefaultShape;
  TBevelStyle FStyle = DefaultStyle;
};

// Where a module keeps its named resources: a lookup that gives a resource's
// bytes by name (empty when the module has none by that name).
struct VCL_EXPORT TResourceModule {
  std::span<const unsigned char> (*Find)(std::string_view name) = nullptr;
};

// Loads the bitmap resource `name` of `module` into `bitmap`; raises
// Exception ("Resource NAME not found") when the module has none.
VCL_EXPORT void LoadBitmapResource(TBitmap& bitmap, const TResourceModule& module,
                                   std::string_view name);

// A picture on a form. With AutoSize the control takes the picture's size.
class VCL_EXPORT TImage : public TGraphicControl {
  VCL_DECLARE_CLASS(TImage)

 public:
  static constexpr bool DefaultAutoSize = false;
  static constexpr bool DefaultCenter = false;
  static constexpr bool DefaultTransparent = false;

  explicit TImage(TComponent* owner);
  ~TImage() override;

  TBitmap* Picture() const { return FPicture.get(); }
  void setPicture(const TBitmap* value) { FPicture->Assign(value); }
  bool AutoSize() const { return FAutoSize; }
  void setAutoSize(bool value);
  bool Center() const { return FCenter; }
  void setCenter(bool value);
  bool Transparent() const { return FTransparent; }
  void setTransparent(bool value);
  // What a screen reader calls the picture where it has no hint; a picture
  // with neither is decoration and is not presented.
  const std::string& AccessibleName() const { return FAccessibleName; }
  void setAccessibleName(const std::string& value);
  // A graphic named by its hint (the part before '|') or its accessible name.
  TAccessibleInfo AccessibleInfo() const override;

 protected:
  void Paint() override;

 private:
  void PictureChanged();
  std::string FAccessibleName;
  std::unique_ptr<TBitmap> FPicture;
  bool FAutoSize = DefaultAutoSize;
  bool FCenter = DefaultCenter;
  bool FTransparent = DefaultTransparent;
};

}  // namespace vcl
