#pragma once
// TUrlLabel: a clickable link label.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "urllabel/export.h"
#include "urllabel/linktypes.h"
#include "vcl/controls.h"
#include "vcl/graphics.h"
#include "vcl/menus.h"

namespace urllabel {

class TUrlBase;
class TAboutUrlLabelProperty;
struct TPaintTexts;
struct TLinkGeometry;

// The declared type of the published About property: the class of the
// design-time editor that serves it. A design environment binds the editor
// to the property through this type information.
URLLABEL_EXPORT const vcl::TClassInfo& AboutUrlLabelPropertyTypeInfo();

enum TLinkLayoutType : std::uint8_t { llyText, llyBitmap };
URLLABEL_EXPORT const vcl::TEnumTypeInfo& LinkLayoutTypeInfo();

enum TLinkMenuItemOptions : std::uint8_t { lmnuOpen, lmnuCopyUrl, lmnuOpenWith, lmnuProperty };
using TLinkMenuItems = vcl::TSet<TLinkMenuItemOptions>;
URLLABEL_EXPORT const vcl::TEnumTypeInfo& LinkMenuItemOptionsTypeInfo();

// Execute events. The two cancel events take the same parameters and stay
// distinct types.
struct TBeforeExecuteEvent : vcl::TEvent<vcl::TObject*, bool&> {
  using TEvent::TEvent;
  TBeforeExecuteEvent(const TEvent& e) : TEvent(e) {}
};
struct TExecuteEvent : vcl::TEvent<vcl::TObject*, bool&> {
  using TEvent::TEvent;
  TExecuteEvent(const TEvent& e) : TEvent(e) {}
};
struct TAfterExecuteEvent : vcl::TEvent<vcl::TObject*, std::int32_t> {
  using TEvent::TEvent;
  TAfterExecuteEvent(const TEvent& e) : TEvent(e) {}
};

// What a screen reader calls a link that shows a picture.
inline constexpr const char* PictureLinkName = "Picture";

class URLLABEL_EXPORT TUrlLabel : public vcl::TGraphicControl {
  VCL_DECLARE_CLASS(TUrlLabel)

 public:
  // Values the constructor sets and the type information records as defaults.
  static constexpr bool DefaultAutoSize = true;
  static constexpr bool DefaultTransparent = true;
  static constexpr TLinkType DefaultLinkType = ltEmail;
  static constexpr vcl::TColor DefaultLinkColor = vcl::clBlue;
  static constexpr vcl::TColor DefaultVisitedColor = vcl::clPurple;
  static constexpr bool DefaultVisited = false;
  static constexpr TLinkLayoutType DefaultLinkLayout = llyText;
  static constexpr vcl::TColor DefaultTransparentColor = vcl::clNone;
  static constexpr TLinkMenuItems DefaultMenuItems{lmnuOpen, lmnuCopyUrl, lmnuOpenWith,
                                                   lmnuProperty};

  // Empties the process's custom prefix, as every link made in code does;
  // a link made while its owner is being read from a form file or designed
  // does so only when it is the first link made for that owner, so that the
  // links of one form share the prefix it stores.
  explicit TUrlLabel(vcl::TComponent* owner);
  ~TUrlLabel() override;

  void Loaded() override;
  // Opens the link through UrlBase (nothing while designing) and attaches the
  // control, also after a cancelled activation.
  void Click() override;

  // ---- properties ----
  TAboutUrlLabelProperty* About() const { return FAbout; }
  const std::string& Alias() const { return FAlias; }
  virtual void setAlias(const std::string& value);
  bool AutoSize() const { return FAutoSize; }
  virtual void setAutoSize(bool value);
  TLinkType LinkType() const { return FLinkType; }
  virtual void setLinkType(TLinkType value);
  bool Transparent() const { return FTransparent; }
  virtual void setTransparent(bool value);
  vcl::TColor LinkColor() const { return FLinkColor; }
  virtual void setLinkColor(vcl::TColor value);
  vcl::TColor VisitedColor() const { return FVisitedColor; }
  virtual void setVisitedColor(vcl::TColor value);
  bool Visited() const { return FVisited; }
  virtual void setVisited(bool value);
  TLinkMenuItems MenuItems() const { return FMenuItems; }
  virtual void setMenuItems(TLinkMenuItems value);
  // The one custom prefix of the process: every control reads the same value.
  // A form file stores it with the links of kind ltCustom.
  virtual std::string getCustomPrefix() const;
  virtual void setCustomPrefix(const std::string& value);
  std::string CustomPrefix() const { return getCustomPrefix(); }
  TLinkLayoutType LinkLayout() const { return FLinkLayout; }
  virtual void setLinkLayout(TLinkLayoutType value);
  // The picture; null until one is asked for to be changed (a text link never
  // needs one).
  const vcl::TBitmap* Bitmap() const { return FBitmap.get(); }
  // The picture to change: made now if there is none yet.
  vcl::TBitmap* Bitmap();
  virtual void setBitmap(const vcl::TBitmap* value);
  vcl::TColor TransparentColor() const { return FTransparentColor; }
  virtual void setTransparentColor(vcl::TColor value);
  // The context menu; made on first request (most links never show it), with
  // the entries it would have had from the start.
  virtual vcl::TPopupMenu* getPopupMenu() { return &Menu(); }
  // The address; the registry is told before the text changes.
  void setCaption(const std::string& value) override;

