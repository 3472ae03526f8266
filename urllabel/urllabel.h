#pragma once
// The link-label module: TUrlLabel, its link kinds and the registry UrlBase.

#include "urllabel/linktypes.h"         // IWYU pragma: export
#include "urllabel/module.h"            // IWYU pragma: export
#include "urllabel/registry/urlbase.h"  // IWYU pragma: export
#include "urllabel/urllabelcontrol.h"   // IWYU pragma: export
