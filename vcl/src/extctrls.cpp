/*
 * Implements three visual controls: a panel that can hold other controls and draws nested bevels
 * around a centred caption, a bevel that draws an etched box, frame or line, and an image that
 * shows a bitmap. Each class publishes its properties through a static TClassInfo, built on the
 * first call. That record gives each property's name, getter, setter and default to code that
 * looks properties up by name, such as the form reader. Setters return early on an unchanged value
 * and otherwise request a repaint; the panel's bevel setters also realign its children. TImage
 * listens to its bitmap's OnChange to resize itself and repaint.
 */
#include "vcl/extctrls.h"

#include "vcl/limits.h"
#include "vcl/stdctrls.h"
#include "vcl/typinfo.h"

namespace vcl {

// Built once, on the first call, as a function-local static; every later call returns the same
// object.
const TEnumTypeInfo& PanelBevelTypeInfo() {
  static const TEnumTypeInfo info{"TPanelBevel", {"bvNone", "bvLowered", "bvRaised", "bvSpace"}};
  return info;
}

// ---- TPanel ------------------------------------------------------------------

const TClassInfo& TPanel::StaticClassInfo() {
  // Each call in the chain registers one property's getter, setter and default. InRange and
  // StoredIf qualify the property registered just before them, so BorderWidth is limited to
  // 0..MaxCoordinate, and Color, Font and ShowHint are stored only when they are not taken from
  // the parent.
  static const TClassInfo info =
      TClassInfoBuilder<TPanel>("TPanel", &TWinControl::StaticClassInfo())
          .Enum<TAlign>("Align", AlignTypeInfo(), &TPanel::Align, &TPanel::setAlign, alNone)
          .Enum<TPanelBevel>("BevelInner", PanelBevelTypeInfo(), &TPanel::BevelInner,
                             &TPanel::setBevelInner, DefaultBevelInner)
          .Enum<TPanelBevel>("BevelOuter", PanelBevelTypeInfo(), &TPanel::BevelOuter,
                             &TPanel::setBevelOuter, DefaultBevelOuter)
          .Integer("BevelWidth", &TPanel::BevelWidth, &TPanel::setBevelWidth, DefaultBevelWidth)
          .Integer("BorderWidth", &TPanel::BorderWidth, &TPanel::setBorderWidth, 0)
          .InRange(0, MaxCoordinate)
          .String("Caption", &TPanel::Caption, &TPanel::setCaption, "TCaption")
          .Color("Color", &TPanel::Color, &TPanel::setColor)
          .StoredIf([](const TPanel& p) { return !p.ParentColor(); })
          .Object("Font", TFont::StaticClassInfo(), &TPanel::Font, &TPanel::Font)
          .StoredIf([](const TPanel& p) { return !p.ParentFont(); })
          .Boolean("ParentColor", &TPanel::ParentColor, &TPanel::setParentColor, false)
          .Boolean("ParentFont", &TPanel::ParentFont, &TPanel::setParentFont, true)
          .Boolean("ParentShowHint", &TPanel::ParentShowHint, &TPanel::setParentShowHint, true)
          .Boolean("ShowHint", &TPanel::ShowHint, &TPanel::setShowHint)
          .StoredIf([](const TPanel& p) { return !p.ParentShowHint(); })
          .Integer("TabOrder", &TPanel::TabOrder, &TPanel::setTabOrder, -1)
          .Boolean("Visible", &TPanel::Visible, &TPanel::setVisible, true)
          .Build();
  return info;
}

// Sets the defaults a new panel has before any properties are read into it.
TPanel::TPanel(TComponent* owner) : TWinControl(owner) {
  // A form designer places controls on a panel.
  setControlStyle(ControlStyle() + TControlStyle{csAcceptsControls});
  // A new panel sits at the owner's origin, 185 pixels wide and 41 high.
  SetBounds(0, 0, 185, 41);
  setColor(clBtnFace);
}

// The bevels change the area AlignRect leaves for children, so children are realigned unless the
// panel is loading; it is repainted in either case.
void TPanel::setBevelOuter(TPanelBevel value) {
  if (FBevelOuter == value) return;
  FBevelOuter = value;
  if (!IsLoading()) AlignControls();
  Invalidate();
}

void TPanel::setBevelInner(TPanelBevel value) {
  if (FBevelInner == value) return;
  FBevelInner = value;
  if (!IsLoading()) AlignControls();
  Invalidate();
}

// Values below 1 are ignored without an error, like a repeated value.
void TPanel::setBevelWidth(int value) {
  if (value < 1 || FBevelWidth == value) return;
  FBevelWidth = value;
  if (!IsLoading()) AlignControls();
  Invalidate();
}

// Each bevel that is not bvNone takes FBevelWidth on every side; bvSpace counts even though Paint
// draws nothing for it. For example, width 2 with both bevels raised gives 4; with only the outer
// bevel it gives 2.
int TPanel::BevelsWidth() const {
  return (FBevelOuter != bvNone ? FBevelWidth : 0) + (FBevelInner != bvNone ? FBevelWidth : 0);
}

// Aligned children get the base class's area shrunk by the bevel width on all four sides, so they
// sit inside the bevels.
TRect TPanel::AlignRect() const {
  TRect r = TWinControl::AlignRect();
  const int b = BevelsWidth();
  return {r.Left + b, r.Top + b, r.Right - b, r.Bottom - b};
}

// Fills the damaged region with Color, then draws the outer bevel, steps in by BorderWidth, and
// draws the inner bevel. For a 100x40 client area with bevel width 1 and border 2, the outer frame
// is at 0,0,100,40; r becomes 1,1,99,39, then 3,3,97,37 after the border, and the inner frame is
// drawn there.
void TPanel::Paint(TCanvas& canvas, const TRect& region) {
  canvas.Brush()->setStyle(bsSolid);
  canvas.Brush()->setColor(Color());
  canvas.FillRect(region);
  TRect r = ClientRect();
  auto bevel = [&](TPanelBevel kind) {
    if (kind == bvNone) return;
    // Each pass draws a one-pixel frame and steps in by one pixel, so the bevel is FBevelWidth
    // pixels thick; bvSpace only steps in.
    for (int i = 0; i < FBevelWidth; ++i) {
      if (kind != bvSpace) DrawFrame3D(canvas, r, kind == bvRaised);
      r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    }
  };
  bevel(FBevelOuter);
  r = {r.Left + BorderWidth(), r.Top + BorderWidth(), r.Right - BorderWidth(),
       r.Bottom - BorderWidth()};
  bevel(FBevelInner);
  if (!Caption().empty()) {
    canvas.setFont(Font());
    canvas.Brush()->setStyle(bsClear);
    // The caption is centred on one line in the whole client area, not in the area inside the
    // bevels; the clear brush lets the fill show behind the text.
    TRect text = ClientRect();
    canvas.DrawText(Caption(), text, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  }
}

// ---- TBevel ------------------------------------------------------------------

const TEnumTypeInfo& BevelShapeTypeInfo() {
  // Built once on the first call and shared by every later call.
  static const TEnumTypeInfo info{
      "TBevelShape",
      {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine", "bsSpacer"}};
  return info;
}

const TEnumTypeInfo& BevelStyleTypeInfo() {
  static const TEnumTypeInfo info{"TBevelStyle", {"bsLowered", "bsRaised"}};
  return info;
}

// Only four properties are published: Align, Shape, Style and Visible.
const TClassInfo& TBevel::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TBevel>("TBevel", &TGraphicControl::StaticClassInfo())
          .Enum<TAlign>("Align", AlignTypeInfo(), &TBevel::Align, &TBevel::setAlign, alNone)
          .Enum<TBevelShape>("Shape", BevelShapeTypeInfo(), &TBevel::Shape, &TBevel::setShape,
                             DefaultShape)
          .Enum<TBevelStyle>("Style", BevelStyleTypeInfo(), &TBevel::Style, &TBevel::setStyle,
                             DefaultStyle)
          .Boolean("Visible", &TBevel::Visible, &TBevel::setVisible, true)
          .Build();
  return info;
}

// A new bevel is 50 by 50 pixels at the owner's origin.
TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(0, 0, 50, 50);
}

// A bevel holds no children, so a change of shape only needs a repaint.
void TBevel::setShape(TBevelShape value) {
  if (FShape == value) return;
  FShape = value;
  Invalidate();
}

void TBevel::setStyle(TBevelStyle value) {
  if (FStyle == value) return;
  FStyle = value;
  Invalidate();
}

// Only the four line shapes report the Separator role; a box, a frame or a spacer returns the info
// with its default values.
TAccessibleInfo TBevel::AccessibleInfo() const {
  TAccessibleInfo info;
  switch (FShape) {
    case bsTopLine:
    case bsBottomLine:
    case bsLeftLine:
    case bsRightLine:
      info.Role = TAccessibleRole::Separator;
      break;
    default:
      break;
  }
  return info;
}

// Each line is two pixels wide, drawn as two one-pixel fills; first and second swap when Style
// changes, which makes the etch look raised or lowered.
void TBevel::Paint() {
  TCanvas& canvas = *Canvas();
  const TRect r = ClientRect();
  // An etched line is a dark line with a light one beside it (lowered), or
  // the other way round (raised).
  const TColor first = FStyle == bsLowered ? clBtnShadow : clBtnHighlight;
  const TColor second = FStyle == bsLowered ? clBtnHighlight : clBtnShadow;
  canvas.Brush()->setStyle(bsSolid);
  // Fills rows y and y+1 across the whole width.
  auto hline = [&](int y) {
    canvas.Brush()->setColor(first);
    canvas.FillRect({r.Left, y, r.Right, y + 1});
    canvas.Brush()->setColor(second);
    canvas.FillRect({r.Left, y + 1, r.Right, y + 2});
  };
  auto vline = [&](int x) {
    canvas.Brush()->setColor(first);
    canvas.FillRect({x, r.Top, x + 1, r.Bottom});
    canvas.Brush()->setColor(second);
    canvas.FillRect({x + 1, r.Top, x + 2, r.Bottom});
  };
  switch (FShape) {
    case bsBox:
      DrawFrame3D(canvas, r, FStyle == bsRaised);
      break;
    case bsFrame:
      // Two frames one pixel apart with opposite raised flags give a double, etched edge: the
      // first is shrunk at the right and bottom, the second is shifted in at the left and top.
      DrawFrame3D(canvas, {r.Left, r.Top, r.Right - 1, r.Bottom - 1}, FStyle == bsRaised);
      DrawFrame3D(canvas, {r.Left + 1, r.Top + 1, r.Right, r.Bottom}, FStyle != bsRaised);
      break;
    case bsTopLine:
      hline(r.Top);
      break;
    case bsBottomLine:
      // Starts two rows above the bottom so that both rows fit; with a height of 50, rows 48 and
      // 49 are drawn.
      hline(r.Bottom - 2);
      break;
    case bsLeftLine:
      vline(r.Left);
      break;
    case bsRightLine:
      vline(r.Right - 2);
      break;
    // A spacer takes space in the layout but draws nothing.
    case bsSpacer:
      break;
  }
}

// ---- TImage ------------------------------------------------------------------

void LoadBitmapResource(TBitmap& bitmap, const TResourceModule& module, std::string_view name) {
  // A module without a Find function, or a name that Find maps to no bytes, ends in the same "not
  // found" Exception.
  const auto bytes = module.Find != nullptr ? module.Find(name) : std::span<const unsigned char>{};
  if (bytes.empty()) throw Exception("Resource " + std::string(name) + " not found");
  bitmap.LoadFromBmp(bytes.data(), bytes.size());
}

const TClassInfo& TImage::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TImage>("TImage", &TGraphicControl::StaticClassInfo())
          .Enum<TAlign>("Align", AlignTypeInfo(), &TImage::Align, &TImage::setAlign, alNone)
          .Boolean("AutoSize", &TImage::AutoSize, &TImage::setAutoSize, DefaultAutoSize)
          .Boolean("Center", &TImage::Center, &TImage::setCenter, DefaultCenter)
          .Object("Picture", TBitmap::StaticClassInfo(), &TImage::Picture)
          .Boolean("Transparent", &TImage::Transparent, &TImage::setTransparent, DefaultTransparent)
          .Boolean("Visible", &TImage::Visible, &TImage::setVisible, true)
          .Build();
  return info;
}

// The image owns its bitmap, and every change to the bitmap is routed to PictureChanged.
TImage::TImage(TComponent* owner) : TGraphicControl(owner), FPicture(std::make_unique<TBitmap>()) {
  SetBounds(0, 0, 105, 105);
  FPicture->OnChange = [this] { PictureChanged(); };
}

TImage::~TImage() {
  // Cleared in the destructor body, which runs before the members are destroyed, so the handler
  // that captures this cannot run once destruction has begun.
  FPicture->OnChange = nullptr;
}

void TImage::PictureChanged() {
  // With AutoSize on, the control takes the picture's width and height and keeps its position; an
  // empty picture leaves the size as it is.
  if (FAutoSize && !FPicture->Empty())
    SetBounds(Left(), Top(), FPicture->Width(), FPicture->Height());
  Invalidate();
}

void TImage::setAutoSize(bool value) {
  if (FAutoSize == value) return;
  FAutoSize = value;
  // Turning AutoSize on resizes the control at once; turning it off only repaints.
  PictureChanged();
}

void TImage::setCenter(bool value) {
  if (FCenter == value) return;
  FCenter = value;
  Invalidate();
}

void TImage::setTransparent(bool value) {
  if (FTransparent == value) return;
  FTransparent = value;
  Invalidate();
}

// Assistive tools are notified only when the name actually changes.
void TImage::setAccessibleName(const std::string& value) {
  if (FAccessibleName == value) return;
  FAccessibleName = value;
  AccessibilityChanged(TAccessibleChange::Name);
}

TAccessibleInfo TImage::AccessibleInfo() const {
  TAccessibleInfo info;
  const std::string& hint = Hint();
  // A hint takes precedence over AccessibleName, and only its text before the first '|' is used:
  // "Save|Saves the file" gives "Save".
  info.Name = hint.empty() ? FAccessibleName : hint.substr(0, hint.find('|'));
  // Without a name, the Graphic role is not set.
  if (!info.Name.empty()) info.Role = TAccessibleRole::Graphic;
  info.Enabled = Enabled();
  return info;
}

void TImage::Paint() {
  // An empty picture draws nothing.
  if (FPicture->Empty()) return;
  int x = 0;
  int y = 0;
  if (FCenter) {
    // The offsets can be negative: a 120-pixel-wide picture in a 100-pixel-wide control gives x =
    // -10, so both sides are clipped equally.
    x = (Width() - FPicture->Width()) / 2;
    y = (Height() - FPicture->Height()) / 2;
  }
  // Transparent shows the form through the colour of the bottom-left pixel.
  if (FTransparent && !FPicture->Transparent()) {
    // A temporary copy is drawn so that FPicture's own transparency settings stay untouched; a
    // picture that is already transparent is drawn as it is.
    TBitmap shown;
    shown.Assign(FPicture.get());
    shown.setTransparentColor(shown.Pixel(0, shown.Height() - 1));
    shown.setTransparent(true);
    Canvas()->Draw(x, y, shown);
    return;
  }
  Canvas()->Draw(x, y, *FPicture);
}

}  // namespace vcl
