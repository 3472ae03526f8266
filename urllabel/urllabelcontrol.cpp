#include "urllabel/urllabelcontrol.h"

#include "urllabel/linktables.h"
#include "urllabel/painttexts.h"
#include "urllabel/registry/urlbase.h"
#include "vcl/typinfo.h"

namespace urllabel {

using vcl::TClassInfo;
using vcl::TClassInfoBuilder;

namespace {
// The form whose links are sharing the custom prefix: the one being read or
// designed that last made a link; null once it has gone.
vcl::TGuardedPtr<const vcl::TComponent> gPrefixForm;

// A link made in code starts the process's custom prefix afresh. The links of
// a form that is being read from a file or designed share the form's prefix
// instead: only the first of them clears it, so that the prefix the form
// stores on one of its links (or that the designer set) holds for the rest.
bool StartsCustomPrefixAfresh(const vcl::TComponent* owner) {
  if (owner == nullptr || !(owner->IsLoading() || owner->IsDesigning())) return true;
  if (gPrefixForm.get() == owner) return false;
  gPrefixForm = owner;
  return true;
}
}  // namespace

const vcl::TEnumTypeInfo& LinkLayoutTypeInfo() {
  static const vcl::TEnumTypeInfo info{"TLinkLayoutType", {"llyText", "llyBitmap"}};
  return info;
}

const vcl::TEnumTypeInfo& LinkMenuItemOptionsTypeInfo() {
  static const vcl::TEnumTypeInfo info{"TLinkMenuItemOptions",
                                       {"lmnuOpen", "lmnuCopyUrl", "lmnuOpenWith", "lmnuProperty"}};
  return info;
}

// The About property exists only so that a designer has a row to put the
// About editor on; it never holds a value.
const TClassInfo& AboutUrlLabelPropertyTypeInfo() {
  static const TClassInfo info("TAboutUrlLabelProperty", &vcl::TPersistent::StaticClassInfo());
  return info;
}

const TClassInfo& TUrlLabel::StaticClassInfo() {
  using C = TUrlLabel;
  static const TClassInfo info =
      TClassInfoBuilder<C>("TUrlLabel", &vcl::TGraphicControl::StaticClassInfo())
          .Object("About", AboutUrlLabelPropertyTypeInfo(),
                  [](const C&) -> const vcl::TPersistent* { return nullptr; })
          .String("Alias", &C::Alias, &C::setAlias)
          .Boolean("AutoSize", &C::AutoSize, &C::setAutoSize, DefaultAutoSize)
          .Enum<TLinkType>("LinkType", LinkTypeTypeInfo(), &C::LinkType, &C::setLinkType,
                           DefaultLinkType)
          .Boolean("Transparent", &C::Transparent, &C::setTransparent, DefaultTransparent)
          .Color("LinkColor", &C::LinkColor, &C::setLinkColor, DefaultLinkColor)
          .Color("VisitedColor", &C::VisitedColor, &C::setVisitedColor, DefaultVisitedColor)
          .Boolean("Visited", &C::Visited, &C::setVisited, DefaultVisited)
          .Event<TBeforeExecuteEvent>("OnBeforeExecuted", "TBeforeExecuteEvent",
                                      &C::OnBeforeExecuted, &C::setOnBeforeExecuted)
          .Event<TExecuteEvent>("OnExecute", "TExecuteEvent", &C::OnExecute, &C::setOnExecute)
          .Event<TAfterExecuteEvent>("OnAfterExecuted", "TAfterExecuteEvent", &C::OnAfterExecuted,
                                     &C::setOnAfterExecuted)
          .String("CustomPrefix", &C::getCustomPrefix, &C::setCustomPrefix)
          // Stored with the links that show it, so that reading the form sets it
          // back; every link reads the same value.
          .StoredIf([](const C& c) { return c.LinkType() == ltCustom; })
          .Set<TLinkMenuItems>("MenuItems", "TLinkMenuItems", LinkMenuItemOptionsTypeInfo(),
                               &C::MenuItems, &C::setMenuItems)
          .Enum<TLinkLayoutType>("LinkLayout", LinkLayoutTypeInfo(), &C::LinkLayout,
                                 &C::setLinkLayout, DefaultLinkLayout)
          .Object("Bitmap", vcl::TBitmap::StaticClassInfo(), &C::Bitmap, &C::Bitmap, &C::setBitmap)
          .Color("TransparentColor", &C::TransparentColor, &C::setTransparentColor,
                 DefaultTransparentColor)
          .Cursor("DragCursor", &C::DragCursor, &C::setDragCursor, vcl::crDrag)
          .Enum<vcl::TDragMode>("DragMode", vcl::DragModeTypeInfo(), &C::DragMode, &C::setDragMode,
                                vcl::dmManual)
          .Boolean("Enabled", &C::Enabled, &C::setEnabled, true)
          .Enum<vcl::TAlign>("Align", vcl::AlignTypeInfo(), &C::Align, &C::setAlign, vcl::alNone)
          .Event<vcl::TNotifyEvent>("OnDblClick", "TNotifyEvent", &C::OnDblClick, &C::setOnDblClick)
          .Event<vcl::TDragDropEvent>("OnDragDrop", "TDragDropEvent", &C::OnDragDrop,
                                      &C::setOnDragDrop)
          .Event<vcl::TDragOverEvent>("OnDragOver", "TDragOverEvent", &C::OnDragOver,
                                      &C::setOnDragOver)
          .Event<vcl::TEndDragEvent>("OnEndDrag", "TEndDragEvent", &C::OnEndDrag, &C::setOnEndDrag)
          .Event<vcl::TMouseMoveEvent>("OnMouseMove", "TMouseMoveEvent", &C::OnMouseMove,
                                       &C::setOnMouseMove)
          .Event<vcl::TMouseEvent>("OnMouseUp", "TMouseEvent", &C::OnMouseUp, &C::setOnMouseUp)
          .Event<vcl::TStartDragEvent>("OnStartDrag", "TStartDragEvent", &C::OnStartDrag,
                                       &C::setOnStartDrag)
          .Boolean("ShowHint", &C::ShowHint, &C::setShowHint)
          .StoredIf([](const C& c) { return !c.ParentShowHint(); })
          .Boolean("ParentShowHint", &C::ParentShowHint, &C::setParentShowHint, true)
          .Boolean("ParentColor", &C::ParentColor, &C::setParentColor, true)
          .Boolean("ParentFont", &C::ParentFont, &C::setParentFont, true)
          .Object("Font", vcl::TFont::StaticClassInfo(), &C::Font, &C::Font)
          .StoredIf([](const C& c) { return !c.ParentFont(); })
          .Boolean("Visible", &C::Visible, &C::setVisible, true)
          .Color("Color", &C::Color, &C::setColor, vcl::clWindow)
          .StoredIf([](const C& c) { return !c.ParentColor(); })
          .Cursor("Cursor", &C::Cursor, &C::setCursor, vcl::crDefault)
          .String("Caption", &C::Caption, &C::setCaption, "TCaption")
          .Build();
  return info;
}

// The paint texts are made here rather than by the first paint: a paint then
// finds them next to the control in memory.
TUrlLabel::TUrlLabel(vcl::TComponent* owner)
    : TGraphicControl(owner), FPaintTexts(std::make_unique<TPaintTexts>()) {
  SetBounds(20, 20, 100, 13);
  setShowHint(true);
  setCursor(vcl::crHandPoint);
  // The custom prefix belongs to the process: a new control starts it afresh
  // for every control, unless it is one more link of a form being read or
  // designed.
  if (StartsCustomPrefixAfresh(owner)) detail::SetCustomPrefix("");
}

vcl::TBitmap* TUrlLabel::Bitmap() {
  if (!FBitmap) FBitmap = std::make_unique<vcl::TBitmap>();
  return FBitmap.get();
}

TUrlLabel::~TUrlLabel() {
  DetachFromRegistry();
  FBitmap.reset();
}

void TUrlLabel::DetachFromRegistry() noexcept {
  if (UrlBase == nullptr) return;
  if (!IsDesigning() && UrlBase->IsAttached(this)) {
    try {
      UrlBase->DetachControl(this);
    } catch (...) {
      // Detaching only edits the registry's own lists; whatever went wrong,
      // the reference below is still dropped.
    }
  }
  // A control destroyed while designing, or never attached, must not stay
  // reachable from the registry either.
  UrlBase->ForgetControl(this);
}

std::string TUrlLabel::ShownText() const {
  return FAlias.empty() ? LinkPrefix(FLinkType) + Caption() : FAlias;
}

void TUrlLabel::Loaded() {
  TGraphicControl::Loaded();
  CreatePopupMenu();
  setOnMouseDown(vcl::TMouseEvent(this, &TUrlLabel::MouseDown, "MouseDown"));
  if (FUserHint.empty()) FUserHint = Hint();
  if (!IsDesigning() && UrlBase != nullptr) UrlBase->AttacheControl(this);
  setCaption(Caption());
}

void TUrlLabel::setTransparent(bool value) {
  if (FTransparent == value) return;
  FTransparent = value;
  vcl::TControlStyle style = ControlStyle();
  if (value)
    style.Exclude(vcl::csOpaque);
  else
    style.Include(vcl::csOpaque);
  setControlStyle(style);
  if (!IsLoading()) Invalidate();
}

void TUrlLabel::setAutoSize(bool value) {
  if (FAutoSize == value) return;
  FAutoSize = value;
  if (value && FLinkLayout == llyBitmap && Bitmap()->Width() > 0) {
    setClientWidth(FBitmap->Width());
    setClientHeight(FBitmap->Height());
  }
  if (!IsLoading()) Invalidate();
}

void TUrlLabel::setLinkType(TLinkType value) {
  if (FLinkType == value) return;
  FLinkType = value;
  if (!IsLoading()) Invalidate();
  TextShownChanged();
}

void TUrlLabel::setLinkColor(vcl::TColor value) {
  if (FLinkColor == value) return;
  FLinkColor = value;
  if (!IsLoading()) Invalidate();
}

void TUrlLabel::setVisitedColor(vcl::TColor value) {
  if (FVisitedColor == value) return;
  FVisitedColor = value;
  if (!IsLoading()) Invalidate();
}

void TUrlLabel::setVisited(bool value) {
  if (FVisited == value) return;
  FVisited = value;
  // A loaded run-time control is repainted by the registry, together with
  // every other control that shows the same address.
  if (!IsLoading() && !IsDesigning() && UrlBase != nullptr) {
    UrlBase->VisitedChanged(this);
  } else {
    if (UrlBase != nullptr) UrlBase->ControlStored(this);
    Invalidate();
  }
  AccessibilityChanged(vcl::TAccessibleChange::State);
}

void TUrlLabel::WriteVisitedFlag(bool value) {
  if (FVisited == value) return;
  FVisited = value;
  AccessibilityChanged(vcl::TAccessibleChange::State);
}

std::string TUrlLabel::getCustomPrefix() const {
  return LinkPrefix(ltCustom);
}

void TUrlLabel::setCustomPrefix(const std::string& value) {
  if (LinkPrefix(ltCustom) == value) return;
  detail::SetCustomPrefix(value);
  if (!IsLoading() && FLinkType == ltCustom) Invalidate();
  if (FLinkType == ltCustom) TextShownChanged();
}

void TUrlLabel::setLinkLayout(TLinkLayoutType value) {
  if (FLinkLayout == value) return;
  if (value == llyBitmap) Bitmap();  // painting the picture reads it
  FLinkLayout = value;
  Invalidate();
  AccessibilityChanged(vcl::TAccessibleChange::Name);
  AccessibilityChanged(vcl::TAccessibleChange::Description);
}

void TUrlLabel::setBitmap(const vcl::TBitmap* value) {
  Bitmap()->Assign(value);  // a missing or empty picture empties ours
  setLinkLayout(llyBitmap);
  FTransparent = true;
  vcl::TControlStyle style = ControlStyle();
  style.Exclude(vcl::csOpaque);
  setControlStyle(style);
  if (FBitmap->Width() > 0) setClientWidth(FBitmap->Width());
  if (FBitmap->Height() > 0) setClientHeight(FBitmap->Height());
  // An empty picture has no pixel to read: it has no colour to leave out.
  FTransparentColor = FBitmap->Empty() ? vcl::clNone : FBitmap->Pixel(0, 0);
  Invalidate();
}

void TUrlLabel::setTransparentColor(vcl::TColor value) {
  if (FTransparentColor == value) return;
  FTransparentColor = value;
  if (FBitmap && FBitmap->Width() > 0) Invalidate();
}

void TUrlLabel::setCaption(const std::string& value) {
  if (!IsLoading() && !IsDesigning() && UrlBase != nullptr) UrlBase->CaptionChanged(this, value);
  StoreText(value);
  if (UrlBase != nullptr) UrlBase->ControlStored(this);
  if (!IsLoading()) Invalidate();
  TextShownChanged();
}

void TUrlLabel::setAlias(const std::string& value) {
  if (FAlias == value) return;
  FAlias = value;
  if (!IsLoading()) Invalidate();
  TextShownChanged();
}

}  // namespace urllabel
