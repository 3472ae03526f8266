// The design host's windows on the offscreen platform, driven through the
// host's own code paths with synthetic mouse drags, wheel turns and keys:
// the wheel never edits, unsaved changes are asked about, Save As uses a
// save dialog that asks before replacing, a form opened and saved keeps
// its values, windowed controls are designed like graphic ones, and the
// inspector's editors, picture and colour dialogs and the About row work.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "formdesigner.h"
#include "hostwindow.h"
#include "picturedialog.h"
#include "propertytree.h"
#include "support/link_modules.h"
#include "urllabel/urllabel.h"
#include "vcl/designintf.h"
#include "vcl/extctrls.h"
#include "vcl/packages.h"
#include "vcl/qt/qttesting.h"
#include "vcl/stdctrls.h"
#include "vcl/textform.h"

namespace {

using designhost::TFormDesigner;
using designhost::THostWindow;
using urllabel::TUrlLabel;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Answers the modal windows the host opens, in order, each with its own
// step (as a person would click in it); a step left over means a window
// that never came.
class TModalScript {
 public:
  using TStep = std::function<void(QWidget* window)>;
  explicit TModalScript(std::deque<TStep> steps) : FSteps(std::move(steps)) {
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      QWidget* window = QApplication::activePopupWidget() != nullptr
                            ? QApplication::activePopupWidget()
                            : QApplication::activeModalWidget();
      if (window == nullptr || window == FLast || FSteps.empty()) return;
      FLast = window;
      TStep step = std::move(FSteps.front());
      FSteps.pop_front();
      step(window);
    });
    FTimer.start(10);
  }
  std::size_t Left() const { return FSteps.size(); }

 private:
  std::deque<TStep> FSteps;
  QPointer<QWidget> FLast;
  QTimer FTimer;
};

// A step that presses the message box button with the role `button`, and
// keeps the box's text.
TModalScript::TStep Answer(QMessageBox::StandardButton button, QString* text = nullptr) {
  return [button, text](QWidget* window) {
    auto* box = qobject_cast<QMessageBox*>(window);
    ASSERT_NE(box, nullptr) << window->metaObject()->className();
    if (text != nullptr) *text = box->text() + "\n" + box->informativeText();
    box->button(button)->click();
  };
}

// A step that picks `file` in a file dialog and accepts it.
TModalScript::TStep ChooseFile(const std::filesystem::path& file,
                               QFileDialog::AcceptMode* mode = nullptr) {
  return [file, mode](QWidget* window) {
    auto* dialog = qobject_cast<QFileDialog*>(window);
    ASSERT_NE(dialog, nullptr) << window->metaObject()->className();
    if (mode != nullptr) *mode = dialog->acceptMode();
    // Typed into the file name field, as a person does.
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(file.string()));
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
  };
}

// Types `text` into a widget as the keyboard does; '\r' is Enter.
void Type(QWidget* widget, const QString& text) {
  widget->setFocus();
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->selectAll();
  for (const QChar c : text) {
    const int key = c == '\r' ? static_cast<int>(Qt::Key_Return) : static_cast<int>(c.unicode());
    const QString chars = c == '\r' ? QString() : QString(c);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, chars);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, chars);
    QApplication::sendEvent(widget, &release);
  }
  // The view commits an edit finished with Enter once the key is handled.
  QApplication::processEvents();
}

// Keys reach the window that is active, as they do on a desktop; the
// host's shortcuts work in whichever of its windows that is.
void Key(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  window->activateWindow();
  QApplication::processEvents();
  vcl::qt::SendKey(window, key, modifiers);
}

// Lets the event loop run until `done` or a few seconds pass.
bool Await(const std::function<bool()>& done) {
  for (int i = 0; i < 400 && !done(); ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QApplication::sendPostedEvents();
  }
  return done();
}

class DesignHostQt : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { KeepLinkModulesLoaded(); }
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("designhost_qt_" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    env = std::make_unique<vcl::TDesignEnvironment>();
    env->InstallModule(URLLABEL_MODULE_PATH);
    env->InstallModule(URLLABEL_DESIGN_MODULE_PATH);
    designer = std::make_unique<TFormDesigner>(*env);
    host = std::make_unique<THostWindow>(*designer);
    host->ShowAll();
    QApplication::processEvents();
  }
  void TearDown() override {
    host.reset();
    designer.reset();
    env.reset();
    QApplication::processEvents();
    std::filesystem::remove_all(dir);
  }

  vcl::TForm& Form() { return *designer->Form(); }
  QWidget* FormWindow() { return vcl::qt::FormWidget(Form()); }
  std::string FormText() { return vcl::WriteComponentToText(Form()); }
  TUrlLabel* Link(const char* name) { return dynamic_cast<TUrlLabel*>(Form().FindComponent(name)); }
  QTreeWidget* Tree() { return host->Inspector()->Tree(); }
  QTreeWidgetItem* Item(std::string_view path) {
    return host->Inspector()->ItemOf(designer->FindRow(path));
  }
  // Opens the value editor of a row and returns it.
  QWidget* Editor(std::string_view path) {
    host->Inspector()->EditRow(designer->FindRow(path));
    QApplication::processEvents();
    QTreeWidgetItem* item = Item(path);
    return item != nullptr ? Tree()->itemWidget(item, 1) != nullptr
                                 ? Tree()->itemWidget(item, 1)
                                 : Tree()->viewport()->findChild<QWidget*>("valueEditor")
                           : nullptr;
  }
  void OpenExample() {
    const auto copy = dir / "links.dfm";
    std::filesystem::copy_file(EXAMPLES_DIR "/links.dfm", copy,
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(host->OpenFile(QString::fromStdString(copy.string())));
    QApplication::processEvents();
  }

  std::filesystem::path dir;
  std::unique_ptr<vcl::TDesignEnvironment> env;
  std::unique_ptr<TFormDesigner> designer;
  std::unique_ptr<THostWindow> host;
};

