#pragma once
// What a host program needs of the Qt backend, without any Qt header: the
// application object, the event loop and offscreen rendering.

#include <memory>
#include <string>

#include "vcl/export.h"

class QApplication;

namespace vcl {
class TBackend;
class TForm;
}  // namespace vcl

namespace vcl::qt {

class TQtBackend;

// Creates the QApplication (on the "offscreen" platform when there is no
// display) and installs the Qt backend; undoes both when destroyed, or when
// the thread that made it ends (main returns or the program exits) if that
// comes first, so that one kept in a static object ends cleanly too. One at
// a time per process.
class VCL_EXPORT TQtApplication {
 public:
  TQtApplication();
  // `argc` and `argv` must outlive the object, as QApplication requires.
  TQtApplication(int& argc, char** argv);
  ~TQtApplication();
  TQtApplication(const TQtApplication&) = delete;
  TQtApplication& operator=(const TQtApplication&) = delete;

  TQtBackend& Backend() const { return *FBackend; }
  // Undoes what the constructor did; later calls, and the destructor after
  // it, do nothing.
  void Shutdown();

 private:
  void Init(int& argc, char** argv);
  std::unique_ptr<QApplication> FApp;
  std::unique_ptr<TQtBackend> FBackend;
  TBackend* FPrevious = nullptr;
};

// Shows `mainForm` and runs the event loop until it closes.
VCL_EXPORT int Run(vcl::TForm& mainForm);

// Renders the form's client area offscreen, with the code a window paints
// with, to a PNG file. Raises vcl::Exception when the file cannot be written.
VCL_EXPORT void RenderFormToPng(vcl::TForm& form, const std::string& path);

// True when a display (X11 or Wayland) is available to show real windows.
VCL_EXPORT bool HasDisplay();

}  // namespace vcl::qt
