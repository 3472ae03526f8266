#pragma once
// The clipboard: text other programs can paste, through the platform.

#include <string>

namespace vcl {

class TClipboard {
 public:
  // Raises Exception when the platform does not take the text.
  void setAsText(const std::string& value);
  std::string AsText() const;
};

// The process's clipboard object.
TClipboard* Clipboard();

}  // namespace vcl
