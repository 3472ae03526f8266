/*
 * Registers the class info of the framework's form, control and dialog classes with the class
 * registry.
 */
#include "vcl/comctrls.h"
#include "vcl/dialogs.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"
#include "vcl/typinfo.h"

namespace vcl {

void RegisterFrameworkClasses() {
  // A function-local static is initialised once, even with repeated or concurrent calls, so each
  // class is registered only once.
  static const bool done = [] {
    RegisterClass(TForm::StaticClassInfo());
    RegisterClass(TPanel::StaticClassInfo());
    RegisterClass(TLabel::StaticClassInfo());
    RegisterClass(TButton::StaticClassInfo());
    RegisterClass(TComboBox::StaticClassInfo());
    RegisterClass(TPageControl::StaticClassInfo());
    RegisterClass(TTabSheet::StaticClassInfo());
    RegisterClass(TBevel::StaticClassInfo());
    RegisterClass(TImage::StaticClassInfo());
    RegisterClass(TOpenDialog::StaticClassInfo());
    return true;
  }();
  (void)done;
}

}  // namespace vcl
