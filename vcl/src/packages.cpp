// The module loader on top of the dynamic linker.

#include "vcl/packages.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "vcl/sysutils.h"

namespace vcl {

struct TModuleRecord {
  void* Handle = nullptr;
  std::string FileName;
  int RefCount = 0;
  bool Finalized = false;
};

namespace {

using TEntryProc = void (*)();

struct TLoaderState {
  std::recursive_mutex Lock;
  std::vector<TModuleRecord*> Modules;  // load order
  bool ExitHandlerRegistered = false;
};

// Never destroyed: the exit handler below needs it after static destructors
// of this library may already have run.
TLoaderState& State() {
  static auto* state = new TLoaderState;
  return *state;
}

TEntryProc FindEntry(void* handle, const char* name) {
  ::dlerror();
  return reinterpret_cast<TEntryProc>(::dlsym(handle, name));
}

void Finalize(TModuleRecord& module) {
  if (module.Finalized) return;
  module.Finalized = true;
  if (TEntryProc fin = FindEntry(module.Handle, "VclModuleFinalize")) fin();
}

// Exit handlers run in the reverse order of their registration, and a
// module's static destructors are registered while it is being opened. One
// handler registered after each opening therefore runs before the static
// destructors of every module still loaded; the first to run does all the work.
// A library that was mapped already (linked by the host, or kept mapped after
// an earlier unload) registered its destructors before an earlier handler, so
// loading it again needs none: handlers do not pile up over load cycles.
void FinalizeAtExit() {
  TLoaderState& state = State();
  std::lock_guard guard(state.Lock);
  for (auto it = state.Modules.rbegin(); it != state.Modules.rend(); ++it) {
    try {
      Finalize(**it);
    } catch (...) {
      // The process is ending; a failing finalisation must not stop the others.
    }
  }
}

std::vector<TModuleRecord*>::iterator FindRecord(TLoaderState& state, HMODULE module) {
  return std::find(state.Modules.begin(), state.Modules.end(), module);
}

}  // namespace

HMODULE LoadPackage(const std::string& fileName) {
  TLoaderState& state = State();
  std::lock_guard guard(state.Lock);

  ::dlerror();
  bool mappedBefore = false;
  if (void* present = ::dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD)) {
    mappedBefore = true;
    ::dlclose(present);
  }
  void* handle = ::dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    throw Exception("Cannot load package \"" + fileName + "\": " + (why ? why : "unknown error"));
  }

  // The dynamic linker hands out one handle per library, whatever path led to
  // it; the record keeps a single reference of its own.
  for (TModuleRecord* m : state.Modules) {
    if (m->Handle == handle) {
      ::dlclose(handle);
      ++m->RefCount;
      return m;
    }
  }

  auto* record = new TModuleRecord{handle, fileName, 1, false};
  state.Modules.push_back(record);
  if (!mappedBefore || !state.ExitHandlerRegistered) {
    std::atexit(FinalizeAtExit);
    state.ExitHandlerRegistered = true;
  }
  try {
    if (TEntryProc init = FindEntry(handle, "VclModuleInitialize")) init();
  } catch (...) {
    state.Modules.erase(FindRecord(state, record));
    ::dlclose(handle);
    delete record;
    throw;
  }
  return record;
}

void UnloadPackage(HMODULE module) {
  if (module == nullptr) return;
  TLoaderState& state = State();
  std::lock_guard guard(state.Lock);
  auto it = FindRecord(state, module);
  if (it == state.Modules.end()) throw Exception("UnloadPackage: the module is not loaded");
  if (--module->RefCount > 0) return;

  state.Modules.erase(it);
  struct TCloser {
    TModuleRecord* Record;
    ~TCloser() {
      ::dlclose(Record->Handle);
      delete Record;
    }
  } closer{module};
  Finalize(*module);
}

void* GetProcAddress(HMODULE module, std::string_view name) {
  if (module == nullptr) return nullptr;
  TLoaderState& state = State();
  std::lock_guard guard(state.Lock);
  if (FindRecord(state, module) == state.Modules.end()) return nullptr;
  ::dlerror();
  return ::dlsym(module->Handle, std::string(name).c_str());
}

}  // namespace vcl
