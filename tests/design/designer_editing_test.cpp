// Designing a form through the design hook, headless: undo and redo of
// every kind of change, the grid, rubber bands and keys, the clipboard's
// text form, pictures, and a form opened and saved unchanged.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "design/designer_fixture.h"
#include "support/recording_backend.h"
#include "vcl/clipbrd.h"
#include "vcl/extctrls.h"
#include "vcl/limits.h"
#include "vcl/stdctrls.h"

namespace {

using designhost::TFormDesigner;
using designtest::DesignerTest;
using designtest::ReadFile;
using urllabel::TUrlLabel;

vcl::TPoint Center(const designhost::TFormDesigner& d, const vcl::TControl& c) {
  const vcl::TRect r = d.BoundsInForm(c);
  return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

TEST_F(DesignerTest, EveryKindOfChangeIsUndoneAndRedoneExactly) {
  vcl::TRecordingBackend backend;
  vcl::TScopedBackend use{backend};
  vcl::TForm* form = designer->Form();
  // A panel between two links, with a link on it: undoing its deletion
  // must bring it back to its place in the file and in the z-order.
  Place(16, 16);
  auto* panel = dynamic_cast<vcl::TPanel*>(
      designer->CreateComponent(vcl::TPanel::StaticClassInfo(), form, 16, 64));
  ASSERT_NE(panel, nullptr);
  designer->CreateComponent(TUrlLabel::StaticClassInfo(), panel, 8, 8);
  Place(16, 200);
  const std::string start = FormText();

  auto select = [&](const char* name) { designer->Select(form->FindComponent(name)); };
  // Undo and redo make changed components again from their text: each case
  // asks for them by name.
  auto first = [&] { return dynamic_cast<vcl::TControl*>(form->FindComponent("UrlLabel1")); };
  struct Case {
    const char* label;  // what the Edit menu offers to undo
    std::function<void()> change;
  };
  const std::vector<Case> cases = {
      {"Place TUrlLabel",
       [&] {
         designer->setPaletteClass(&TUrlLabel::StaticClassInfo());
         Click(240, 16);
       }},
      {"Delete Panel1",
       [&] {
         select("Panel1");
         Key(vcl::VK_DELETE);
       }},
      {"Move",
       [&] {
         Drag(Center(*designer, *first()), {Center(*designer, *first()).X + 40, 60});
       }},
      {"Size",
       [&] {
         designer->Select(first());
         const vcl::TRect r = designer->BoundsInForm(*first());
         Drag({r.Right, r.Bottom}, {r.Right + 21, r.Bottom + 11});
       }},
      {"Move", [&] { Key(vcl::VK_RIGHT); }},
      {"Size", [&] { Key(vcl::VK_DOWN, vcl::TShiftState{vcl::ssShift}); }},
      {"Set Caption", [&] { Set("Caption", "www.example.org"); }},
      {"Set Font.Height", [&] { Set("Font.Height", "-20"); }},
      {"Set MenuItems.lmnuOpen", [&] { Set("MenuItems.lmnuOpen", "False"); }},
      {"Set Name", [&] { Set("Name", "HomePage"); }},
      {"Set Caption",
       [&] {
         designer->ClearSelection();
         Set("Caption", "Links");
       }},
      {"Set ClientWidth", [&] { Set("ClientWidth", "480"); }},
      {"Set Color", [&] { Set("Color", "clWhite"); }},
      {"Paste UrlLabel1",
       [&] {
         select("HomePage");
         Key('C', vcl::TShiftState{vcl::ssCtrl});
         Key('V', vcl::TShiftState{vcl::ssCtrl});
       }},
      {"Cut",
       [&] {
         select("UrlLabel3");
         Key('X', vcl::TShiftState{vcl::ssCtrl});
       }},
      {"Load Bitmap",
       [&] {
         select("HomePage");
         designer->LoadPicture(designer->FindRow("Bitmap"), EXAMPLES_DIR "/globe.bmp");
       }},
      {"Send to Back",
       [&] {
         select("UrlLabel1");
         designer->SendToBack();
       }},
  };
  std::vector<std::string> states{start};
  for (const Case& c : cases) {
    const std::string before = FormText();
    c.change();
    const std::string after = FormText();
    ASSERT_NE(after, before) << c.label;
    ASSERT_TRUE(designer->CanUndo()) << c.label;
    EXPECT_EQ(designer->UndoLabel(), c.label);
    designer->Undo();
    EXPECT_EQ(FormText(), before) << c.label;
    EXPECT_EQ(designer->RedoLabel(), c.label);
    designer->Redo();
    EXPECT_EQ(FormText(), after) << c.label;
    states.push_back(after);
  }
  // The whole history, back and forth, as deep as it goes.
  for (std::size_t i = states.size() - 1; i > 0; --i) {
    designer->Undo();
    ASSERT_EQ(FormText(), states[i - 1]) << cases[i - 1].label;
  }
  for (std::size_t i = 0; i < 4; ++i) designer->Undo();  // the three placements and the panel
  EXPECT_EQ(form->ComponentCount(), 0);
  EXPECT_FALSE(designer->CanUndo());
  while (designer->CanRedo()) designer->Redo();
  EXPECT_EQ(FormText(), states.back());
  // Undo restored the components by name: the form object stayed.
  EXPECT_EQ(designer->Form(), form);
}

// Pasting can take a form past what a form file may hold (each paste within
// the limits, the form past them). It stays open and editable: the save says
// why it cannot be written, and once the form is back within the limits it is
// recorded and saved again, with nothing of it lost.
TEST_F(DesignerTest, AFormPastTheTextLimitIsRefusedAtSaveAndCanBeEditedBack) {
  vcl::TRecordingBackend backend;
  vcl::TScopedBackend use{backend};
  vcl::TForm* form = designer->Form();
  TUrlLabel* link = Place(16, 16);
  ASSERT_NE(link, nullptr);
  designer->Select(link);
  Set("Caption", "www.example.org");
  const std::string path = (dir / "big.dfm").string();
  designer->SaveForm(path);
  const std::string saved = ReadFile(path);

  // Links of the longest caption the inspector takes, more than half the
  // text a form may hold.
  const int links = static_cast<int>(vcl::MaxFormText / 2 / 255) + 1;
  std::string block;
  for (int i = 0; i < links; ++i)
    block += "object P" + std::to_string(i) + ": TUrlLabel\n  Caption = '" + std::string(255, 'x') +
             "'\nend\n";
  vcl::Clipboard()->setAsText(block);
  Key('V', vcl::TShiftState{vcl::ssCtrl});
  ASSERT_EQ(form->ComponentCount(), 1 + links);
  EXPECT_TRUE(designer->CanUndo());
  Key('V', vcl::TShiftState{vcl::ssCtrl});
  ASSERT_EQ(form->ComponentCount(), 1 + 2 * links);
  EXPECT_TRUE(designer->Modified());
  EXPECT_FALSE(designer->CanUndo());
  try {
    designer->SaveForm();
    ADD_FAILURE() << "saved";
  } catch (const vcl::Exception& e) {
    EXPECT_NE(e.Message().find("more than the limit of 524288 in one form; nothing was written"),
              std::string::npos)
        << e.Message();
  }
  EXPECT_EQ(ReadFile(path), saved);

  // The second paste is still selected: deleted, the form is within the
  // limits again; the next change is recorded and the save goes through.
  Key(vcl::VK_DELETE);
  ASSERT_EQ(form->ComponentCount(), 1 + links);
  designer->Select(link);
  Set("Caption", "www.example.com");
  EXPECT_TRUE(designer->CanUndo());
  designer->SaveForm();
  EXPECT_FALSE(designer->Modified());
  std::unique_ptr<vcl::TComponent> read(vcl::ReadComponentFromText(ReadFile(path), nullptr));
  EXPECT_EQ(read->ComponentCount(), 1 + links);
  EXPECT_EQ(dynamic_cast<TUrlLabel&>(*read->FindComponent("UrlLabel1")).Caption(),
            "www.example.com");
}

TEST_F(DesignerTest, TheModifiedMarkFollowsTheSavedState) {
  const std::string file = (dir / "marked.dfm").string();
  EXPECT_FALSE(designer->Modified());
  EXPECT_EQ(designer->DisplayName(), "Untitled");
  Place(16, 16);
  EXPECT_TRUE(designer->Modified());
  designer->SaveForm(file);
  EXPECT_FALSE(designer->Modified());
  EXPECT_EQ(designer->DisplayName(), "marked.dfm");
  Set("Caption", "www.example.org");
  EXPECT_TRUE(designer->Modified());
  designer->Undo();
  EXPECT_FALSE(designer->Modified());  // back where it was saved
  designer->Undo();
  EXPECT_TRUE(designer->Modified());
  designer->Redo();
  EXPECT_FALSE(designer->Modified());
  // A selection, a click and the About box change nothing.
  Click(2, 2);
  designer->EditRow(designer->FindRow("Caption"));
  EXPECT_FALSE(designer->Modified());
  EXPECT_TRUE(designer->CanRedo());
  // A new change drops what could be redone; the saved state is then out of reach.
  Set("Caption", "Other");
  EXPECT_FALSE(designer->CanRedo());
  designer->Undo();
  EXPECT_FALSE(designer->Modified());
  designer->OpenForm(file);
  EXPECT_FALSE(designer->Modified());
  EXPECT_FALSE(designer->CanUndo());
}

TEST_F(DesignerTest, MovesAndSizesSnapToTheGridUnlessItIsOff) {
  TUrlLabel* link = Place(16, 16);
  ASSERT_EQ(link->BoundsRect(), (vcl::TRect{16, 16, 116, 29}));
  // A drag by (13, 5) lands on the nearest grid point.
  Drag({20, 20}, {33, 25});
  EXPECT_EQ(link->Left(), 32);
  EXPECT_EQ(link->Top(), 24);
  // The bottom-right handle: the edges it moves land on the grid.
  Drag({132, 37}, {150, 46});
  EXPECT_EQ(link->BoundsRect(), (vcl::TRect{32, 24, 152, 48}));
  // Less than a few pixels is a click, not a move.
  Drag({40, 30}, {41, 31});
  EXPECT_EQ(link->Left(), 32);
  // Arrows move by one pixel, Ctrl+arrows by the grid, Shift+arrows size.
  Key(vcl::VK_RIGHT);
  Key(vcl::VK_UP);
  EXPECT_EQ(link->Left(), 33);
  EXPECT_EQ(link->Top(), 23);
  Key(vcl::VK_LEFT, vcl::TShiftState{vcl::ssCtrl});
  EXPECT_EQ(link->Left(), 25);
  Key(vcl::VK_RIGHT, vcl::TShiftState{vcl::ssShift});
  EXPECT_EQ(link->Width(), 121);
  // Without the grid the control follows the mouse to the pixel.
  designer->setSnapToGrid(false);
  Drag({40, 30}, {43, 35});
  EXPECT_EQ(link->Left(), 28);
  EXPECT_EQ(link->Top(), 28);
  // The Left row followed every step.
  EXPECT_EQ(Row("Left").Value, "28");
  // Escape during a drag puts the control back.
  Mouse(vcl::TMouseAction::Down, 40, 35);
  Mouse(vcl::TMouseAction::Move, 90, 95, vcl::TShiftState{vcl::ssLeft});
  EXPECT_EQ(link->Left(), 78);
  Key(vcl::VK_ESCAPE);
  Mouse(vcl::TMouseAction::Up, 90, 95);
  EXPECT_EQ(link->Left(), 28);
  EXPECT_EQ(designer->UndoLabel(), "Move");  // the drag before, not the cancelled one
  // The form's own handles, inside its window, size it on the grid too.
  designer->setSnapToGrid(true);
  designer->ClearSelection();
  vcl::TForm* form = designer->Form();
  const int r = TFormDesigner::HandleRadius;
  EXPECT_EQ(designer->HandleAt({400 - r - 1, 264 - r - 1}), designhost::THandle::BottomRight);
  Drag({400 - r - 1, 264 - r - 1}, {420, 280});
  EXPECT_EQ(form->ClientWidth(), 424);
  EXPECT_EQ(form->ClientHeight(), 288);
  EXPECT_EQ(designer->UndoLabel(), "Size");
}

TEST_F(DesignerTest, RubberBandsCtrlClicksAndKeysSelect) {
  TUrlLabel* a = Place(16, 16);
  TUrlLabel* b = Place(16, 48);
  TUrlLabel* c = Place(16, 200);
  vcl::TForm* form = designer->Form();
  // A band over empty space from (8, 8) to (200, 56) meets the first two.
  Drag({8, 8}, {200, 56});
  EXPECT_EQ(designer->Selection(), (std::vector<vcl::TPersistent*>{a, b}));
  // Dragging one of them moves both.
  Drag({20, 20}, {20, 36});
  EXPECT_EQ(a->Top(), 32);
  EXPECT_EQ(b->Top(), 64);
  // A click on one of several selected, without a drag, selects it alone.
  Click(20, 36);
  EXPECT_EQ(designer->Selection(), std::vector<vcl::TPersistent*>{a});
  // Ctrl+click adds and takes out again; a band with Ctrl adds.
  Click(20, 204, vcl::TShiftState{vcl::ssCtrl});
  EXPECT_EQ(designer->Selection(), (std::vector<vcl::TPersistent*>{a, c}));
  Click(20, 204, vcl::TShiftState{vcl::ssCtrl});
  EXPECT_EQ(designer->Selection(), std::vector<vcl::TPersistent*>{a});
  Drag({8, 60}, {300, 70}, vcl::TShiftState{vcl::ssCtrl});
  EXPECT_EQ(designer->Selection(), (std::vector<vcl::TPersistent*>{a, b}));
  // A click on empty space selects the form; Ctrl+A everything; Tab the next.
  Click(300, 240);
  EXPECT_EQ(designer->Selection(), std::vector<vcl::TPersistent*>{form});
  Key('A', vcl::TShiftState{vcl::ssCtrl});
  EXPECT_EQ(designer->Selection(), (std::vector<vcl::TPersistent*>{a, b, c}));
  designer->Select(a);
  Key(vcl::VK_TAB);
  EXPECT_EQ(designer->Selection(), std::vector<vcl::TPersistent*>{b});
  Key(vcl::VK_TAB, vcl::TShiftState{vcl::ssShift});
  EXPECT_EQ(designer->Selection(), std::vector<vcl::TPersistent*>{a});
  // The wheel and a double click change nothing.
  const std::string before = FormText();
  Mouse(vcl::TMouseAction::Wheel, 20, 36);
  Mouse(vcl::TMouseAction::DoubleClick, 20, 36);
  EXPECT_EQ(FormText(), before);
  EXPECT_FALSE(designer->CanRedo());
  EXPECT_EQ(designer->UndoLabel(), "Move");
}

TEST_F(DesignerTest, CopiedComponentsAreTextThatPastesBackEvenAfterEditing) {
  vcl::TRecordingBackend backend;
  vcl::TScopedBackend use{backend};
  vcl::TForm* form = designer->Form();
  Place(16, 16);
  Set("LinkType", "ltHttp");
  Set("Caption", "www.example.org");
  auto* panel = dynamic_cast<vcl::TPanel*>(
      designer->CreateComponent(vcl::TPanel::StaticClassInfo(), form, 16, 48));
  designer->CreateComponent(TUrlLabel::StaticClassInfo(), panel, 8, 8);
  Set("Caption", "on the panel");
  designer->Select(form->FindComponent("UrlLabel1"));
  designer->Select(panel, true);

  Key('C', vcl::TShiftState{vcl::ssCtrl});
  const std::string text = vcl::Clipboard()->AsText();
  // Form-file text a person can read, the panel's link nested in it.
  EXPECT_EQ(text.rfind("object UrlLabel1: TUrlLabel\n", 0), 0u) << text;
  EXPECT_NE(text.find("\nobject Panel1: TPanel\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  object UrlLabel2: TUrlLabel\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Caption = 'on the panel'"), std::string::npos) << text;

  Key('V', vcl::TShiftState{vcl::ssCtrl});
  auto* copy = dynamic_cast<TUrlLabel*>(form->FindComponent("UrlLabel3"));
  auto* panelCopy = dynamic_cast<vcl::TPanel*>(form->FindComponent("Panel2"));
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(panelCopy, nullptr);
  EXPECT_EQ(designer->Selection(), (std::vector<vcl::TPersistent*>{copy, panelCopy}));
  // Beside the originals, not hidden under them; everything else the same.
  EXPECT_EQ(copy->Left(), 24);
  EXPECT_EQ(copy->Top(), 24);
  EXPECT_EQ(copy->Url(), "http://www.example.org");
  ASSERT_EQ(panelCopy->ControlCount(), 1);
  auto* nested = dynamic_cast<TUrlLabel*>(panelCopy->Controls(0));
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nested->Name(), "UrlLabel4");
  EXPECT_EQ(nested->Caption(), "on the panel");
  EXPECT_TRUE(nested->IsDesigning());

  // Edited in a text editor and pasted back, with the panel selected: onto it.
  std::string edited =
      "object Changed: TUrlLabel\n  Left = 40\n  Top = 4\n"
      "  Caption = 'edited.example.org'\nend\n";
  designer->Select(panel);
  EXPECT_EQ(designer->PasteText(edited), 1);
  auto* changed = dynamic_cast<TUrlLabel*>(form->FindComponent("Changed"));
  ASSERT_NE(changed, nullptr);
  EXPECT_EQ(changed->Parent(), panel);
  EXPECT_EQ(changed->Caption(), "edited.example.org");

  // Text that holds no components changes nothing and says why.
  const std::string before = FormText();
  const std::string undo = designer->UndoLabel();
  struct Bad {
    const char* text;
    const char* message;
  };
  const Bad bad[] = {
      {"hello", "The clipboard holds no components"},
      {"Left = 4", "The clipboard holds no components"},
      {"object X: TNoSuchThing\nend", "TNoSuchThing, which no installed module provides"},
      {"object X: TUrlLabel\n  Nonsense = 1\nend", "unknown property 'Nonsense'"},
  };
  for (const Bad& b : bad) {
    try {
      designer->PasteText(b.text);
      ADD_FAILURE() << b.text;
    } catch (const vcl::Exception& e) {
      EXPECT_NE(e.Message().find(b.message), std::string::npos) << e.Message();
    }
    EXPECT_EQ(FormText(), before) << b.text;
    EXPECT_EQ(designer->UndoLabel(), undo) << b.text;
  }

  // Cut: gone from the form, on the clipboard, back with one undo.
  designer->Select(changed);
  Key('X', vcl::TShiftState{vcl::ssCtrl});
  EXPECT_EQ(form->FindComponent("Changed"), nullptr);
  EXPECT_EQ(vcl::Clipboard()->AsText().rfind("object Changed: TUrlLabel\n", 0), 0u);
  designer->Undo();
  EXPECT_EQ(FormText(), before);
}

TEST_F(DesignerTest, APictureLoadsFromABmpFileAndEmptiesAgain) {
  TUrlLabel* link = Place(16, 16);
  const int row = designer->FindRow("Bitmap");
  ASSERT_GE(row, 0);
  EXPECT_EQ(Row("Bitmap").Kind, designhost::TRowKind::Picture);
  EXPECT_EQ(Row("Bitmap").Value, "(None)");
  EXPECT_TRUE(Row("Bitmap").HasButton());
  EXPECT_FALSE(Row("Bitmap").ReadOnly());

  designer->LoadPicture(row, EXAMPLES_DIR "/globe.bmp");
  EXPECT_EQ(Row("Bitmap").Value, "(TBitmap 24 x 24)");
  // As assigning a picture does: the link shows it, at its size, its
  // top-left colour left out.
  EXPECT_EQ(Row("LinkLayout").Value, "llyBitmap");
  EXPECT_EQ(link->Width(), 24);
  EXPECT_EQ(link->Height(), 24);
  EXPECT_EQ(Row("TransparentColor").Value, "clFuchsia");
  // The same picture data as the shipped example's picture link.
  const std::string file = (dir / "picture.dfm").string();
  designer->SaveForm(file);
  auto dataOf = [](const std::string& text) {
    const auto at = text.find("Bitmap.Data = {");
    return text.substr(at, text.find('}', at) - at);
  };
  EXPECT_EQ(dataOf(ReadFile(file)), dataOf(ReadFile(EXAMPLES_DIR "/links.dfm")));

  designer->Undo();
  EXPECT_EQ(Row("Bitmap").Value, "(None)");
  EXPECT_EQ(Row("LinkLayout").Value, "llyText");
  designer->Redo();
  // An empty value empties the picture; other text is refused.
  EXPECT_THROW(Set("Bitmap", "globe.bmp"), vcl::Exception);
  Set("Bitmap", "");
  EXPECT_EQ(Row("Bitmap").Value, "(None)");
  EXPECT_EQ(designer->UndoLabel(), "Set Bitmap");

  // Files that are no pictures change nothing and say which and why.
  const std::string text = (dir / "notes.bmp").string();
  std::ofstream(text) << "not a picture";
  const std::string before = FormText();
  for (const std::string& bad : {text, (dir / "missing.bmp").string()}) {
    try {
      designer->LoadPicture(row, bad);
      ADD_FAILURE() << bad;
    } catch (const vcl::Exception& e) {
      EXPECT_NE(e.Message().find(bad), std::string::npos) << e.Message();
    }
    EXPECT_EQ(FormText(), before);
  }
}

TEST_F(DesignerTest, OpenThenSaveWritesEveryValueThatWasRead) {
  for (const char* name : {"links.dfm", "built.dfm"}) {
    const std::string source = std::string(EXAMPLES_DIR) + "/" + name;
    const std::string saved = (dir / name).string();
    designer->OpenForm(source);
    designer->SaveForm(saved);
    // What a program reads from either file is the same.
    std::unique_ptr<vcl::TComponent> a(vcl::ReadComponentFromFile(source, nullptr));
    std::unique_ptr<vcl::TComponent> b(vcl::ReadComponentFromFile(saved, nullptr));
    EXPECT_EQ(vcl::WriteComponentToText(*b), vcl::WriteComponentToText(*a)) << name;
  }
  // The form's own place among them: where the host shows it is not the form's.
  const std::string text = ReadFile((dir / "links.dfm").string());
  EXPECT_NE(text.find("  Left = 120\n  Top = 80\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  ClientHeight = 220\n  ClientWidth = 380\n"), std::string::npos) << text;
}

TEST_F(DesignerTest, InspectorRowsAreSortedByNameWithNestedRowsUnderTheirParent) {
  Place(16, 16);
  const auto& rows = designer->Rows();
  std::string previous;
  for (const auto& row : rows) {
    if (row.Level != 0) continue;
    EXPECT_LE(vcl::FoldCase(previous), vcl::FoldCase(row.Name)) << row.Name;
    previous = row.Name;
  }
  // Font's rows follow Font, sorted too; a set's elements keep their type's order.
  const int font = designer->FindRow("Font");
  ASSERT_GE(font, 0);
  EXPECT_EQ(rows[static_cast<std::size_t>(font)].Kind, designhost::TRowKind::Object);
  EXPECT_EQ(rows[static_cast<std::size_t>(font) + 1].Parent, font);
  EXPECT_EQ(rows[static_cast<std::size_t>(font) + 1].Path, "Font.Charset");
  const int menu = designer->FindRow("MenuItems");
  EXPECT_EQ(rows[static_cast<std::size_t>(menu) + 1].Path, "MenuItems.lmnuOpen");
  EXPECT_EQ(rows[static_cast<std::size_t>(menu) + 1].Kind, designhost::TRowKind::SetElement);
  EXPECT_EQ(Row("LinkColor").Kind, designhost::TRowKind::Color);
  EXPECT_EQ(Row("LinkType").Kind, designhost::TRowKind::Choice);
  EXPECT_EQ(Row("Left").Kind, designhost::TRowKind::Integer);
  EXPECT_EQ(Row("About").Kind, designhost::TRowKind::Dialog);
  EXPECT_EQ(Row("OnExecute").Kind, designhost::TRowKind::Event);
  // An edit that changes the size shows in the size rows at once.
  Set("Width", "140");
  EXPECT_EQ(Row("Width").Value, "140");
}

}  // namespace
