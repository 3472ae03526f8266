/*
 * Builds the Qt main window that drives a TFormDesigner: a palette of class buttons above a
 * splitter holding the inspector and the module list, plus menus whose actions call the designer.
 * The constructor hooks the designer's callbacks back into this window, so selection, value, state
 * and palette changes refresh the inspector, title, undo texts and button marks; the destructor
 * clears those hooks again. Anything that would replace or close the form passes through
 * MaySetFormAside first. FFormClosed and FClosing decide whether the designed form's window
 * reappears and whether closing it asks. Tab handling treats this window's focus chain and the
 * designed form as one loop.
 */
#include "hostwindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "formdesigner.h"
#include "picturedialog.h"
#include "propertytree.h"
#include "vcl/graphics.h"
#include "vcl/moduleinfo.h"
#include "vcl/sysutils.h"

namespace designhost {

namespace {

// QString::fromStdString reads the bytes as UTF-8.
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// Keeps what follows the last '/', or the whole string when there is none; "lib/links.so" gives
// "links.so".
std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A palette glyph as an icon: its bottom-left pixel's colour is the
// background, left out as palettes do.
QIcon GlyphIcon(const vcl::TBitmap& glyph) {
  QImage image = ImageOf(glyph).convertToFormat(QImage::Format_ARGB32);
  const QRgb background = image.pixel(0, image.height() - 1);
  // Every pixel equal to that colour becomes fully transparent, inner ones included. ImageOf makes
  // the image at least 1x1, so row height()-1 always exists.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == background) image.setPixel(x, y, qRgba(0, 0, 0, 0));
  return QIcon(QPixmap::fromImage(image));
}

}  // namespace

THostWindow::THostWindow(TFormDesigner& designer) : FDesigner(designer) {
  setObjectName("DesignHost");
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(BuildPalette());
  auto* split = new QSplitter(Qt::Vertical, central);
  FInspector = new TInspectorView(FDesigner, split);
  split->addWidget(FInspector);
  QWidget* modules = BuildModules();
  split->addWidget(modules);
  // On resize the inspector takes all the gained or lost height and the module box keeps its own.
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 0);
  split->setChildrenCollapsible(false);
  layout->addWidget(split, 1);
  setCentralWidget(central);
  // The modules take the room their text needs; the inspector the rest.
  split->setSizes({1000, modules->sizeHint().height()});
  // Must run before UpdateTitle and before OnStateChanged is hooked, since both use FUndo and
  // FRedo, which are created here.
  BuildMenus();
  statusBar()->showMessage("Pick a component on the palette, then click on the form to place it.");

  // The inspector reports its errors and its picture and colour requests here, by designer row
  // index.
  FInspector->OnError = [this](const std::string& message) { ShowError(Q(message)); };
  FInspector->OnPicture = [this](int row) { EditPicture(row); };
  FInspector->OnColor = [this](int row) { EditColor(row); };

  // From here on the designer calls into this window; the destructor clears each of these hooks so
  // that it does not call a destroyed window.
  FDesigner.OnSelectionChanged = [this] { FInspector->Rebuild(); };
  FDesigner.OnValuesChanged = [this] { FInspector->UpdateValues(); };
  FDesigner.OnStateChanged = [this] { UpdateTitle(); };
  FDesigner.OnPaletteChanged = [this] { UpdatePaletteMarks(); };
  FDesigner.OnFormChanged = [this] {
    statusBar()->showMessage(FDesigner.FileName().empty() ? QString("New form")
                                                          : "Opened " + Q(FDesigner.FileName()));
    // Before ShowAll, or after the user closed the form's window, a new form stays hidden.
    if (isVisible() && !FFormClosed) ShowDesignedForm();
  };
  FDesigner.OnContextMenu = [this](vcl::TPoint at) {
    // Deferred to the event loop so the menu's own loop starts after the designer's callback has
    // returned, not inside it.
    QTimer::singleShot(0, this, [this, at] { FEditMenu->exec(QPoint(at.X, at.Y)); });
  };
  FDesigner.OnError = [this](const std::string& message) {
    QTimer::singleShot(0, this, [this, message] { ShowError(Q(message)); });
  };
  FDesigner.OnLeaveForm = [this](bool forward) { FocusPane(forward); };
  FDesigner.OnCloseQuery = [this] {
    // Set by closeEvent, so the form's window closes along with the host without a second prompt.
    if (FClosing) return true;
    if (!MaySetFormAside()) return false;
    // The form is closed: an empty one waits, hidden, for New or Open.
    QTimer::singleShot(0, this, [this] {
      // Set before NewForm, so the OnFormChanged it may raise leaves the fresh form hidden.
      FFormClosed = true;
      FDesigner.NewForm();
    });
    return true;
  };
  // The hooks only react to later changes, so title, marks and inspector are filled once here.
  UpdateTitle();
  UpdatePaletteMarks();
  FInspector->Rebuild();
  resize(460, 720);
}

