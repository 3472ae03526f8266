#pragma once
// The native windows behind windowed controls: a form's top-level window and
// the containers inside it paint their controls through the framework and
// hand input to the control under the pointer; buttons, combo boxes and the
// tab row of a page control are Qt's own widgets.

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QTabBar>
#include <QWidget>
#include <memory>

#include "vcl/backend.h"

namespace vcl {
class TForm;
class TButton;
class TComboBox;
class TPageControl;
}  // namespace vcl

namespace vcl::qt {

// Every widget that stands for a control knows it until the control lets go.
class TControlWidget {
 public:
  explicit TControlWidget(TWinControl& control) : FControl(&control) {}
  virtual ~TControlWidget() = default;
  TWinControl* Control() const { return FControl; }
  void ControlGone() { FControl = nullptr; }
  // The control's caption, or its kind's own state, changed: the widget
  // shows it.
  virtual void SyncText() {}
  virtual void SyncState() {}

 private:
  TWinControl* FControl;
};

// The control a widget (or the widget it is part of, such as a combo box's
// edit field) stands for; nullptr for other widgets.
TWinControl* ControlOf(QWidget* widget);

// Where a control's client area lies inside the window `owner` paints.
TPoint OffsetIn(const TControl& control, const TWinControl* owner);

// A window the framework paints: a form's client area or a container. It
// has a class name of its own, so that assistive technology asks this
// backend, not Qt's plain-widget support, what it holds.
class TPaintedWidget : public QWidget, public TControlWidget {
  Q_OBJECT

 public:
  TPaintedWidget(TWinControl& control, QWidget* parent);
  // The text the last tooltip request showed; empty when it showed none.
  const QString& LastToolTip() const { return FLastToolTip; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  bool event(QEvent* e) override;

 private:
  QString FLastToolTip;
};

// Hands Qt's mouse input over `widget` to the window of `control`, where
// `widget` shows the control's client area; the framework's answer says
// whether Qt does anything more with it and which cursor the widget shows.
bool DeliverMouse(TWinControl& control, QWidget& widget, QEvent* e);

// Lies over a form being designed: it takes the mouse input meant for any
// control of the form, so that windowed controls (a button, a combo box)
// never act on it, and paints the designer's marks above them all.
class TFormWindow;
class TDesignOverlay : public QWidget {
 public:
  explicit TDesignOverlay(TFormWindow* window);

 protected:
  void paintEvent(QPaintEvent* e) override;
  bool event(QEvent* e) override;

 private:
  // The form of the window it lies on; nullptr once the form has gone.
  TForm* Form() const;
};

// A form's top-level window: also the dialog keys and the close box.
class TFormWindow : public TPaintedWidget {
 public:
  explicit TFormWindow(TForm& form);
  TForm* Form() const;
  // Size and title from the form.
  void SyncFromForm();
  void SyncText() override { SyncFromForm(); }
  void SyncState() override { SyncFromForm(); }

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool focusNextPrevChild(bool next) override;
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void childEvent(QChildEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  QPointer<TDesignOverlay> FOverlay;
  Qt::WindowFlags FFlags = Qt::Window;
};

// A fixed dialog asks the window manager for no minimise button, but one that
// ignores the request (openbox draws it on every dialog) may still minimise
// it; with no task bar a modal dialog would be lost and its program left
// waiting for it. Such a window is shown again at once.
void ShowAgainIfMinimized(QWidget& window);
// The same for a window that is not a form's (a message box), for as long as
// it lives.
void KeepFromMinimizing(QWidget& window);

class TButtonWidget : public QPushButton, public TControlWidget {
 public:
  TButtonWidget(TButton& button, QWidget* parent);
  void SyncText() override;
  void SyncState() override;

 protected:
  bool event(QEvent* e) override {
    const THandlerScope handling;
    return QPushButton::event(e);
  }
};

class TComboBoxWidget : public QComboBox, public TControlWidget {
 public:
  TComboBoxWidget(TComboBox& combo, QWidget* parent);
  // Items, selection and text from the control, without reporting them back.
  void SyncFromControl();
  void SyncText() override { SyncFromControl(); }
  void SyncState() override { SyncFromControl(); }

 protected:
  bool event(QEvent* e) override {
    const THandlerScope handling;
    return QComboBox::event(e);
  }

 private:
  bool FSyncing = false;
};

// The page control paints its frame itself; its row of tabs is a QTabBar.
class TPageControlWidget : public TPaintedWidget {
 public:
  TPageControlWidget(TPageControl& pages, QWidget* parent);
  QTabBar* Tabs() const { return FTabs; }
  void SyncFromControl();
  void SyncState() override { SyncFromControl(); }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QTabBar* FTabs;
  bool FSyncing = false;
};

// The peer of every windowed control on Qt: it owns the widget and keeps it
// in step with the control.
class TQtPeer : public TWindowPeer {
 public:
  TQtPeer(TWinControl& control, QWidget* widget, TControlWidget* face);
  ~TQtPeer() override;
  QWidget* Widget() const { return FWidget; }
  TWinControl& Control() const { return FControl; }

  void BoundsChanged() override;
  void VisibleChanged() override;
  void EnabledChanged() override;
  void TextChanged() override;
  void StateChanged() override;
  void Invalidate(const TRect& rect) override;
  void SetFocus() override;
  void Activate() override;

 private:
  TWinControl& FControl;
  QPointer<QWidget> FWidget;
  TControlWidget* FFace;
};

// The widget of a control's parent window, where a child widget goes.
QWidget* ParentWidgetOf(TWinControl& control);

}  // namespace vcl::qt
