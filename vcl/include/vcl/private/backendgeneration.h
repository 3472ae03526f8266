#pragma once
// Not installed: for the framework and the modules built with it, as Qt's
// private headers are. Part of no promise of compatibility.

#include <cstdint>

#include "vcl/export.h"

namespace vcl::detail {

// Changes with every SetBackend: what was measured or prepared under another
// generation may come from another backend, even one at the same address.
VCL_EXPORT std::uint64_t BackendGeneration() noexcept;

}  // namespace vcl::detail
