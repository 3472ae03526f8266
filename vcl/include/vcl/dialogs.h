#pragma once
// Message boxes. The platform shows them; tests replace the hooks to observe.

#include <cstdint>
#include <functional>
#include <string>

namespace vcl {

using TShowMessageHook = std::function<void(const std::string& text)>;
// Shows `text` in a modal box with an OK button and returns when it is closed.
void ShowMessage(const std::string& text);
// Installs a new hook and returns the previous one. An empty hook restores
// the platform's box.
TShowMessageHook SetShowMessageHook(TShowMessageHook hook);

// A modal box with a caption and flags like the platform's message box;
// returns the button pressed (1 = OK).
using TMessageBoxHook =
    std::function<int(std::intptr_t owner, const std::string& text, const std::string& caption, unsigned flags)>;
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
int MessageBox(std::intptr_t owner, const std::string& text, const std::string& caption, unsigned flags);
TMessageBoxHook SetMessageBoxHook(TMessageBoxHook hook);

// Replaces a hook for the life of the guard.
class TScopedShowMessage {
 public:
  explicit TScopedShowMessage(TShowMessageHook hook) : FPrevious(SetShowMessageHook(std::move(hook))) {}
  ~TScopedShowMessage() { SetShowMessageHook(std::move(FPrevious)); }
  TScopedShowMessage(const TScopedShowMessage&) = delete;
  TScopedShowMessage& operator=(const TScopedShowMessage&) = delete;

 private:
  TShowMessageHook FPrevious;
};

}  // namespace vcl
