// Reading components from text form files and writing them back.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "vcl/classes.h"
#include "vcl/controls.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/graphics.h"
#include "vcl/stdctrls.h"
#include "vcl/textform.h"
#include "vcl/typinfo.h"

namespace {

using namespace vcl;

// Tests reading a component tree from text form source and writing it back. Spy components record
// every setter call and every Loaded call in one shared log, and they count live instances, so
// tests can check setter order, the loading flag, ownership, and that a failed read destroys what
// it built. Type information for the spy classes is built once through TClassInfoBuilder and
// registered in the fixture's SetUp, which also clears the log and the live count. TearDown then
// expects no spy to be alive. The tests cover property kinds, control parenting, read errors,
// reading into an existing root, default-aware writing, round trips and the file helpers.
enum TShape : std::uint8_t { shCircle, shSquare, shTriangle };
// A function-local static, so the Enum property registered below refers to one object that lasts
// as long as the program. Names are listed in enumerator order, so index 2 names shTriangle.
const TEnumTypeInfo& ShapeTypeInfo() {
  static const TEnumTypeInfo info{"TShape", {"shCircle", "shSquare", "shTriangle"}};
  return info;
}
enum TOption : std::uint8_t { opRed, opGreen, opBlue };
using TOptions = TSet<TOption>;
// Element names for the TOptions set, indexed by enumerator value. The reader resolves set items
// against them, and an unknown item is reported with this type's name, as in "(TOption)".
const TEnumTypeInfo& OptionTypeInfo() {
  static const TEnumTypeInfo info{"TOption", {"opRed", "opGreen", "opBlue"}};
  return info;
}

// Everything the spies do, in order: "Name.Property" for setters (with "!"
// appended when the component was not flagged loading), "Loaded Name".
std::vector<std::string>& Log() {
  // Shared by every spy instance and every test; SetUp clears it before each test.
  static std::vector<std::string> log;
  return log;
}

// A component with one property of each kind; counts live instances so that
// tests see leaks.
class TSpyWidget : public TComponent {
  VCL_DECLARE_CLASS(TSpyWidget)

 public:
  // Incremented by the constructor and decremented by the destructor. SetUp resets it, and
  // TearDown and the read-error test expect it to be zero, so any component a read leaves behind
  // shows up here.
  static inline int Live = 0;
  explicit TSpyWidget(TComponent* owner) : TComponent(owner) { ++Live; }
  ~TSpyWidget() override { --Live; }

  int Count() const { return FCount; }
  // Every setter logs before it stores, so a call shows up in the log even when it sets the same
  // value again.
  void setCount(int v) {
    Note("Count");
    FCount = v;
  }
  bool Active() const { return FActive; }
  void setActive(bool v) {
    Note("Active");
    FActive = v;
  }
  TShape Shape() const { return FShape; }
  void setShape(TShape v) {
    Note("Shape");
    FShape = v;
  }
  TOptions Options() const { return FOptions; }
  void setOptions(TOptions v) {
    Note("Options");
    FOptions = v;
  }
  const std::string& Title() const { return FTitle; }
  void setTitle(const std::string& v) {
    Note("Title");
    FTitle = v;
  }
  TColor Tint() const { return FTint; }
  void setTint(TColor v) {
    Note("Tint");
    FTint = v;
  }
  TCursor Pointer() const { return FPointer; }
  void setPointer(TCursor v) {
    Note("Pointer");
    FPointer = v;
  }
  const TNotifyEvent& OnPing() const { return FOnPing; }
  void setOnPing(const TNotifyEvent& v) {
    Note("OnPing");
    FOnPing = v;
  }
  // Font, Picture and Lines have getters only. They are registered as Object properties, so dotted
  // names such as "Font.Name" are applied to the object these getters return, and those writes
  // never reach Note.
  TFont* Font() const { return FFont.get(); }
  TBitmap* Picture() const { return FPicture.get(); }
  TStringList* Lines() const { return FLines.get(); }

  // The base Loaded runs first, then the log entry is added. The tests expect every Loaded entry
  // after all setter entries, in the order the components were read.
  void Loaded() override {
    TComponent::Loaded();
    Log().push_back("Loaded " + Name());
  }

 private:
  // Builds "Name.Prop", plus "!" when the component is not flagged loading. For example, setCount
  // during a read of Root logs "Root.Count", and the same call afterwards logs "Root.Count!". An
  // unnamed component logs ".Pointer".
  void Note(const char* prop) { Log().push_back(Name() + "." + prop + (IsLoading() ? "" : "!")); }

