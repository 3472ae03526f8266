// Activating a link: the control's click and the registry's ExecuteMe.

#include "urllabel/registry/urlbase.h"
#include "urllabel/urllabelcontrol.h"
#include "vcl/forms.h"
#include "vcl/shellapi.h"

namespace urllabel {

void TUrlLabel::Click() {
  if (IsDesigning() || UrlBase == nullptr) return;
  const auto alive = AliveToken();
  UrlBase->ExecuteMe(this);
  // An event handler may have freed the control (and its form).
  if (alive.expired() || UrlBase == nullptr) return;
  UrlBase->AttacheControl(this);
}

void TUrlBase::ExecuteMe(TUrlLabel* Link) {
  if (Link->IsDesigning() || Link->IsLoading()) return;
  // A handler may free the link (and the form holding it).
  const auto alive = Link->AliveToken();
  bool ExecuteIt = true;
  if (Link->OnBeforeExecuted()) Link->OnBeforeExecuted()(this, ExecuteIt);
  if (!ExecuteIt || alive.expired()) return;
  if (Link->OnExecute()) Link->OnExecute()(this, ExecuteIt);
  if (!ExecuteIt || alive.expired()) return;

  const std::string app = FApps.at(Link->LinkType());
  const std::string url = Link->Url();
  const std::intptr_t owner = vcl::Application != nullptr ? vcl::Application->Handle() : 0;
  const int result = app.empty()
                         ? vcl::ShellExecute(owner, "open", url, nullptr, ".", vcl::SW_SHOWNORMAL)
                         : vcl::ShellExecute(owner, "open", app, &url, ".", vcl::SW_SHOWNORMAL);
  if (result > 32) {
    Link->setVisited(true);
    if (alive.expired()) return;
    Link->Invalidate();
  }
  if (Link->OnAfterExecuted()) Link->OnAfterExecuted()(this, result);
}

}  // namespace urllabel
