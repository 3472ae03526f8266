#pragma once
// Stands in for the desktop's opener while it lives: every open request is
// recorded by its file (the URL) and answered as a success; nothing opens.

#include <cstdint>
#include <string>
#include <vector>

#include "vcl/shellapi.h"

namespace testing_support {

struct TRecordedOpens {
  std::vector<std::string> opened;
  vcl::TScopedShellExecute shell{[this](std::intptr_t, const std::string&, const std::string& file,
                                        const std::string*, const std::string&, int) {
    opened.push_back(file);
    return vcl::SE_OK;
  }};
};

}  // namespace testing_support
