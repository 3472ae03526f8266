#pragma once
// The module loader: shared libraries loaded at run time, initialised when
// loaded and finalised when unloaded, like the framework's runtime packages.
//
// A module exports the C functions VclModuleInitialize and VclModuleFinalize
// (both optional), normally through VCL_MODULE_ENTRY. Loading a module that is
// already loaded returns the same handle and counts one more reference; the
// last UnloadPackage finalises it and unloads it. Modules still loaded when the
// process ends are finalised then, in reverse load order, before their own
// static objects are destroyed.

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

#include "vcl/export.h"
#include "vcl/sysutils.h"

namespace vcl {

struct TModuleRecord;
using HMODULE = TModuleRecord*;

// Raises Exception, with the dynamic loader's reason, when the file cannot be
// loaded; an exception from the module's initialisation unloads it again and
// passes on.
VCL_EXPORT HMODULE LoadPackage(const std::string& fileName);
// A null handle is ignored; a handle that is not loaded raises.
VCL_EXPORT void UnloadPackage(HMODULE module);
// The address of an exported symbol; nullptr when the module has none by that
// name (or the handle is null).
VCL_EXPORT void* GetProcAddress(HMODULE module, std::string_view name);

// Guards a module's entry points so that the bodies alternate: initialisation
// runs once until finalisation has run, whoever calls them and however often
// (for example a module linked into a test program and loaded by file name as
// well). A library that stays mapped after its unload, because the host links
// it or the dynamic linker may not unmap it, keeps this state; the next load
// then initialises again.
class VCL_EXPORT TModuleEntryState {
 public:
  template <class F>
  void Initialize(F&& fn) {
    if (FState == 1) return;
    FState = 1;  // set first: the body may load other modules that call back
    try {
      Call(fn);
    } catch (...) {
      FState = 0;
      throw;
    }
  }
  template <class F>
  void Finalize(F&& fn) {
    if (FState != 1) return;
    FState = 2;
    Call(fn);
  }

 private:
  template <class F>
  static void Call(F& fn) {
    if constexpr (std::is_same_v<std::decay_t<F>, std::nullptr_t>)
      return;
    else
      fn();
  }
  int FState = 0;  // 0 never initialised, 1 initialised, 2 finalised
};

}  // namespace vcl

// Defines the module's exported entry points. `initFn` and `finalFn` are
// callables taking no arguments, or nullptr. Use once per module, at global
// scope, followed by a semicolon.
#define VCL_MODULE_ENTRY(initFn, finalFn)            \
  namespace {                                        \
  ::vcl::TModuleEntryState vclModuleEntryState_;     \
  }                                                  \
  extern "C" VCL_EXPORT void VclModuleInitialize() { \
    vclModuleEntryState_.Initialize(initFn);         \
  }                                                  \
  extern "C" VCL_EXPORT void VclModuleFinalize() {   \
    vclModuleEntryState_.Finalize(finalFn);          \
  }                                                  \
  static_assert(true)
