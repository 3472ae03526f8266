#pragma once
// The design host's own window, made of Qt widgets beside the framework
// form it designs: the menus and their shortcuts, the component palette,
// the property inspector and the list of installed modules. It asks before
// anything unsaved is lost, saves with a real save dialog, and shows the
// designed form in a window of its own where the screen has room.

#include <QMainWindow>
#include <map>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QToolButton;

namespace vcl {
class TClassInfo;
}

namespace designhost {

class TFormDesigner;
class TInspectorView;

class THostWindow : public QMainWindow {
 public:
  explicit THostWindow(TFormDesigner& designer);
  ~THostWindow() override;

  // Shows the host at the screen's top-left corner and the designed form
  // beside it.
  void ShowAll();
  // Shows the designed form where the screen has room for it beside the
  // host (the form's own Left and Top stay as they are).
  void ShowDesignedForm();

  // ---- the file commands, as the menu runs them ----
  // Each asks first when unsaved changes would be lost. False: cancelled,
  // or failed (and said why).
  bool New();
  bool Open();
  bool OpenFile(const QString& fileName);
  bool Save();
  bool SaveAs();
  // Places a component of `cls` from the keyboard (Enter on its glyph) and
  // gives the designed form the keyboard.
  void PlaceFromPalette(const vcl::TClassInfo& cls);
  // The designed form's window comes in front with the keyboard.
  void FocusDesignedForm();

  // Unsaved changes: asks Save, Discard or Cancel. True when the form may
  // go (it was saved, the changes discarded, or there were none).
  bool MaySetFormAside();

  // ---- for tests and scripts ----
  TInspectorView* Inspector() const { return FInspector; }
  QToolButton* PaletteButton(const std::string& className) const;
  QToolButton* SelectButton() const { return FSelectButton; }
  QTabWidget* Palette() const { return FPalette; }
  const std::vector<QLabel*>& ModuleLabels() const { return FModuleLabels; }
  QAction* UndoAction() const { return FUndo; }
  QAction* RedoAction() const { return FRedo; }
  QAction* SaveAction() const { return FSave; }
  QAction* SnapAction() const { return FSnap; }
  // The menu the designed form's right click shows.
  QMenu* EditMenu() const { return FEditMenu; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Tab past the last pane of this window (the inspector) goes on to the
  // designed form, Shift+Tab before the first (the palette) too.
  bool focusNextPrevChild(bool next) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenus();
  // The widgets Tab reaches in this window, in their order.
  std::vector<QWidget*> TabChain() const;
  void FocusPane(bool first);
  QWidget* BuildPalette();
  QWidget* BuildModules();
  void UpdateTitle();
  void UpdatePaletteMarks();
  void ShowError(const QString& text);
  void EditPicture(int row);
  void EditColor(int row);
  bool SaveTo(const QString& fileName);

  TFormDesigner& FDesigner;
  TInspectorView* FInspector = nullptr;
  QTabWidget* FPalette = nullptr;
  QToolButton* FSelectButton = nullptr;
  std::map<const vcl::TClassInfo*, QToolButton*> FPaletteButtons;
  std::vector<QLabel*> FModuleLabels;
  QMenu* FEditMenu = nullptr;
  QAction* FSave = nullptr;
  QAction* FUndo = nullptr;
  QAction* FRedo = nullptr;
  QAction* FSnap = nullptr;
  // The designed form's window was closed: the next form stays hidden
  // until New, Open or View > Form shows it.
  bool FFormClosed = false;
  bool FClosing = false;
};

}  // namespace designhost
