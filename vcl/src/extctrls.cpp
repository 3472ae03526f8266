#include "vcl/extctrls.h"

#include "vcl/limits.h"
#include "vcl/typinfo.h"

namespace vcl {

const TEnumTypeInfo& PanelBevelTypeInfo() {
  static const TEnumTypeInfo info{"TPanelBevel", {"bvNone", "bvLowered", "bvRaised", "bvSpace"}};
  return info;
}

const TClassInfo& TPanel::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TPanel>("TPanel", &TWinControl::StaticClassInfo())
          .Enum<TAlign>("Align", AlignTypeInfo(), &TPanel::Align, &TPanel::setAlign, alNone)
          .Enum<TPanelBevel>("BevelOuter", PanelBevelTypeInfo(), &TPanel::BevelOuter,
                             &TPanel::setBevelOuter, DefaultBevelOuter)
          .Integer("BorderWidth", &TPanel::BorderWidth, &TPanel::setBorderWidth, 0)
          .InRange(0, MaxCoordinate)
          .String("Caption", &TPanel::Caption, &TPanel::setCaption, "TCaption")
          .Color("Color", &TPanel::Color, &TPanel::setColor)
          .StoredIf([](const TPanel& p) { return !p.ParentColor(); })
          .Object("Font", TFont::StaticClassInfo(), &TPanel::Font)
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

TPanel::TPanel(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 185, 41);
  setColor(clBtnFace);
}

void TPanel::setBevelOuter(TPanelBevel value) {
  if (FBevelOuter == value) return;
  FBevelOuter = value;
  Invalidate();
}

}  // namespace vcl
