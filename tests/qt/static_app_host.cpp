// A program that keeps its TQtApplication in a function-local static, as a
// benchmark does, shows and renders a form of links, and returns from main:
// it must end with status 0, not crash among Qt's own objects at exit.

#include <memory>

#include "urllabel/urllabel.h"
#include "vcl/forms.h"
#include "vcl/qt/qtapp.h"
#include "vcl/qt/qttesting.h"

namespace {
vcl::qt::TQtApplication& App() {
  static vcl::qt::TQtApplication app;
  return app;
}
}  // namespace

int main() {
  App();
  urllabel::InitializeModule();
  {
    auto form = std::make_unique<vcl::TForm>(nullptr);
    form->SetBounds(0, 0, 300, 100);
    auto* link = new urllabel::TUrlLabel(form.get());
    link->setParent(form.get());
    link->setLinkType(urllabel::ltHttp);
    link->setCaption("www.example.org");
    form->Show();
    (void)vcl::qt::RenderFormToImage(*form);
    vcl::qt::SendMouseMove(*form, 30, 25);
    form->setVisible(false);
  }
  urllabel::FinalizeModule();
  return 0;
}
