// Loads the module named on the command line (twice, to hold two references)
// and ends without unloading it, so the loader's exit handling has to
// finalise it.

#include <cstdio>

#include "vcl/packages.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <module>\n", argv[0]);
    return 2;
  }
  try {
    vcl::LoadPackage(argv[1]);
    vcl::LoadPackage(argv[1]);
  } catch (const vcl::Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
