// The design environment and the design host's logic, headless: the link
// module installed through the module loader, its registrations, the
// inspector's rows for one and for several links, edits through setters,
// refused values, and a form saved and read back.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "design/designer_fixture.h"
#include "formdesigner.h"
#include "support/recording_backend.h"
#include "urllabel/urllabel.h"
#include "vcl/designintf.h"
#include "vcl/extctrls.h"
#include "vcl/moduleinfo.h"
#include "vcl/stdctrls.h"
#include "vcl/textform.h"

namespace {

using designhost::TFormDesigner;
using designtest::DesignerTest;
using designtest::ReadFile;
using urllabel::TUrlLabel;

// A link that counts the writes reaching its virtual setters.
class TCountingUrlLabel : public TUrlLabel {
  // Declares the class's StaticClassInfo, defined further down; the class is otherwise a plain
  // TUrlLabel.
  VCL_DECLARE_CLASS(TCountingUrlLabel)
 public:
  using TUrlLabel::TUrlLabel;
  // Counts the write and then forwards it, so the link behaves exactly as a TUrlLabel while the
  // test sees how many times the inspector reached the setter.
  void setLinkType(urllabel::TLinkType value) override {
    ++LinkTypeWrites;
    TUrlLabel::setLinkType(value);
  }
  void setCaption(const std::string& value) override {
    ++CaptionWrites;
    TUrlLabel::setCaption(value);
  }
  // Public so the test can reset them after creation and then read them, since only the writes
  // made by Set calls are meant to be counted.
  int LinkTypeWrites = 0;
  int CaptionWrites = 0;
};

// Built once on first call, with TUrlLabel's class info passed as the base, so the counting class
// is found under its own name while sharing the link's published properties.
const vcl::TClassInfo& TCountingUrlLabel::StaticClassInfo() {
  static const vcl::TClassInfo info =
      vcl::TClassInfoBuilder<TCountingUrlLabel>("TCountingUrlLabel", &TUrlLabel::StaticClassInfo())
          .Build();
  return info;
}

TEST_F(DesignerTest, ModulesRegisterThePalettePageAndCarryDescriptionVersionAndGlyph) {
  // The order follows SetUp's InstallModule calls: the runtime module first, the design module
  // second.
  ASSERT_EQ(env->Modules().size(), 2u);
  const auto& runtime = env->Modules()[0];
  const auto& design = env->Modules()[1];
  EXPECT_FALSE(runtime.HasRegister);  // programs that run links never register anything
  EXPECT_TRUE(design.HasRegister);
  for (const auto* m : {&runtime, &design}) {
    EXPECT_FALSE(m->Description.empty());
    // A description must fit on one line.
    EXPECT_EQ(m->Description.find('\n'), std::string::npos);
    ASSERT_TRUE(m->Version.has_value());
    EXPECT_EQ(vcl::VersionToString(m->Version->FileVersion), "1.3.0.23");
    EXPECT_EQ(vcl::VersionToString(m->Version->ProductVersion), "1.3.0.23");
  }
  // The two modules must be told apart by their descriptions.
  EXPECT_NE(runtime.Description, design.Description);

  // The single page comes from the design module's Register; "varo" finds the page named "Varo",
  // so page lookup ignores letter case.
  ASSERT_EQ(env->Pages().size(), 1u);
  const vcl::TPalettePage* page = env->FindPage("varo");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Name, "Varo");
  ASSERT_EQ(page->Classes.size(), 1u);
  EXPECT_EQ(page->Classes[0], &TUrlLabel::StaticClassInfo());

