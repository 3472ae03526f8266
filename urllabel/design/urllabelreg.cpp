#include "urllabel/design/urllabelreg.h"

#include <span>
#include <string_view>

#include "urllabel/aboutbox.h"
#include "urllabel/urllabelcontrol.h"
#include "vcl/moduleinfo.h"
#include "vcl/packages.h"

namespace urllabel {

void TAboutUrlLabelProperty::Edit() {
  ShowAboutBox();
}

vcl::TPropertyAttributes TAboutUrlLabelProperty::GetAttributes() {
  return {vcl::paDialog, vcl::paMultiSelect, vcl::paReadOnly};
}

std::string TAboutUrlLabelProperty::GetValue() {
  return "(About)";
}

namespace design::resources {
// Generated at build time from the files under resources/.
std::span<const unsigned char> FindEmbedded(std::string_view name);
}  // namespace design::resources

}  // namespace urllabel

VCL_DESIGN_REGISTER_ENTRY {
  vcl::RegisterComponents("Varo", {&urllabel::TUrlLabel::StaticClassInfo()});
  vcl::RegisterPropertyEditor(
      vcl::TPropertyType::Of(urllabel::AboutUrlLabelPropertyTypeInfo()),
      &urllabel::TUrlLabel::StaticClassInfo(), "ABOUT",
      vcl::PropertyEditorClass<urllabel::TAboutUrlLabelProperty>("TAboutUrlLabelProperty"));
}

// Entry points of its own, so that the loader never reaches those of the
// run-time module through this one: unloading the design side must not
// finalise the run-time side.
VCL_MODULE_ENTRY(nullptr, nullptr);
VCL_MODULE_RESOURCES(urllabel::design::resources::FindEmbedded);
