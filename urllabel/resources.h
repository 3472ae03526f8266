#pragma once
// The module's embedded resources: the hand cursor and the dialog picture.

#include <span>
#include <string_view>

#include "vcl/extctrls.h"

namespace urllabel {

namespace resources {
// Generated at build time from the files under resources/.
std::span<const unsigned char> FindEmbedded(std::string_view name);
}  // namespace resources

// The module as a resource module, for vcl::LoadBitmapResource.
inline vcl::TResourceModule ModuleResources() {
  return vcl::TResourceModule{&resources::FindEmbedded};
}

}  // namespace urllabel