  vcl::TBitmap glyph;
  ASSERT_TRUE(env->LoadGlyph(TUrlLabel::StaticClassInfo(), glyph));
  EXPECT_EQ(glyph.Width(), 24);
  EXPECT_EQ(glyph.Height(), 24);
  // The resource itself: 16 colours, 4 bits per pixel, uncompressed.
  const auto bytes = vcl::ModuleResources(runtime.Handle).Find("TURLLABEL");
  // 54 bytes is the 14-byte file header plus the 40-byte info header, the least needed before the
  // fields read below.
  ASSERT_GE(bytes.size(), 54u);
  // Little-endian readers over the raw resource bytes, as the bitmap format stores its header
  // fields.
  auto u16 = [&](std::size_t at) { return bytes[at] | bytes[at + 1] << 8; };
  auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  EXPECT_EQ(u16(28), 4);                 // bits per pixel
  EXPECT_EQ(u32(30), 0);                 // BI_RGB
  // 14 + 40 + 64 = 118: the pixel offset must point right past both headers and sixteen 4-byte
  // palette entries.
  EXPECT_EQ(u32(10), 14 + 40 + 16 * 4);  // pixels right after a 16-entry palette
  // 24 pixels at 4 bits make 12 bytes a row, already a multiple of 4, so no padding; 24 rows give
  // 288 bytes, 406 in all.
  EXPECT_EQ(bytes.size(), 14u + 40 + 64 + 24 * 12);
  // A class whose module carries no glyph gives false rather than an empty bitmap.
  EXPECT_FALSE(env->LoadGlyph(vcl::TLabel::StaticClassInfo(), glyph));
  // A host can load the module's bitmaps by name through its handle.
  vcl::TBitmap direct;
  vcl::LoadBitmapResource(direct, runtime.Handle, "TURLLABEL");
  EXPECT_EQ(direct.Width(), 24);
  // The bitmap lives only in the runtime module, so asking the design module's handle for it
  // throws.
  EXPECT_THROW(vcl::LoadBitmapResource(direct, design.Handle, "TURLLABEL"), vcl::Exception);
}

TEST_F(DesignerTest, RegisterOutsideADesignEnvironmentIsRefused) {
  // Both are dropped first so that no design environment exists when Register runs.
  designer.reset();
  env.reset();
  vcl::HMODULE module = vcl::LoadPackage(URLLABEL_DESIGN_MODULE_PATH);
  // Register is found by name and called as a plain function, as a host would call it.
  auto reg = reinterpret_cast<void (*)()>(vcl::GetProcAddress(module, "Register"));
  ASSERT_NE(reg, nullptr);
  // Passing needs the call to throw a vcl::Exception whose message names the missing environment;
  // returning normally is a failure.
  try {
    reg();
    ADD_FAILURE() << "Register ran without a design environment";
  } catch (const vcl::Exception& e) {
    EXPECT_NE(e.Message().find("outside a design environment"), std::string::npos) << e.Message();
  }
  // Unloads the package so the handle does not outlive the test.
  vcl::UnloadPackage(module);
}

TEST_F(DesignerTest, PaletteClassesAreKnownToTheFormReaderWhileTheEnvironmentLives) {
  // The counting class must start unknown, or the check after the block would prove nothing.
  ASSERT_EQ(vcl::FindClass("TCountingUrlLabel"), nullptr);
  {
    // A second environment, nested inside the fixture's, that receives the registrations made
    // while it lives.
    vcl::TDesignEnvironment local;
    vcl::RegisterComponents("Tests", {&TCountingUrlLabel::StaticClassInfo()});
    // A lowercase name finds the class, so class lookup ignores letter case.
    EXPECT_EQ(vcl::FindClass("tcountingurllabel"), &TCountingUrlLabel::StaticClassInfo());
    ASSERT_NE(local.FindPage("Tests"), nullptr);
    EXPECT_EQ(env->FindPage("Tests"), nullptr);  // registrations go to the latest environment
    // Classes that cannot be constructed have no place on a palette.
    EXPECT_THROW(vcl::RegisterComponents("Tests", {&vcl::TPersistent::StaticClassInfo()}),
                 vcl::Exception);
  }
  // Once the local environment is destroyed, the classes it registered are gone from the reader
  // again.
  EXPECT_EQ(vcl::FindClass("TCountingUrlLabel"), nullptr);
  // The link class, registered by its module, stays.
  EXPECT_NE(vcl::FindClass("TUrlLabel"), nullptr);
}

// An editor with no behaviour of its own, only a distinct class to register and recognise by name.
class TTestEditor : public vcl::TPropertyEditor {
 public:
  using vcl::TPropertyEditor::TPropertyEditor;
};

