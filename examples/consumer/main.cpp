// Reads a form of links (or a small one of its own) with the installed
// library, clicks nothing, and prints each link's URL; then marks one link
// visited and shows that its twin follows.

#include <iostream>
#include <memory>
#include <string>

#include "urllabel/urllabel.h"
#include "vcl/textform.h"

namespace {
const char* const kForm = R"(object Links: TForm
  Caption = 'Links'
  object Home: TUrlLabel
    Caption = 'www.example.org'
    LinkType = ltHttp
  end
  object HomeAgain: TUrlLabel
    Top = 20
    Caption = 'www.example.org'
    LinkType = ltFtp
  end
  object Mail: TUrlLabel
    Top = 40
    Caption = 'info@example.org'
    LinkType = ltEmail
  end
end
)";
}  // namespace

int main(int argc, char** argv) {
  try {
    // The module lives while this does; the form goes first.
    const urllabel::TModule module;
    std::unique_ptr<vcl::TComponent> form(argc > 1 ? vcl::ReadComponentFromFile(argv[1], nullptr)
                                                   : vcl::ReadComponentFromText(kForm, nullptr));
    urllabel::TUrlLabel* first = nullptr;
    for (int i = 0; i < form->ComponentCount(); ++i)
      if (auto* link = dynamic_cast<urllabel::TUrlLabel*>(form->Components(i))) {
        if (first == nullptr) first = link;
        std::cout << link->Name() << " " << link->Url() << "\n";
      }
    if (first == nullptr) throw vcl::Exception("the form has no link");
    first->setVisited(true);
    std::cout << "visited: " << urllabel::UrlBase->VisitedUrlList()->Count() << " address(es), "
              << "not visited: " << urllabel::UrlBase->OtherUrls()->Count() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "linkinfo: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
