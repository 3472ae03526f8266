// Activating a link: the control's click and the registry's ExecuteMe.

#include "urllabel/registry/urlbase.h"
#include "urllabel/urllabelcontrol.h"
#include "vcl/forms.h"
#include "vcl/shellapi.h"

namespace urllabel {

void TUrlLabel::Click() {
  if (IsDesigning() || UrlBase == nullptr) return;
  const vcl::TGuardedPtr<TUrlLabel> self(this);
  UrlBase->ExecuteMe(this);
  // An event handler may have freed the control (and its form).
  if (!self || UrlBase == nullptr) return;
  UrlBase->AttacheControl(this);
}

void TUrlBase::ExecuteMe(TUrlLabel* Link) {
  if (Link->IsDesigning() || Link->IsLoading()) return;
  // A handler may free the link (and the form holding it).
  const vcl::TGuardedPtr<TUrlLabel> alive(Link);
  bool ExecuteIt = true;
  if (Link->OnBeforeExecuted()) Link->OnBeforeExecuted()(this, ExecuteIt);
  if (!ExecuteIt || !alive) return;
  if (Link->OnExecute()) Link->OnExecute()(this, ExecuteIt);
  if (!ExecuteIt || !alive) return;

  const std::string app = FApps.at(Link->LinkType());
  const std::string url = Link->Url();
  const std::intptr_t owner = vcl::Application != nullptr ? vcl::Application->Handle() : 0;
  const int result = app.empty()
                         ? vcl::ShellExecute(owner, "open", url, nullptr, ".", vcl::SW_SHOWNORMAL)
                         : vcl::ShellExecute(owner, "open", app, &url, ".", vcl::SW_SHOWNORMAL);
  FLastActivation = {Link->Name(), url, app, result, result > 32 ? "" : vcl::LastShellError()};
  if (result > 32) {
    Link->setVisited(true);
    if (!alive) return;
    Link->Invalidate();
  }
  if (Link->OnAfterExecuted()) Link->OnAfterExecuted()(this, result);
}

}  // namespace urllabel
