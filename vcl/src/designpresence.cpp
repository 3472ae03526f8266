// How the controls of a form being designed present themselves to
// assistive technology: as components to select, each named by its Name and
// described by its class, whatever they show or do when the form runs.

#include "vcl/backend.h"
#include "vcl/forms.h"

namespace vcl {

TAccessibleInfo TControl::PresentedInfo() const {
  const TForm* form = ParentForm();
  if (form != nullptr && form->Designer() != nullptr)
    return form->Designer()->DesignAccessibleInfo(*this);
  return AccessibleInfo();
}

TAccessibleInfo TFormDesignHook::DesignAccessibleInfo(const TControl& control) {
  TAccessibleInfo info;
  info.Role = TAccessibleRole::Component;
  info.Name = control.Name();
  info.Description = control.ClassName();
  info.Focusable = true;
  info.Selectable = true;
  return info;
}

void TForm::DesignFocusChanged(TControl& current) {
  if (FDesigner != nullptr)
    CurrentBackend().AccessibilityChanged(current, TAccessibleChange::Focus);
}

}  // namespace vcl
