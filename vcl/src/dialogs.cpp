#include "vcl/dialogs.h"

#include <utility>

#include "backend/backend.h"

namespace vcl {

namespace {
TShowMessageHook& ShowMessageSlot() {
  static TShowMessageHook hook;
  return hook;
}
TMessageBoxHook& MessageBoxSlot() {
  static TMessageBoxHook hook;
  return hook;
}
}  // namespace

void ShowMessage(const std::string& text) {
  if (ShowMessageSlot()) {
    ShowMessageSlot()(text);
    return;
  }
  MessageBox(0, text, "", MB_OK);
}

TShowMessageHook SetShowMessageHook(TShowMessageHook hook) {
  return std::exchange(ShowMessageSlot(), std::move(hook));
}

int MessageBox(std::intptr_t owner, const std::string& text, const std::string& caption, unsigned flags) {
  if (MessageBoxSlot()) return MessageBoxSlot()(owner, text, caption, flags);
  return CurrentBackend().MessageBox(owner, text, caption, flags);
}

TMessageBoxHook SetMessageBoxHook(TMessageBoxHook hook) {
  return std::exchange(MessageBoxSlot(), std::move(hook));
}

}  // namespace vcl