  // These initial values equal the defaults passed to the builder for Active, Shape, Tint and
  // Pointer, so the writer leaves those out on a fresh widget. Count is given no default, so it is
  // always written.
  int FCount = 0;
  bool FActive = false;
  TShape FShape = shCircle;
  // Starts as {opRed}, but the Set property records no default, so the writer always emits it.
  TOptions FOptions{opRed};
  std::string FTitle;
  TColor FTint = clWindow;
  TCursor FPointer = crDefault;
  TNotifyEvent FOnPing;
  // Each widget owns its own font, bitmap and string list, created with it.
  std::unique_ptr<TFont> FFont = std::make_unique<TFont>();
  std::unique_ptr<TBitmap> FPicture = std::make_unique<TBitmap>();
  std::unique_ptr<TStringList> FLines = std::make_unique<TStringList>();
};

// Properties are registered with a getter, a setter and, for some, a default. The writer emits
// them in this order (Count, Active, Shape, Options, Title, Tint, Pointer, OnPing, then the
// sub-objects), as the writer test's expected text shows.
const TClassInfo& TSpyWidget::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TSpyWidget>("TSpyWidget", &TComponent::StaticClassInfo())
          .Integer("Count", &TSpyWidget::Count, &TSpyWidget::setCount)
          .Boolean("Active", &TSpyWidget::Active, &TSpyWidget::setActive, false)
          .Enum<TShape>("Shape", ShapeTypeInfo(), &TSpyWidget::Shape, &TSpyWidget::setShape,
                        shCircle)
          .Set<TOptions>("Options", "TOptions", OptionTypeInfo(), &TSpyWidget::Options,
                         &TSpyWidget::setOptions)
          .String("Title", &TSpyWidget::Title, &TSpyWidget::setTitle)
          .Color("Tint", &TSpyWidget::Tint, &TSpyWidget::setTint, clWindow)
          .Cursor("Pointer", &TSpyWidget::Pointer, &TSpyWidget::setPointer, crDefault)
          .Event<TNotifyEvent>("OnPing", "TNotifyEvent", &TSpyWidget::OnPing,
                               &TSpyWidget::setOnPing)
          .Object("Font", TFont::StaticClassInfo(), &TSpyWidget::Font)
          .Object("Picture", TBitmap::StaticClassInfo(), &TSpyWidget::Picture)
          .Object("Lines", TPersistent::StaticClassInfo(), &TSpyWidget::Lines)
          .Build();
  return info;
}

// A root with methods that events can be bound to.
class TSpyRoot : public TSpyWidget {
  VCL_DECLARE_CLASS(TSpyRoot)

 public:
  using TSpyWidget::TSpyWidget;
  // Records each sender, so a test can prove that an event bound while reading really calls this
  // method.
  void Ping(TObject* sender) { Pinged.push_back(sender); }
  // Takes (TObject*, int), which differs from TNotifyEvent, so binding OnPing to it is rejected as
  // not matching.
  void Moved(TObject*, int) {}
  std::vector<TObject*> Pinged;
};

// Methods registered here are the names events read from a file can bind to. The file's "ping"
// resolves to "Ping", so matching ignores case.
const TClassInfo& TSpyRoot::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TSpyRoot>("TSpyRoot", &TSpyWidget::StaticClassInfo())
          .Method("Ping", &TSpyRoot::Ping)
          .Method("Moved", &TSpyRoot::Moved)
          .Build();
  return info;
}

class TextFormComponents : public testing::Test {
 protected:
  // The reader finds classes named in the text through this registration, so both spy classes are
  // registered before each test.
  void SetUp() override {
    RegisterClass(TSpyWidget::StaticClassInfo());
    RegisterClass(TSpyRoot::StaticClassInfo());
    Log().clear();
    TSpyWidget::Live = 0;
  }
  void TearDown() override { EXPECT_EQ(TSpyWidget::Live, 0) << "components leaked"; }
};

// Turns each byte into two uppercase hex digits; buf holds the two digits and the terminator. For
// example {0x0A, 0xFF} gives "0AFF", the form binary data takes between braces.
std::string Hex(const std::vector<std::uint8_t>& bytes) {
  std::string s;
  char buf[3];
  for (auto b : bytes) {
    std::snprintf(buf, sizeof buf, "%02X", b);
    s += buf;
  }
  return s;
}

