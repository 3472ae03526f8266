// The demo host: reads a form of links from a text form file, carries out the
// actions given on the command line and prints every link with its URL and
// visited flag, and the registry's two address lists. Then it shows the form
// in a window where a display exists, or renders it to a PNG file.
//
//   urldemo [FORM] [--visit NAME] [--unvisit NAME] [--caption NAME=TEXT] [--reset]
//           [--save-visited FILE] [--save-other FILE] [--print]
//           [--screenshot FILE] [--no-window]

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

#ifdef URLDEMO_WITH_QT
#include "vcl/qt/qtapp.h"
#endif

using urllabel::TUrlLabel;

namespace {

void Usage() {
  std::cerr << "usage: urldemo [FORM] [--visit NAME] [--unvisit NAME] [--caption NAME=TEXT]\n"
               "               [--reset] [--save-visited FILE] [--save-other FILE] [--print]\n"
               "               [--screenshot FILE] [--no-window]\n";
}

// Reports every activation on standard output.
void WatchActivations(vcl::TComponent& form) {
  for (int i = 0; i < form.ComponentCount(); ++i) {
    auto* link = dynamic_cast<TUrlLabel*>(form.Components(i));
    if (link == nullptr || link->OnAfterExecuted()) continue;
    link->setOnAfterExecuted(urllabel::TAfterExecuteEvent(
        [link](vcl::TObject*, std::int32_t result) {
          std::cout << (result > 32 ? "Opened " : "Could not open ") << link->Url() << " (result "
                    << result << ")" << std::endl;
        },
        link));
  }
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
  std::string screenshot;
  bool window = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--screenshot" && i + 1 < args.size()) {
      screenshot = args[i + 1];
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
      --i;
    } else if (args[i] == "--no-window") {
      window = false;
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
      --i;
    }
  }
  try {
#ifdef URLDEMO_WITH_QT
    // Before any form exists: the platform must be in place to measure and paint.
    vcl::qt::TQtApplication app(argc, argv);
#endif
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
        const std::string& assignment = next();
        const auto eq = assignment.find('=');
        if (eq == std::string::npos) throw vcl::Exception("--caption takes NAME=TEXT");
        FindLink(*form, assignment.substr(0, eq)).setCaption(assignment.substr(eq + 1));
        std::cout << "\nCaption of " << assignment.substr(0, eq) << " set to "
                  << Quoted(assignment.substr(eq + 1))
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

#ifdef URLDEMO_WITH_QT
    auto* shown = dynamic_cast<vcl::TForm*>(form.get());
    if (shown != nullptr) {
      WatchActivations(*shown);
      if (window && screenshot.empty() && vcl::qt::HasDisplay()) {
        std::cout << "\nShowing " << shown->Caption() << "; close the window to end.\n";
        vcl::qt::Run(*shown);
        std::cout << "\nAfter the window closed:\n";
        Print(*form);
      } else if (window || !screenshot.empty()) {
        if (screenshot.empty()) screenshot = "urldemo.png";
        vcl::qt::RenderFormToPng(*shown, screenshot);
        std::cout << "\nRendered the form to " << screenshot
                  << (vcl::qt::HasDisplay() ? "" : " (no display to show a window on)") << std::endl;
      }
    }
#else
    (void)window;
    if (!screenshot.empty()) throw vcl::Exception("This build has no Qt backend for --screenshot");
#endif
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
