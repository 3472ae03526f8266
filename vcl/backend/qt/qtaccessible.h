#pragma once
// What assistive technology (a screen reader, through Qt's accessibility
// layer) sees of the windows the framework makes: each graphic control that
// describes itself (TControl::AccessibleInfo) is an accessible child of the
// window that paints it; a label names the control it labels; a page
// control's tabs hold their pages; an open popup menu is a child of the
// application, its entries with their default entry marked. Other windowed
// controls keep their Qt widgets' own accessibility.

#include <QList>
#include <cstdint>
#include <string>
#include <vector>

#include "vcl/controls.h"

class QAccessibleEvent;
class QAccessibleInterface;
class QTabBar;
class QWidget;

namespace vcl {
class TTabSheet;
}

namespace vcl::qt {

class TComboBoxWidget;
class TMenuWidget;

// Registers the accessibility factory with Qt, and takes it away again.
void InstallAccessibility();
void RemoveAccessibility();

// Tells Qt's accessibility layer what changed about a control painted by
// one of the framework's windows.
void NotifyAccessibility(TControl& control, TAccessibleChange change);

// Once the event loop runs, tells again which control has the keyboard
// focus in `window`: after a menu or a dialog that covered it has gone, the
// screen reader would otherwise only name the window. Qt tells it itself
// for a widget whose window comes back in front, but not after a menu.
enum class TFocusTold : std::uint8_t { GraphicControl, AnyControl };
void AnnounceFocusSoon(QWidget* window, TFocusTold told);

// ---- shared by the accessibility files of this backend ----

// Hands an event to the test listener, then to Qt.
void Announce(QAccessibleEvent& event);
// The accessible object of a control: its widget's, or for a graphic
// control the child of the window that paints it; nullptr while it has none.
QAccessibleInterface* InterfaceOf(TControl& control);
// The name a control takes from the labels that label it ("&Open with:"
// names it "Open with"); empty when none does.
std::string LabelledName(const TWinControl& control);
// The accessible objects of the labels that label `control`.
QList<QAccessibleInterface*> LabelsOf(const TWinControl& control);

QAccessibleInterface* NewComboBoxAccessible(TComboBoxWidget* widget);
QAccessibleInterface* NewPageTabsAccessible(QTabBar* tabs);
// The page tab that holds a tab sheet's window; nullptr when none does.
QAccessibleInterface* PageTabOf(const TTabSheet& sheet);
QAccessibleInterface* NewMenuAccessible(TMenuWidget* menu);
// The popup menus open now that belong to `owner` (nullptr: to no window).
std::vector<QWidget*> OpenMenusOf(const QWidget* owner);
// The application, with the popup menus open now among its windows.
QAccessibleInterface* NewApplicationAccessible();

}  // namespace vcl::qt
