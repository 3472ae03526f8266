#pragma once
// The About box: the component's short self-description.

namespace urllabel {

// Shows a modal message box, owned by the application's window, that names
// TUrlLabel and its version; returns when the user has closed it.
void ShowAboutBox();

}  // namespace urllabel