// Gets the bytes the bitmap would store as its first defined property, so the test can embed a
// real Picture.Data payload. DefineProperties is not const, hence the cast, and at(0) throws if
// the bitmap defines nothing.
std::vector<std::uint8_t> PictureData(const TBitmap& bmp) {
  std::vector<TPersistent::TDefinedProperty> defined;
  const_cast<TBitmap&>(bmp).DefineProperties(defined);
  return defined.at(0).Write();
}

TEST_F(TextFormComponents, ReadsEveryKindWhileLoadingAndCallsLoadedAfterwards) {
  TBitmap source;
  source.SetSize(2, 1);
  source.setPixel(1, 0, clRed);
  // Covers every kind: a negative integer, a lowercase boolean, an enum in upper case, a set, a
  // string joined with '+' that holds a #9 code and UTF-8 bytes, a hex colour, a cursor name, a
  // lowercase event method name, dotted sub-properties, binary data, a string list, a nested child
  // and an unnamed child.
  const std::string text =
      "object Root: TSpyRoot\n"
      "  Count = -7\n"
      "  Active = true\n"
      "  Shape = SHTRIANGLE\n"
      "  Options = [opGreen, opBlue]\n"
      "  Title = 'a'#9'b' + '\xC3\xA4'\n"
      "  Tint = $80000005\n"
      "  Pointer = crHandPoint\n"
      "  OnPing = ping\n"
      "  Font.Style = [fsBold]\n"
      "  Font.Name = 'Arial'\n"
      "  Picture.Data = {" +
      Hex(PictureData(source)) +
      "}\n"
      "  Lines.Strings = (\n    'one'\n    'two')\n"
      "  object First: TSpyWidget\n"
      "    Tint = clRed\n"
      "    object Inner: TSpyWidget\n"
      "      Count = 2\n"
      "    end\n"
      "  end\n"
      "  object TSpyWidget\n"
      "    Pointer = -3\n"
      "  end\n"
      "end\n";
  TComponent owner(nullptr);
  // The reader returns a base pointer whose class comes from the file, so a cast checks that it
  // built a TSpyRoot.
  auto* root = dynamic_cast<TSpyRoot*>(ReadComponentFromText(text, &owner));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Owner(), &owner);
  EXPECT_EQ(root->Name(), "Root");
  EXPECT_EQ(root->Count(), -7);
  EXPECT_TRUE(root->Active());
  EXPECT_EQ(root->Shape(), shTriangle);
  EXPECT_EQ(root->Options(), (TOptions{opGreen, opBlue}));
  EXPECT_EQ(root->Title(), "a\tb\u00E4");
  // The file's $80000005 reads back equal to clWindow.
  EXPECT_EQ(root->Tint(), clWindow);
  EXPECT_EQ(root->Pointer(), crHandPoint);
  EXPECT_EQ(root->Font()->Style(), TFontStyles{fsBold});
  EXPECT_EQ(root->Font()->Name(), "Arial");
  ASSERT_EQ(root->Picture()->Width(), 2);
  EXPECT_EQ(root->Picture()->Pixel(1, 0), clRed);
  EXPECT_EQ(root->Lines()->Items(), (std::vector<std::string>{"one", "two"}));
  ASSERT_TRUE(root->OnPing().Assigned());
  EXPECT_EQ(root->OnPing().MethodName(), "Ping");
  // Calling the bound event runs TSpyRoot::Ping on the root, which pushes one sender.
  root->OnPing()(nullptr);
  EXPECT_EQ(root->Pinged.size(), 1u);

  // Every child is owned by the root, whatever object holds it in the file.
  ASSERT_EQ(root->ComponentCount(), 3);
  // Inner was nested inside First in the file but comes out as the root's second component, in
  // reading order.
  EXPECT_EQ(root->Components(0)->Name(), "First");
  EXPECT_EQ(root->Components(1)->Name(), "Inner");
  EXPECT_EQ(root->Components(2)->Name(), "");
  EXPECT_EQ(static_cast<TSpyWidget*>(root->Components(1))->Count(), 2);
  // The file's plain -3 reads back as crCross.
  EXPECT_EQ(static_cast<TSpyWidget*>(root->Components(2))->Pointer(), crCross);
  // The loading flag is cleared on every component once the read has finished.
  for (int i = 0; i < root->ComponentCount(); ++i) EXPECT_FALSE(root->Components(i)->IsLoading());
  EXPECT_FALSE(root->IsLoading());

  // Setters in file order, all while loading; Loaded after all of them, in
  // the order read.
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "Root.Count", "Root.Active", "Root.Shape", "Root.Options", "Root.Title",
                       "Root.Tint", "Root.Pointer", "Root.OnPing", "First.Tint", "Inner.Count",
                       ".Pointer", "Loaded Root", "Loaded First", "Loaded Inner", "Loaded "}));
  delete root;
}

