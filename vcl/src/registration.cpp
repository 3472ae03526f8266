#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"
#include "vcl/typinfo.h"

namespace vcl {

void RegisterFrameworkClasses() {
  static const bool done = [] {
    RegisterClass(TForm::StaticClassInfo());
    RegisterClass(TPanel::StaticClassInfo());
    RegisterClass(TLabel::StaticClassInfo());
    return true;
  }();
  (void)done;
}

}  // namespace vcl
