#pragma once
// What a host can learn about a loaded module: its named resources, its
// one-line description and its version information.
//
// A module makes its resources reachable with VCL_MODULE_RESOURCES(findFn),
// which exports the C function VclModuleResources. Two resources have a
// meaning to hosts:
//   "DESCRIPTION"  one line of text (a trailing line end is dropped);
//   "VERSIONINFO"  "Key=Value" lines; FileVersion and ProductVersion hold
//                  four dot-separated numbers, other keys are free text.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vcl/export.h"
#include "vcl/extctrls.h"
#include "vcl/packages.h"

namespace vcl {

// Four numbers: major, minor, release, build.
using TVersionNumber = std::array<std::uint16_t, 4>;
VCL_EXPORT std::string VersionToString(const TVersionNumber& v);
// "1.3.0.23" (fewer parts are filled with zeros); nullopt when malformed.
VCL_EXPORT std::optional<TVersionNumber> ParseVersionNumber(std::string_view text);

struct VCL_EXPORT TModuleVersion {
  TVersionNumber FileVersion{};
  TVersionNumber ProductVersion{};
  // Every key of the resource in its order, the two numbers included.
  std::vector<std::pair<std::string, std::string>> Fields;
};
// Reads a VERSIONINFO resource; raises Exception naming the fault when a
// line has no '=' or a version number is malformed or missing.
VCL_EXPORT TModuleVersion ParseVersionInfo(std::string_view text);

// The module's resource lookup; Find is null when the module exports none.
VCL_EXPORT TResourceModule ModuleResources(HMODULE module);
// Loads the bitmap resource `name` of a loaded module; raises Exception
// ("Resource NAME not found") when the module has none by that name or no
// resources at all.
VCL_EXPORT void LoadBitmapResource(TBitmap& bitmap, HMODULE module, std::string_view name);
// Empty when the module carries no description.
VCL_EXPORT std::string GetModuleDescription(HMODULE module);
// nullopt when the module carries no version information; raises when it
// carries a malformed one.
VCL_EXPORT std::optional<TModuleVersion> GetModuleVersion(HMODULE module);

}  // namespace vcl

// Exports the module's resource lookup (a function taking the resource name
// and giving its bytes, empty when absent). Use once per module, at global
// scope, followed by a semicolon.
#define VCL_MODULE_RESOURCES(findFn)                                         \
  extern "C" VCL_EXPORT const ::vcl::TResourceModule* VclModuleResources() { \
    static const ::vcl::TResourceModule resources{findFn};                   \
    return &resources;                                                       \
  }                                                                          \
  static_assert(true)
