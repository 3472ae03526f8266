#pragma once
// Extra controls: panels.

#include "vcl/controls.h"

namespace vcl {

enum TPanelBevel : std::uint8_t { bvNone, bvLowered, bvRaised, bvSpace };
const TEnumTypeInfo& PanelBevelTypeInfo();

class TPanel : public TWinControl {
  VCL_DECLARE_CLASS(TPanel)

 public:
  static constexpr TPanelBevel DefaultBevelOuter = bvRaised;

  explicit TPanel(TComponent* owner);

  TPanelBevel BevelOuter() const { return FBevelOuter; }
  void setBevelOuter(TPanelBevel value);

 private:
  TPanelBevel FBevelOuter = DefaultBevelOuter;
};

}  // namespace vcl
