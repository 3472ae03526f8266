#include "vcl/stdctrls.h"

#include "vcl/typinfo.h"

namespace vcl {

const TClassInfo& TLabel::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TLabel>("TLabel", &TGraphicControl::StaticClassInfo())
          .Enum<TAlign>("Align", AlignTypeInfo(), &TLabel::Align, &TLabel::setAlign, alNone)
          .Boolean("AutoSize", &TLabel::AutoSize, &TLabel::setAutoSize, DefaultAutoSize)
          .String("Caption", &TLabel::Caption, &TLabel::setCaption, "TCaption")
          .Color("Color", &TLabel::Color, &TLabel::setColor)
          .StoredIf([](const TLabel& l) { return !l.ParentColor(); })
          .Cursor("Cursor", &TLabel::Cursor, &TLabel::setCursor, crDefault)
          .Boolean("Enabled", &TLabel::Enabled, &TLabel::setEnabled, true)
          .Object("Font", TFont::StaticClassInfo(), &TLabel::Font)
          .StoredIf([](const TLabel& l) { return !l.ParentFont(); })
          .Boolean("ParentColor", &TLabel::ParentColor, &TLabel::setParentColor, true)
          .Boolean("ParentFont", &TLabel::ParentFont, &TLabel::setParentFont, true)
          .Boolean("ParentShowHint", &TLabel::ParentShowHint, &TLabel::setParentShowHint, true)
          .Boolean("ShowHint", &TLabel::ShowHint, &TLabel::setShowHint)
          .StoredIf([](const TLabel& l) { return !l.ParentShowHint(); })
          .Boolean("Transparent", &TLabel::Transparent, &TLabel::setTransparent, DefaultTransparent)
          .Boolean("Visible", &TLabel::Visible, &TLabel::setVisible, true)
          .Event<TNotifyEvent>("OnClick", "TNotifyEvent", &TLabel::OnClick, &TLabel::setOnClick)
          .Build();
  return info;
}

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 65, 17); }

void TLabel::Paint() {
  TCanvas& canvas = *Canvas();
  TRect r = ClientRect();
  if (!FTransparent) {
    canvas.Brush()->setStyle(bsSolid);
    canvas.Brush()->setColor(Color());
    canvas.FillRect(r);
  }
  canvas.Brush()->setStyle(bsClear);
  canvas.setFont(Font());
  canvas.DrawText(Caption(), r, DT_LEFT);
}

void TLabel::setFocusControl(TWinControl* value) {
  if (FFocusControl == value) return;
  if (FFocusControl != nullptr) FFocusControl->RemoveFreeNotification(this);
  FFocusControl = value;
  if (value != nullptr) value->FreeNotification(this);
}

void TLabel::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  if (operation == opRemove && component == FFocusControl) FFocusControl = nullptr;
}

void TLabel::setAutoSize(bool value) {
  if (FAutoSize == value) return;
  FAutoSize = value;
  Invalidate();
}

void TLabel::setTransparent(bool value) {
  if (FTransparent == value) return;
  FTransparent = value;
  Invalidate();
}

}  // namespace vcl
