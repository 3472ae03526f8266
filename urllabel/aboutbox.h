#pragma once
// The About box: a modal message naming the component and its version. The
// link's "&About" command and the design-time About editor show the same box.

#include <string>

#include "urllabel/export.h"

namespace urllabel {

// The text and caption of the box.
URLLABEL_EXPORT std::string AboutText();
inline constexpr const char* AboutCaption = "About TUrlLabel";

// Shows the box, owned by the application's window, and returns when it is closed.
URLLABEL_EXPORT void ShowAboutBox();

}  // namespace urllabel
