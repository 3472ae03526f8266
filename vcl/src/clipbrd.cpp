/*
 * Reads and writes clipboard text through the current backend; Clipboard() returns one shared
 * TClipboard made on first use.
 */
#include "vcl/clipbrd.h"

#include "vcl/backend.h"

namespace vcl {

void TClipboard::setAsText(const std::string& value) {
  CurrentBackend().SetClipboardText(value);
}

std::string TClipboard::AsText() const {
  return CurrentBackend().ClipboardText();
}

TClipboard* Clipboard() {
  static TClipboard clipboard;
  return &clipboard;
}

}  // namespace vcl