TEST_F(DesignerTest, EditorRegistrationsMatchNamesWithoutRegardToCaseAndRespectTheClass) {
  const vcl::TClassInfo& link = TUrlLabel::StaticClassInfo();
  const vcl::TPropInfo* about = link.FindProperty("About");
  ASSERT_NE(about, nullptr);
  // Without extra registrations, the About property gets the editor the design module registered.
  EXPECT_EQ(env->EditorClassFor(link, *about).Name, "TAboutUrlLabelProperty");

  // The name given here is the one EditorClassFor reports, which the loop compares against.
  const auto& test = vcl::PropertyEditorClass<TTestEditor>("TTestEditor");
  const vcl::TPropInfo* alias = link.FindProperty("Alias");
  const vcl::TPropInfo* hint = link.FindProperty("Hint");
  ASSERT_NE(alias, nullptr);
  ASSERT_NE(hint, nullptr);
  struct Case {
    const char* registeredName;
    const vcl::TClassInfo* registeredClass;
    bool aliasGetsIt;
  };
  // Each case registers the test editor for string properties under a name and a class; "ALIAS"
  // and "alias" show name matching ignores case, "Aliases" that it is whole-name, and a null class
  // that any class matches.
  const Case cases[] = {
      {"ALIAS", &link, true},
      {"alias", nullptr, true},
      {"Aliases", &link, false},
      {"Alias", &vcl::TLabel::StaticClassInfo(), false},  // another class
      {"", &link, true},                                  // every string property of links
  };
  for (const Case& c : cases) {
    // A fresh environment per case, so one case's registration cannot leak into the next.
    vcl::TDesignEnvironment local;  // the registrations live and die with it
    vcl::RegisterPropertyEditor(vcl::TPropertyType::Kind(vcl::TTypeKind::tkString),
                                c.registeredClass, c.registeredName, test);
    EXPECT_EQ(local.EditorClassFor(link, *alias).Name == "TTestEditor", c.aliasGetsIt)
        << c.registeredName;
    // Hint only gets the test editor when the registered name is empty, i.e. a registration for
    // every string property of the class.
    EXPECT_EQ(local.EditorClassFor(link, *hint).Name == "TTestEditor", *c.registeredName == 0)
        << c.registeredName;
  }
}

TEST_F(DesignerTest, OneLinkSelectedShowsEveryPublishedPropertyWithItsEditor) {
  // CreateComponent keeps the given position as it is and selects the new component, unlike a
  // mouse click, which snaps to the grid.
  TUrlLabel* link = Place(16, 24);
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(link->IsDesigning());
  ASSERT_EQ(designer->Selection().size(), 1u);
  // Every published property of the link must have a row, found by its name.
  for (const vcl::TPropInfo* p : TUrlLabel::StaticClassInfo().Properties())
    EXPECT_GE(designer->FindRow(p->Name), 0) << p->Name;

  const auto& about = Row("About");
  EXPECT_EQ(about.Value, "(About)");
  EXPECT_EQ(about.Attributes.ToBits(), 76);
  EXPECT_TRUE(about.HasButton());
  EXPECT_TRUE(about.ReadOnly());

  const auto& linkType = Row("LinkType");
  EXPECT_EQ(linkType.Value, "ltEmail");
  EXPECT_FALSE(linkType.ReadOnly());
  // The row's choices are the enumeration's identifiers in sorted order, not their declaration
  // order.
  std::vector<std::string> kinds = urllabel::LinkTypeTypeInfo().Identifiers;
  std::sort(kinds.begin(), kinds.end());
  EXPECT_EQ(linkType.Values, kinds);

  const auto& color = Row("LinkColor");
  EXPECT_EQ(color.Value, "clBlue");
  EXPECT_NE(std::find(color.Values.begin(), color.Values.end(), "clRed"), color.Values.end());

  EXPECT_EQ(Row("Left").Value, "16");
  EXPECT_EQ(Row("Top").Value, "24");
  EXPECT_EQ(Row("Name").Value, "UrlLabel1");
  // A set row shows its elements in brackets, and each element has a child row one level down,
  // addressed as "Set.element".
  EXPECT_EQ(Row("MenuItems").Value, "[lmnuOpen,lmnuCopyUrl,lmnuOpenWith,lmnuProperty]");
  EXPECT_EQ(Row("MenuItems.lmnuCopyUrl").Value, "True");
  EXPECT_EQ(Row("MenuItems.lmnuCopyUrl").Level, 1);
  // Event rows cannot be typed into.
  EXPECT_TRUE(Row("OnExecute").ReadOnly());
}

