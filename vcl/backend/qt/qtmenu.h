#pragma once
// The platform menu of a popup menu: its entries as Qt actions, the default
// entry drawn bold and marked for assistive technology, and, for a keyboard
// user, the first entry active as soon as the menu shows.

#include <QMenu>
#include <QPointer>
#include <cstdint>
#include <utility>
#include <vector>

namespace vcl {
class TMenuItem;
class TPopupMenu;
enum class TPopupTrigger : std::uint8_t;
}  // namespace vcl

namespace vcl::qt {

class TMenuWidget : public QMenu {
 public:
  TMenuWidget(TMenuItem& root, TPopupTrigger trigger, QWidget* parent = nullptr);
  // The entry an action of this menu (or of one of its submenus) stands for.
  TMenuItem* ItemOf(const QAction* action) const;
  // Whether `action` is a menu's default entry.
  static bool IsDefault(const QAction* action);
  // The window whose control the menu belongs to: assistive technology
  // finds the menu inside it, so the user stays in that window.
  QWidget* OwnerWindow() const { return FOwnerWindow; }
  void setOwnerWindow(QWidget* window) { FOwnerWindow = window; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  std::vector<std::pair<QAction*, TMenuItem*>> FItems;
  bool FFromKeyboard;
  QPointer<QWidget> FOwnerWindow;
};

}  // namespace vcl::qt