THostWindow::~THostWindow() {
  FDesigner.OnSelectionChanged = nullptr;
  FDesigner.OnValuesChanged = nullptr;
  FDesigner.OnStateChanged = nullptr;
  FDesigner.OnPaletteChanged = nullptr;
  FDesigner.OnFormChanged = nullptr;
  FDesigner.OnContextMenu = nullptr;
  FDesigner.OnError = nullptr;
  FDesigner.OnCloseQuery = nullptr;
  FDesigner.OnLeaveForm = nullptr;
}

// ---- menus ----

void THostWindow::BuildMenus() {
  // Shortcuts work in the designed form's window as well as here; text
  // fields keep their own Ctrl+Z, Ctrl+C and the like.
  auto add = [this](QMenu* menu, const QString& text, const QList<QKeySequence>& keys,
                    std::function<void()> run) {
    // Shared by every menu entry: the action joins both the menu and the window.
    QAction* action = menu->addAction(text);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::ApplicationShortcut);
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    addAction(action);
    return action;
  };
  QMenu* file = menuBar()->addMenu("&File");
  add(file, "&New", {QKeySequence(Qt::CTRL | Qt::Key_N)}, [this] { New(); });
  add(file, "&Open...", {QKeySequence(Qt::CTRL | Qt::Key_O)}, [this] { Open(); });
  FSave = add(file, "&Save", {QKeySequence(Qt::CTRL | Qt::Key_S)}, [this] { Save(); });
  add(file, "Save &As...", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}, [this] { SaveAs(); });
  file->addSeparator();
  add(file, "&Quit", {QKeySequence(Qt::CTRL | Qt::Key_Q)}, [this] { close(); });

  // Wraps a designer command so an exception becomes an error box instead of leaving the Qt slot.
  // The file commands report their own errors, and Select All is not wrapped.
  auto guarded = [this](std::function<void()> run) {
    return [this, run = std::move(run)] {
      try {
        run();
      } catch (const std::exception& e) {
        ShowError(Q(e.what()));
      }
    };
  };
  FEditMenu = menuBar()->addMenu("&Edit");
  FUndo = add(FEditMenu, "&Undo", {QKeySequence(Qt::CTRL | Qt::Key_Z)},
              guarded([this] { FDesigner.Undo(); }));
  FRedo = add(FEditMenu, "&Redo",
              {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)},
              guarded([this] { FDesigner.Redo(); }));
  FEditMenu->addSeparator();
  add(FEditMenu, "Cu&t", {QKeySequence(Qt::CTRL | Qt::Key_X)},
      guarded([this] { FDesigner.CutSelection(); }));
  add(FEditMenu, "&Copy", {QKeySequence(Qt::CTRL | Qt::Key_C)},
      guarded([this] { FDesigner.CopySelection(); }));
  add(FEditMenu, "&Paste", {QKeySequence(Qt::CTRL | Qt::Key_V)},
      guarded([this] { FDesigner.Paste(); }));
  // The Delete key belongs to whatever has the focus: shown here, taken by
  // the designed form's window.
  add(FEditMenu, "&Delete\tDel", {}, guarded([this] { FDesigner.DeleteSelection(); }));
  add(FEditMenu, "Select &All", {QKeySequence(Qt::CTRL | Qt::Key_A)},
      [this] { FDesigner.SelectAll(); });
  FEditMenu->addSeparator();
  add(FEditMenu, "Bring to &Front", {}, guarded([this] { FDesigner.BringToFront(); }));
  add(FEditMenu, "Send to &Back", {}, guarded([this] { FDesigner.SendToBack(); }));

  QMenu* view = menuBar()->addMenu("&View");
  // The lambda reads FSnap only when triggered, after it is assigned. A checkable action has
  // already toggled its check state when triggered fires, so isChecked gives the new value.
  FSnap = add(view, "Snap to &Grid (8 pixels)", {},
              [this] { FDesigner.setSnapToGrid(FSnap->isChecked()); });
  FSnap->setCheckable(true);
  // Starts from the designer's setting, not from a default.
  FSnap->setChecked(FDesigner.SnapToGrid());
  add(view, "&Form", {QKeySequence(Qt::Key_F12)}, [this] { FocusDesignedForm(); });
  add(view, "&Properties", {QKeySequence(Qt::Key_F11)}, [this] {
    // F11 may come from the designed form's window, so the host is brought forward before the
    // filter takes the focus.
    activateWindow();
    raise();
    FInspector->FocusFilter();
  });
}