TEST_F(DesignerTest, SeveralLinksKeepOnlyMultiSelectRowsAndEditThemAll) {
  TUrlLabel* a = Place(16, 16);
  TUrlLabel* b = Place(16, 40);
  // Place leaves the new link selected, so this caption goes to b before a is selected alone.
  Set("Caption", "b.example.org");
  designer->Select(a);
  Set("Caption", "a.example.org");
  // The second argument adds b to the selection instead of replacing it.
  designer->Select(b, true);
  ASSERT_EQ(designer->Selection().size(), 2u);

  EXPECT_EQ(designer->FindRow("Name"), -1);  // a name belongs to one component
  EXPECT_EQ(Row("About").Value, "(About)");
  EXPECT_EQ(Row("About").Attributes.ToBits(), 76);
  // A property on which the selected links differ shows an empty value; one on which they agree
  // shows the shared value.
  EXPECT_EQ(Row("Caption").Value, "");  // the two differ
  EXPECT_EQ(Row("Left").Value, "16");   // the two agree
  // Every row left with several links selected carries paMultiSelect.
  for (const auto& row : designer->Rows())
    EXPECT_TRUE(row.Attributes.Contains(vcl::paMultiSelect)) << row.Path;

  // One edit on a multi-selection writes every selected link.
  Set("LinkType", "ltFtp");
  EXPECT_EQ(a->LinkType(), urllabel::ltFtp);
  EXPECT_EQ(b->LinkType(), urllabel::ltFtp);
  // Turning off one element's child row removes only that element; the others stay, as lmnuOpen on
  // b shows.
  Set("MenuItems.lmnuOpenWith", "False");
  EXPECT_FALSE(a->MenuItems().Contains(urllabel::lmnuOpenWith));
  EXPECT_FALSE(b->MenuItems().Contains(urllabel::lmnuOpenWith));
  EXPECT_TRUE(b->MenuItems().Contains(urllabel::lmnuOpen));

  // Ctrl+click on a selected link takes it out again.
  designer->Select(b, true);
  EXPECT_EQ(designer->Selection(), std::vector<vcl::TPersistent*>{a});
}

TEST_F(DesignerTest, TypedValuesGoThroughTheSettersAndLeaveTheRegistryAlone) {
  // Registered so the counting class can be created and streamed by name; undone at the end of the
  // test.
  vcl::RegisterClass(TCountingUrlLabel::StaticClassInfo());
  auto* link = dynamic_cast<TCountingUrlLabel*>(
      designer->CreateComponent(TCountingUrlLabel::StaticClassInfo(), designer->Form(), 5, 5));
  ASSERT_NE(link, nullptr);
  const int visitedBefore = urllabel::UrlBase->VisitedUrlList()->Count();
  const int otherBefore = urllabel::UrlBase->OtherUrls()->Count();
  // Creating the link may already write through the setters, so the counters start from zero only
  // here.
  link->LinkTypeWrites = link->CaptionWrites = 0;

  Set("LinkType", "lthttp");  // identifiers ignore letter case
  Set("Caption", "www.example.org");
  // "$20" is read as hexadecimal, giving 32 as checked below.
  Set("Left", "$20");
  // The test expects this hexadecimal colour to equal clRed, and the row then shows the colour's
  // name rather than the number.
  Set("LinkColor", "$000000FF");
  Set("Cursor", "crHandPoint");
  // Each typed value reaches its setter exactly once, with no extra write from refreshing the
  // rows.
  EXPECT_EQ(link->LinkTypeWrites, 1);
  EXPECT_EQ(link->CaptionWrites, 1);
  EXPECT_EQ(link->LinkType(), urllabel::ltHttp);
  EXPECT_EQ(link->Caption(), "www.example.org");
  EXPECT_EQ(link->Left(), 32);
  EXPECT_EQ(link->LinkColor(), vcl::clRed);
  EXPECT_EQ(Row("LinkColor").Value, "clRed");
  EXPECT_EQ(link->Cursor(), vcl::crHandPoint);
  // Designing links are none of the registry's business.
  EXPECT_EQ(urllabel::UrlBase->VisitedUrlList()->Count(), visitedBefore);
  EXPECT_EQ(urllabel::UrlBase->OtherUrls()->Count(), otherBefore);
  EXPECT_TRUE(designer->Modified());
  // The link is deleted before its class is unregistered, so no instance outlives the
  // registration.
  designer->DeleteSelection();
  vcl::UnRegisterClass(TCountingUrlLabel::StaticClassInfo());
}

