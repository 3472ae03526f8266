#include "qtbackend.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <iostream>
#include <utility>
#include <vector>

#include "qtaccessible.h"
#include "qtconvert.h"
#include "qtdevice.h"
#include "qtfonts.h"
#include "qtmenu.h"
#include "qtwindows.h"
#include "vcl/comctrls.h"
#include "vcl/dialogs.h"
#include "vcl/forms.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"

namespace vcl::qt {

namespace {

TQtBackend* gInstalled = nullptr;

// The watch may be freed by its own handler (the handler's owner went away);
// the notifier that is running then goes at the next turn of the event loop,
// and is deleted at once otherwise, so none outlives the application.
class TQtDescriptorWatch : public TDescriptorWatch {
 public:
  TQtDescriptorWatch(int fd, std::function<void()> ready)
      : FNotifier(new QSocketNotifier(static_cast<qintptr>(fd), QSocketNotifier::Read)) {
    QObject::connect(FNotifier, &QSocketNotifier::activated, FNotifier,
                     [this, ready = std::move(ready)] {
                       bool freed = false;
                       FFreed = &freed;
                       ready();
                       if (!freed) FFreed = nullptr;
                     });
  }
  ~TQtDescriptorWatch() override {
    FNotifier->setEnabled(false);
    if (FFreed != nullptr) {
      *FFreed = true;
      FNotifier->deleteLater();
    } else {
      delete FNotifier;
    }
  }
  TQtDescriptorWatch(const TQtDescriptorWatch&) = delete;
  TQtDescriptorWatch& operator=(const TQtDescriptorWatch&) = delete;

 private:
  QSocketNotifier* FNotifier;
  bool* FFreed = nullptr;  // set while the handler runs
};

// Puts a window where its form asks to be: at its Left and Top as designed,
// or centred on the screen; or where the program showing it put it.
void Place(TForm& form, QWidget& w) {
  if (form.ShownElsewhere()) {
    w.move(form.ShownAt().X, form.ShownAt().Y);
    return;
  }
  switch (form.Position()) {
    case poDesigned:
    case poDefaultSizeOnly:
      w.move(form.Left(), form.Top());
      break;
    case poScreenCenter:
    case poDesktopCenter:
    case poMainFormCenter:
    case poOwnerFormCenter:
      if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        w.move(area.x() + (area.width() - form.ClientWidth()) / 2,
               area.y() + (area.height() - form.ClientHeight()) / 2);
      }
      break;
    default:
      break;
  }
}

}  // namespace

void SayNoDisplay(const std::string& what) {
  std::cerr << "No display: " << what << std::endl;
}

TQtBackend& InstalledBackend() {
  if (gInstalled == nullptr) throw Exception("The Qt backend is not set up (no TQtApplication)");
  return *gInstalled;
}

TFormWindow* WindowOf(TForm& form) {
  form.HandleNeeded();
  if (form.Peer() == nullptr) throw Exception("The form has no window on this backend");
  return static_cast<TFormWindow*>(static_cast<TQtPeer*>(form.Peer())->Widget());
}

TQtBackend::TQtBackend() {
  gInstalled = this;
  // The framework follows the focus wherever the user or the platform moves it.
  FFocusWatch = QObject::connect(qApp, &QApplication::focusChanged, [](QWidget*, QWidget* now) {
    const THandlerScope handling;
    TWinControl* control = ControlOf(now);
    if (control == nullptr || !control->CanFocus()) return;
    if (TForm* form = control->ParentForm()) form->setActiveControl(control);
  });
  InstallAccessibility();
}

TQtBackend::~TQtBackend() {
  RemoveAccessibility();
  QObject::disconnect(FFocusWatch);
  if (gInstalled == this) gInstalled = nullptr;
}

TSize TQtBackend::TextExtent(const TFont& font, std::string_view text) {
  return {TextWidth(font, text), ResolveFont(font).Metrics.height()};
}

std::shared_ptr<const TPreparedText> TQtBackend::PrepareText(const TFont& font,
                                                             std::string_view text) {
  return qt::PrepareText(font, text);
}

// ---- windows ---------------------------------------------------------------------

std::unique_ptr<TWindowPeer> TQtBackend::CreateFormPeer(TForm& form) {
  auto* window = new TFormWindow(form);
  return std::make_unique<TQtPeer>(form, window, window);
}

std::unique_ptr<TWindowPeer> TQtBackend::CreateContainerPeer(TWinControl& control) {
  auto* widget = new TPaintedWidget(control, ParentWidgetOf(control));
  return std::make_unique<TQtPeer>(control, widget, widget);
}