// Qt shows "[*]" as "*" only while the window is marked modified, so a changed "links.dfm" reads
// "links.dfm* - Design host".
void THostWindow::UpdateTitle() {
  setWindowTitle(Q(FDesigner.DisplayName()) + "[*] - Design host");
  setWindowModified(FDesigner.Modified());
  FUndo->setEnabled(FDesigner.CanUndo());
  // With an undo label of "Move", the entry reads "Undo Move"; with nothing to undo, plain "Undo".
  FUndo->setText(FDesigner.CanUndo() ? "&Undo " + Q(FDesigner.UndoLabel()) : QString("&Undo"));
  FRedo->setEnabled(FDesigner.CanRedo());
  FRedo->setText(FDesigner.CanRedo() ? "&Redo " + Q(FDesigner.RedoLabel()) : QString("&Redo"));
}

// ---- palette and modules ----

QWidget* THostWindow::BuildPalette() {
  auto* bar = new QWidget(this);
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(0, 0, 0, 0);
  FSelectButton = new QToolButton(bar);
  FSelectButton->setText("Select");
  FSelectButton->setAccessibleName("Select");
  FSelectButton->setToolTip("Select and move components (Escape)");
  FSelectButton->setCheckable(true);
  // The marks are the designer's palette choice, not a button group's: in
  // one, Tab would reach only the checked button.
  connect(FSelectButton, &QToolButton::clicked, this, [this] {
    // A null palette class is select mode.
    FDesigner.setPaletteClass(nullptr);
    UpdatePaletteMarks();
  });
  layout->addWidget(FSelectButton, 0, Qt::AlignBottom);
  FPalette = new QTabWidget(bar);
  FPalette->setAccessibleName("Component palette");
  // One tab per palette page, one checkable button per class on it.
  for (const vcl::TPalettePage& page : FDesigner.Environment().Pages()) {
    auto* sheet = new QWidget(FPalette);
    auto* row = new QHBoxLayout(sheet);
    row->setContentsMargins(4, 4, 4, 4);
    for (const vcl::TClassInfo* cls : page.Classes) {
      auto* button = new QToolButton(sheet);
      vcl::TBitmap glyph;
      if (FDesigner.Environment().LoadGlyph(*cls, glyph)) {
        button->setIcon(GlyphIcon(glyph));
        // The icon keeps the glyph's own pixel size instead of Qt's default icon size.
        button->setIconSize(QSize(glyph.Width(), glyph.Height()));
      } else {
        // Without a glyph the button shows the class name minus its first character, so "TLabel"
        // shows "Label".
        button->setText(Q(cls->Name().substr(1)));
      }
      button->setAccessibleName(Q(cls->Name()));
      button->setToolTip(Q(cls->Name()) +
                         ": click, then click on the form to place one; Enter places one");
      button->setCheckable(true);
      button->setAutoRaise(true);
      // Tab reaches every glyph, and Enter on one places its component.
      button->setFocusPolicy(Qt::TabFocus);
      // Lets eventFilter catch Enter on this button.
      button->installEventFilter(this);
      connect(button, &QToolButton::clicked, this, [this, cls] {
        // Clicking the chosen class again returns to select mode. The button's own toggle is then
        // overwritten by UpdatePaletteMarks.
        FDesigner.setPaletteClass(FDesigner.PaletteClass() == cls ? nullptr : cls);
        if (FDesigner.PaletteClass() != nullptr) {
          statusBar()->showMessage("Click on the form to place a " + Q(cls->Name()) +
                                   " (with Shift held, to place several)");
          // Choosing a class while the form's window is closed brings it back, so there is a form
          // to click on.
          if (FFormClosed) {
            FFormClosed = false;
            ShowDesignedForm();
          }
        }
        UpdatePaletteMarks();
      });
      // Keyed by class pointer, so iteration follows pointer order rather than palette order.
      // PaletteButton, UpdatePaletteMarks and eventFilter all walk this map.
      FPaletteButtons[cls] = button;
      row->addWidget(button);
    }
    row->addStretch(1);
    FPalette->addTab(sheet, Q(page.Name));
  }
  layout->addWidget(FPalette, 1);
  return bar;
}