  const TBeforeExecuteEvent& OnBeforeExecuted() const { return FOnBeforeExecuted; }
  void setOnBeforeExecuted(const TBeforeExecuteEvent& e) { FOnBeforeExecuted = e; }
  const TExecuteEvent& OnExecute() const { return FOnExecute; }
  void setOnExecute(const TExecuteEvent& e) { FOnExecute = e; }
  const TAfterExecuteEvent& OnAfterExecuted() const { return FOnAfterExecuted; }
  void setOnAfterExecuted(const TAfterExecuteEvent& e) { FOnAfterExecuted = e; }

  // The hint the designer gave, saved when the control was loaded.
  const std::string& UserHint() const { return FUserHint; }
  // The link's URL: the kind's prefix followed by the caption.
  std::string Url() const { return ComposeUrl(FLinkType, Caption()); }
  // What the link shows as text: the alias, or the prefix and the address.
  std::string ShownText() const;

  // ---- keyboard and assistive technology ----
  // Enter and Space activate the focused link as a left click does; the
  // menu key and Shift+F10 open its context menu under it.
  bool KeyDown(vcl::TKeyCode key, vcl::TShiftState shift) override;
  // Around the text (or the picture) as it is drawn.
  vcl::TRect FocusRect() const override;
  // A link named by its shown text ("Picture" for a picture link) and
  // described by the designer's hint and, unless the name is the URL, the
  // URL; visited links are "traversed"; it can be pressed and show its menu.
  vcl::TAccessibleInfo AccessibleInfo() const override;
  void DoAccessibleAction(vcl::TAccessibleAction action) override;

 protected:
  // Rebuilds the context menu from MenuItems: "&Open" (the default entry),
  // "Open with...", "Copy Url to clipboard", a separator and "&Properties",
  // each when its option is set, then always a separator and "&About".
  // Every entry the menu held before goes, also ones a host program added.
  // While the menu has not been made yet, the entries are made with it.
  void CreatePopupMenu();
  // The mouse-down handler that Loaded installs: the right button pops the
  // menu up where it went down.
  void MouseDown(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X,
                 int Y);
  // Pops the context menu up at a client point (the mouse's, or under the
  // link for the keyboard).
  void PopupMenuAt(vcl::TPoint client, vcl::TPopupTrigger trigger);
  // The menu's commands.
  void itmOpenClicked(vcl::TObject* Sender);
  void itmOpenWithClicked(vcl::TObject* Sender);
  // Puts the URL on the clipboard; when that fails the user is told "Could
  // not write to clipboard" and the command ends quietly.
  void itmCopyUrlClicked(vcl::TObject* Sender);
  void itmPropertiesClicked(vcl::TObject* Sender);
  void itmAboutClicked(vcl::TObject* Sender);

  // Draws the picture, or the prefix and address (or the alias) underlined in
  // the link or visited colour; sizes a text link to its text when AutoSize
  // is on; then sets the hint: the designer's hint while the whole link fits,
  // else the URL.
  void Paint() override;
  // A link in the designer is edited, not used: it takes no focus there.
  bool AcceptsFocus() const override;
  // A caption set as the framework's text is a new address too.
  void TextChanged() override;
  // What the link measured in its font is measured again.
  void FontChanged() override;
  // A hint set by anyone but the paint is replaced by the paint's choice.
  void HintChanged() override;

 private:
  friend class TUrlBase;
  // The registry keeps flags in step without notification or repaint.
  void WriteVisitedFlag(bool value);
  // The shown text or the URL changed: the next paint makes its texts again,
  // and a screen reader re-reads both.
  void TextShownChanged();
  // Where the text goes: as the last paint measured it while that holds,
  // else measured now.
  TLinkGeometry TextGeometry() const;
  void DetachFromRegistry() noexcept;
  using TCommand = void (TUrlLabel::*)(vcl::TObject*);
  // The context menu, made now if nobody has asked for it before.
  vcl::TPopupMenu& Menu();
  void BuildMenuEntries();
  vcl::TMenuItem* AddMenuEntry(const std::string& caption, TCommand command);

  TAboutUrlLabelProperty* FAbout = nullptr;
  // Made by Menu(); owned (and freed) as a component of the control.
  vcl::TPopupMenu* FPopupMenu = nullptr;
  // A rebuild was asked for before the menu was made.
  bool FMenuEntriesDue = false;
  bool FVisited = DefaultVisited;
  bool FTransparent = DefaultTransparent;
  bool FAutoSize = DefaultAutoSize;
  TLinkType FLinkType = DefaultLinkType;
  vcl::TColor FLinkColor = DefaultLinkColor;
  vcl::TColor FVisitedColor = DefaultVisitedColor;
  TBeforeExecuteEvent FOnBeforeExecuted;
  TAfterExecuteEvent FOnAfterExecuted;
  TExecuteEvent FOnExecute;
  std::string FUserHint;
  std::string FAlias;
  TLinkMenuItems FMenuItems = DefaultMenuItems;
  TLinkLayoutType FLinkLayout = DefaultLinkLayout;
  // Present whenever LinkLayout is llyBitmap.
  std::unique_ptr<vcl::TBitmap> FBitmap;
  vcl::TColor FTransparentColor = DefaultTransparentColor;
  // What painting works out once and keeps; made with the control, next to
  // it in memory, and never null.
  std::unique_ptr<TPaintTexts> FPaintTexts;
};

}  // namespace urllabel