TEST_F(DesignHostQt, TheWheelScrollsTheInspectorAndNeverChangesAValue) {
  OpenExample();
  designer->Select(Link("Mail"));
  QApplication::processEvents();
  const std::string before = FormText();
  Tree()->verticalScrollBar()->setValue(0);
  // Over an open drop-down of values...
  auto* kind = qobject_cast<QComboBox*>(Editor("LinkType"));
  ASSERT_NE(kind, nullptr);
  const int top = Tree()->verticalScrollBar()->value();
  for (int notch = 0; notch < 3; ++notch) vcl::qt::SendWheel(kind, 5, 5, -120);
  // ...over the colour's editor and over the list itself.
  QWidget* color = Editor("LinkColor");
  ASSERT_NE(color, nullptr);
  for (QWidget* w : color->findChildren<QWidget*>()) vcl::qt::SendWheel(w, 3, 3, 120);
  vcl::qt::SendWheel(Tree()->viewport(), 40, 40, -240);
  // Over the designed form.
  vcl::qt::SendWheel(FormWindow()->childAt(30, 60), 30, 60, -120);
  QApplication::processEvents();
  EXPECT_EQ(FormText(), before);
  EXPECT_FALSE(designer->Modified());
  EXPECT_EQ(Link("Mail")->LinkType(), urllabel::ltEmail);
  // The list moved instead: the wheel scrolled it.
  EXPECT_NE(Tree()->verticalScrollBar()->value(), top);
}

TEST_F(DesignHostQt, UnsavedChangesAreAskedAboutBeforeTheyAreLost) {
  OpenExample();
  const auto file = dir / "links.dfm";
  EXPECT_EQ(host->windowTitle(), "links.dfm[*] - Design host");
  EXPECT_FALSE(host->isWindowModified());
  // A move with the arrow key, in the designed form's window.
  designer->Select(Link("Mail"));
  Key(FormWindow(), Qt::Key_Right);
  EXPECT_EQ(Link("Mail")->Left(), 17);
  EXPECT_TRUE(host->isWindowModified());

  // New: Cancel keeps everything.
  QString question;
  {
    TModalScript script({Answer(QMessageBox::Cancel, &question)});
    EXPECT_FALSE(host->New());
    EXPECT_EQ(script.Left(), 0u);
  }
  EXPECT_TRUE(question.contains("Save the changes to links.dfm?")) << question.toStdString();
  EXPECT_EQ(Link("Mail")->Left(), 17);
  // Closing the host: Cancel keeps it open.
  {
    TModalScript script({Answer(QMessageBox::Cancel)});
    host->close();
    EXPECT_EQ(script.Left(), 0u);
  }
  EXPECT_TRUE(host->isVisible());
  // Closing the designed form's window: Cancel keeps it open...
  {
    TModalScript script({Answer(QMessageBox::Cancel)});
    FormWindow()->close();
    EXPECT_EQ(script.Left(), 0u);
  }
  EXPECT_TRUE(FormWindow()->isVisible());
  EXPECT_EQ(Link("Mail")->Left(), 17);
  // ...Save writes the file, and the form closes.
  {
    TModalScript script({Answer(QMessageBox::Save)});
    FormWindow()->close();
    EXPECT_EQ(script.Left(), 0u);
  }
  EXPECT_NE(ReadFile(file).find("    Left = 17\n"), std::string::npos);
  ASSERT_TRUE(Await([&] { return designer->FileName().empty(); }));
  EXPECT_FALSE(FormWindow()->isVisible());

  // Open asks too; Discard drops the change.
  OpenExample();
  vcl::TForm* opened = &Form();
  designer->Select(Link("Mail"));
  Key(FormWindow(), Qt::Key_Delete);
  ASSERT_EQ(Link("Mail"), nullptr);
  {
    TModalScript script({Answer(QMessageBox::Discard), ChooseFile(file)});
    EXPECT_TRUE(host->Open());
    EXPECT_EQ(script.Left(), 0u);
  }
  EXPECT_NE(&Form(), opened);
  ASSERT_NE(Link("Mail"), nullptr);
  EXPECT_FALSE(host->isWindowModified());
}

