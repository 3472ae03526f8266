#pragma once
// Standard controls: labels, buttons and combo boxes.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "vcl/classes.h"
#include "vcl/controls.h"
#include "vcl/export.h"

namespace vcl {

// Where a label's text that does not fit its width ends: cut at the edge
// (epNone), or in "..." after the last character that fits.
enum TEllipsisPosition : std::uint8_t { epNone, epEndEllipsis };
VCL_EXPORT const TEnumTypeInfo& EllipsisPositionTypeInfo();

// A text label painted on its parent's canvas. With AutoSize it takes the
// size of its text; the letter its caption marks with '&' moves the focus to
// FocusControl.
class VCL_EXPORT TLabel : public TGraphicControl {
  VCL_DECLARE_CLASS(TLabel)

 public:
  static constexpr bool DefaultAutoSize = true;
  static constexpr bool DefaultTransparent = false;

  explicit TLabel(TComponent* owner);

  bool AutoSize() const { return FAutoSize; }
  void setAutoSize(bool value);
  bool Transparent() const { return FTransparent; }
  void setTransparent(bool value);
  TWinControl* FocusControl() const { return FFocusControl; }
  void setFocusControl(TWinControl* value);
  TEllipsisPosition EllipsisPosition() const { return FEllipsisPosition; }
  void setEllipsisPosition(TEllipsisPosition value);
  // Every line of the shown text fits in the label's width.
  bool TextFits() const;
  void Notification(TComponent* component, TOperation operation) override;
  bool DialogChar(std::string_view letter) override;
  void Loaded() override;
  // Static text named by its caption as shown (without '&' marks); it
  // labels its focus control.
  TAccessibleInfo AccessibleInfo() const override;

 protected:
  void Paint() override;
  void TextChanged() override;
  void FontChanged() override;

 private:
  void AdjustBounds();
  // Width of the widest line of the shown text, and the number of lines.
  std::pair<int, std::int64_t> TextSize() const;
  bool FAutoSize = DefaultAutoSize;
  TEllipsisPosition FEllipsisPosition = epNone;
  bool FTransparent = DefaultTransparent;
  TWinControl* FFocusControl = nullptr;
};

// A push button. Default answers Enter in its form, Cancel answers Escape,
// and a ModalResult closes a modal form with that result when pressed.
class VCL_EXPORT TButton : public TWinControl {
  VCL_DECLARE_CLASS(TButton)

 public:
  explicit TButton(TComponent* owner);

  bool Default() const { return FDefault; }
  void setDefault(bool value);
  bool Cancel() const { return FCancel; }
  void setCancel(bool value) { FCancel = value; }
  int ModalResult() const { return FModalResult; }
  void setModalResult(int value) { FModalResult = value; }

  // Sets the form's modal result (when it has one), then fires OnClick.
  void Click() override;
  bool DialogChar(std::string_view letter) override;

 protected:
  void Paint(TCanvas& canvas, const TRect& region) override;
  std::unique_ptr<TWindowPeer> CreatePeer(TBackend& backend) override;
  bool AcceptsFocus() const override { return true; }

 private:
  bool FDefault = false;
  bool FCancel = false;
  int FModalResult = 0;
};

enum TComboBoxStyle : std::uint8_t {
  csDropDown,
  csSimple,
  csDropDownList,
  csOwnerDrawFixed,
  csOwnerDrawVariable,
};
VCL_EXPORT const TEnumTypeInfo& ComboBoxStyleTypeInfo();

// A drop-down list of strings with an edit field. Items keeps the list
// (append returns the index, IndexOf ignores letter case and gives -1 when
// absent); ItemIndex is the selected entry (-1: none); Text is what the edit
// field shows, typed or taken from the selected entry.
class VCL_EXPORT TComboBox : public TWinControl {
  VCL_DECLARE_CLASS(TComboBox)

 public:
  static constexpr int DefaultItemHeight = 16;

  explicit TComboBox(TComponent* owner);
  ~TComboBox() override;

  TStringList* Items() const { return FItems.get(); }
  void setItems(const TStringList* value) { FItems->Assign(value); }
  int ItemIndex() const { return FItemIndex; }
  // Selects an entry and shows its text; -1 clears the selection (the text
  // stays). Raises for an index out of range.
  void setItemIndex(int value);
  int ItemHeight() const { return FItemHeight; }
  void setItemHeight(int value);
  const std::string& Text() const { return Caption(); }
  // Shows `value` in the edit field; the entry that equals it exactly is
  // selected, otherwise none.
  void setText(const std::string& value) override;
  TComboBoxStyle Style() const { return FStyle; }
  void setStyle(TComboBoxStyle value);
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void setOnChange(const TNotifyEvent& value) { FOnChange = value; }

  // Input from the platform: the user picked an entry, or typed into the edit field.
  void UserSelected(int index);
  void UserTyped(const std::string& text);

 protected:
  void Paint(TCanvas& canvas, const TRect& region) override;
  std::unique_ptr<TWindowPeer> CreatePeer(TBackend& backend) override;
  bool AcceptsFocus() const override { return true; }

 private:
  void ItemsChanged();
  void Change();
  std::unique_ptr<TStringList> FItems;
  int FItemIndex = -1;
  int FItemHeight = DefaultItemHeight;
  TComboBoxStyle FStyle = csDropDown;
  TNotifyEvent FOnChange;
};

// Draws a raised (or sunken) three-dimensional frame just inside `r`.
VCL_EXPORT void DrawFrame3D(TCanvas& canvas, const TRect& r, bool raised);

}  // namespace vcl
