#pragma once
// Standard controls.

#include "vcl/controls.h"

namespace vcl {

// A text label painted on its parent's canvas.
class TLabel : public TGraphicControl {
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
  void Notification(TComponent* component, TOperation operation) override;

 protected:
  void Paint() override;

 private:
  bool FAutoSize = DefaultAutoSize;
  bool FTransparent = DefaultTransparent;
  TWinControl* FFocusControl = nullptr;
};

}  // namespace vcl
