// The design host's windows on the offscreen platform: a link placed with
// the palette and a click on the form, a value typed and applied, a bad value
// refused with a message box, the About row's button, and the form saved
// through the Save button and its file dialog.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <filesystem>
#include <memory>
#include <string>

#include "formdesigner.h"
#include "hostwindow.h"
#include "urllabel/urllabel.h"
#include "vcl/designintf.h"
#include "vcl/packages.h"
#include "vcl/qt/qttesting.h"
#include "vcl/textform.h"

namespace {

using urllabel::TUrlLabel;

// A control's top-left corner in its form's client co-ordinates.
vcl::TPoint InForm(const vcl::TControl& control) {
  vcl::TPoint p;
  for (const vcl::TControl* c = &control; c->Parent() != nullptr; c = c->Parent()) {
    p.X += c->Left();
    p.Y += c->Top();
  }
  return p;
}

void Press(vcl::TButton& button) {
  auto* b = qobject_cast<QAbstractButton*>(vcl::qt::ControlWidget(button));
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(b->isVisible());
  b->click();
}

TEST(DesignHostQt, PlaceEditAboutAndSave) {
  // Kept for the whole program: a module finalised once stays finalised.
  static vcl::HMODULE runtime = vcl::LoadPackage(URLLABEL_MODULE_PATH);
  static vcl::HMODULE design = vcl::LoadPackage(URLLABEL_DESIGN_MODULE_PATH);
  (void)runtime;
  (void)design;
  const auto file = std::filesystem::temp_directory_path() / "designhost_qt_test.dfm";
  std::filesystem::remove(file);

  vcl::TDesignEnvironment env;
  env.InstallModule(URLLABEL_MODULE_PATH);
  env.InstallModule(URLLABEL_DESIGN_MODULE_PATH);
  designhost::TFormDesigner designer(env);
  designhost::THostWindow host(designer);
  host.MainForm().Show();
  host.ShowDesignedForm();
  ASSERT_EQ(host.Palette()->PageCount(), 1);
  EXPECT_EQ(host.Palette()->Pages(0)->Caption(), "Varo");
  ASSERT_EQ(host.ModuleLabels().size(), 4u);  // name and version, description; per module
  EXPECT_NE(host.ModuleLabels()[0]->Caption().find("1.3.0.23"), std::string::npos);

  // Place: the glyph on the palette, then a click on the form.
  vcl::TImage* glyph = host.PaletteEntry("TUrlLabel");
  ASSERT_NE(glyph, nullptr);
  EXPECT_EQ(glyph->Picture()->Width(), 24);
  const vcl::TPoint g = InForm(*glyph);
  vcl::qt::SendMouseClick(host.MainForm(), g.X + 12, g.Y + 12);
  ASSERT_EQ(designer.PaletteClass(), &TUrlLabel::StaticClassInfo());
  vcl::qt::SendMouseClick(*designer.Form(), 40, 30);
  auto* link = dynamic_cast<TUrlLabel*>(designer.Form()->FindComponent("UrlLabel1"));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->Left(), 40);
  EXPECT_EQ(link->Top(), 32);  // on the grid
  EXPECT_TRUE(link->IsDesigning());
  ASSERT_EQ(designer.Selection().size(), 1u);
  EXPECT_EQ(designer.Selection()[0], link);

  // A second one, placed and removed again with the Delete key.
  vcl::qt::SendMouseClick(host.MainForm(), g.X + 12, g.Y + 12);
  vcl::qt::SendMouseClick(*designer.Form(), 40, 90);
  ASSERT_NE(designer.Form()->FindComponent("UrlLabel2"), nullptr);
  vcl::qt::SendKey(vcl::qt::FormWidget(*designer.Form()), Qt::Key_Delete);
  EXPECT_EQ(designer.Form()->FindComponent("UrlLabel2"), nullptr);
  // A click on the first selects it again.
  vcl::qt::SendMouseClick(*designer.Form(), 42, 32);
  ASSERT_EQ(designer.Selection().size(), 1u);
  EXPECT_EQ(designer.Selection()[0], link);

