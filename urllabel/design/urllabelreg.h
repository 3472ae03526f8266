#pragma once
// Design-time side of the link label: the editor behind its About property
// and the module's Register entry point.

#include "urllabel/export.h"
#include "vcl/designintf.h"

namespace urllabel {

// Serves the About property of TUrlLabel: shows "(About)", cannot be typed
// over, stays while several links are selected, and its button opens the
// About box. Keeps no state.
class URLLABEL_EXPORT TAboutUrlLabelProperty : public vcl::TPropertyEditor {
 public:
  using vcl::TPropertyEditor::TPropertyEditor;
  void Edit() override;
  vcl::TPropertyAttributes GetAttributes() override;
  std::string GetValue() override;
};

}  // namespace urllabel

// Puts TUrlLabel on the palette page "Varo" and binds TAboutUrlLabelProperty
// to its About property. Called by the design environment once.
VCL_DESIGN_REGISTER_ENTRY;