TEST_F(DesignerTest, BadValuesAreRefusedWithAClearMessageAndTheOldValueStays) {
  // Two links so that "UrlLabel2" is a taken name; UrlLabel1 alone is then selected.
  Place(10, 10);
  Place(10, 40);
  designer->Select(designer->Form()->FindComponent("UrlLabel1"));
  struct Case {
    const char* row;
    const char* text;
    const char* message;
  };
  // Each case gives a row, the rejected text and a part of the message; "99999999999" exceeds the
  // int range and "[lmnuOpen,]" ends in an empty element.
  const Case cases[] = {
      {"Left", "12a", "'12a' is not a valid integer value for Left"},
      {"Width", "", "'' is not a valid integer value for Width"},
      {"Top", "99999999999", "not a valid integer value for Top"},
      {"LinkType", "ltGopherX", "'ltGopherX' is not a valid TLinkType value for LinkType"},
      {"LinkColor", "bluish", "'bluish' is not a valid colour for LinkColor"},
      {"MenuItems", "[lmnuOpen, lmnuNope]", "'lmnuNope' is not a valid element of TLinkMenuItems"},
      {"MenuItems", "[lmnuOpen,]", "not a valid TLinkMenuItems value"},
      {"Visited", "maybe", "'maybe' is not a valid Boolean value for Visited"},
      {"MenuItems.lmnuOpen", "perhaps", "'perhaps' is not a valid Boolean value for MenuItems"},
      {"Name", "1st", "1st"},
      {"Name", "UrlLabel2", "UrlLabel2"},  // taken by the other link
      {"About", "x", "About cannot be typed over"},
  };
  for (const Case& c : cases) {
    // Both the row's value and the whole form's text are taken before each attempt, so a refused
    // value must leave both as they were.
    const std::string before = Row(c.row).Value;
    const std::string formBefore = vcl::WriteComponentToText(*designer->Form());
    try {
      Set(c.row, c.text);
      ADD_FAILURE() << c.row << " took " << c.text;
    } catch (const vcl::Exception& e) {
      EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
    }
    EXPECT_EQ(Row(c.row).Value, before) << c.row;
    EXPECT_EQ(vcl::WriteComponentToText(*designer->Form()), formBefore) << c.row;
  }
}

TEST_F(DesignerTest, AboutRowOpensTheAboutBoxAndChangesNothing) {
  // While `use` lives, message boxes are recorded by the backend instead of shown.
  vcl::TRecordingBackend backend;
  vcl::TScopedBackend use{backend};
  Place(10, 10);
  Place(10, 40);
  designer->Select(designer->Form()->FindComponent("UrlLabel1"), true);
  designer->Select(designer->Form()->FindComponent("UrlLabel2"), true);
  const std::string before = vcl::WriteComponentToText(*designer->Form());
  // Editing the About row runs its editor, which must produce exactly one message box.
  designer->EditRow(designer->FindRow("About"));
  ASSERT_EQ(backend.MessageBoxes.size(), 1u);
  const auto& box = backend.MessageBoxes[0];
  // The box is owned by the application's handle.
  EXPECT_EQ(box.Owner, vcl::Application->Handle());
  EXPECT_NE(box.Text.find("TUrlLabel"), std::string::npos);
  EXPECT_NE(box.Text.find("1.3"), std::string::npos);
  EXPECT_EQ(box.Caption, "About TUrlLabel");
  // Showing the box changes nothing in the form.
  EXPECT_EQ(vcl::WriteComponentToText(*designer->Form()), before);
  EXPECT_EQ(Row("About").Value, "(About)");
}

