// Loads, uses and unloads the link module many times in one process, checking
// that every load initialises it and every unload finalises it, that no exit
// handler is registered after the first cycles, and that memory does not grow.
//
// usage: reload_host <module> <cycles> [--expect-mapped]
// The growth allowed is 256 KB, or URLLABEL_RELOAD_MAX_GROWTH_KB.
// Built twice: linked with the module (URLLABEL_LINKED), so that the library
// stays mapped, and without it, then given a copy of the module that the
// dynamic linker may not unmap (as debug builds often are).
// --expect-mapped: fail unless the library stays mapped after its unload.

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "vcl/classes.h"
#include "vcl/controls.h"
#include "vcl/forms.h"
#include "vcl/packages.h"
#include "vcl/shellapi.h"
#include "vcl/textform.h"
#include "vcl/typinfo.h"
#ifdef URLLABEL_LINKED
#include "urllabel/registry/urlbase.h"
#endif

namespace {

// Exit handlers registered so far, by anyone in the process.
int gExitHandlers = 0;

long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * 4;
}

[[noreturn]] void Fail(int cycle, const char* what) {
  std::fprintf(stderr, "cycle %d: %s\n", cycle, what);
  std::exit(1);
}

}  // namespace

extern "C" int __cxa_atexit(void (*fn)(void*), void* arg, void* dso) {
  using Real = int (*)(void (*)(void*), void*, void*);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "__cxa_atexit"));
  ++gExitHandlers;
  return real(fn, arg, dso);
}

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <module> <cycles> [--expect-mapped]\n", argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  const int cycles = std::atoi(argv[2]);
  const bool expectMapped = argc > 3 && std::string(argv[3]) == "--expect-mapped";
  vcl::RegisterFrameworkClasses();

  std::string opened;
  vcl::TScopedShellExecute shell([&](std::intptr_t, const std::string&, const std::string& file,
                                     const std::string*, const std::string&, int) {
    opened = file;
    return vcl::SE_OK;
  });
  const char* form =
      "object Form1: TForm\n"
      "  object Link: TUrlLabel\n"
      "    Caption = 'example.com/page'\n"
      "    LinkType = ltHttp\n"
      "  end\n"
      "end\n";

  int handlersAfterWarmUp = 0;
  long residentAfterWarmUp = 0;
  constexpr int kWarmUp = 20;
  for (int cycle = 1; cycle <= cycles; ++cycle) {
    vcl::HMODULE module = vcl::LoadPackage(path);
#ifdef URLLABEL_LINKED
    auto* urlBase = &urllabel::UrlBase;
#else
    auto* urlBase = static_cast<void**>(vcl::GetProcAddress(module, "_ZN8urllabel7UrlBaseE"));
#endif
    if (urlBase == nullptr || *urlBase == nullptr) Fail(cycle, "UrlBase not created");
    if (vcl::FindClass("TUrlLabel") == nullptr) Fail(cycle, "TUrlLabel not registered");
    if (!vcl::Screen->HasCursor(-21)) Fail(cycle, "hand cursor not registered");
    {
      std::unique_ptr<vcl::TComponent> root;
      try {
        root.reset(vcl::ReadComponentFromText(form, nullptr));
      } catch (const vcl::Exception& e) {
        std::fprintf(stderr, "cycle %d: %s\n", cycle, e.what());
        return 1;
      }
      auto* link = dynamic_cast<vcl::TControl*>(root->FindComponent("Link"));
      if (link == nullptr) Fail(cycle, "link not read");
      opened.clear();
      link->Click();
      if (opened != "http://example.com/page") Fail(cycle, "wrong URL opened (link tables)");
      const vcl::TPropInfo* visited = link->ClassInfo().FindProperty("Visited");
      if (visited == nullptr || visited->GetOrd(*link) != 1) Fail(cycle, "link not visited");
      if (vcl::WriteComponentToText(*root).find("Visited = True") == std::string::npos)
        Fail(cycle, "written form lacks the visited flag");
    }
    vcl::UnloadPackage(module);
    if (vcl::FindClass("TUrlLabel") != nullptr) Fail(cycle, "TUrlLabel still registered");
    void* still = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (still != nullptr) {
      dlclose(still);
      if (*urlBase != nullptr) Fail(cycle, "UrlBase not freed");
    } else if (expectMapped) {
      Fail(cycle, "the library was unmapped; this host tests one that stays mapped");
    }
    if (cycle == kWarmUp) {
      handlersAfterWarmUp = gExitHandlers;
      residentAfterWarmUp = ResidentKb();
    }
  }
  if (cycles > kWarmUp) {
    const long growth = ResidentKb() - residentAfterWarmUp;
    std::printf(
        "%d cycles; exit handlers after cycle %d: %d, afterwards %d more; resident "
        "memory grew by %ld KB\n",
        cycles, kWarmUp, handlersAfterWarmUp, gExitHandlers - handlersAfterWarmUp, growth);
    // A library mapped afresh registers its static destructors again (they
    // go with it when it is unmapped); one that stays mapped must not.
    if (expectMapped && gExitHandlers != handlersAfterWarmUp) Fail(cycles, "exit handlers pile up");
    const char* limit = std::getenv("URLLABEL_RELOAD_MAX_GROWTH_KB");
    if (growth > (limit != nullptr ? std::atol(limit) : 256)) Fail(cycles, "memory grows");
  }
  return 0;
}