TEST_F(DesignHostQt, SaveAsUsesASaveDialogAndAsksBeforeReplacing) {
  const auto file = dir / "built.dfm";
  std::ofstream(file) << "object Old: TForm\nend\n";
  designer->CreateComponent(TUrlLabel::StaticClassInfo(), &Form(), 16, 16);
  EXPECT_EQ(host->windowTitle(), "Untitled[*] - Design host");

  QString button, focused, replace;
  auto inspect = [&](QWidget* window) {
    auto* dialog = qobject_cast<QFileDialog*>(window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    auto* box = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* b : box->buttons())
      if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) button = b->text();
    focused = dialog->focusWidget() != nullptr ? dialog->focusWidget()->metaObject()->className()
                                               : QString();
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(file.string()));
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
  };
  // Ctrl+Shift+S in the designed form's window; the file exists: No keeps it.
  {
    TModalScript script({inspect, Answer(QMessageBox::No, &replace), [](QWidget* w) {
                           QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection);
                         }});
    Key(FormWindow(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(Await([&] { return script.Left() == 0; }));
  }
  EXPECT_EQ(button.remove('&'), "Save");
  EXPECT_EQ(focused, "QLineEdit");  // the file name field
  EXPECT_TRUE(replace.contains("already exists")) << replace.toStdString();
  EXPECT_EQ(ReadFile(file), "object Old: TForm\nend\n");
  EXPECT_TRUE(designer->FileName().empty());
  // Yes replaces it.
  {
    TModalScript script({ChooseFile(file), Answer(QMessageBox::Yes)});
    EXPECT_TRUE(host->SaveAs());
    EXPECT_EQ(script.Left(), 0u);
  }
  EXPECT_NE(ReadFile(file).find("object UrlLabel1: TUrlLabel"), std::string::npos);
  EXPECT_EQ(host->windowTitle(), "built.dfm[*] - Design host");
  EXPECT_FALSE(host->isWindowModified());

  // Ctrl+S saves to the same file without asking; a save that fails keeps
  // the file and says why.
  designer->Select(Form().FindComponent("UrlLabel1"));
  Key(FormWindow(), Qt::Key_Down);
  Key(FormWindow(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_NE(ReadFile(file).find("    Top = 17\n"), std::string::npos);
  const std::string saved = ReadFile(file);
  std::filesystem::remove(file);
  std::filesystem::create_directory(file);  // a folder where the file was
  Key(FormWindow(), Qt::Key_Down);
  QString why;
  {
    TModalScript script({Answer(QMessageBox::Ok, &why)});
    EXPECT_FALSE(host->Save());
    EXPECT_EQ(script.Left(), 0u);
  }
  EXPECT_TRUE(why.contains("not saved")) << why.toStdString();
  EXPECT_TRUE(why.contains("built.dfm")) << why.toStdString();
  EXPECT_TRUE(std::filesystem::is_directory(file));
  EXPECT_TRUE(host->isWindowModified());
}

TEST_F(DesignHostQt, GraphicAndWindowedControlsAreDraggedAndSizedAlike) {
  vcl::TForm& form = Form();
  auto* link = dynamic_cast<TUrlLabel*>(
      designer->CreateComponent(TUrlLabel::StaticClassInfo(), &form, 16, 16));
  auto* button = dynamic_cast<vcl::TButton*>(
      designer->CreateComponent(vcl::TButton::StaticClassInfo(), &form, 16, 64));
  ASSERT_NE(button, nullptr);
  QApplication::processEvents();
  auto* push = qobject_cast<QPushButton*>(vcl::qt::ControlWidget(*button));
  ASSERT_NE(push, nullptr);
  ASSERT_TRUE(push->isVisible());
  int pressed = 0;
  QObject::connect(push, &QPushButton::pressed, [&] { ++pressed; });

  // The button is dragged by its middle, 21 pixels right: it lands on the grid.
  const vcl::TRect b = designer->BoundsInForm(*button);
  vcl::qt::SendMouseDrag(form, b.Left + 10, b.Top + 5, b.Left + 31, b.Top + 5);
  EXPECT_EQ(button->Left(), 40);
  EXPECT_EQ(designer->Selection(), std::vector<vcl::TPersistent*>{button});
  QApplication::processEvents();
  EXPECT_EQ(push->x(), 40);
  // Its bottom-right handle sizes it, as a link's does.
  const vcl::TRect r = designer->BoundsInForm(*button);
  vcl::qt::SendMouseMove(form, r.Right, r.Bottom);
  EXPECT_EQ(FormWindow()->childAt(r.Right, r.Bottom)->cursor().shape(), Qt::SizeFDiagCursor);
  vcl::qt::SendMouseDrag(form, r.Right, r.Bottom, r.Right + 16, r.Bottom + 8);
  EXPECT_EQ(button->BoundsRect(), (vcl::TRect{40, 64, 128, 96}));  // its edges on the grid
  // The platform's button never saw a press.
  EXPECT_EQ(pressed, 0);

  // The link, with Ctrl, joins the selection; both move together.
  const vcl::TRect l = designer->BoundsInForm(*link);
  vcl::qt::SendMouseClick(form, l.Left + 4, l.Top + 4, Qt::LeftButton, Qt::ControlModifier);
  ASSERT_EQ(designer->Selection().size(), 2u);
  vcl::qt::SendMouseDrag(form, l.Left + 4, l.Top + 4, l.Left + 4, l.Top + 20);
  EXPECT_EQ(link->Top(), 32);
  EXPECT_EQ(button->Top(), 80);
  // A rubber band from empty space selects what it meets.
  vcl::qt::SendMouseDrag(form, 300, 8, 8, 40);
  EXPECT_EQ(designer->Selection(), std::vector<vcl::TPersistent*>{link});
  // A right click offers the Edit menu; its Delete is one change undo takes back.
  {
    QStringList entries;
    TModalScript script({[&](QWidget* window) {
      auto* menu = qobject_cast<QMenu*>(window);
      ASSERT_NE(menu, nullptr);
      for (QAction* a : menu->actions())
        if (!a->isSeparator()) entries << a->text().remove('&').section('\t', 0, 0);
      for (QAction* a : menu->actions())
        if (a->text().startsWith("&Delete")) a->trigger();
      menu->close();
    }});
    const vcl::TRect at = designer->BoundsInForm(*link);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(at.Left + 4, at.Top + 4),
                                FormWindow()->mapToGlobal(QPoint(at.Left + 4, at.Top + 4)));
    QApplication::sendEvent(FormWindow()->childAt(at.Left + 4, at.Top + 4), &menuEvent);
    ASSERT_TRUE(Await([&] { return script.Left() == 0; }));
    EXPECT_TRUE(entries.contains("Copy")) << entries.join(",").toStdString();
    EXPECT_TRUE(entries.contains("Paste"));
    EXPECT_TRUE(entries.contains("Bring to Front"));
  }
  ASSERT_EQ(Form().FindComponent("UrlLabel1"), nullptr);
  Key(FormWindow(), Qt::Key_Z, Qt::ControlModifier);
  link = Link("UrlLabel1");
  ASSERT_NE(link, nullptr);
  // Undo with Ctrl+Z in the designed form's window, redo with Ctrl+Y.
  // (Undo makes changed components again from their text: ask for them by name.)
  const std::string moved = FormText();
  Key(FormWindow(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Link("UrlLabel1")->Top(), 16);
  Key(FormWindow(), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(FormText(), moved);
  EXPECT_EQ(pressed, 0);
}

TEST_F(DesignHostQt, AFormOpenedAndSavedKeepsItsValuesAndItsPlace) {
  OpenExample();
  // Shown where the screen has room, wherever that is; the form's own place stays.
  QApplication::processEvents();
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const vcl::TPoint at = Form().ShownAt();
  EXPECT_GE(at.X, area.left());
  EXPECT_LE(at.X + Form().ClientWidth(), area.right() + 1);
  EXPECT_EQ(Form().Left(), 120);
  EXPECT_EQ(Form().Top(), 80);
  (void)vcl::qt::RenderFormToImage(Form());  // painted: links size themselves
  const auto first = dir / "first.dfm";
  const auto second = dir / "second.dfm";
  ASSERT_TRUE(designer->Modified() == false);
  designer->SaveForm(first.string());
  ASSERT_TRUE(host->OpenFile(QString::fromStdString(first.string())));
  (void)vcl::qt::RenderFormToImage(Form());
  designer->SaveForm(second.string());
  // Saved again unchanged, the file stays the same to the byte.
  EXPECT_EQ(ReadFile(second), ReadFile(first));
  const std::string text = ReadFile(first);
  EXPECT_NE(text.find("object LinkForm: TForm\n  Left = 120\n  Top = 80\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("  ClientHeight = 220\n  ClientWidth = 380\n"), std::string::npos);
}

TEST_F(DesignHostQt, TheInspectorIsSortedFilteredAndFollowsChangesBothWays) {
  OpenExample();
  designer->Select(Link("HomePage"));
  QApplication::processEvents();
  // One list, sorted by name.
  QStringList names;
  for (int i = 0; i < Tree()->topLevelItemCount(); ++i) names << Tree()->topLevelItem(i)->text(0);
  QStringList sorted = names;
  std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  EXPECT_EQ(names, sorted);
  EXPECT_EQ(host->Inspector()->Heading()->text(), "HomePage: TUrlLabel");
  // The link fitted itself to its text when painted: the list shows the size it has.
  ASSERT_TRUE(
      Await([&] { return Item("Width")->text(1) == QString::number(Link("HomePage")->Width()); }));
  EXPECT_NE(Link("HomePage")->Width(), 160);
  // The filter keeps rows whose name holds the text, and parents of nested ones.
  host->Inspector()->Filter()->setText("color");
  QStringList shown;
  std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
    for (int i = 0; i < item->childCount(); ++i) {
      if (item->child(i)->isHidden()) continue;
      shown << item->child(i)->data(1, Qt::UserRole).toString();
      walk(item->child(i));
    }
  };
  walk(Tree()->invisibleRootItem());
  EXPECT_TRUE(shown.contains("Font.Color")) << shown.join(" ").toStdString();
  EXPECT_TRUE(shown.contains("Font"));
  EXPECT_TRUE(shown.contains("LinkColor"));
  EXPECT_FALSE(shown.contains("Caption"));
  EXPECT_TRUE(Item("Font")->isExpanded());
  host->Inspector()->Filter()->clear();

  // A value too long for its column shows whole in a tooltip.
  Tree()->setColumnWidth(0, 150);
  Tree()->resize(300, 400);
  QTreeWidgetItem* menu = Item("MenuItems");
  Tree()->scrollToItem(menu);
  const QRect cell = Tree()->visualItemRect(menu);
  QHelpEvent help(QEvent::ToolTip, QPoint(cell.right() - 5, cell.center().y()),
                  Tree()->viewport()->mapToGlobal(QPoint(cell.right() - 5, cell.center().y())));
  QApplication::sendEvent(Tree()->viewport(), &help);
  EXPECT_EQ(QToolTip::text(), "[lmnuOpen,lmnuCopyUrl,lmnuOpenWith,lmnuProperty]");

  // A drag on the form shows in the list at once...
  const vcl::TRect r = designer->BoundsInForm(*Link("HomePage"));
  vcl::qt::SendMouseDrag(Form(), r.Left + 4, r.Top + 4, r.Left + 36, r.Top + 4);
  EXPECT_EQ(Item("Left")->text(1), "48");
  // ...and a value typed in the list moves the control at once.
  auto* left = qobject_cast<QLineEdit*>(Editor("Left"));
  ASSERT_NE(left, nullptr);
  Type(left, "64\r");
  EXPECT_EQ(Link("HomePage")->Left(), 64);
  // A value the property refuses: a message says why and the old one stays.
  QString refusal;
  {
    TModalScript script({Answer(QMessageBox::Ok, &refusal)});
    auto* top = qobject_cast<QLineEdit*>(Editor("Top"));
    ASSERT_NE(top, nullptr);
    Type(top, "99999999999\r");
    ASSERT_TRUE(Await([&] { return script.Left() == 0; }));
  }
  EXPECT_TRUE(refusal.contains("not a valid integer value for Top")) << refusal.toStdString();
  EXPECT_EQ(Link("HomePage")->Top(), 16);
  EXPECT_EQ(Item("Top")->text(1), "16");
  // A set's element is a check box.
  QTreeWidgetItem* open = Item("MenuItems.lmnuOpen");
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->checkState(1), Qt::Checked);
  open->setCheckState(1, Qt::Unchecked);
  EXPECT_FALSE(Link("HomePage")->MenuItems().Contains(urllabel::lmnuOpen));
  EXPECT_EQ(Item("MenuItems")->text(1), "[lmnuCopyUrl,lmnuOpenWith,lmnuProperty]");
  // A pick from a drop-down is an edit at once.
  auto* kind = qobject_cast<QComboBox*>(Editor("LinkType"));
  ASSERT_NE(kind, nullptr);
  kind->setCurrentIndex(kind->findText("ltFtp"));
  Q_EMIT kind->activated(kind->currentIndex());
  EXPECT_EQ(Link("HomePage")->LinkType(), urllabel::ltFtp);
  EXPECT_EQ(designer->UndoLabel(), "Set LinkType");
}

TEST_F(DesignHostQt, PaletteAboutPictureAndColourDialogs) {
  // The palette: the link's glyph, named for those who cannot see it.
  QToolButton* glyph = host->PaletteButton("TUrlLabel");
  ASSERT_NE(glyph, nullptr);
  EXPECT_EQ(glyph->accessibleName(), "TUrlLabel");
  EXPECT_EQ(host->Palette()->tabText(0), "Varo");
  ASSERT_EQ(host->ModuleLabels().size(), 4u);
  EXPECT_TRUE(host->ModuleLabels()[0]->text().contains("1.3.0.23"));
  glyph->click();
  EXPECT_EQ(designer->PaletteClass(), &TUrlLabel::StaticClassInfo());
  vcl::qt::SendMouseClick(Form(), 40, 30);
  TUrlLabel* link = Link("UrlLabel1");
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->Left(), 40);
  EXPECT_EQ(link->Top(), 32);
  EXPECT_TRUE(host->SelectButton()->isChecked());
  QApplication::processEvents();

  // The About row keeps its registered editor: the About box, nothing changed.
  QString aboutText;
  {
    vcl::qt::TScopedModalDriver driver([&](QWidget* window) {
      if (auto* box = qobject_cast<QMessageBox*>(window)) {
        aboutText = box->text();
        box->accept();
      }
    });
    const std::string before = FormText();
    QWidget* about = Editor("About");
    ASSERT_NE(about, nullptr);
    auto* dots = about->findChild<QToolButton*>("valueButton");
    ASSERT_NE(dots, nullptr);
    dots->click();
    ASSERT_TRUE(Await([&] { return !aboutText.isEmpty(); }));
    EXPECT_EQ(FormText(), before);
  }
  EXPECT_TRUE(aboutText.contains("TUrlLabel version 1.3")) << aboutText.toStdString();

  // The picture: "..." opens the picture editor; a BMP file loads.
  {
    TModalScript script({[](QWidget* window) {
      auto* dialog = dynamic_cast<designhost::TPictureDialog*>(window);
      ASSERT_NE(dialog, nullptr);
      ASSERT_TRUE(dialog->TakeFile(EXAMPLES_DIR "/globe.bmp"));
      QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    }});
    QWidget* bitmap = Editor("Bitmap");
    ASSERT_NE(bitmap, nullptr);
    bitmap->findChild<QToolButton*>("valueButton")->click();
    ASSERT_TRUE(Await([&] { return script.Left() == 0 && link->Bitmap()->Width() == 24; }));
  }
  EXPECT_EQ(link->LinkLayout(), urllabel::llyBitmap);
  EXPECT_EQ(Item("Bitmap")->text(1), "(TBitmap 24 x 24)");
  // Clear empties it again.
  {
    TModalScript script({[](QWidget* window) {
      auto* dialog = dynamic_cast<designhost::TPictureDialog*>(window);
      ASSERT_NE(dialog, nullptr);
      dialog->ClearButton()->click();
      QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    }});
    Editor("Bitmap")->findChild<QToolButton*>("valueButton")->click();
    ASSERT_TRUE(Await([&] { return script.Left() == 0 && link->Bitmap()->Width() == 0; }));
  }
  EXPECT_EQ(Item("Bitmap")->text(1), "(None)");

  // A colour from the colour dialog, written as the form file writes colours.
  {
    TModalScript script({[](QWidget* window) {
      auto* dialog = qobject_cast<QColorDialog*>(window);
      ASSERT_NE(dialog, nullptr);
      dialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
      QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    }});
    Editor("LinkColor")->findChild<QToolButton*>("valueButton")->click();
    ASSERT_TRUE(Await([&] { return script.Left() == 0 && link->LinkColor() == 0x563412; }));
  }
  EXPECT_EQ(Item("LinkColor")->text(1), "$00563412");
  // A named colour from the list.
  auto* names = Editor("LinkColor")->findChild<QComboBox*>("colorCombo");
  ASSERT_NE(names, nullptr);
  names->setCurrentIndex(names->findText("clRed"));
  Q_EMIT names->activated(names->currentIndex());
  EXPECT_EQ(link->LinkColor(), vcl::clRed);
}

// What a screen reader is told of the design host: the glyphs by their
// class, the designed form's controls (windowed ones too, panels holding
// theirs) by their names and classes with the selection as selected states
// and the current one as the focus, the inspector's rows as name and value.
TEST_F(DesignHostQt, AScreenReaderHearsComponentsByNameAndClassAndRowsAsNameAndValue) {
  QAccessibleInterface* glyph =
      QAccessible::queryAccessibleInterface(host->PaletteButton("TUrlLabel"));
  ASSERT_NE(glyph, nullptr);
  EXPECT_EQ(glyph->text(QAccessible::Name), "TUrlLabel");
  EXPECT_TRUE(glyph->state().focusable);

  vcl::TForm& form = Form();
  designer->CreateComponent(TUrlLabel::StaticClassInfo(), &form, 16, 16);
  auto* panel = dynamic_cast<vcl::TPanel*>(
      designer->CreateComponent(vcl::TPanel::StaticClassInfo(), &form, 16, 64));
  ASSERT_NE(panel, nullptr);
  designer->CreateComponent(TUrlLabel::StaticClassInfo(), panel, 8, 8);
  auto* button = dynamic_cast<vcl::TButton*>(
      designer->CreateComponent(vcl::TButton::StaticClassInfo(), &form, 200, 16));
  ASSERT_NE(button, nullptr);
  QApplication::processEvents();
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(FormWindow());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->text(QAccessible::Name), "Form1");
  EXPECT_EQ(window->text(QAccessible::Description), "Form1: TForm");
  // Each object: role, name and class, and what it holds.
  std::function<QString(QAccessibleInterface*)> tree = [&](QAccessibleInterface* iface) {
    QString out = "(";
    for (int i = 0; i < iface->childCount(); ++i) {
      QAccessibleInterface* c = iface->child(i);
      out += QString(c->role() == QAccessible::ListItem ? "item " : "other ") +
             c->text(QAccessible::Name) + ":" + c->text(QAccessible::Description) + tree(c) + " ";
      // Nothing on the form opens or presses while it is designed.
      if (QAccessibleActionInterface* actions = c->actionInterface()) {
        EXPECT_TRUE(actions->actionNames().isEmpty()) << c->text(QAccessible::Name).toStdString();
      }
    }
    return out + ")";
  };
  EXPECT_EQ(tree(window).toStdString(),
            "(item Panel1:TPanel(item UrlLabel2:TUrlLabel() ) item UrlLabel1:TUrlLabel() "
            "item Button1:TButton() )");

  // The selection is told as selected states; the current one as the focus.
  std::vector<QString> focused;
  vcl::qt::SetAccessibilityListener([&](QAccessibleEvent* e) {
    if (e->type() == QAccessible::Focus && e->accessibleInterface() != nullptr)
      focused.push_back(e->accessibleInterface()->text(QAccessible::Name));
  });
  designer->Select(panel->Controls(0));
  designer->Select(button, true);
  vcl::qt::SetAccessibilityListener(nullptr);
  EXPECT_EQ(focused, (std::vector<QString>{"UrlLabel2", "Button1"}));
  QAccessibleInterface* panelItem = window->child(0);
  QAccessibleInterface* inner = panelItem->child(0);
  QAccessibleInterface* buttonItem = window->child(2);
  EXPECT_TRUE(inner->state().selected);
  EXPECT_FALSE(inner->state().focused);
  EXPECT_TRUE(buttonItem->state().selected);
  EXPECT_TRUE(buttonItem->state().focused);
  EXPECT_FALSE(panelItem->state().selected);
  EXPECT_FALSE(window->child(1)->state().selected);
  EXPECT_EQ(window->focusChild(), buttonItem);

  // The inspector: each row is its name and its value; the value's cell,
  // where the keyboard stands, says both.
  designer->Select(Link("UrlLabel1"));
  designer->SetRowValue(designer->FindRow("Caption"), "www.example.org");
  QApplication::processEvents();
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(Tree());
  ASSERT_NE(list, nullptr);
  QStringList pairs;
  for (int i = 0; i + 1 < list->childCount(); ++i) {
    QAccessibleInterface* name = list->child(i);
    QAccessibleInterface* value = list->child(i + 1);
    if (name->text(QAccessible::Name) == "Caption" || name->text(QAccessible::Name) == "Hint" ||
        name->text(QAccessible::Name) == "Left")
      pairs << name->text(QAccessible::Name) + "|" + name->text(QAccessible::Description) + "|" +
                   value->text(QAccessible::Name) + "|" + value->text(QAccessible::Description);
  }
  EXPECT_EQ(pairs.join(" ").toStdString(),
            "Caption|www.example.org|Caption: www.example.org| Hint||Hint: | Left|16|Left: 16|");
}

// Tab into the inspector stands on a row, not in its editor: a screen
// reader reads the row as the property's name and value (an editor that
// opened by itself would take the focus and be announced by its value
// alone). Arrows walk the rows; F2, Enter, typing or a click opens one.
TEST_F(DesignHostQt, TabIntoTheInspectorStandsOnARowNamedByItsProperty) {
  auto focus = [] { return QApplication::focusWidget(); };
  auto settle = [] {
    for (int i = 0; i < 5; ++i) {
      QApplication::processEvents();
      QApplication::sendPostedEvents();
    }
  };
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(Tree());
  ASSERT_NE(list, nullptr);
  // What the list tells a screen reader has the focus in it. (The offscreen
  // platform has no reader to take Qt's focus events: the state is checked.)
  auto focusedInList = [&] {
    QStringList names;
    for (int i = 0; i < list->childCount(); ++i)
      if (list->child(i)->state().focused) names << list->child(i)->text(QAccessible::Name);
    return names.join(", ");
  };
  host->activateWindow();
  host->SelectButton()->setFocus(Qt::TabFocusReason);
  settle();
  for (int i = 0; i < 4 && focus() != Tree() && !Tree()->isAncestorOf(focus()); ++i) {
    vcl::qt::SendKey(host.get(), Qt::Key_Tab);
    settle();
  }
  ASSERT_NE(focus(), nullptr);
  ASSERT_EQ(focus(), Tree()) << focus()->metaObject()->className();
  ASSERT_NE(Tree()->currentItem(), nullptr);
  const QString first = Tree()->currentItem()->text(0);
  EXPECT_FALSE(first.isEmpty());
  EXPECT_TRUE(focusedInList().startsWith(first)) << focusedInList().toStdString();

  vcl::qt::SendKey(Tree(), Qt::Key_Down);
  settle();
  ASSERT_EQ(focus(), Tree()) << focus()->metaObject()->className();
  const QString second = Tree()->currentItem()->text(0);
  EXPECT_NE(second, first);
  EXPECT_TRUE(focusedInList().startsWith(second)) << focusedInList().toStdString();

  // Each deliberate act opens the current row's editor; Escape closes it
  // and the keyboard is on the row again.
  const QRect cell = Tree()->visualItemRect(Tree()->currentItem());
  const QPoint at(cell.left() + 5, cell.center().y());
  const std::vector<std::pair<const char*, std::function<void()>>> acts = {
      {"F2", [&] { vcl::qt::SendKey(Tree(), Qt::Key_F2); }},
      {"Enter", [&] { vcl::qt::SendKey(Tree(), Qt::Key_Return); }},
      {"typing", [&] { vcl::qt::SendKey(Tree(), Qt::Key_X, Qt::NoModifier, "x"); }},
      {"click",
       [&] {
         QMouseEvent press(QEvent::MouseButtonPress, at, Tree()->viewport()->mapToGlobal(at),
                           Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
         QMouseEvent release(QEvent::MouseButtonRelease, at, Tree()->viewport()->mapToGlobal(at),
                             Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
         QApplication::sendEvent(Tree()->viewport(), &press);
         QApplication::sendEvent(Tree()->viewport(), &release);
       }},
  };
  for (const auto& [name, act] : acts) {
    ASSERT_EQ(focus(), Tree()) << name;
    act();
    settle();
    ASSERT_NE(focus(), nullptr) << name;
    EXPECT_TRUE(Tree()->isAncestorOf(focus()))
        << name << ": " << focus()->metaObject()->className();
    EXPECT_EQ(Tree()->currentItem()->text(0), second) << name;
    if (std::string_view(name) == "typing") {
      // The key typed replaces the value shown.
      auto* combo = qobject_cast<QComboBox*>(focus());
      auto* edit = combo != nullptr ? combo->lineEdit() : qobject_cast<QLineEdit*>(focus());
      ASSERT_NE(edit, nullptr) << focus()->metaObject()->className();
      EXPECT_EQ(edit->text(), "x");
    }
    vcl::qt::SendKey(focus(), Qt::Key_Escape);
    settle();
  }
  EXPECT_EQ(focus(), Tree());
  // Nothing was written by opening and closing editors.
  EXPECT_FALSE(designer->Modified());
}

// Every pane is reached with the keyboard: Tab goes from the palette to the
// inspector and on to the designed form, through its components and back
// to the palette; Shift+Tab the other way; Enter on a glyph places one.
TEST_F(DesignHostQt, TabGoesBetweenPaletteFormAndInspectorAndEnterOnAGlyphPlaces) {
  QToolButton* glyph = host->PaletteButton("TUrlLabel");
  host->activateWindow();
  host->SelectButton()->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  auto focus = [] { return QApplication::focusWidget(); };
  auto tab = [&](bool forward = true) {
    QWidget* window = QApplication::activeWindow();
    ASSERT_NE(window, nullptr);
    vcl::qt::SendKey(window, Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
    QApplication::processEvents();
  };
  for (int i = 0; i < 4 && focus() != glyph; ++i) tab();
  ASSERT_EQ(focus(), glyph);

  // Enter on the glyph: a link on the form, which takes the keyboard.
  vcl::qt::SendKey(host.get(), Qt::Key_Return);
  QApplication::processEvents();
  TUrlLabel* link = Link("UrlLabel1");
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(designer->Selection(), std::vector<vcl::TPersistent*>{link});
  EXPECT_EQ(designer->UndoLabel(), "Place TUrlLabel");
  EXPECT_EQ(designer->PaletteClass(), nullptr);
  ASSERT_TRUE(Await([&] { return QApplication::activeWindow() == FormWindow(); }));
  vcl::qt::SendKey(FormWindow(), Qt::Key_Right);
  EXPECT_EQ(link->Left(), 9);
  // A second one steps off the first.
  host->activateWindow();
  glyph->setFocus(Qt::TabFocusReason);
  vcl::qt::SendKey(host.get(), Qt::Key_Enter);
  TUrlLabel* second = Link("UrlLabel2");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Left(), 8);
  EXPECT_EQ(second->Top(), 8);
  designer->Select(link);

  // From the last component, Tab leaves the form for the palette...
  ASSERT_TRUE(Await([&] { return QApplication::activeWindow() == FormWindow(); }));
  tab();
  EXPECT_EQ(designer->Selection(), std::vector<vcl::TPersistent*>{second});
  tab();
  ASSERT_TRUE(Await([&] { return QApplication::activeWindow() == host.get(); }));
  EXPECT_EQ(focus(), host->SelectButton());
  // ...and Shift+Tab from there goes back, where the screen reader hears
  // the current component again.
  std::vector<QString> told;
  vcl::qt::SetAccessibilityListener([&](QAccessibleEvent* e) {
    if (e->type() == QAccessible::Focus && e->accessibleInterface() != nullptr)
      told.push_back(e->accessibleInterface()->text(QAccessible::Name));
  });
  tab(false);
  ASSERT_TRUE(Await([&] { return QApplication::activeWindow() == FormWindow(); }));
  Await([&] { return !told.empty(); });
  vcl::qt::SetAccessibilityListener(nullptr);
  EXPECT_EQ(told, std::vector<QString>{"UrlLabel2"});
  // Shift+Tab goes back through the components and the form itself to the
  // inspector.
  tab(false);
  tab(false);
  EXPECT_EQ(designer->Selection(), std::vector<vcl::TPersistent*>{&Form()});
  tab(false);
  ASSERT_TRUE(Await([&] { return QApplication::activeWindow() == host.get(); }));
  ASSERT_NE(focus(), nullptr);
  EXPECT_TRUE(focus() == Tree() || Tree()->isAncestorOf(focus()))
      << focus()->metaObject()->className();
  // Tab from the inspector's end is the form again, also from inside a
  // value editor (which would otherwise walk on to the next row's).
  tab();
  EXPECT_TRUE(Await([&] { return QApplication::activeWindow() == FormWindow(); }));
  designer->Select(Link("UrlLabel1"));
  QApplication::processEvents();
  for (const char* row : {"Caption", "About"}) {
    QWidget* editor = Editor(row);
    ASSERT_NE(editor, nullptr) << row;
    QWidget* part = editor->findChild<QToolButton*>("valueButton");
    if (part == nullptr) part = editor;
    host->activateWindow();
    part->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(Await([&] { return QApplication::activeWindow() == host.get(); }));
    vcl::qt::SendKey(host.get(), Qt::Key_Tab);
    EXPECT_TRUE(Await([&] { return QApplication::activeWindow() == FormWindow(); })) << row;
  }
}

}  // namespace
