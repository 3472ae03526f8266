// A module for the module-loader tests. It appends one line per event to the
// file named by VCL_TEST_MODULE_LOG: "init", "final", "register", and "dtor"
// when its static objects are destroyed, so a test can see how often and in
// which order things ran, also in a child process.

#include <cstdio>
#include <cstdlib>

#include "vcl/packages.h"

namespace {

void Log(const char* line) {
  const char* path = std::getenv("VCL_TEST_MODULE_LOG");
  if (path == nullptr || *path == '\0') return;
  if (std::FILE* f = std::fopen(path, "a")) {
    std::fputs(line, f);
    std::fputc('\n', f);
    std::fclose(f);
  }
}

struct TStaticWitness {
  ~TStaticWitness() { Log("dtor"); }
} witness;

}  // namespace

VCL_MODULE_ENTRY([] { Log("init"); }, [] { Log("final"); });

extern "C" __attribute__((visibility("default"))) void Register() {
  Log("register");
}
