#include "urllabel/aboutbox.h"

#include "vcl/dialogs.h"
#include "vcl/forms.h"

namespace urllabel {

std::string AboutText() {
  return "TUrlLabel version 1.3\n"
         "A clickable link label: opens its URL, remembers visited addresses, "
         "and offers a menu to open, open with, copy and describe the link.";
}

void ShowAboutBox() {
  const std::intptr_t owner = vcl::Application != nullptr ? vcl::Application->Handle() : 0;
  vcl::MessageBox(owner, AboutText(), AboutCaption, vcl::MB_OK | vcl::MB_ICONINFORMATION);
}

}  // namespace urllabel
