/*
 * Implements three standard controls (a label, a push button and a combo box), each publishing its
 * properties through a TClassInfoBuilder table that is built once and each painting itself on a
 * TCanvas with the shared DrawFrame3D bevel. TLabel is a graphic control that measures its caption
 * line by line to size itself when AutoSize is on. It hands accelerator keys and its accessible
 * name over to a focus control, which it tracks through free notifications. TButton and TComboBox
 * are windowed controls that get a native peer from the backend and call PeerStateChanged when
 * state the peer mirrors changes. TComboBox keeps its item index and text in step with an owned
 * TStringList that calls back on every change.
 */
#include "vcl/stdctrls.h"

#include <algorithm>

#include "vcl/backend.h"
#include "vcl/forms.h"
#include "vcl/limits.h"
#include "vcl/sysutils.h"
#include "vcl/typinfo.h"

namespace vcl {

// Draws a one-pixel bevel along the inside of r: top and left edges in the light colour, bottom
// and right in the dark one, swapped when raised is false. The dark edges are drawn second, so
// they win the top-right and bottom-left corner pixels.
void DrawFrame3D(TCanvas& canvas, const TRect& r, bool raised) {
  const TColor light = raised ? clBtnHighlight : clBtnShadow;
  const TColor dark = raised ? clBtnShadow : clBtnHighlight;
  canvas.Brush()->setStyle(bsSolid);
  canvas.Brush()->setColor(light);
  canvas.FillRect({r.Left, r.Top, r.Right, r.Top + 1});
  canvas.FillRect({r.Left, r.Top, r.Left + 1, r.Bottom});
  canvas.Brush()->setColor(dark);
  canvas.FillRect({r.Left, r.Bottom - 1, r.Right, r.Bottom});
  canvas.FillRect({r.Right - 1, r.Top, r.Right, r.Bottom});
}

// ---- TLabel ------------------------------------------------------------------

const TClassInfo& TLabel::StaticClassInfo() {
  // A function-local static, so the table is built on the first call and shared after that. Each
  // StoredIf guards the property just before it; for example, Color is written only while
  // ParentColor is off.
  static const TClassInfo info =
      TClassInfoBuilder<TLabel>("TLabel", &TGraphicControl::StaticClassInfo())
          .Enum<TAlign>("Align", AlignTypeInfo(), &TLabel::Align, &TLabel::setAlign, alNone)
          .Boolean("AutoSize", &TLabel::AutoSize, &TLabel::setAutoSize, DefaultAutoSize)
          .String("Caption", &TLabel::Caption, &TLabel::setCaption, "TCaption")
          .Color("Color", &TLabel::Color, &TLabel::setColor)
          .StoredIf([](const TLabel& l) { return !l.ParentColor(); })
          .Cursor("Cursor", &TLabel::Cursor, &TLabel::setCursor, crDefault)
          .Enum<TEllipsisPosition>("EllipsisPosition", EllipsisPositionTypeInfo(),
                                   &TLabel::EllipsisPosition, &TLabel::setEllipsisPosition, epNone)
          .Boolean("Enabled", &TLabel::Enabled, &TLabel::setEnabled, true)
          .Object("Font", TFont::StaticClassInfo(), &TLabel::Font, &TLabel::Font)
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

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {
  // Default size is 65 by 17 pixels; with AutoSize on, AdjustBounds later replaces the width and
  // height.
  SetBounds(0, 0, 65, 17);
  // Unless transparent, a label fills its whole area.
  TControlStyle style = ControlStyle();
  // Uses the member's initial value, so csOpaque starts out consistent with Transparent;
  // setTransparent keeps it that way afterwards.
  if (FTransparent)
    style.Exclude(csOpaque);
  else
    style.Include(csOpaque);
  setControlStyle(style);
}

void TLabel::Paint() {
  TCanvas& canvas = *Canvas();
  TRect r = ClientRect();
  // A transparent label leaves whatever lies behind it and draws only the text.
  if (!FTransparent) {
    canvas.Brush()->setStyle(bsSolid);
    canvas.Brush()->setColor(Color());
    canvas.FillRect(r);
  }
  // A clear brush keeps DrawText from filling a background behind the glyphs.
  canvas.Brush()->setStyle(bsClear);
  canvas.setFont(Font());
  // Only epEndEllipsis adds DT_END_ELLIPSIS; every other value draws plain left-aligned text.
  canvas.DrawText(Caption(), r,
                  FEllipsisPosition == epEndEllipsis ? DT_LEFT | DT_END_ELLIPSIS : DT_LEFT);
}

// Returns the widest line's pixel width and the line count. CRLF counts as one break, and a lone
// CR or LF also ends a line. For example, "a\r\nb\n" gives "a", "b" and a final empty line, so 3
// lines. An empty caption gives one line of width 0.
std::pair<int, std::int64_t> TLabel::TextSize() const {
  // The shown text: '&' marks go, each line is measured on its own.
  const std::string shown = StripAccelerator(Caption());
  int width = 0;
  std::int64_t lines = 0;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = shown.find_first_of("\r\n", start);
    const std::string_view line(shown.data() + start,
                                (end == std::string::npos ? shown.size() : end) - start);
    width = std::max(width, CurrentBackend().TextExtent(*Font(), line).Width);
    ++lines;
    if (end == std::string::npos) break;
    // Skips the LF of a CRLF pair so that the pair does not produce an extra empty line.
    if (shown[end] == '\r' && end + 1 < shown.size() && shown[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return {width, lines};
}

void TLabel::AdjustBounds() {
  // During loading, properties arrive one at a time, so sizing waits until Loaded calls this
  // again.
  if (!FAutoSize || IsLoading()) return;
  const auto [width, lines] = TextSize();
  // Half a million lines at the tallest font are more than an int holds.
  const int lineHeight = CurrentBackend().TextExtent(*Font(), {}).Height;
  // Only width and height change; Left and Top are kept.
  SetBounds(Left(), Top(), width, ClampCoordinate(std::int64_t{lineHeight} * lines));
}

bool TLabel::TextFits() const {
  // Compares only the widest line against the client width; height is not checked.
  return TextSize().first <= ClientWidth();
}

void TLabel::setEllipsisPosition(TEllipsisPosition value) {
  if (FEllipsisPosition == value) return;
  FEllipsisPosition = value;
  Invalidate();
}

const TEnumTypeInfo& EllipsisPositionTypeInfo() {
  static const TEnumTypeInfo info{"TEllipsisPosition", {"epNone", "epEndEllipsis"}};
  return info;
}

void TLabel::FontChanged() {
  TGraphicControl::FontChanged();
  AdjustBounds();
}

void TLabel::Loaded() {
  TGraphicControl::Loaded();
  AdjustBounds();
}

void TLabel::setFocusControl(TWinControl* value) {
  if (FFocusControl == value) return;
  // Drops the subscription on the old control so that its later destruction no longer notifies
  // this label.
  if (FFocusControl != nullptr) FFocusControl->RemoveFreeNotification(this);
  FFocusControl = value;
  if (value != nullptr) value->FreeNotification(this);
}

void TLabel::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  // Clears the pointer when the focus control is being removed, so DialogChar and AccessibleInfo
  // never reach a freed control.
  if (operation == opRemove && component == FFocusControl) FFocusControl = nullptr;
}

void TLabel::TextChanged() {
  AdjustBounds();
  // A caption change also changes the accessible name, which is the caption without '&' markers.
  AccessibilityChanged(TAccessibleChange::Name);
}

TAccessibleInfo TLabel::AccessibleInfo() const {
  TAccessibleInfo info;
  info.Role = TAccessibleRole::StaticText;
  info.Name = StripAccelerator(Caption());
  info.Enabled = Enabled();
  // May be null when no focus control is set.
  info.LabelFor = FFocusControl;
  return info;
}

bool TLabel::DialogChar(std::string_view letter) {
  // Returns false, leaving the key to other controls, unless there is an enabled label whose
  // accelerator matches and whose focus control can take focus.
  if (FFocusControl == nullptr || !Enabled() || !IsAccelerator(letter) ||
      !FFocusControl->CanFocus())
    return false;
  FFocusControl->SetFocus();
  return true;
}

void TLabel::setAutoSize(bool value) {
  if (FAutoSize == value) return;
  FAutoSize = value;
  // Resizes at once when AutoSize is switched on; switching it off keeps the current bounds.
  AdjustBounds();
  Invalidate();
}

void TLabel::setTransparent(bool value) {
  if (FTransparent == value) return;
  FTransparent = value;
  // Opaque controls fill their whole area, so csOpaque must follow Transparent, as in the
  // constructor.
  TControlStyle style = ControlStyle();
  if (value)
    style.Exclude(csOpaque);
  else
    style.Include(csOpaque);
  setControlStyle(style);
  Invalidate();
}

// ---- TButton -----------------------------------------------------------------

const TClassInfo& TButton::StaticClassInfo() {
  // Built once on first use, like TLabel's table; the Font entry is stored only while ParentFont
  // is off, and ShowHint only while ParentShowHint is off.
  static const TClassInfo info =
      TClassInfoBuilder<TButton>("TButton", &TWinControl::StaticClassInfo())
          .Boolean("Cancel", &TButton::Cancel, &TButton::setCancel, false)
          .String("Caption", &TButton::Caption, &TButton::setCaption, "TCaption")
          .Boolean("Default", &TButton::Default, &TButton::setDefault, false)
          .Boolean("Enabled", &TButton::Enabled, &TButton::setEnabled, true)
          .Object("Font", TFont::StaticClassInfo(), &TButton::Font, &TButton::Font)
          .StoredIf([](const TButton& b) { return !b.ParentFont(); })
          .Integer("ModalResult", &TButton::ModalResult, &TButton::setModalResult, 0)
          .Boolean("ParentFont", &TButton::ParentFont, &TButton::setParentFont, true)
          .Boolean("ParentShowHint", &TButton::ParentShowHint, &TButton::setParentShowHint, true)
          .Boolean("ShowHint", &TButton::ShowHint, &TButton::setShowHint)
          .StoredIf([](const TButton& b) { return !b.ParentShowHint(); })
          .Integer("TabOrder", &TButton::TabOrder, &TButton::setTabOrder, -1)
          .Boolean("TabStop", &TButton::TabStop, &TButton::setTabStop, true)
          .Boolean("Visible", &TButton::Visible, &TButton::setVisible, true)
          .Event<TNotifyEvent>("OnClick", "TNotifyEvent", &TButton::OnClick, &TButton::setOnClick)
          .Build();
  return info;
}

TButton::TButton(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 75, 25);
  setColor(clBtnFace);
}

void TButton::setDefault(bool value) {
  if (FDefault == value) return;
  FDefault = value;
  // The peer is told first so that it can show default-button state; Invalidate then repaints the
  // drawn frame.
  PeerStateChanged();
  Invalidate();
}

void TButton::Click() {
  // The handler may free the form; the result goes to it first.
  if (TForm* form = ParentForm()) form->setModalResult(FModalResult);
  TWinControl::Click();
}

bool TButton::DialogChar(std::string_view letter) {
  // The button acts on its own accelerator only when it can take focus; it then both focuses and
  // clicks.
  if (!IsAccelerator(letter) || !CanFocus()) return false;
  SetFocus();
  Click();
  return true;
}

std::unique_ptr<TWindowPeer> TButton::CreatePeer(TBackend& backend) {
  return backend.CreateButtonPeer(*this);
}

void TButton::Paint(TCanvas& canvas, const TRect& /*region*/) {
  TRect r = ClientRect();
  canvas.Brush()->setStyle(bsSolid);
  canvas.Brush()->setColor(clBtnFace);
  canvas.FillRect(r);
  // A default button gets an extra one-pixel clWindowFrame border, and the bevel is drawn one
  // pixel further in.
  if (FDefault) {
    canvas.Brush()->setColor(clWindowFrame);
    canvas.FillRect({r.Left, r.Top, r.Right, r.Top + 1});
    canvas.FillRect({r.Left, r.Bottom - 1, r.Right, r.Bottom});
    canvas.FillRect({r.Left, r.Top, r.Left + 1, r.Bottom});
    canvas.FillRect({r.Right - 1, r.Top, r.Right, r.Bottom});
    r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
  }
  DrawFrame3D(canvas, r, true);
  canvas.setFont(Font());
  // A disabled button keeps its layout and only greys its caption.
  if (!Enabled()) canvas.Font()->setColor(clGrayText);
  canvas.Brush()->setStyle(bsClear);
  canvas.DrawText(Caption(), r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
}

// ---- TComboBox ---------------------------------------------------------------

const TEnumTypeInfo& ComboBoxStyleTypeInfo() {
  static const TEnumTypeInfo info{
      "TComboBoxStyle",
      {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"}};
  return info;
}

const TClassInfo& TComboBox::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TComboBox>("TComboBox", &TWinControl::StaticClassInfo())
          .Enum<TComboBoxStyle>("Style", ComboBoxStyleTypeInfo(), &TComboBox::Style,
                                &TComboBox::setStyle, csDropDown)
          .Color("Color", &TComboBox::Color, &TComboBox::setColor, clWindow)
          .Boolean("Enabled", &TComboBox::Enabled, &TComboBox::setEnabled, true)
          .Object("Font", TFont::StaticClassInfo(), &TComboBox::Font, &TComboBox::Font)
          .StoredIf([](const TComboBox& c) { return !c.ParentFont(); })
          .Integer("ItemHeight", &TComboBox::ItemHeight, &TComboBox::setItemHeight,
                   DefaultItemHeight)
          .Boolean("ParentFont", &TComboBox::ParentFont, &TComboBox::setParentFont, true)
          .Integer("TabOrder", &TComboBox::TabOrder, &TComboBox::setTabOrder, -1)
          .Boolean("TabStop", &TComboBox::TabStop, &TComboBox::setTabStop, true)
          .String("Text", &TComboBox::Text, &TComboBox::setText, "TCaption")
          .Boolean("Visible", &TComboBox::Visible, &TComboBox::setVisible, true)
          .Event<TNotifyEvent>("OnChange", "TNotifyEvent", &TComboBox::OnChange,
                               &TComboBox::setOnChange)
          .Build();
  return info;
}

TComboBox::TComboBox(TComponent* owner)
    : TWinControl(owner), FItems(std::make_unique<TStringList>()) {
  SetBounds(0, 0, 145, 21);
  setColor(clWindow);
  // The lambda captures this, so every change to the item list runs ItemsChanged on this combo
  // box.
  FItems->OnChange = [this] { ItemsChanged(); };
}

TComboBox::~TComboBox() {
  // Detaches the callback first, so item changes made while the control is torn down do not call
  // back into it.
  FItems->OnChange = nullptr;
  DestroyHandle();
}

void TComboBox::ItemsChanged() {
  // An entry that went away cannot stay selected.
  if (FItemIndex >= FItems->Count()) FItemIndex = -1;
  PeerStateChanged();
  Invalidate();
}

void TComboBox::setItemIndex(int value) {
  // -1 is allowed and clears the selection without touching the text; any other value outside
  // 0..Count-1 throws. With 3 items, 3 throws.
  if (value < -1 || value >= FItems->Count())
    throw Exception("List index out of bounds (" + std::to_string(value) + ")");
  if (value == FItemIndex) return;
  FItemIndex = value;
  // Selecting an entry copies its string into the text, so Text always matches a selected entry.
  if (value >= 0) StoreText(FItems->Strings(value));
  PeerStateChanged();
  Invalidate();
}

void TComboBox::setItemHeight(int value) {
  // Zero and negative heights are ignored without an error.
  if (value <= 0 || value == FItemHeight) return;
  FItemHeight = value;
  PeerStateChanged();
}

void TComboBox::setStyle(TComboBoxStyle value) {
  if (value == FStyle) return;
  FStyle = value;
  PeerStateChanged();
  Invalidate();
}

void TComboBox::setText(const std::string& value) {
  // Returns early only when nothing would change: the text is already equal and no selected entry
  // disagrees with it.
  if (value == Text() && (FItemIndex < 0 || FItems->Strings(FItemIndex) == value)) return;
  StoreText(value);
  // Only an entry spelled exactly so stays (or becomes) the selection.
  if (FItemIndex < 0 || FItems->Strings(FItemIndex) != value) {
    FItemIndex = -1;
    for (int i = 0; i < FItems->Count(); ++i)
      if (FItems->Strings(i) == value) {
        FItemIndex = i;
        break;
      }
  }
  PeerStateChanged();
  Invalidate();
}

void TComboBox::UserSelected(int index) {
  // Out-of-range or unchanged indexes are dropped silently, unlike setItemIndex. There is no
  // PeerStateChanged call here, only a repaint and OnChange.
  if (index < -1 || index >= FItems->Count() || index == FItemIndex) return;
  FItemIndex = index;
  if (index >= 0) StoreText(FItems->Strings(index));
  Invalidate();
  Change();
}

void TComboBox::UserTyped(const std::string& text) {
  // OnChange fires only when the typed text differs from the current text; setText also updates
  // the selection to match.
  if (text == Text()) return;
  setText(text);
  Change();
}

void TComboBox::Change() {
  if (FOnChange) FOnChange(this);
}

std::unique_ptr<TWindowPeer> TComboBox::CreatePeer(TBackend& backend) {
  return backend.CreateComboBoxPeer(*this);
}

void TComboBox::Paint(TCanvas& canvas, const TRect& /*region*/) {
  const TRect r = ClientRect();
  canvas.Brush()->setStyle(bsSolid);
  canvas.Brush()->setColor(Enabled() ? Color() : clBtnFace);
  canvas.FillRect(r);
  DrawFrame3D(canvas, r, false);
  // The drop-down button at the right.
  const int button = std::min(r.Height(), 17);
  const TRect arrow{r.Right - button - 1, r.Top + 2, r.Right - 2, r.Bottom - 2};
  canvas.Brush()->setColor(clBtnFace);
  canvas.FillRect(arrow);
  DrawFrame3D(canvas, arrow, true);
  canvas.Brush()->setColor(clWindowText);
  const int cx = (arrow.Left + arrow.Right) / 2;
  const int cy = (arrow.Top + arrow.Bottom) / 2 - 1;
  // Three rows of 7, 5 and 3 pixels centred on cx form a downward-pointing triangle.
  for (int i = 0; i < 3; ++i) canvas.FillRect({cx - 3 + i, cy + i, cx + 4 - i, cy + i + 1});
  canvas.setFont(Font());
  if (!Enabled()) canvas.Font()->setColor(clGrayText);
  canvas.Brush()->setStyle(bsClear);
  // The text is clipped before the arrow button, and DT_NOPREFIX shows '&' literally, because
  // combo text carries no accelerator.
  TRect text{r.Left + 3, r.Top, arrow.Left - 1, r.Bottom};
  canvas.DrawText(Text(), text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

}  // namespace vcl