TEST_F(DesignerTest, MouseAndKeysPlaceSelectAndDelete) {
  vcl::TForm* form = designer->Form();
  // With a palette class set, the next click on the form places a component instead of selecting.
  designer->setPaletteClass(&TUrlLabel::StaticClassInfo());
  // The point snaps to the nearest multiple of 8: 30 gives 32 and 50 gives 48.
  Click(30, 50);
  auto* first = dynamic_cast<TUrlLabel*>(form->FindComponent("UrlLabel1"));
  ASSERT_NE(first, nullptr);
  // On the nearest point of the 8-pixel grid.
  EXPECT_EQ(first->Left(), 32);
  EXPECT_EQ(first->Top(), 48);
  EXPECT_EQ(first->Parent(), form);
  EXPECT_EQ(designer->PaletteClass(), nullptr);  // back to selecting
  // A click on a link while placing puts the new one beside it, on its parent.
  designer->setPaletteClass(&TUrlLabel::StaticClassInfo());
  // 34 snaps to 32 and 80 stays at 80, which the checks below confirm.
  Click(34, 80);
  auto* second = dynamic_cast<TUrlLabel*>(form->FindComponent("UrlLabel2"));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Left(), 32);
  EXPECT_EQ(second->Top(), 80);

  // A plain click inside a link makes it the only selection; with Ctrl it is added.
  Click(first->Left() + 2, first->Top() + 2);
  EXPECT_EQ(designer->Selection(), std::vector<vcl::TPersistent*>{first});
  Click(second->Left() + 2, second->Top() + 2, vcl::TShiftState{vcl::ssCtrl});
  EXPECT_EQ(designer->Selection(), (std::vector<vcl::TPersistent*>{first, second}));
  // A right click on a selected control keeps the selection for its menu.
  Click(first->Left() + 2, first->Top() + 2, {}, vcl::mbRight);
  EXPECT_EQ(designer->Selection().size(), 2u);

  // The Delete key is handled and removes every selected link, leaving the form selected.
  EXPECT_TRUE(form->WindowKeyDown(vcl::VK_DELETE, {}));
  EXPECT_EQ(form->FindComponent("UrlLabel1"), nullptr);
  EXPECT_EQ(form->FindComponent("UrlLabel2"), nullptr);
  EXPECT_EQ(designer->Selection(), std::vector<vcl::TPersistent*>{form});
  // The form itself is never deleted.
  EXPECT_TRUE(form->WindowKeyDown(vcl::VK_DELETE, {}));
  EXPECT_EQ(designer->Form(), form);
  // A container goes with the controls on it.
  auto* panel = dynamic_cast<vcl::TPanel*>(
      designer->CreateComponent(vcl::TPanel::StaticClassInfo(), form, 8, 8));
  ASSERT_NE(panel, nullptr);
  designer->setPaletteClass(&TUrlLabel::StaticClassInfo());
  // The click is 16 pixels right of the panel's left edge, and the new link's Left reads 16, so
  // positions are relative to the parent.
  Click(panel->Left() + 16, panel->Top() + 4);
  // The name UrlLabel1 is free again after the earlier deletions.
  auto* onPanel = dynamic_cast<TUrlLabel*>(form->FindComponent("UrlLabel1"));
  ASSERT_NE(onPanel, nullptr);
  EXPECT_EQ(onPanel->Parent(), panel);
  EXPECT_EQ(onPanel->Left(), 16);
  designer->Select(panel);
  // Deleting the panel takes the link on it as well, leaving the form with no components or
  // controls.
  designer->DeleteSelection();
  EXPECT_EQ(form->ComponentCount(), 0);
  EXPECT_EQ(form->ControlCount(), 0);
  // A freed name is used again.
  EXPECT_EQ(designer->UniqueName(TUrlLabel::StaticClassInfo()), "UrlLabel1");
}