TEST_F(TextFormComponents, ControlsGoIntoTheWindowThatHoldsThemInTheFile) {
  const std::string text =
      "object MainForm: TForm\n"
      "  object Panel1: TPanel\n"
      "    object Label1: TLabel\n"
      "      Caption = 'hi'\n"
      "    end\n"
      "    object Helper: TSpyWidget\n"
      "    end\n"
      "  end\n"
      "  object Label2: TLabel\n"
      "  end\n"
      "end\n";
  std::unique_ptr<TComponent> form(ReadComponentFromText(text, nullptr));
  auto* panel = dynamic_cast<TPanel*>(form->FindComponent("Panel1"));
  auto* label1 = dynamic_cast<TLabel*>(form->FindComponent("Label1"));
  auto* label2 = dynamic_cast<TLabel*>(form->FindComponent("Label2"));
  ASSERT_TRUE(panel && label1 && label2);
  // Parent follows where the control sits in the file, while Owner is always the root.
  EXPECT_EQ(panel->Parent(), form.get());
  EXPECT_EQ(label1->Parent(), panel);
  EXPECT_EQ(label2->Parent(), form.get());
  EXPECT_EQ(label1->Owner(), form.get());
  EXPECT_EQ(label1->Caption(), "hi");
  // Helper is no control, so only ownership ties it to the form.
  EXPECT_EQ(form->FindComponent("Helper")->Owner(), form.get());

  // Written back, the controls nest the same way.
  const TFormObject tree = ParseTextForm(WriteComponentToText(*form));
  // Helper is no control, so it moves directly under the root, in ownership
  // order.
  ASSERT_EQ(tree.Children.size(), 3u);
  EXPECT_EQ(tree.Children[0].Name, "Panel1");
  EXPECT_EQ(tree.Children[1].Name, "Helper");
  EXPECT_EQ(tree.Children[2].Name, "Label2");
  ASSERT_EQ(tree.Children[0].Children.size(), 1u);
  EXPECT_EQ(tree.Children[0].Children[0].Name, "Label1");

  // Writing and reading again keeps Label1 on Panel1.
  std::unique_ptr<TComponent> back(ReadComponentFromText(WriteComponentToText(*form), nullptr));
  EXPECT_EQ(dynamic_cast<TControl*>(back->FindComponent("Label1"))->Parent(),
            back->FindComponent("Panel1"));
}

// Only windowed controls hold controls; a file can still put one inside a
// label or a component that is no control at all. It sits on the nearest
// control up the file that holds controls (the form at last), where the
// writer writes it, so the form reads back as it was read.
TEST_F(TextFormComponents, AControlInsideOneThatHoldsNoneSitsOnTheNearestThatDoes) {
  // ShowHint is set on the form so the test can check that a relocated control takes it from the
  // window it ends up on.
  const std::string text =
      "object MainForm: TForm\n"
      "  ShowHint = True\n"
      "  object Panel1: TPanel\n"
      "    object Label1: TLabel\n"
      "      object OnLabel: TLabel\n"
      "      end\n"
      "    end\n"
      "    object Helper: TSpyWidget\n"
      "      object OnHelper: TPanel\n"
      "      end\n"
      "    end\n"
      "  end\n"
      "end\n";
  std::unique_ptr<TComponent> form(ReadComponentFromText(text, nullptr));
  auto parentOf = [](const TComponent& root, const char* name) {
    // The cast to a reference throws if the named component is no control, so a wrong class fails
    // the test.
    return dynamic_cast<const TControl&>(*root.FindComponent(name)).Parent();
  };
  // OnLabel's file container, Label1, holds no controls, so it lands on Panel1. OnHelper's
  // container, Helper, is no control, and Panel1 is not used either: it lands on the form itself.
  EXPECT_EQ(parentOf(*form, "OnLabel"), form->FindComponent("Panel1"));
  EXPECT_EQ(parentOf(*form, "OnHelper"), form.get());
  // Sitting on a window, it shows hints as that window does.
  EXPECT_TRUE(dynamic_cast<TControl&>(*form->FindComponent("OnHelper")).ShowHint());

  const std::string written = WriteComponentToText(*form);
  std::unique_ptr<TComponent> back(ReadComponentFromText(written, nullptr));
  EXPECT_EQ(parentOf(*back, "OnLabel"), back->FindComponent("Panel1"));
  EXPECT_EQ(parentOf(*back, "OnHelper"), back.get());
  // After the move, writing is stable: the text read back writes out the same way.
  EXPECT_EQ(WriteComponentToText(*back), written);
}

