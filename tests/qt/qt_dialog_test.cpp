// Windowed controls as real Qt widgets on the offscreen platform: a modal
// dialog driven from the keyboard, a combo box typed into, the file dialog,
// the system clipboard, and modal windows where nobody can answer them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractProxyModel>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "vcl/clipbrd.h"
#include "vcl/comctrls.h"
#include "vcl/dialogs.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/qt/qtapp.h"
#include "vcl/qt/qttesting.h"
#include "vcl/stdctrls.h"

using namespace vcl;
using namespace vcl::qt;

namespace {

// A small dialog: a label that focuses the combo box, a "&Change" button and
// Cancel/OK.
class QtDialogTest : public ::testing::Test {
 protected:
  // The form owns every control made in SetUp: each is created with the form as its owner and
  // parent and is never deleted in this fixture.
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TComboBox* combo = nullptr;
  TButton* change = nullptr;
  TButton* cancel = nullptr;
  TButton* ok = nullptr;
  // Captions of the buttons whose OnClick ran, in the order they ran, spelled exactly as given to
  // ButtonAt, so "&Change" keeps its ampersand.
  std::vector<std::string> clicked;

  // Runs before each test, so every test starts from a fresh 390 by 120 dialog whose OK button is
  // active and whose combo box shows its first item.
  void SetUp() override {
    form->setCaption("Open with");
    form->setBorderStyle(bsDialog);
    form->SetBounds(100, 100, 390, 120);
    auto* label = Add<TLabel>({10, 13, 60, 13});
    label->setCaption("&Open with:");
    combo = Add<TComboBox>({71, 10, 211, 21});
    // Tab orders 1 to 4 give the cycle combo, Change, Cancel, OK; the label takes no part in it,
    // which is why four Tabs from OK land back on OK.
    combo->setTabOrder(1);
    combo->Items()->Add("Associated application (Registry)");
    combo->Items()->Add("/usr/bin/viewer");
    combo->setItemIndex(0);
    // Alt+O on the label's "&Open with:" sends the focus to the combo box, which the keyboard test
    // checks as afterAltO.
    label->setFocusControl(combo);
    change = ButtonAt("&Change", {288, 9, 75, 23}, 2);
    cancel = ButtonAt("Cancel", {300, 80, 75, 23}, 3);
    // The Cancel flag and mrCancel together make Escape click Cancel and end ShowModal with
    // mrCancel.
    cancel->setCancel(true);
    cancel->setModalResult(mrCancel);
    ok = ButtonAt("OK", {220, 80, 75, 23}, 4);
    // The Default flag and mrOk make Return click OK from any control, even the combo box, and end
    // ShowModal with mrOk.
    ok->setDefault(true);
    ok->setModalResult(mrOk);
    // Focus starts on OK, so OK is the first entry the keyboard test records.
    form->setActiveControl(ok);
  }

  // Left, top, width and height in the parent's client coordinates, passed straight to SetBounds.
  struct TBox {
    int x, y, width, height;
  };
  template <class T>
  T* Add(TBox r) {
    auto* c = new T(form.get());
    c->setParent(form.get());
    c->SetBounds(r.x, r.y, r.width, r.height);
    return c;
  }
  // The lambda copies the caption pointer; the callers pass only string literals, so the pointer
  // is still valid whenever a click copies it into clicked.
  TButton* ButtonAt(const char* caption, TBox r, int tabOrder) {
    auto* b = Add<TButton>(r);
    b->setCaption(caption);
    b->setTabOrder(tabOrder);
    b->setOnClick(TNotifyEvent([this, caption](TObject*) { clicked.push_back(caption); }));
    return b;
  }
  // The control whose widget has the focus in the dialog's window.
  TWinControl* FocusedControl(QWidget* window) {
    // An editable combo box keeps the focus in a child line edit, so a control also counts when
    // its widget is an ancestor of the focused one. The result is nullptr when the focus is
    // outside every control in the tab order list.
    QWidget* focus = window->focusWidget();
    for (TWinControl* c : form->TabOrderList()) {
      QWidget* w = ControlWidget(*c);
      if (w != nullptr && (w == focus || w->isAncestorOf(focus))) return c;
    }
    return nullptr;
  }
};

TEST_F(QtDialogTest, WindowedControlsAreRealWidgets) {
  QWidget* window = FormWidget(*form);
  auto* button = qobject_cast<QPushButton*>(ControlWidget(*change));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), "&Change");
  EXPECT_EQ(button->parentWidget(), window);
  EXPECT_EQ(button->geometry(), QRect(288, 9, 75, 23));
  EXPECT_TRUE(qobject_cast<QPushButton*>(ControlWidget(*ok))->isDefault());
  auto* box = qobject_cast<QComboBox*>(ControlWidget(*combo));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isEditable());
  // NoInsert keeps typed text out of the item list, which TypedTextReachesTheComboBoxModel
  // confirms by finding still two items.
  EXPECT_EQ(box->insertPolicy(), QComboBox::NoInsert);
  EXPECT_EQ(box->count(), 2);
  EXPECT_EQ(box->currentText(), "Associated application (Registry)");
  // The model drives the widget.
  change->setCaption("C&hange");
  EXPECT_EQ(button->text(), "C&hange");
  combo->Items()->Add("/opt/other");
  // Index 2 is the entry just added, the third, so the widget must show three items with it
  // current.
  combo->setItemIndex(2);
  EXPECT_EQ(box->count(), 3);
  EXPECT_EQ(box->currentText(), "/opt/other");
  change->setEnabled(false);
  EXPECT_FALSE(button->isEnabled());
}

