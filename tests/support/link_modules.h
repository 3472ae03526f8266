// The link modules loaded once for the whole test program. A module that is
// finalised is never initialised again in the same process, so design
// environments that come and go with each test must never drop its last
// reference.
#pragma once

#include "vcl/packages.h"

inline void KeepLinkModulesLoaded() {
  static const vcl::HMODULE runtime = vcl::LoadPackage(URLLABEL_MODULE_PATH);
  static const vcl::HMODULE design = vcl::LoadPackage(URLLABEL_DESIGN_MODULE_PATH);
  (void)runtime;
  (void)design;
}
