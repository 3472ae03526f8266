#pragma once
// The clipboard: text other programs can paste, through the platform.

#include <string>

#include "vcl/export.h"

namespace vcl {

class VCL_EXPORT TClipboard {
 public:
  // Raises Exception when the platform does not take the text.
  void setAsText(const std::string& value);
  std::string AsText() const;
};

// The process's clipboard object.
VCL_EXPORT TClipboard* Clipboard();

}  // namespace vcl
