// The design host: installs component modules into a design environment,
// shows their palette, and lets a person place components on a form, set
// their properties in the inspector and save the form as a text form file.

#include <QApplication>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formdesigner.h"
#include "hostwindow.h"
#include "vcl/designintf.h"
#include "vcl/qt/qtapp.h"

// The example form, built into the host so that it runs wherever it is put.
namespace designhost::resources {
std::span<const unsigned char> FindEmbedded(std::string_view name);
}  // namespace designhost::resources

namespace {

constexpr const char* kUsage =
    "usage: designhost [FORM | --new] [--module FILE]... [--select NAME]...\n"
    "\n"
    "Designs FORM (a text form file; by default an untitled copy of the example\n"
    "form of links), or an empty form with --new, in a window with the component\n"
    "palette and the property inspector; the form itself shows in a window of\n"
    "its own.\n"
    "\n"
    "  --new          start with an empty, untitled form\n"
    "  --module FILE  install this module instead of the link modules (again for more)\n"
    "  --select NAME  select the component NAME at the start (again to add)\n"
    "  --help         show this text\n"
    "\n"
    "Ctrl+N, Ctrl+O, Ctrl+S and Ctrl+Shift+S make a new form, open, save and\n"
    "save as; Ctrl+Z undoes and Ctrl+Shift+Z or Ctrl+Y redoes.\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string formFile;
  bool example = true;
  std::vector<std::string> modules;
  std::vector<std::string> select;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (a == "--new") {
      formFile.clear();
      example = false;
    } else if (a == "--module" || a == "--select") {
      if (i + 1 >= args.size()) {
        std::cerr << "designhost: " << a << " needs a value\n" << kUsage;
        return 2;
      }
      (a == "--module" ? modules : select).push_back(args[++i]);
    } else if (a.rfind("--", 0) != 0) {
      formFile = a;
    } else {
      std::cerr << "designhost: unknown option " << a << "\n" << kUsage;
      return 2;
    }
  }
  // The link module, run-time side first: the design side builds on it.
  if (modules.empty()) modules = {DESIGNHOST_RUNTIME_MODULE, DESIGNHOST_DESIGN_MODULE};
  try {
    vcl::qt::TQtApplication app(argc, argv);
    vcl::TDesignEnvironment environment;
    for (const std::string& m : modules) {
      const vcl::TInstalledModule& installed = environment.InstallModule(m);
      std::cout << "Installed " << m << (installed.HasRegister ? " (registered)" : "") << "\n";
    }
    int status = 0;
    {
      designhost::TFormDesigner designer(environment);
      if (!formFile.empty()) {
        designer.OpenForm(formFile);
      } else if (example) {
        const auto bytes = designhost::resources::FindEmbedded("LINKS_DFM");
        designer.OpenFormText(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
            "links.dfm");
      }
      for (const std::string& name : select) {
        vcl::TComponent* c = designer.Form()->FindComponent(name);
        if (c == nullptr) throw vcl::Exception("the form has no component named " + name);
        designer.Select(c, designer.Selection().front() != designer.Form());
      }
      designhost::THostWindow host(designer);
      host.ShowAll();
      status = QApplication::exec();
    }
    return status;
  } catch (const std::exception& e) {
    std::cerr << "designhost: " << e.what() << "\n";
    return 1;
  }
}