QToolButton* THostWindow::PaletteButton(const std::string& className) const {
  // Name comparison is case-folded; the first match wins, and an unknown name gives nullptr.
  for (const auto& [cls, button] : FPaletteButtons)
    if (vcl::SameTextFolded(cls->Name(), className)) return button;
  return nullptr;
}

void THostWindow::UpdatePaletteMarks() {
  const vcl::TClassInfo* chosen = FDesigner.PaletteClass();
  FSelectButton->setChecked(chosen == nullptr);
  // Either the Select button or the chosen class's button ends up checked. A chosen class with no
  // button leaves none checked.
  for (const auto& [cls, button] : FPaletteButtons) button->setChecked(cls == chosen);
}

QWidget* THostWindow::BuildModules() {
  auto* box = new QGroupBox("Installed modules", this);
  auto* layout = new QVBoxLayout(box);
  for (const vcl::TInstalledModule& m : FDesigner.Environment().Modules()) {
    std::string head = BaseName(m.FileName);
    head += m.Version ? "   version " + vcl::VersionToString(m.Version->FileVersion)
                      : std::string("   (no version information)");
    auto* name = new QLabel(Q(head), box);
    auto* description =
        new QLabel("    " + Q(m.Description.empty() ? "(no description)" : m.Description), box);
    description->setWordWrap(true);
    for (QLabel* l : {name, description}) {
      l->setTextInteractionFlags(Qt::TextSelectableByMouse);
      layout->addWidget(l);
      // Two labels per module, name then description, in module order, for ModuleLabels().
      FModuleLabels.push_back(l);
    }
  }
  // The box never grows past its size hint, so extra height goes to the inspector.
  box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  return box;
}

// ---- the keyboard ----

bool THostWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Only Return or Enter on one of the palette buttons is handled; all other keys and objects go
    // to the base filter.
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
      for (const auto& [cls, button] : FPaletteButtons)
        if (button == watched) {
          PlaceFromPalette(*cls);
          // Consumed, so the button does not also act on the key.
          return true;
        }
  }
  return QMainWindow::eventFilter(watched, event);
}

void THostWindow::PlaceFromPalette(const vcl::TClassInfo& cls) {
  // Cleared first, so the form is not left in place mode where a later click would place another
  // component.
  FDesigner.setPaletteClass(nullptr);
  try {
    FDesigner.PlaceComponent(cls);
  } catch (const std::exception& e) {
    ShowError(Q(e.what()));
    // After a failed placement the focus stays in this window.
    return;
  }
  FocusDesignedForm();
}

void THostWindow::FocusDesignedForm() {
  // Clears the closed mark so later forms show again, as View > Form promises.
  FFormClosed = false;
  ShowDesignedForm();
  FDesigner.Form()->SetFocus();
}

std::vector<QWidget*> THostWindow::TabChain() const {
  // What Qt's own Tab would stop at: visible, enabled, taking Tab, and not
  // standing in for another widget. The inspector's list is one stop, its
  // value editors part of it.
  const QWidget* tree = FInspector->Tree();
  std::vector<QWidget*> chain;
  // Walks Qt's focus chain from the widget after this window until it wraps back here or ends.
  // isAncestorOf drops widgets of other windows. Widgets inside the tree are dropped, so the tree
  // counts as one stop.
  for (QWidget* w = nextInFocusChain(); w != nullptr && w != this; w = w->nextInFocusChain())
    if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisibleTo(this) &&
        w->isEnabled() && w->focusProxy() == nullptr && isAncestorOf(w) &&
        (w == tree || !tree->isAncestorOf(w)))
      chain.push_back(w);
  return chain;
}