  // Typed text waits for Apply.
  int line = host.ShowRow(designer.FindRow("Caption"));
  ASSERT_GE(line, 0);
  auto* caption = qobject_cast<QComboBox*>(vcl::qt::ControlWidget(*host.RowEdit(line)));
  ASSERT_NE(caption, nullptr);
  ASSERT_TRUE(caption->isEditable());
  caption->setEditText("someone@example.org");
  EXPECT_NE(link->Caption(), "someone@example.org");
  Press(*host.ApplyButton());
  EXPECT_EQ(link->Caption(), "someone@example.org");

  // A pick from the list takes effect at once.
  line = host.ShowRow(designer.FindRow("LinkType"));
  auto* kind = qobject_cast<QComboBox*>(vcl::qt::ControlWidget(*host.RowEdit(line)));
  ASSERT_NE(kind, nullptr);
  kind->setCurrentIndex(kind->findText("ltHttp"));
  EXPECT_EQ(link->LinkType(), urllabel::ltHttp);

  // A bad number: a message box says why, the old value stays.
  QString refusal;
  {
    vcl::qt::TScopedModalDriver driver([&](QWidget* window) {
      if (auto* box = qobject_cast<QMessageBox*>(window)) {
        refusal = box->text();
        box->accept();
      }
    });
    line = host.ShowRow(designer.FindRow("Left"));
    auto* left = qobject_cast<QComboBox*>(vcl::qt::ControlWidget(*host.RowEdit(line)));
    ASSERT_NE(left, nullptr);
    left->setEditText("4x");
    Press(*host.ApplyButton());
    EXPECT_EQ(left->currentText(), "40");
  }
  EXPECT_TRUE(refusal.contains("'4x' is not a valid integer value for Left"))
      << refusal.toStdString();
  EXPECT_EQ(link->Left(), 40);

  // The About row: not editable, and its button shows the About box.
  line = host.ShowRow(designer.FindRow("About"));
  auto* about = qobject_cast<QComboBox*>(vcl::qt::ControlWidget(*host.RowEdit(line)));
  ASSERT_NE(about, nullptr);
  EXPECT_FALSE(about->isEditable());
  EXPECT_EQ(about->currentText(), "(About)");
  QString aboutText, aboutTitle;
  {
    vcl::qt::TScopedModalDriver driver([&](QWidget* window) {
      if (auto* box = qobject_cast<QMessageBox*>(window)) {
        aboutText = box->text();
        aboutTitle = box->windowTitle();
        box->accept();
      }
    });
    const std::string before = vcl::WriteComponentToText(*designer.Form());
    Press(*host.RowButton(line));
    EXPECT_EQ(vcl::WriteComponentToText(*designer.Form()), before);
  }
  EXPECT_TRUE(aboutText.contains("TUrlLabel version 1.3")) << aboutText.toStdString();
  EXPECT_EQ(aboutTitle, "About TUrlLabel");
  // Rows without a dialog have no button.
  EXPECT_FALSE(host.RowButton(host.ShowRow(designer.FindRow("Caption")))->Visible());

  // Save: the file dialog asks for a name, the form is written there.
  {
    vcl::qt::TScopedModalDriver driver([&](QWidget* window) {
      if (auto* dialog = qobject_cast<QFileDialog*>(window)) {
        dialog->selectFile(QString::fromStdString(file.string()));
        QMetaObject::invokeMethod(dialog, "accept");
      }
    });
    Press(*host.SaveButton());
  }
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(designer.FileName(), file.string());
  std::unique_ptr<vcl::TComponent> read(vcl::ReadComponentFromFile(file.string(), nullptr));
  auto* saved = dynamic_cast<TUrlLabel*>(read->FindComponent("UrlLabel1"));
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->Url(), "http://someone@example.org");
  read.reset();
  std::filesystem::remove(file);
}

}  // namespace