std::unique_ptr<TWindowPeer> TQtBackend::CreateButtonPeer(TButton& button) {
  auto* widget = new TButtonWidget(button, ParentWidgetOf(button));
  return std::make_unique<TQtPeer>(button, widget, widget);
}

std::unique_ptr<TWindowPeer> TQtBackend::CreateComboBoxPeer(TComboBox& combo) {
  auto* widget = new TComboBoxWidget(combo, ParentWidgetOf(combo));
  return std::make_unique<TQtPeer>(combo, widget, widget);
}

std::unique_ptr<TWindowPeer> TQtBackend::CreatePageControlPeer(TPageControl& pages) {
  auto* widget = new TPageControlWidget(pages, ParentWidgetOf(pages));
  return std::make_unique<TQtPeer>(pages, widget, widget);
}

// A top-level window without a peer has nothing on screen to repaint.
void TQtBackend::InvalidateRect(TWinControl&, const TRect&) {}

void TQtBackend::ShowForm(TForm& form) {
  TFormWindow* w = WindowOf(form);
  w->SyncFromForm();
  if (!w->isVisible()) Place(form, *w);
  w->show();
  // The window takes the focus where the form has put it.
  if (TWinControl* active = form.ActiveControl(); active != nullptr && active->Peer() != nullptr)
    static_cast<TQtPeer*>(active->Peer())->Widget()->setFocus(Qt::ActiveWindowFocusReason);
}

void TQtBackend::HideForm(TForm& form) {
  if (form.Peer() != nullptr) static_cast<TQtPeer*>(form.Peer())->Widget()->hide();
}

bool TQtBackend::CanAskUser() const {
  if (Driver) return true;
  const QString platform = QGuiApplication::platformName();
  return platform != "offscreen" && platform != "minimal";
}

void TQtBackend::DriveSoon(QWidget* window) {
  if (!Driver) return;
  QPointer<QWidget> target = window;
  TModalDriver driver = Driver;
  QTimer::singleShot(0, window, [driver, target] {
    if (target) driver(target);
  });
}

int TQtBackend::ShowModal(TForm& form) {
  if (!CanAskUser()) {
    SayNoDisplay("the window \"" + form.Caption() + "\" cannot be shown; it is cancelled");
    form.setModalResult(mrCancel);
    return mrCancel;
  }
  QPointer<TFormWindow> w = WindowOf(form);
  const TGuardedPtr<TForm> alive(&form);
  w->setWindowModality(Qt::ApplicationModal);
  ShowForm(form);
  w->activateWindow();
  DriveSoon(w);
  QEventLoop loop;
  while (alive && form.ModalResult() == mrNone && w && w->isVisible())
    loop.processEvents(QEventLoop::WaitForMoreEvents);
  if (!alive) return mrCancel;
  if (w) {
    w->hide();
    w->setWindowModality(Qt::NonModal);
  }
  if (form.ModalResult() == mrNone) form.setModalResult(mrCancel);
  return form.ModalResult();
}

// ---- menus and dialogs -------------------------------------------------------------

void TQtBackend::Popup(TPopupMenu& menu, int x, int y, TPopupTrigger trigger) {
  if (!CanAskUser()) {
    SayNoDisplay("the menu closes with nothing chosen");
    return;
  }
  // The window of the control the menu belongs to: once the menu has gone,
  // a screen reader hears again which control has the keyboard focus.
  QPointer<QWidget> owner = QApplication::activeWindow();
  if (auto* control = dynamic_cast<TControl*>(menu.Owner()))
    if (TWinControl* host = control->HostWindow(); host != nullptr && host->Peer() != nullptr)
      owner = static_cast<TQtPeer*>(host->Peer())->Widget()->window();
  TMenuItem* chosen = nullptr;
  {
    TMenuWidget qmenu(*menu.Items(), trigger);
    qmenu.setOwnerWindow(owner);
    DriveSoon(&qmenu);
    chosen = qmenu.ItemOf(qmenu.exec(QPoint(x, y)));
  }
  if (chosen != nullptr) chosen->Click();
  if (owner) AnnounceFocusSoon(owner, TFocusTold::AnyControl);
}