// Called when Tab leaves the designed form: forward lands on the first stop, backward on the last.
// The window is raised and activated because the focus comes from another window.
void THostWindow::FocusPane(bool first) {
  const std::vector<QWidget*> chain = TabChain();
  if (chain.empty()) return;
  raise();
  activateWindow();
  (first ? chain.front() : chain.back())
      ->setFocus(first ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

bool THostWindow::focusNextPrevChild(bool next) {
  const std::vector<QWidget*> chain = TabChain();
  QWidget* focus = QApplication::focusWidget();
  QWidget* tree = FInspector->Tree();
  const bool inTree = focus != nullptr && (focus == tree || tree->isAncestorOf(focus));
  // An editor inside the tree counts as the tree, so Tab from an editor acts as Tab from the list.
  if (inTree) focus = tree;
  // With chain [A, B, tree], Tab on tree or Shift+Tab on A moves to the designed form, closing the
  // loop FocusPane opens.
  if (!chain.empty() && focus != nullptr && focus == (next ? chain.back() : chain.front())) {
    FocusDesignedForm();
    return true;
  }
  // Back out of a value editor: to the stop before the list.
  if (inTree && !next) {
    const auto it = std::find(chain.begin(), chain.end(), tree);
    // When the tree is the first stop or not in the chain, Qt's own handling decides.
    if (it != chain.begin() && it != chain.end()) {
      (*(it - 1))->setFocus(Qt::BacktabFocusReason);
      return true;
    }
  }
  return QMainWindow::focusNextPrevChild(next);
}

// ---- the designed form ----

void THostWindow::ShowAll() {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // Height shrinks to the available height less 40 only when it would not fit; width is kept.
    resize(width(), std::min(height(), area.height() - 40));
    move(area.topLeft());
  }
  show();
  ShowDesignedForm();
}

void THostWindow::ShowDesignedForm() {
  vcl::TForm* form = FDesigner.Form();
  const QScreen* screen =
      this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    const QRect area = screen->availableGeometry();
    // Uses frame geometry, so the gap is measured between the outer window edges.
    const QRect host = frameGeometry();
    // The window frame the desktop adds, as it adds one to the host.
    const int frameW = std::max(0, host.width() - geometry().width());
    const int frameH = std::max(0, host.height() - geometry().height());
    const int w = form->ClientWidth() + frameW;
    const int h = form->ClientHeight() + frameH;
    constexpr int kGap = 8;
    int x = host.right() + 1 + kGap;
    // With the area spanning x 0..1919, a host frame at 1400..1859 and w 400: x = 1868 overflows
    // (2268 > 1920), so x = 1400 - 8 - 400 = 992, which fits on the left.
    if (x + w > area.right() + 1) {
      // Left of the host, or as far right as the screen allows.
      x = host.left() - kGap - w >= area.left() ? host.left() - kGap - w
                                                : std::max(area.left(), area.right() + 1 - w);
    }
    // The host's top, clamped so the form's bottom stays on screen. If the form is taller than the
    // area, the max pins it to the area's top: with area 0..1039 and h 1200, y is 0.
    const int y = std::clamp(host.top(), area.top(), std::max(area.top(), area.bottom() + 1 - h));
    form->setShownAt(vcl::TPoint{x, y});
  }
  // Without a screen, the form is shown with no new position.
  form->Show();
}

