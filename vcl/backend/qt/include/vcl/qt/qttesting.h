#pragma once
// What only tests (and benchmarks) use to drive the Qt backend: synthetic
// input delivered like real input, offscreen rendering to an image, and the
// driver that answers modal windows on a platform nobody can see. Not
// installed.

#include <QImage>
#include <Qt>
#include <functional>
#include <string>

#include "vcl/export.h"

class QWidget;
class QAccessibleEvent;

namespace vcl {
class TForm;
class TWinControl;
}  // namespace vcl

namespace vcl::qt {

// Paints the form's client area offscreen with the code a window uses.
VCL_EXPORT QImage RenderFormToImage(vcl::TForm& form);

// The window of a form (created, hidden, on first use), and the native
// widget of a windowed control (nullptr until its form made windows).
VCL_EXPORT QWidget* FormWidget(vcl::TForm& form);
VCL_EXPORT QWidget* ControlWidget(vcl::TWinControl& control);

// Synthetic mouse input at a client point of a form, delivered to the
// widget under that point (a move with buttons held: to the widget the
// press went to, as a real drag is).
VCL_EXPORT void SendMousePress(vcl::TForm& form, int x, int y,
                               Qt::MouseButton button = Qt::LeftButton,
                               Qt::KeyboardModifiers modifiers = Qt::NoModifier);
VCL_EXPORT void SendMouseRelease(vcl::TForm& form, int x, int y,
                                 Qt::MouseButton button = Qt::LeftButton,
                                 Qt::KeyboardModifiers modifiers = Qt::NoModifier);
VCL_EXPORT void SendMouseClick(vcl::TForm& form, int x, int y,
                               Qt::MouseButton button = Qt::LeftButton,
                               Qt::KeyboardModifiers modifiers = Qt::NoModifier);
VCL_EXPORT void SendMouseMove(vcl::TForm& form, int x, int y,
                              Qt::MouseButtons buttons = Qt::NoButton,
                              Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A drag with the left button from one client point to another, in steps.
VCL_EXPORT void SendMouseDrag(vcl::TForm& form, int fromX, int fromY, int toX, int toY,
                              int steps = 4, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A turn of the wheel (120 a notch, positive away from the user) over a
// point of a widget.
VCL_EXPORT void SendWheel(QWidget* widget, int x, int y, int delta);
// A key press and release sent to the widget that has the focus in `window`
// (the window itself when none has), as the keyboard delivers them.
VCL_EXPORT void SendKey(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                        const QString& text = {});
// Asks for the tooltip at a point; returns the text shown (empty: none).
VCL_EXPORT std::string SendToolTipRequest(vcl::TForm& form, int x, int y);

// Called with each modal window (a form, message box, file dialog or popup
// menu) once it is on screen; it answers it as a user would. Without a
// driver, on a platform with no display, modal windows return at once.
using TModalDriver = std::function<void(QWidget* window)>;
VCL_EXPORT TModalDriver SetModalDriver(TModalDriver driver);

class VCL_EXPORT TScopedModalDriver {
 public:
  explicit TScopedModalDriver(TModalDriver driver) : FPrevious(SetModalDriver(std::move(driver))) {}
  ~TScopedModalDriver() { SetModalDriver(std::move(FPrevious)); }
  TScopedModalDriver(const TScopedModalDriver&) = delete;
  TScopedModalDriver& operator=(const TScopedModalDriver&) = delete;

 private:
  TModalDriver FPrevious;
};

// Called with every accessibility event the backend announces for a graphic
// control, before Qt gets it. Qt drops events while no screen reader listens
// (always, on the offscreen platform); a test sees them here.
using TAccessibilityListener = std::function<void(QAccessibleEvent* event)>;
VCL_EXPORT TAccessibilityListener SetAccessibilityListener(TAccessibilityListener listener);

}  // namespace vcl::qt