TMessageAnswer TQtBackend::MessageBox(const TMessageBoxRequest& request) {
  if (!CanAskUser()) {
    SayNoDisplay((request.Caption.empty() ? std::string() : request.Caption + ": ") + request.Text);
    return request.DefaultAnswer();
  }
  QMessageBox box;
  // A fixed box: a title and a close button, nothing to minimise or maximise.
  box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                     Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  KeepFromMinimizing(box);
  box.setText(ToQString(request.Text));
  box.setWindowTitle(ToQString(request.Caption));
  switch (request.Icon) {
    case TMessageIcon::Error:
      box.setIcon(QMessageBox::Critical);
      break;
    case TMessageIcon::Question:
      box.setIcon(QMessageBox::Question);
      break;
    case TMessageIcon::Warning:
      box.setIcon(QMessageBox::Warning);
      break;
    case TMessageIcon::Information:
      box.setIcon(QMessageBox::Information);
      break;
    case TMessageIcon::None:
      break;
  }
  switch (request.Buttons) {
    case TMessageButtons::OkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      box.setDefaultButton(QMessageBox::Ok);
      break;
    case TMessageButtons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      box.setDefaultButton(QMessageBox::Yes);
      break;
    case TMessageButtons::YesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(QMessageBox::Yes);
      break;
    case TMessageButtons::Ok:
      box.setStandardButtons(QMessageBox::Ok);
      break;
  }
  DriveSoon(&box);
  switch (box.exec()) {
    case QMessageBox::Cancel:
      return TMessageAnswer::Cancel;
    case QMessageBox::Yes:
      return TMessageAnswer::Yes;
    case QMessageBox::No:
      return TMessageAnswer::No;
    case QMessageBox::Ok:
      return TMessageAnswer::Ok;
    default:
      // Closed by the window's close box: what Escape would answer.
      return request.Buttons == TMessageButtons::Ok      ? TMessageAnswer::Ok
             : request.Buttons == TMessageButtons::YesNo ? TMessageAnswer::No
                                                         : TMessageAnswer::Cancel;
  }
}

// ---- clipboard ---------------------------------------------------------------------

void TQtBackend::SetClipboardText(const std::string& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  const QString value = ToQString(text);
  if (clipboard == nullptr) throw Exception("Cannot open clipboard");
  clipboard->setText(value);
  if (clipboard->text() != value) throw Exception("Cannot open clipboard");
}

// ---- the desktop ---------------------------------------------------------------------

namespace {
TColor FromQColor(const QColor& c) {
  return c.red() | (c.green() << 8) | (c.blue() << 16);
}
}  // namespace

std::unique_ptr<TDescriptorWatch> TQtBackend::WatchDescriptor(int fd, std::function<void()> ready) {
  return std::make_unique<TQtDescriptorWatch>(fd, std::move(ready));
}

std::optional<TColor> TQtBackend::SystemColor(int index) {
  const QPalette palette = QGuiApplication::palette();
  if (FSystemColors.empty() || palette.cacheKey() != FPaletteKey) {
    using P = QPalette;
    auto at = [&](P::ColorRole role, P::ColorGroup group = P::Active) {
      return FromQColor(palette.color(group, role));
    };
    // Indexed by system colour number. Forms stand on the window colour, as
    // Qt's own dialogs do; a window's inside (an edit field) is the base.
    FSystemColors = {
        at(P::Button),                        // 0 scroll bar
        at(P::Dark),                          // 1 desktop background
        at(P::Highlight),                     // 2 active caption
        at(P::Highlight, P::Inactive),        // 3 inactive caption
        at(P::Window),                        // 4 menu
        at(P::Base),                          // 5 window
        at(P::Dark),                          // 6 window frame
        at(P::WindowText),                    // 7 menu text
        at(P::Text),                          // 8 window text
        at(P::HighlightedText),               // 9 caption text
        at(P::Mid),                           // 10 active border
        at(P::Midlight),                      // 11 inactive border
        at(P::Dark),                          // 12 application workspace
        at(P::Highlight),                     // 13 highlight
        at(P::HighlightedText),               // 14 highlight text
        at(P::Window),                        // 15 button face
        at(P::Dark),                          // 16 button shadow
        at(P::WindowText, P::Disabled),       // 17 grey text
        at(P::ButtonText),                    // 18 button text
        at(P::HighlightedText, P::Inactive),  // 19 inactive caption text
        at(P::Light),                         // 20 button highlight
        at(P::Shadow),                        // 21 3D dark shadow
        at(P::Midlight),                      // 22 3D light
        at(P::ToolTipText),                   // 23 tooltip text
        at(P::ToolTipBase),                   // 24 tooltip background
    };
    FPaletteKey = palette.cacheKey();
  }
  if (index < 0 || static_cast<std::size_t>(index) >= FSystemColors.size()) return std::nullopt;
  return FSystemColors[static_cast<std::size_t>(index)];
}

void TQtBackend::AccessibilityChanged(TControl& control, TAccessibleChange change) {
  NotifyAccessibility(control, change);
}

std::string TQtBackend::ClipboardText() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard != nullptr ? ToStd(clipboard->text()) : std::string();
}

}  // namespace vcl::qt