bool THostWindow::MaySetFormAside() {
  if (!FDesigner.Modified()) return true;
  QMessageBox box(QMessageBox::Warning, "Design host",
                  "Save the changes to " + Q(FDesigner.DisplayName()) + "?",
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
  box.setInformativeText("Your changes are lost if you do not save them.");
  box.setDefaultButton(QMessageBox::Save);
  switch (box.exec()) {
    case QMessageBox::Save:
      // Save gives false when its dialog is cancelled or writing fails, so the form stays and the
      // caller stops.
      return Save();
    case QMessageBox::Discard:
      return true;
    // Cancel, and any other way out of the box, keeps the form.
    default:
      return false;
  }
}

void THostWindow::closeEvent(QCloseEvent* event) {
  if (!MaySetFormAside()) {
    event->ignore();
    return;
  }
  event->accept();
  // The designed form's window closes with the host, without asking again.
  FClosing = true;
  FDesigner.Form()->Close();
  // The quit is deferred until this event has returned, rather than waiting for the last window to
  // close.
  QTimer::singleShot(0, qApp, &QApplication::quit);
}

// ---- the file commands ----

bool THostWindow::New() {
  if (!MaySetFormAside()) return false;
  // Cleared before NewForm so that OnFormChanged shows the new form even after the form's window
  // was closed.
  FFormClosed = false;
  FDesigner.NewForm();
  return true;
}

bool THostWindow::Open() {
  if (!MaySetFormAside()) return false;
  QFileDialog dialog(this, "Open a form file");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({"Form files (*.dfm)", "All files (*)"});
  // Starts in the current file's folder; an untitled form leaves the dialog's default folder.
  if (!FDesigner.FileName().empty())
    dialog.setDirectory(QFileInfo(Q(FDesigner.FileName())).absolutePath());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  return OpenFile(dialog.selectedFiles().first());
}

bool THostWindow::OpenFile(const QString& fileName) {
  try {
    // Cleared before OpenForm, so OnFormChanged shows the opened form if the designer raises it.
    FFormClosed = false;
    FDesigner.OpenForm(fileName.toStdString());
    return true;
  } catch (const std::exception& e) {
    ShowError("Cannot open the form:\n" + Q(e.what()));
    return false;
  }
}

bool THostWindow::Save() {
  // An untitled form has no file to save to, so Save becomes Save As.
  if (FDesigner.FileName().empty()) return SaveAs();
  return SaveTo(Q(FDesigner.FileName()));
}

bool THostWindow::SaveAs() {
  QFileDialog dialog(this, "Save the form as");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters({"Form files (*.dfm)", "All files (*)"});
  dialog.setDefaultSuffix("dfm");
  if (FDesigner.FileName().empty()) {
    // An untitled form suggests "<form name>.dfm" in the dialog's default folder.
    dialog.selectFile(Q(FDesigner.Form()->Name() + ".dfm"));
  } else {
    dialog.setDirectory(QFileInfo(Q(FDesigner.FileName())).absolutePath());
    dialog.selectFile(QFileInfo(Q(FDesigner.FileName())).fileName());
  }
  // Replacing a file that exists is asked about by the dialog itself.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  return SaveTo(dialog.selectedFiles().first());
}

bool THostWindow::SaveTo(const QString& fileName) {
  try {
    FDesigner.SaveForm(fileName.toStdString());
    // Success only shows in the status bar; failure opens an error box and gives false.
    statusBar()->showMessage("Saved " + fileName);
    return true;
  } catch (const std::exception& e) {
    ShowError("The form was not saved; the file is as it was.\n" + Q(e.what()));
    return false;
  }
}

void THostWindow::ShowError(const QString& text) {
  QMessageBox box(QMessageBox::Critical, "Design host", text, QMessageBox::Ok, this);
  box.exec();
}

// ---- the inspector's dialogs ----

void THostWindow::EditPicture(int row) {
  const auto& rows = FDesigner.Rows();
  // The row comes from the inspector; an index outside the designer's rows does nothing.
  if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) return;
  const TInspectorRow& r = rows[static_cast<std::size_t>(row)];
  const vcl::TPropInfo& prop = r.Editor->GetPropInfo();
  // The current picture is read from the first selected component. A property without GetObject,
  // or an object that is not a TBitmap, opens the dialog empty.
  const auto* current =
      prop.GetObject ? dynamic_cast<const vcl::TBitmap*>(prop.GetObject(*r.Editor->GetComponent(0)))
                     : nullptr;
  TPictureDialog dialog(current, Q(r.Path), this);
  if (dialog.exec() != QDialog::Accepted) return;
  try {
    // OK with no Load or Clear pressed changes nothing. Clear stores an empty value through the
    // row.
    if (dialog.Choice() == TPictureDialog::TChoice::Load)
      FDesigner.LoadPicture(row, dialog.FileName().toStdString());
    else if (dialog.Choice() == TPictureDialog::TChoice::Clear)
      FDesigner.SetRowValue(row, "");
  } catch (const std::exception& e) {
    ShowError(Q(e.what()));
  }
}

void THostWindow::EditColor(int row) {
  const auto& rows = FDesigner.Rows();
  if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) return;
  const TInspectorRow& r = rows[static_cast<std::size_t>(row)];
  // ColorToRGB is applied before showing. The value is unpacked as red in the low byte, then
  // green, then blue, so $00FF8000 opens as red 0x00, green 0x80, blue 0xFF.
  const vcl::TColor rgb = vcl::ColorToRGB(static_cast<vcl::TColor>(r.Editor->GetOrdValue()));
  QColorDialog dialog(QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF), this);
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  dialog.setWindowTitle("Colour of " + Q(r.Path));
  if (dialog.exec() != QDialog::Accepted) return;
  // Blue 0x56, green 0x34 and red 0x12 become "$00563412"; each part is padded to two hex digits
  // and upper-cased.
  const QColor c = dialog.selectedColor();
  // The form file's notation: $00BBGGRR.
  const QString value = QString("$00%1%2%3")
                            .arg(c.blue(), 2, 16, QChar('0'))
                            .arg(c.green(), 2, 16, QChar('0'))
                            .arg(c.red(), 2, 16, QChar('0'))
                            .toUpper();
  // The value goes through the inspector's Commit as text, like a typed value.
  FInspector->Commit(row, value.toStdString());
}

}  // namespace designhost