TEST_F(QtDialogTest, KeysDriveTheModalDialog) {
  std::vector<TWinControl*> tabbed;
  TWinControl* afterAltO = nullptr;
  {
    // The driver's callback receives each window shown modally while the driver is in scope, which
    // is why every driver sits in its own braces and is gone before the next one is made.
    TScopedModalDriver driver([&](QWidget* window) {
      tabbed.push_back(FocusedControl(window));  // OK, the active control
      // From OK, four Tabs visit combo, Change, Cancel and then wrap to OK; Shift+Tab then steps
      // back to Cancel, which gives the six expected entries.
      for (int i = 0; i < 4; ++i) {
        SendKey(window, Qt::Key_Tab);
        tabbed.push_back(FocusedControl(window));
      }
      SendKey(window, Qt::Key_Backtab, Qt::ShiftModifier);
      tabbed.push_back(FocusedControl(window));
      SendKey(window, Qt::Key_O, Qt::AltModifier);
      afterAltO = FocusedControl(window);
      SendKey(window, Qt::Key_Return);  // the default button, from the combo box
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
  }
  EXPECT_EQ(tabbed, (std::vector<TWinControl*>{ok, combo, change, cancel, ok, cancel}));
  EXPECT_EQ(afterAltO, combo);
  EXPECT_EQ(clicked, std::vector<std::string>{"OK"});
  EXPECT_FALSE(FormWidget(*form)->isVisible());

  clicked.clear();
  {
    TScopedModalDriver driver([&](QWidget* window) {
      // "&Change" is the button's own shortcut: Qt shows it pressed for a
      // moment, then clicks it; the dialog stays.
      SendKey(window, Qt::Key_C, Qt::AltModifier);
      QElapsedTimer waited;
      waited.start();
      while (clicked.empty() && waited.elapsed() < 2000) QApplication::processEvents();
      SendKey(window, Qt::Key_Escape);
    });
    EXPECT_EQ(form->ShowModal(), mrCancel);
  }
  EXPECT_EQ(clicked, (std::vector<std::string>{"&Change", "Cancel"}));

  clicked.clear();
  {
    // Closing the window, as its title-bar button does, ends the loop with mrCancel and clicks no
    // button.
    TScopedModalDriver driver([](QWidget* window) { window->close(); });
    EXPECT_EQ(form->ShowModal(), mrCancel);
  }
  EXPECT_TRUE(clicked.empty());
}

TEST_F(QtDialogTest, FixedDialogsAndMessageBoxesOfferNeitherMinimiseNorMaximise) {
  // Flags that must be absent from both the fixed dialog and the message box.
  const Qt::WindowFlags minMax = Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
  Qt::WindowFlags boxFlags;
  QWidget* window = nullptr;
  bool cameBack = false;
  {
    // Called twice: first for the form, then, while this call is still running, for the message
    // box it opens. The box branch records the flags and closes the box, so MessageBox returns and
    // Escape then ends the form.
    TScopedModalDriver driver([&](QWidget* shown) {
      if (qobject_cast<QMessageBox*>(shown) != nullptr) {
        boxFlags = shown->windowFlags();
        shown->close();
        return;
      }
      window = shown;
      // A window manager that ignores the hints may minimise it anyway.
      shown->setWindowState(Qt::WindowMinimized);
      QApplication::processEvents();
      // True when the window is not minimised once the pending events have run; the test expects
      // this for a fixed dialog.
      cameBack = !shown->isMinimized();
      MessageBox(0, "Could not open the link.", "Links", MB_OK | MB_ICONWARNING);
      SendKey(shown, Qt::Key_Escape);
    });
    form->ShowModal();
  }
  ASSERT_NE(window, nullptr);
  const Qt::WindowFlags flags = window->windowFlags();
  // WindowType_Mask keeps only the window-type bits, leaving out hints such as
  // CustomizeWindowHint.
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
  EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
  EXPECT_FALSE(flags & minMax);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  // Equal minimum and maximum sizes mean the user cannot resize the bsDialog form.
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  EXPECT_TRUE(cameBack);
  EXPECT_EQ(boxFlags & Qt::WindowType_Mask, Qt::Dialog);
  EXPECT_TRUE(boxFlags & Qt::CustomizeWindowHint);
  EXPECT_FALSE(boxFlags & minMax);
  EXPECT_TRUE(boxFlags & Qt::WindowCloseButtonHint);
}

TEST_F(QtDialogTest, TypedTextReachesTheComboBoxModel) {
  int changes = 0;
  combo->setOnChange(TNotifyEvent([&](TObject*) { ++changes; }));
  {
    TScopedModalDriver driver([&](QWidget* window) {
      auto* box = qobject_cast<QComboBox*>(ControlWidget(*combo));
      box->setFocus();
      box->lineEdit()->selectAll();
      // Key 0 with a text argument sends each character as typed text only: eight characters for
      // "/opt/app".
      for (QChar c : QString("/opt/app")) SendKey(window, 0, Qt::NoModifier, QString(c));
      EXPECT_EQ(combo->Text(), "/opt/app");
      // The typed text matches no item, so no item is selected and ItemIndex is -1.
      EXPECT_EQ(combo->ItemIndex(), -1);
      SendKey(window, Qt::Key_Escape);
    });
    form->ShowModal();
  }
  EXPECT_EQ(combo->Text(), "/opt/app");
  EXPECT_EQ(combo->Items()->Count(), 2);  // typing adds no entry
  // Only "at least once" is checked; the number of OnChange calls per keystroke is left open.
  EXPECT_GT(changes, 0);
  {
    TScopedModalDriver driver([&](QWidget* window) {
      qobject_cast<QComboBox*>(ControlWidget(*combo))->setFocus();
      // Down from text that matches no item selects some entry; which one is not fixed, so the
      // checks only require a valid index whose string equals the text.
      SendKey(window, Qt::Key_Down);  // picks an entry from the keyboard
      SendKey(window, Qt::Key_Escape);
    });
    form->ShowModal();
  }
  EXPECT_GE(combo->ItemIndex(), 0);
  EXPECT_EQ(combo->Text(), combo->Items()->Strings(combo->ItemIndex()));
}

TEST(QtPageControl, TabsAreATabBarThatFollowsTheModel) {
  TForm form(nullptr);
  auto* pages = new TPageControl(&form);
  pages->setParent(&form);
  pages->SetBounds(5, 5, 300, 150);
  auto* common = new TTabSheet(&form);
  common->setPageControl(pages);
  common->setCaption("Common");
  auto* more = new TTabSheet(&form);
  more->setPageControl(pages);
  more->setCaption("More");
  pages->setActivePage(common);
  auto* bar =
      ControlWidget(*pages) == nullptr ? nullptr : ControlWidget(*pages)->findChild<QTabBar*>();
  ASSERT_EQ(ControlWidget(*pages), nullptr);  // no windows before the form has one
  // Asking for the form's widget creates the window and its child widgets; only after this is the
  // page control's widget non-null.
  FormWidget(form);
  bar = ControlWidget(*pages)->findChild<QTabBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->count(), 2);
  EXPECT_EQ(bar->tabText(0), "Common");
  EXPECT_EQ(bar->currentIndex(), 0);
  bar->setCurrentIndex(1);  // as a click on the tab does
  EXPECT_EQ(pages->ActivePage(), more);
  // The inactive Common sheet is hidden inside the page control once tab 1 is current.
  EXPECT_FALSE(ControlWidget(*common)->isVisibleTo(ControlWidget(*pages)));
}

// The names a file dialog lists in `folder`, once its model has read them.
QStringList Listed(QFileDialog& box, const QString& folder) {
  // The widget-based QFileDialog lists files through a proxy over a QFileSystemModel, which reads
  // folders in the background; that is why this loops.
  auto* files = qobject_cast<QFileSystemModel*>(box.proxyModel()->sourceModel());
  QStringList names;
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    // Each round pumps events for at most 50 ms so the model can deliver what it has read.
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    // The folder's index is mapped through the proxy, because only the proxy applies the name
    // filter; counting source rows would list every file.
    const QModelIndex at = box.proxyModel()->mapFromSource(files->index(folder));
    names.clear();
    for (int row = 0; row < box.proxyModel()->rowCount(at); ++row)
      names << box.proxyModel()->index(row, 0, at).data().toString();
    // Stops once the model has nothing more to fetch and at least one name is listed. After 5
    // seconds it returns whatever it has, possibly nothing.
    if (!files->canFetchMore(files->index(folder)) && !names.isEmpty()) break;
    if (waited.elapsed() > 5000) break;
  }
  names.sort();
  return names;
}

