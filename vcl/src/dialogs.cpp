#include "vcl/dialogs.h"

#include <iostream>
#include <utility>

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
  // No platform box installed (a console host): the message still reaches the user.
  std::cerr << (caption.empty() ? std::string() : caption + ": ") << text << std::endl;
  return 1;
}

TMessageBoxHook SetMessageBoxHook(TMessageBoxHook hook) {
  return std::exchange(MessageBoxSlot(), std::move(hook));
}

}  // namespace vcl
