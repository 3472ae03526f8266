// The demo host: reads a form of links from a text form file, carries out the
// actions given on the command line and prints every link with its URL and
// visited flag, and the registry's two address lists.
//
//   urldemo [FORM] [--visit NAME] [--unvisit NAME] [--caption NAME=TEXT] [--reset]
//           [--save-visited FILE] [--save-other FILE] [--print]

#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "urllabel/urllabel.h"
#include "vcl/forms.h"
#include "vcl/packages.h"
#include "vcl/textform.h"

using urllabel::TUrlLabel;

namespace {

void Usage() {
  std::cerr << "usage: urldemo [FORM] [--visit NAME] [--unvisit NAME] [--caption NAME=TEXT]\n"
               "               [--reset] [--save-visited FILE] [--save-other FILE] [--print]\n";
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

void PrintList(const char* title, const vcl::TStringList& list) {
  std::cout << title << " (" << list.Count() << "):";
  for (int i = 0; i < list.Count(); ++i) std::cout << (i ? ", " : " ") << Quoted(list[i]);
  std::cout << "\n";
}

void Print(const vcl::TComponent& form) {
  for (int i = 0; i < form.ComponentCount(); ++i) {
    const auto* link = dynamic_cast<const TUrlLabel*>(form.Components(i));
    if (link == nullptr) continue;
    std::printf("  %-14s %-9s %-54s %s\n", link->Name().c_str(),
                urllabel::LinkTypeTypeInfo().NameOf(link->LinkType()).c_str(), link->Url().c_str(),
                link->Visited() ? "visited" : "not visited");
  }
  PrintList("  VisitedUrlList", *urllabel::UrlBase->VisitedUrlList());
  PrintList("  OtherUrls", *urllabel::UrlBase->OtherUrls());
}

TUrlLabel& FindLink(vcl::TComponent& form, const std::string& name) {
  auto* link = dynamic_cast<TUrlLabel*>(form.FindComponent(name));
  if (link == nullptr) throw vcl::Exception("The form has no link named " + name);
  return *link;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string formFile = URLDEMO_DEFAULT_FORM;
  if (!args.empty() && args[0].rfind("--", 0) != 0) {
    formFile = args[0];
    args.erase(args.begin());
  }
  try {
    // The module is loaded the way a host loads any component module: its
    // initialisation registers the link class and creates the registry.
    vcl::HMODULE module = vcl::LoadPackage(URLDEMO_MODULE_PATH);
    std::unique_ptr<vcl::TComponent> form(vcl::ReadComponentFromFile(formFile, nullptr));
    std::cout << "Read " << formFile << "\n";
    Print(*form);

    for (std::size_t i = 0; i < args.size(); ++i) {
      const std::string& a = args[i];
      auto next = [&]() -> const std::string& {
        if (i + 1 >= args.size()) throw vcl::Exception(a + " needs a value");
        return args[++i];
      };
      if (a == "--visit" || a == "--unvisit") {
        const std::string& name = next();
        FindLink(*form, name).setVisited(a == "--visit");
        std::cout << "\n" << (a == "--visit" ? "Visited " : "Unvisited ") << name << "\n";
      } else if (a == "--caption") {
        const std::string& spec = next();
        const auto eq = spec.find('=');
        if (eq == std::string::npos) throw vcl::Exception("--caption takes NAME=TEXT");
        FindLink(*form, spec.substr(0, eq)).setCaption(spec.substr(eq + 1));
        std::cout << "\nCaption of " << spec.substr(0, eq) << " set to " << Quoted(spec.substr(eq + 1))
                  << "\n";
      } else if (a == "--reset") {
        urllabel::UrlBase->Reset();
        std::cout << "\nReset\n";
      } else if (a == "--save-visited" || a == "--save-other") {
        const std::string& file = next();
        urllabel::UrlBase->SaveToFile(a == "--save-other", file);
        std::cout << "\nSaved " << (a == "--save-other" ? "OtherUrls" : "VisitedUrlList") << " to "
                  << file << "\n";
        continue;
      } else if (a == "--print") {
        std::cout << "\n";
      } else {
        Usage();
        return 2;
      }
      Print(*form);
    }
    form.reset();
    vcl::UnloadPackage(module);
  } catch (const vcl::EFormError& e) {
    std::cerr << formFile << ":" << e.Message() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "urldemo: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