// A name typed into the dialog's file name field.
void Type(QFileDialog& box, const QString& name) {
  // "fileNameEdit" is the object name of the widget-based dialog's file name field; the ASSERT
  // ends only this helper, not the test.
  auto* edit = box.findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(edit, nullptr);
  // Typing into the field drops the file the list had selected.
  box.activateWindow();
  edit->setFocus();
  edit->setText(name);
}

TEST(QtOpenDialog, ApplicationsAreTheFilesThatMayRunAndNamesAreTakenAsProgramsAreNamedHere) {
  // The process id in the folder name keeps concurrent runs from sharing a folder.
  const auto dir = std::filesystem::temp_directory_path() / ("qtopen" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "sub");
  std::filesystem::create_directories(dir / "bin");
  const std::string viewer = (dir / "viewer").string();
  const std::string onPath = (dir / "bin" / "my-viewer").string();
  for (const std::string& program : {viewer, onPath}) {
    std::ofstream(program) << "#!/bin/sh\n";
    // owner_all makes both scripts executable; notes.txt stays non-executable, so it is the file
    // the Applications filter hides.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  }
  std::ofstream(dir / "notes.txt") << "text\n";
  const char* oldPath = std::getenv("PATH");
  const std::string savedPath = oldPath != nullptr ? oldPath : "/usr/bin:/bin";
  // Putting the bin folder first on PATH lets the name my-viewer resolve to the script made here.
  setenv("PATH", ((dir / "bin").string() + ":" + savedPath).c_str(), 1);

  TOpenDialog dialog(nullptr);
  dialog.setDefaultExt("*.exe");
  // The filter texts handed to Qt become "Applications (*)" and "All files (*)"; the Applications
  // filter still lists only folders and executable files: bin, sub and viewer.
  dialog.setFilter("Applications (*.exe)|*.exe|All files (*.*)|*.*");
  dialog.setFilterIndex(0);
  dialog.setOptions(TOpenOptions::FromBits(0x380));
  dialog.setTitle("Select application for Web...");
  dialog.setInitialDir(dir.string());
  const QString folder = QString::fromStdString(dir.string());

  QStringList filters, programs, everything;
  QString title;
  std::vector<std::string> said;
  // Picks the program from the list, as a double click does.
  {
    TScopedModalDriver driver([&](QWidget* window) {
      auto* box = qobject_cast<QFileDialog*>(window);
      ASSERT_NE(box, nullptr);
      filters = box->nameFilters();
      title = box->windowTitle();
      EXPECT_TRUE(box->testOption(QFileDialog::HideNameFilterDetails));
      programs = Listed(*box, folder);
      box->selectNameFilter("All files (*)");
      // The signal is emitted here explicitly, as a choice in the filter box would emit it, so
      // whatever reacts to that choice also runs.
      Q_EMIT box->filterSelected("All files (*)");
      everything = Listed(*box, folder);
      Type(*box, "viewer");
      QMetaObject::invokeMethod(box, "accept");
    });
    ASSERT_TRUE(dialog.Execute());
  }
  // "viewer" names a file in the folder shown, so the result is that file's full path, with no
  // ".exe" added.
  EXPECT_EQ(dialog.FileName(), viewer);
  EXPECT_EQ(filters, (QStringList{"Applications (*)", "All files (*)"}));
  EXPECT_EQ(title, "Select application for Web...");
  EXPECT_EQ(programs, (QStringList{"bin", "sub", "viewer"}));
  EXPECT_EQ(everything, (QStringList{"bin", "notes.txt", "sub", "viewer"}));

  // A bare name that is no file in the folder shown: the program on PATH,
  // with no extension added. A name that finds nothing is refused, saying
  // why, and the dialog comes back.
  for (const auto& [typed, accepted] :
       {std::pair<std::string, std::string>{"my-viewer", onPath}, {"no-such-viewer", ""}}) {
    SCOPED_TRACE(typed);
    dialog.setFileName({});  // starts in the initial folder again
    said.clear();
    // Counts the file dialog's appearances: a refused name brings it back, and the second showing
    // is rejected at once so Execute can return.
    int shown = 0;
    TScopedModalDriver driver([&](QWidget* window) {
      if (auto* message = qobject_cast<QMessageBox*>(window)) {
        said.push_back(message->text().toStdString());
        message->accept();
        return;
      }
      auto* box = qobject_cast<QFileDialog*>(window);
      ASSERT_NE(box, nullptr);
      // The cast lets a single statement reject the dialog and leave the void lambda.
      if (++shown > 1) return (void)QMetaObject::invokeMethod(box, "reject");
      Listed(*box, folder);  // as a person sees the folder before typing
      Type(*box, QString::fromStdString(typed));
      QMetaObject::invokeMethod(box, "accept");
    });
    // Execute succeeds only for the name with an expected path; "no-such-viewer" ends with the
    // second showing rejected.
    EXPECT_EQ(dialog.Execute(), !accepted.empty());
    if (!accepted.empty()) {
      EXPECT_EQ(dialog.FileName(), accepted);
      EXPECT_TRUE(said.empty());
    } else {
      EXPECT_EQ(shown, 2);
      // The message names the default extension added to the path in the folder shown, then why
      // the name was refused.
      EXPECT_EQ(said, (std::vector<std::string>{
                          (dir / "no-such-viewer.exe").string() +
                          "\nFile not found, and no program named no-such-viewer is on PATH."}));
    }
  }
  setenv("PATH", savedPath.c_str(), 1);
  std::filesystem::remove_all(dir);
}

TEST(QtClipboard, TextReachesTheSystemClipboardBothWays) {
  // Non-ASCII characters check the text conversion in both directions, not just plain ASCII.
  Clipboard()->setAsText("http://пример.example/ä?q=1&x");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString("http://пример.example/ä?q=1&x"));
  QGuiApplication::clipboard()->setText("from another program");
  EXPECT_EQ(Clipboard()->AsText(), "from another program");
}

