#include "urllabel/module.h"

#include "urllabel/linktables.h"
#include "urllabel/registry/urlbase.h"
#include "urllabel/resources.h"
#include "urllabel/urllabelcontrol.h"
#include "vcl/forms.h"
#include "vcl/moduleinfo.h"
#include "vcl/packages.h"
#include "vcl/typinfo.h"

namespace urllabel {

namespace {
// A library that the host links, or one the dynamic linker may not unmap,
// keeps these across an unload and the next load: finalisation sets them back.
bool gInitialized = false;

void RegisterHandCursor() {
  const auto bytes = resources::FindEmbedded("HANDPOINT");
  // The handle is used as it comes, as the platform's loader would hand it over.
  vcl::Screen->setCursors(vcl::crHandPoint, vcl::LoadCursorFromBytes(bytes.data(), bytes.size()));
}
}  // namespace

void InitializeModule() {
  if (gInitialized) return;
  gInitialized = true;
  detail::FillTables();
  RegisterHandCursor();
  if (UrlBase == nullptr) UrlBase = new TUrlBase();
  vcl::RegisterClass(TUrlLabel::StaticClassInfo());
}

void FinalizeModule() {
  if (!gInitialized) return;
  gInitialized = false;
  vcl::UnRegisterClass(TUrlLabel::StaticClassInfo());
  delete UrlBase;
  UrlBase = nullptr;
  detail::ReleaseTables();
}

}  // namespace urllabel

VCL_MODULE_ENTRY(urllabel::InitializeModule, urllabel::FinalizeModule);
// Hosts read the palette glyph, the version information and the description
// through this lookup.
VCL_MODULE_RESOURCES(urllabel::resources::FindEmbedded);
