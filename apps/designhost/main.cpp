// The design host: installs component modules into a design environment,
// shows their palette, and lets a person place components on a form, set
// their properties in the inspector and save the form as a text form file.
//
//   designhost [FORM | --new] [--module FILE]... [--select NAME]...

#include <iostream>
#include <string>
#include <vector>

#include "formdesigner.h"
#include "hostwindow.h"
#include "vcl/designintf.h"
#include "vcl/qt/qtapp.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string formFile = DESIGNHOST_DEFAULT_FORM;
  std::vector<std::string> modules;
  std::vector<std::string> select;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--new") {
      formFile.clear();
    } else if ((a == "--module" || a == "--select") && i + 1 < args.size()) {
      (a == "--module" ? modules : select).push_back(args[++i]);
    } else if (a.rfind("--", 0) != 0) {
      formFile = a;
    } else {
      std::cerr << "usage: designhost [FORM | --new] [--module FILE]... [--select NAME]...\n";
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
      if (!formFile.empty()) designer.OpenForm(formFile);
      for (const std::string& name : select)
        if (auto* c = designer.Form()->FindComponent(name)) designer.Select(c, true);
      designhost::THostWindow host(designer);
      host.MainForm().Show();
      host.ShowDesignedForm();
      status = vcl::qt::Run(host.MainForm());
    }
    return status;
  } catch (const std::exception& e) {
    std::cerr << "designhost: " << e.what() << "\n";
    return 1;
  }
}