TEST(QtNoDisplay, ModalWindowsReturnAtOnceAndSaySoWhenNobodyCanAnswer) {
  TForm form(nullptr);
  form.setCaption("Properties");
  testing::internal::CaptureStderr();
  // With stderr captured, each modal call here returns at once: MessageBox answers IDYES,
  // ShowModal gives mrCancel and Execute gives false, and each writes its caption or text to
  // stderr, which the finds below check.
  EXPECT_EQ(MessageBox(0, "Replace it?", "Save", MB_YESNO | MB_ICONQUESTION), IDYES);
  ShowMessage("Could not save to file:/x");
  EXPECT_EQ(form.ShowModal(), mrCancel);
  TOpenDialog dialog(nullptr);
  dialog.setTitle("Pick");
  EXPECT_FALSE(dialog.Execute());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("No display: Save: Replace it?"), std::string::npos) << err;
  EXPECT_NE(err.find("Could not save to file:/x"), std::string::npos) << err;
  EXPECT_NE(err.find("\"Properties\""), std::string::npos) << err;
  EXPECT_NE(err.find("\"Pick\""), std::string::npos) << err;
  // The form was never shown, so it is not visible.
  EXPECT_FALSE(FormWidget(form)->isVisible());
}

}  // namespace

namespace {

// Every windowed and graphic control of the framework on one form, rendered
// as a window shows it. With URLLABEL_DOCS_DIR set the picture is kept there.
TEST(QtGallery, EveryControlRendersInItsPlace) {
  TForm form(nullptr);
  form.setCaption("Controls");
  form.SetBounds(0, 0, 390, 250);
  auto* outer = new TPanel(&form);
  outer->setParent(&form);
  outer->setAlign(alClient);
  outer->setBevelOuter(bvNone);
  // The five-pixel border insets everything in the outer panel by 5 from the form's edges.
  outer->setBorderWidth(5);
  auto* pages = new TPageControl(&form);
  pages->setParent(outer);
  pages->setAlign(alClient);
  auto* sheet = new TTabSheet(&form);
  sheet->setPageControl(pages);
  sheet->setCaption("Common");
  auto* second = new TTabSheet(&form);
  second->setPageControl(pages);
  second->setCaption("More");
  pages->setActivePage(sheet);
  auto* image = new TImage(&form);
  image->setParent(sheet);
  image->SetBounds(10, 13, 32, 32);
  image->Picture()->SetSize(32, 32);
  // Pixels whose squared distance from (16, 16) is under 200, a radius of about 14, are blue,
  // which draws a blue disc on a white square.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      image->Picture()->setPixel(
          x, y, (x - 16) * (x - 16) + (y - 16) * (y - 16) < 200 ? clBlue : clWhite);
  auto* heading = new TLabel(&form);
  heading->setParent(sheet);
  heading->SetBounds(76, 24, 280, 13);
  heading->setAutoSize(false);
  heading->setCaption("A page with every control");
  auto* bevel = new TBevel(&form);
  bevel->setParent(sheet);
  bevel->SetBounds(10, 40, 350, 18);
  bevel->setShape(bsBottomLine);
  auto* label = new TLabel(&form);
  label->setParent(sheet);
  label->SetBounds(10, 73, 51, 13);
  label->setCaption("&Open with:");
  auto* combo = new TComboBox(&form);
  combo->setParent(sheet);
  combo->SetBounds(76, 70, 200, 21);
  combo->Items()->Add("Associated application (Registry)");
  combo->setItemIndex(0);
  label->setFocusControl(combo);
  auto* change = new TButton(&form);
  change->setParent(sheet);
  change->SetBounds(285, 69, 75, 23);
  change->setCaption("&Change");
  auto* buttons = new TPanel(&form);
  buttons->setParent(outer);
  buttons->SetBounds(0, 0, 380, 33);
  buttons->setAlign(alBottom);
  buttons->setBevelOuter(bvNone);
  auto* ok = new TButton(&form);
  ok->setParent(buttons);
  ok->SetBounds(300, 7, 75, 23);
  ok->setCaption("OK");
  ok->setDefault(true);

