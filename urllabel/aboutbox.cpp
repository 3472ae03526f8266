#include "urllabel/aboutbox.h"

#include "vcl/dialogs.h"
#include "vcl/forms.h"

namespace urllabel {

void ShowAboutBox() {
  // The answer does not matter: the box only informs.
  vcl::MessageBox(vcl::Application->Handle(),
                  "TUrlLabel version 1.3\n\nA label that opens its link when clicked.",
                  "About TUrlLabel", vcl::MB_OK | vcl::MB_ICONINFORMATION);
}

}  // namespace urllabel