TEST_F(DesignerTest, AFormBuiltFromEmptyIsSavedAndReadBackAtRunTime) {
  const std::string file = (dir / "built.dfm").string();
  Place(16, 16);
  // Each Set goes to the link placed just before it, since placing selects it.
  Set("LinkType", "ltEmail");
  Set("Caption", "someone@example.org");
  Place(16, 48);
  Set("LinkType", "ltHttp");
  Set("Caption", "www.example.org");
  Set("Alias", "Example");
  // With the form selected, the Caption row is the form's own.
  designer->Select(designer->Form());
  Set("Caption", "Built in the design host");
  EXPECT_THROW(designer->SaveForm(), vcl::Exception);  // no file name yet
  designer->SaveForm(file);
  EXPECT_EQ(designer->FileName(), file);
  // A successful save records the file name and clears the modified flag.
  EXPECT_FALSE(designer->Modified());

  const std::string text = ReadFile(file);
  EXPECT_NE(text.find("object UrlLabel1: TUrlLabel"), std::string::npos) << text;
  EXPECT_NE(text.find("Caption = 'someone@example.org'"), std::string::npos) << text;

  // Run time: the links join the registry as any loaded link does.
  std::unique_ptr<vcl::TComponent> form(vcl::ReadComponentFromFile(file, nullptr));
  auto* mail = dynamic_cast<TUrlLabel*>(form->FindComponent("UrlLabel1"));
  auto* web = dynamic_cast<TUrlLabel*>(form->FindComponent("UrlLabel2"));
  ASSERT_NE(mail, nullptr);
  ASSERT_NE(web, nullptr);
  EXPECT_FALSE(mail->IsDesigning());
  EXPECT_EQ(mail->LinkType(), urllabel::ltEmail);
  // An email link's Url is its caption with "mailto:" in front.
  EXPECT_EQ(mail->Url(), "mailto:someone@example.org");
  EXPECT_EQ(web->Alias(), "Example");
  EXPECT_EQ(web->Left(), 16);
  EXPECT_EQ(web->Top(), 48);
  // Loading at run time puts the caption into the registry's other-URL list.
  EXPECT_GE(urllabel::UrlBase->OtherUrls()->IndexOf("someone@example.org"), 0);
  // The run-time form is freed before the designer opens the file, so its links no longer count.
  form.reset();

  // And the designer reads its own file again, designing: the registry takes no notice.
  const int known = urllabel::UrlBase->OtherUrls()->Count();
  const int visited = urllabel::UrlBase->VisitedUrlList()->Count();
  designer->OpenForm(file);
  EXPECT_EQ(urllabel::UrlBase->OtherUrls()->Count(), known);
  EXPECT_EQ(urllabel::UrlBase->VisitedUrlList()->Count(), visited);
  auto* again = dynamic_cast<TUrlLabel*>(designer->Form()->FindComponent("UrlLabel1"));
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->IsDesigning());
  EXPECT_EQ(designer->Form()->Caption(), "Built in the design host");
}

TEST_F(DesignerTest, AFailedSaveLeavesTheOldFileAndAFailedOpenTheOldForm) {
  const std::string file = (dir / "kept.dfm").string();
  Place(1, 1);
  designer->SaveForm(file);
  const std::string saved = ReadFile(file);
  // Saving into a folder that does not exist throws, and neither the recorded file name nor the
  // earlier file changes.
  EXPECT_THROW(designer->SaveForm((dir / "no" / "such" / "dir.dfm").string()), vcl::Exception);
  EXPECT_EQ(designer->FileName(), file);
  EXPECT_EQ(ReadFile(file), saved);

  const std::string broken = (dir / "broken.dfm").string();
  // A form text cut off in the middle of a value.
  std::ofstream(broken) << "object Form1: TForm\n  Left = oops(\n";
  vcl::TForm* before = designer->Form();
  // A failed open keeps the current form object and its components.
  EXPECT_THROW(designer->OpenForm(broken), vcl::Exception);
  EXPECT_EQ(designer->Form(), before);
  EXPECT_NE(before->FindComponent("UrlLabel1"), nullptr);
}

// The example form built into the host has no file: a save must not go anywhere unasked.
TEST_F(DesignerTest, AFormOpenedFromTextIsUntitledAndItsErrorsNameTheText) {
  // The second argument only names the text in error messages; the form still has no file name.
  designer->OpenFormText("object Links: TForm\n  object Home: TUrlLabel\n  end\nend\n",
                         "links.dfm");
  EXPECT_NE(designer->Form()->FindComponent("Home"), nullptr);
  EXPECT_EQ(designer->FileName(), "");
  EXPECT_FALSE(designer->Modified());
  EXPECT_THROW(designer->SaveForm(), vcl::Exception);

  try {
    designer->OpenFormText("object F: TForm\n  Left = oops\nend\n", "links.dfm");
    ADD_FAILURE() << "a broken text was opened";
  } catch (const vcl::Exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind("links.dfm:2:10: ", 0), 0u) << e.what();
  }
  // The broken text did not replace the form opened before it.
  EXPECT_NE(designer->Form()->FindComponent("Home"), nullptr);
}

}  // namespace