  const QImage picture = RenderFormToImage(form);
  ASSERT_EQ(picture.size(), QSize(390, 250));
  // The picture, the etched line and the buttons are where the form put them.
  EXPECT_EQ(picture.pixelColor(ControlWidget(*sheet)->mapTo(FormWidget(form), QPoint(26, 29))),
            QColor(0, 0, 255));
  // Sheet y 56 is the bevel's second-to-last row (40 + 18 − 2), where the shadow colour of the
  // etched bottom line is expected.
  const QPoint line = ControlWidget(*sheet)->mapTo(FormWidget(form), QPoint(100, 56));
  // ColorToRGB keeps red in the low byte, green in the next and blue in the third, so the bytes
  // are split in that order to build the QColor.
  EXPECT_EQ(picture.pixelColor(line),
            QColor(ColorToRGB(clBtnShadow) & 0xFF, (ColorToRGB(clBtnShadow) >> 8) & 0xFF,
                   (ColorToRGB(clBtnShadow) >> 16) & 0xFF));
  // The bottom panel is 33 high inside the 5-pixel border of a 250-high form, so its top is at 250
  // − 5 − 33 = 212; OK at (300, 7) in it lands at (305, 219).
  EXPECT_EQ(ControlWidget(*ok)->mapTo(FormWidget(form), QPoint(0, 0)), QPoint(305, 219));
  EXPECT_TRUE(ControlWidget(*combo)->isVisibleTo(FormWidget(form)));
  EXPECT_FALSE(ControlWidget(*second)->isVisibleTo(FormWidget(form)));
  // The PNG is written only when URLLABEL_DOCS_DIR is set; otherwise the rendered picture is only
  // checked.
  if (const char* dir = std::getenv("URLLABEL_DOCS_DIR"))
    picture.save(QString::fromStdString(std::string(dir) + "/controls.png"), "PNG");
}

}  // namespace
