#include "vcl/forms.h"

#include "backend/backend.h"
#include "vcl/limits.h"
#include "vcl/typinfo.h"

namespace vcl {

const TEnumTypeInfo& FormBorderStyleTypeInfo() {
  static const TEnumTypeInfo info{
      "TFormBorderStyle", {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"}};
  return info;
}

const TEnumTypeInfo& BorderIconTypeInfo() {
  static const TEnumTypeInfo info{"TBorderIcon", {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"}};
  return info;
}

const TEnumTypeInfo& PositionTypeInfo() {
  static const TEnumTypeInfo info{"TPosition",
                                  {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                                   "poScreenCenter", "poDesktopCenter", "poMainFormCenter",
                                   "poOwnerFormCenter"}};
  return info;
}

const TClassInfo& TForm::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TForm>("TForm", &TWinControl::StaticClassInfo())
          .Enum<TFormBorderStyle>("BorderStyle", FormBorderStyleTypeInfo(), &TForm::BorderStyle,
                                  &TForm::setBorderStyle, bsSizeable)
          .Set<TBorderIcons>("BorderIcons", "TBorderIcons", BorderIconTypeInfo(), &TForm::BorderIcons,
                             &TForm::setBorderIcons,
                             TBorderIcons{biSystemMenu, biMinimize, biMaximize})
          .String("Caption", &TForm::Caption, &TForm::setCaption, "TCaption")
          .Integer("ClientHeight", &TForm::ClientHeight, &TForm::setClientHeight)
          .InRange(-MaxCoordinate, MaxCoordinate)
          .Integer("ClientWidth", &TForm::ClientWidth, &TForm::setClientWidth)
          .InRange(-MaxCoordinate, MaxCoordinate)
          .Color("Color", &TForm::Color, &TForm::setColor, clBtnFace)
          .Object("Font", TFont::StaticClassInfo(), &TForm::Font)
          .Boolean("OldCreateOrder", &TForm::OldCreateOrder, &TForm::setOldCreateOrder, false)
          .Enum<TPosition>("Position", PositionTypeInfo(), &TForm::Position, &TForm::setPosition,
                           poDesigned)
          .Integer("PixelsPerInch", &TForm::PixelsPerInch, &TForm::setPixelsPerInch)
          .Boolean("ShowHint", &TForm::ShowHint, &TForm::setShowHint, false)
          .Integer("TextHeight", &TForm::TextHeight, &TForm::setTextHeight)
          .Build();
  return info;
}

TForm::TForm(TComponent* owner) : TWinControl(owner) {
  setColor(clBtnFace);
  SetBounds(0, 0, 320, 240);
}

TForm::~TForm() { CurrentBackend().FormDestroyed(*this); }

void TForm::setActiveControl(TWinControl* value) {
  if (FActiveControl == value) return;
  if (FActiveControl != nullptr) FActiveControl->RemoveFreeNotification(this);
  FActiveControl = value;
  if (value != nullptr) value->FreeNotification(this);
}

void TForm::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation == opRemove && component == FActiveControl) FActiveControl = nullptr;
}

TModalResult TForm::ShowModal() {
  FModalResult = mrNone;
  return CurrentBackend().ShowModal(*this);
}

void TForm::Show() {
  setVisible(true);
  CurrentBackend().ShowForm(*this);
}

void TForm::Close() {
  if (FModalResult == mrNone) FModalResult = mrCancel;
  setVisible(false);
  CurrentBackend().HideForm(*this);
}

// ---- application and screen ------------------------------------------------

TApplication::TApplication(TComponent* owner) : TComponent(owner) {}

TScreen::TScreen(TComponent* owner) : TComponent(owner) {}

HCURSOR TScreen::Cursors(int index) const {
  auto it = FCursors.find(index);
  if (it != FCursors.end()) return it->second;
  auto def = FCursors.find(crDefault);
  return def != FCursors.end() ? def->second : nullptr;
}

void TScreen::setCursors(int index, HCURSOR cursor) { FCursors[index] = std::move(cursor); }

namespace {
// Owns the process-wide objects; they live as long as the framework library.
struct GlobalObjects {
  GlobalObjects() {
    Application = new TApplication(nullptr);
    Screen = new TScreen(nullptr);
  }
  ~GlobalObjects() {
    delete Screen;
    Screen = nullptr;
    delete Application;
    Application = nullptr;
  }
};
}  // namespace

TApplication* Application = nullptr;
TScreen* Screen = nullptr;
static GlobalObjects globalObjects;

}  // namespace vcl
