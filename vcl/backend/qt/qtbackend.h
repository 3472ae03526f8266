#pragma once
// The Qt 6 Widgets backend. Each TForm becomes a top-level QWidget that paints
// the form and every control on it (windowed children included) through the
// shared window painter, routes mouse input to the control under the pointer,
// shows each control's cursor and hint, and runs modal loops, menus and boxes.

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QImage>
#include <memory>
#include <string>

#include "backend/backend.h"

class QApplication;
class QWidget;

namespace vcl {
class TForm;
struct TCursorImage;
}  // namespace vcl

namespace vcl::qt {

class TQtBackend;

// Creates the QApplication (on the "offscreen" platform when there is no
// display) and installs the Qt backend; undoes both when destroyed. One at a
// time per process.
class TQtApplication {
 public:
  TQtApplication();
  // `argc` and `argv` must outlive the object, as QApplication requires.
  TQtApplication(int& argc, char** argv);
  ~TQtApplication();
  TQtApplication(const TQtApplication&) = delete;
  TQtApplication& operator=(const TQtApplication&) = delete;

  TQtBackend& Backend() const { return *FBackend; }

 private:
  void Init(int& argc, char** argv);
  std::unique_ptr<QApplication> FApp;
  std::unique_ptr<TQtBackend> FBackend;
  TBackend* FPrevious = nullptr;
};

// Shows `mainForm` and runs the event loop until it closes.
int Run(vcl::TForm& mainForm);

// Paints the form's client area offscreen with the same code a window uses.
QImage RenderFormToImage(vcl::TForm& form);
void RenderFormToPng(vcl::TForm& form, const std::string& path);

// The window of a form, created (hidden) on first use.
QWidget* FormWidget(vcl::TForm& form);

// Synthetic input at a client point of a form, delivered like real input.
void SendMousePress(vcl::TForm& form, int x, int y, Qt::MouseButton button = Qt::LeftButton);
void SendMouseRelease(vcl::TForm& form, int x, int y, Qt::MouseButton button = Qt::LeftButton);
void SendMouseClick(vcl::TForm& form, int x, int y, Qt::MouseButton button = Qt::LeftButton);
void SendMouseMove(vcl::TForm& form, int x, int y);
// Asks for the tooltip at a point; returns the text shown (empty: none).
std::string SendToolTipRequest(vcl::TForm& form, int x, int y);

// Conversions.
QColor ColorFor(vcl::TColor color);
// Families the system lacks ("MS Sans Serif" and the like) become DejaVu Sans;
// a negative height is the pixel size.
QFont FontFor(const vcl::TFont& font);
// AND/XOR masks to a bitmap cursor: black and white stay, transparent stays
// transparent, and inverted pixels (which X11 and Wayland cannot show) are black.
QCursor CursorFromImage(const vcl::TCursorImage& image);
// The cursor a control's cursor number shows: the screen's table first, then
// Qt's own shape for the standard numbers, else the arrow.
QCursor CursorFor(vcl::TCursor cursor);

}  // namespace vcl::qt