struct ReadErrorCase {
  const char* body;  // inside "object Root: TSpyRoot ... end"
  int line;
  int column;
  const char* what;
};

// Inherits the fixture, so SetUp and TearDown also run for every table row.
class TextFormReadErrors : public TextFormComponents,
                           public testing::WithParamInterface<ReadErrorCase> {};

// A failed read destroys everything it made and leaves nothing with the owner.
TEST_P(TextFormReadErrors, ReportAtTheOffendingTokenAndLeaveNothingBehind) {
  const ReadErrorCase& c = GetParam();
  const std::string text = std::string("object Root: TSpyRoot\n") + c.body + "end\n";
  TComponent owner(nullptr);
  try {
    // The result is not kept, because this call must throw.
    ReadComponentFromText(text, &owner);
    FAIL() << "read succeeded";
  } catch (const EFormError& e) {
    EXPECT_EQ(e.What(), c.what);
    EXPECT_EQ(e.Line(), c.line);
    EXPECT_EQ(e.Column(), c.column);
  }
  // Neither the owner nor the live count may keep anything from a failed read.
  EXPECT_EQ(owner.ComponentCount(), 0);
  EXPECT_EQ(TSpyWidget::Live, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextFormReadErrors,
    testing::Values(
        ReadErrorCase{"  object X: TNoSuchClass\n  end\n", 2, 13, "unknown class TNoSuchClass"},
        ReadErrorCase{"  Bogus = 1\n", 2, 3, "unknown property 'Bogus' (TSpyRoot has no 'Bogus')"},
        ReadErrorCase{"  object A: TSpyWidget\n    Font.Bogus = 1\n  end\n", 3, 5,
                      "unknown property 'Font.Bogus' (TFont has no 'Bogus')"},
        ReadErrorCase{"  Count.X = 1\n", 2, 3,
                      "property 'Count' of TSpyRoot has no sub-properties"},
        ReadErrorCase{"  Count = 'x'\n", 2, 11,
                      "integer expected for 'Count' but string constant found"},
        ReadErrorCase{"  Count = 3000000000\n", 2, 11,
                      "integer 3000000000 out of range for 'Count' (Integer)"},
        ReadErrorCase{"  Active = 1\n", 2, 12,
                      "True or False expected for 'Active' but integer 1 found"},
        ReadErrorCase{"  Shape = shOval\n", 2, 11,
                      "unknown identifier 'shOval' for 'Shape' (TShape)"},
        ReadErrorCase{"  Options = [opRed, opPink]\n", 2, 21,
                      "unknown identifier 'opPink' for 'Options' (TOption)"},
        ReadErrorCase{"  Tint = clPlaid\n", 2, 10,
                      "unknown identifier 'clPlaid' for 'Tint' (TColor)"},
        ReadErrorCase{"  Tint = 4294967296\n", 2, 10,
                      "integer 4294967296 out of range for 'Tint' (TColor)"},
        ReadErrorCase{"  Pointer = 40000\n", 2, 13,
                      "integer 40000 out of range for 'Pointer' (TCursor)"},
        ReadErrorCase{"  Title = Title1\n", 2, 11,
                      "string constant expected for 'Title' but identifier 'Title1' found"},
        ReadErrorCase{"  OnPing = Nowhere\n", 2, 12,
                      "unknown method 'Nowhere' for event 'OnPing' in TSpyRoot"},
        ReadErrorCase{"  OnPing = Moved\n", 2, 12,
                      "method 'Moved' does not match event 'OnPing' (TNotifyEvent)"},
        ReadErrorCase{"  Font = 1\n", 2, 10, "cannot assign integer 1 to object property 'Font'"},
        ReadErrorCase{"  Picture.Data = 'x'\n", 2, 18,
                      "binary data expected for 'Picture.Data' but string constant found"},
        ReadErrorCase{"  Lines.Strings = ('a' 1)\n", 2, 24,
                      "string constant expected but integer 1 found in 'Lines.Strings'"},
        // After fully built children: the later error still takes them away.
        ReadErrorCase{"  object A: TSpyWidget\n  end\n  object B: TSpyWidget\n    object C: "
                      "TSpyWidget\n    end\n  end\n  object a: TSpyWidget\n  end\n",
                      8, 10, "A component named a already exists"}));

TEST_F(TextFormComponents, UnknownRootClassAndSyntaxErrorsCreateNothing) {
  TComponent owner(nullptr);
  // An unknown root class, then text that ends inside an unclosed child. Both must throw before
  // anything stays with the owner.
  EXPECT_THROW(ReadComponentFromText("object X: TMissing\nend\n", &owner), EFormError);
  EXPECT_THROW(ReadComponentFromText("object X: TSpyWidget\n  object Y: TSpyWidget\n", &owner),
               EFormError);
  EXPECT_EQ(owner.ComponentCount(), 0);
}

TEST_F(TextFormComponents, ReadRootIntoAnExistingComponent) {
  TSpyRoot root(nullptr);
  // The file may name the root's class or an ancestor.
  ReadRootFromText(root,
                   "object Main: TSpyWidget\n  Count = 5\n  object W: TSpyWidget\n  end\nend\n");
  EXPECT_EQ(root.Name(), "Main");
  EXPECT_EQ(root.Count(), 5);
  EXPECT_EQ(root.ComponentCount(), 1);
  EXPECT_FALSE(root.IsLoading());

  try {
    ReadRootFromText(root, "object Main: TForm\nend\n");
    FAIL();
  } catch (const EFormError& e) {
    // Message() is "line:column: what". Column 14 is where "TForm" starts in "object Main: TForm".
    EXPECT_EQ(e.Message(), "1:14: class TForm does not match the root's class TSpyRoot");
  }

  // A failure takes away what the read created, and the root is no longer
  // flagged loading.
  TSpyRoot other(nullptr);
  // The error comes after W was created; the next checks expect W gone and the loading flag
  // cleared.
  EXPECT_THROW(ReadRootFromText(other,
                                "object M: TSpyRoot\n  object W: TSpyWidget\n  end\n"
                                "  Shape = nope\nend\n"),
               EFormError);
  EXPECT_EQ(other.ComponentCount(), 0);
  EXPECT_FALSE(other.IsLoading());
}

TEST_F(TextFormComponents, WriterStoresOnlyWhatDiffersFromTheDefault) {
  TSpyRoot root(nullptr);
  root.setName("Root");
  Log().clear();
  // Fresh: Options has no recorded default, so it is always stored.
  EXPECT_EQ(WriteComponentToText(root),
            "object Root: TSpyRoot\n"
            "  Count = 0\n"
            "  Options = [opRed]\n"
            "  Font.Height = -11\n"
            "  Font.Name = 'MS Sans Serif'\n"
            "end\n");

  root.setActive(true);
  root.setOptions({});
  // Written as 'it''s'#13#10: the quote is doubled and CR LF become character codes.
  root.setTitle("it's\r\n");
  // No colour name matches, so the value is written in decimal: 0x123456 is 1193046.
  root.setTint(static_cast<TColor>(0x123456));
  root.setPointer(-100);
  root.setShape(shSquare);
  root.setOnPing(TNotifyEvent(&root, &TSpyRoot::Ping, "Ping"));
  root.Font()->setColor(clRed);
  root.Lines()->Add("x");
  // Passing root as owner makes the child part of the output as a nested object.
  auto* child = new TSpyWidget(&root);
  child->setName("Child");
  child->setPointer(crHandPoint);
  child->setTint(clRed);
  EXPECT_EQ(WriteComponentToText(root),
            "object Root: TSpyRoot\n"
            "  Count = 0\n"
            "  Active = True\n"
            "  Shape = shSquare\n"
            "  Options = []\n"
            "  Title = 'it''s'#13#10\n"
            "  Tint = 1193046\n"
            "  Pointer = -100\n"
            "  OnPing = Ping\n"
            "  Font.Color = clRed\n"
            "  Font.Height = -11\n"
            "  Font.Name = 'MS Sans Serif'\n"
            "  Lines.Strings = (\n"
            "    'x')\n"
            "  object Child: TSpyWidget\n"
            "    Count = 0\n"
            "    Options = [opRed]\n"
            "    Tint = clRed\n"
            "    Pointer = crHandPoint\n"
            "    Font.Height = -11\n"
            "    Font.Name = 'MS Sans Serif'\n"
            "  end\n"
            "end\n");
}

// Every published property of `a` and `b`, through the type information.
void ExpectSameProperties(const TPersistent& a, const TPersistent& b, const std::string& path) {
  ASSERT_EQ(&a.ClassInfo(), &b.ClassInfo()) << path;
  for (const TPropInfo* p : a.ClassInfo().Properties()) {
    const std::string name = path + p->Name;
    if (p->IsOrdinal()) {
      EXPECT_EQ(p->GetOrd(a), p->GetOrd(b)) << name;
    } else if (p->Kind == TTypeKind::tkString) {
      EXPECT_EQ(p->GetStr(a), p->GetStr(b)) << name;
    } else if (p->Kind == TTypeKind::tkEvent) {
      EXPECT_EQ(p->EventMethodName(a), p->EventMethodName(b)) << name;
    } else if (p->Kind == TTypeKind::tkClass) {
      const TPersistent* sa = p->GetObject(a);
      const TPersistent* sb = p->GetObject(b);
      ASSERT_EQ(sa == nullptr, sb == nullptr) << name;
      if (sa != nullptr) ExpectSameProperties(*sa, *sb, name + ".");
    }
  }
}

TEST_F(TextFormComponents, RoundTripGivesEqualProperties) {
  TSpyRoot root(nullptr);
  root.setName("Root");
  // INT32_MIN checks the most negative Integer survives writing and reading.
  root.setCount(INT32_MIN);
  // Mixes a tab, double and single quotes, non-ASCII text, a character outside the BMP and the
  // literal text "#13", which must stay text.
  root.setTitle("tab\there \"quoted\" 'single' \u00FC\U0001F600 #13");
  root.setTint(clBtnFace);
  root.setOptions({opRed, opBlue});
  root.setOnPing(TNotifyEvent(&root, &TSpyRoot::Ping, "Ping"));
  root.Font()->setStyle({fsItalic, fsStrikeOut});
  root.Font()->setName("Courier New");
  root.Picture()->SetSize(3, 2);
  root.Picture()->setPixel(2, 1, clBlue);
  root.Lines()->Add("");
  root.Lines()->Add("second");
  auto* a = new TSpyWidget(&root);
  a->setName("A");
  a->setShape(shTriangle);
  a->setTint(static_cast<TColor>(0x80000018));
  auto* b = new TSpyWidget(&root);
  // b is never named; it is matched by position and labelled "(unnamed)" only for messages.
  b->setPointer(crDrag);

  const std::string written = WriteComponentToText(root);
  std::unique_ptr<TComponent> back(ReadComponentFromText(written, nullptr));
  ExpectSameProperties(root, *back, "");
  ASSERT_EQ(back->ComponentCount(), 2);
  ExpectSameProperties(*a, *back->Components(0), "A.");
  ExpectSameProperties(*b, *back->Components(1), "(unnamed).");
  auto* pic = static_cast<TSpyRoot*>(back.get())->Picture();
  ASSERT_EQ(pic->Width(), 3);
  EXPECT_EQ(pic->Pixel(2, 1), clBlue);
  EXPECT_EQ(static_cast<TSpyRoot*>(back.get())->Lines()->Items(), root.Lines()->Items());
  // Rewriting what was read back gives identical text.
  EXPECT_EQ(WriteComponentToText(*back), written);
}

TEST_F(TextFormComponents, FileHelpers) {
  // A fixed name in the system temp directory; the file is removed before the final check.
  const auto path = std::filesystem::temp_directory_path() / "textform_components_test.dfm";
  TSpyRoot root(nullptr);
  root.setName("Saved");
  root.setCount(42);
  WriteComponentToFile(root, path.string());
  std::unique_ptr<TComponent> back(ReadComponentFromFile(path.string(), nullptr));
  EXPECT_EQ(static_cast<TSpyRoot*>(back.get())->Count(), 42);
  std::filesystem::remove(path);
  // After removal, reading the path must raise an Exception.
  EXPECT_THROW(ReadComponentFromFile(path.string(), nullptr), Exception);
}

}  // namespace
