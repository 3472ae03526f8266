#pragma once
// What assistive technology (a screen reader, through Qt's accessibility
// layer) sees of the windows the framework paints: each graphic control that
// describes itself (TControl::AccessibleInfo) is an accessible child of the
// window that paints it. Windowed controls keep their Qt widgets' own
// accessibility.

#include "vcl/controls.h"

namespace vcl::qt {

// Registers the accessibility factory with Qt, and takes it away again.
void InstallAccessibility();
void RemoveAccessibility();

// Tells Qt's accessibility layer what changed about a control painted by
// one of the framework's windows.
void NotifyAccessibility(TControl& control, TAccessibleChange change);

}  // namespace vcl::qt
