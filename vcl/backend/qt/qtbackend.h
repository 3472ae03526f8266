#pragma once
// The Qt 6 Widgets implementation of the backend seam.

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "vcl/backend.h"
#include "vcl/qt/qttesting.h"

namespace vcl::qt {

class TFormWindow;

class TQtBackend : public TBackend {
 public:
  TQtBackend();
  ~TQtBackend() override;

  TSize TextExtent(const TFont& font, std::string_view text) override;
  std::shared_ptr<const TPreparedText> PrepareText(const TFont& font,
                                                   std::string_view text) override;

  std::unique_ptr<TWindowPeer> CreateFormPeer(TForm& form) override;
  std::unique_ptr<TWindowPeer> CreateContainerPeer(TWinControl& control) override;
  std::unique_ptr<TWindowPeer> CreateButtonPeer(TButton& button) override;
  std::unique_ptr<TWindowPeer> CreateComboBoxPeer(TComboBox& combo) override;
  std::unique_ptr<TWindowPeer> CreatePageControlPeer(TPageControl& pages) override;

  void InvalidateRect(TWinControl& window, const TRect& rect) override;
  void ShowForm(TForm& form) override;
  void HideForm(TForm& form) override;
  int ShowModal(TForm& form) override;

  void Popup(TPopupMenu& menu, int x, int y, TPopupTrigger trigger) override;
  TMessageAnswer MessageBox(const TMessageBoxRequest& request) override;
  bool ExecuteOpenDialog(TOpenDialog& dialog) override;

  void SetClipboardText(const std::string& text) override;
  std::string ClipboardText() override;

  // System colours from the application's palette, which follows the desktop's theme.
  std::optional<TColor> SystemColor(int index) override;
  void AccessibilityChanged(TControl& control, TAccessibleChange change) override;
  // A socket notifier on the descriptor, in the application's event loop.
  std::unique_ptr<TDescriptorWatch> WatchDescriptor(int fd, std::function<void()> ready) override;

  TModalDriver Driver;

  // Somebody can answer a modal window: a display, or a driver.
  bool CanAskUser() const;
  // Hands `window` to the driver once the modal loop runs.
  void DriveSoon(QWidget* window);

 private:
  QMetaObject::Connection FFocusWatch;
  // The system colours of the palette they were read from.
  std::vector<TColor> FSystemColors;
  qint64 FPaletteKey = 0;
};

// Says on standard error what happens to a window nobody can answer.
void SayNoDisplay(const std::string& what);

// The backend TQtApplication installed; raises Exception when there is none.
TQtBackend& InstalledBackend();
// The window of a form; made (hidden) on first use.
TFormWindow* WindowOf(TForm& form);

}  // namespace vcl::qt
