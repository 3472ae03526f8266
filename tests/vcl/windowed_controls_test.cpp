// Buttons, combo boxes, page controls, bevels, images, dialog keys, the
// open-file dialog, the clipboard and partial repaints, on the recording
// backend.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/recording_backend.h"
#include "vcl/clipbrd.h"
#include "vcl/comctrls.h"
#include "vcl/dialogs.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"
#include "vcl/textform.h"

using namespace vcl;
using Kind = TDrawCall::Kind;

namespace {

// Each test gets a recording backend made current for its lifetime and one form that owns every
// control made through Add. Members are built in declaration order and destroyed in reverse, so
// the form goes before `use` and `backend`.
class Dialog : public ::testing::Test {
 protected:
  TRecordingBackend backend;
  TScopedBackend use{backend};
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);

  struct TBox {
    int x, y, width, height;
  };
  // Creates a T owned by the form but parented to `parent`, which can be a panel, then names it if
  // a name is given and places it at `r` in the parent's co-ordinates.
  template <class T>
  T* Add(TWinControl* parent, TBox r, const char* name = nullptr) {
    auto* c = new T(form.get());
    if (name != nullptr) c->setName(name);
    c->setParent(parent);
    c->SetBounds(r.x, r.y, r.width, r.height);
    return c;
  }
  // Every button is 75x23 at the parent's origin. Its click handler records the caption exactly as
  // given, '&' included, so tests compare clicks by caption string in the order they happened.
  TButton* Button(TWinControl* parent, const char* caption, int tabOrder) {
    auto* b = Add<TButton>(parent, {0, 0, 75, 23});
    b->setCaption(caption);
    b->setTabOrder(tabOrder);
    b->setOnClick(TNotifyEvent([this, caption](TObject*) { clicked.push_back(caption); }));
    return b;
  }
  std::vector<std::string> clicked;
};

TEST_F(Dialog, EnterPressesTheFocusedOrDefaultButtonEscapeTheCancelButton) {
  // Cancel has tab order 1 and OK tab order 2. The combo, at 0, comes first but is no button, so
  // Enter with it focused must fall through to the default button.
  auto* cancel = Button(form.get(), "Cancel", 1);
  cancel->setCancel(true);
  cancel->setModalResult(mrCancel);
  auto* ok = Button(form.get(), "OK", 2);
  ok->setDefault(true);
  ok->setModalResult(mrOk);
  auto* combo = Add<TComboBox>(form.get(), {0, 40, 100, 21});
  combo->setTabOrder(0);

  combo->SetFocus();
  EXPECT_TRUE(form->DialogKey(VK_RETURN, {}));
  EXPECT_EQ(form->ModalResult(), mrOk);
  cancel->SetFocus();
  EXPECT_TRUE(form->DialogKey(VK_RETURN, {}));  // the focused button, not the default one
  EXPECT_EQ(form->ModalResult(), mrCancel);
  // Cleared so the check after Escape shows the key set mrCancel afresh, not the value left over
  // from Enter on the focused Cancel.
  form->setModalResult(mrNone);
  EXPECT_TRUE(form->DialogKey(VK_ESCAPE, {}));
  EXPECT_EQ(form->ModalResult(), mrCancel);
  EXPECT_EQ(clicked, (std::vector<std::string>{"OK", "Cancel", "Cancel"}));

  // A disabled default button answers nothing; a form without one neither.
  ok->setEnabled(false);
  // Focus goes back to a non-button, so the only answer to Enter would be the now disabled default
  // button.
  combo->SetFocus();
  EXPECT_FALSE(form->DialogKey(VK_RETURN, {}));
  // With no cancel button left, Escape has nothing to press.
  cancel->setCancel(false);
  EXPECT_FALSE(form->DialogKey(VK_ESCAPE, {}));
}

TEST_F(Dialog, TabFollowsTabOrderWithinEachParentAndSkipsWhatCannotTakeFocus) {
  // Creation order differs from tab order on purpose.
  auto* bottom = Add<TPanel>(form.get(), {0, 100, 300, 40}, "Bottom");
  // Bottom is created first but has tab order 1, after Top's 0, so the expected order cannot
  // simply follow creation.
  bottom->setTabOrder(1);
  auto* top = Add<TPanel>(form.get(), {0, 0, 300, 100}, "Top");
  top->setTabOrder(0);
  auto* ok = Button(bottom, "OK", 2);
  auto* cancel = Button(bottom, "Cancel", 1);
  auto* change = Button(top, "Change", 2);
  auto* combo = Add<TComboBox>(top, {0, 0, 100, 21});
  combo->setTabOrder(1);
  auto* hidden = Button(top, "Hidden", 0);
  // The hidden button has tab order 0 in Top, so focus would land on it first if invisible
  // controls were not skipped.
  hidden->setVisible(false);

  std::vector<TWinControl*> seen;
  // Starting from nothing, the first focusable control in tab order is the combo. The five presses
  // visit combo, change, cancel and ok, then wrap back to combo; the panels themselves never take
  // focus.
  form->SelectNext(nullptr, true);
  for (int i = 0; i < 5; ++i) {
    seen.push_back(form->ActiveControl());
    form->DialogKey(VK_TAB, {});
  }
  EXPECT_EQ(seen, (std::vector<TWinControl*>{combo, change, cancel, ok, combo}));
  // Shift+Tab goes back, wrapping round.
  combo->SetFocus();
  // Shift+Tab from the first control wraps to the last one, ok.
  form->DialogKey(VK_TAB, TShiftState{ssShift});
  EXPECT_EQ(form->ActiveControl(), ok);
  // The order is the same whatever was created first.
  EXPECT_EQ(form->TabOrderList(),
            (std::vector<TWinControl*>{top, hidden, combo, change, bottom, cancel, ok}));
}

// DialogChar matches the letter after '&' in a caption. A label's match focuses its FocusControl,
// and a button's match clicks it.
TEST_F(Dialog, AltLetterPressesAButtonOrFocusesALabelsControl) {
  auto* combo = Add<TComboBox>(form.get(), {70, 10, 100, 21});
  auto* label = Add<TLabel>(form.get(), {10, 10, 50, 13});
  label->setCaption("&Open with:");
  label->setFocusControl(combo);
  Button(form.get(), "&Change", 1);
  auto* other = Button(form.get(), "Other", 2);
  // Focus starts elsewhere, so landing on the combo shows it was the label's accelerator that
  // moved it there.
  other->SetFocus();

  EXPECT_TRUE(form->DialogChar("o"));
  EXPECT_EQ(form->ActiveControl(), combo);
  EXPECT_TRUE(form->DialogChar("C"));  // letter case does not matter
  EXPECT_EQ(clicked, std::vector<std::string>{"&Change"});
  EXPECT_FALSE(form->DialogChar("x"));
  // A label whose control is gone takes nothing.
  delete combo;
  // Deleting the combo clears the label's link, which is why a later 'o' finds nothing to take it.
  EXPECT_EQ(label->FocusControl(), nullptr);
  EXPECT_FALSE(form->DialogChar("o"));
}

TEST_F(Dialog, ShowModalFocusesTheActiveControlAndReturnsTheResult) {
  Button(form.get(), "First", 0);
  auto* second = Button(form.get(), "Second", 1);
  form->setActiveControl(second);
  TWinControl* focusedWhileShown = nullptr;
  // The script runs in place of the modal loop and its return value becomes ShowModal's result.
  // Tab from Second, the last in order, wraps to First; Enter presses First, which sets no modal
  // result, so the script maps mrNone to mrIgnore.
  backend.ModalScript.push_back([&](TForm& f) {
    focusedWhileShown = f.ActiveControl();
    f.DialogKey(VK_TAB, {});
    f.DialogKey(VK_RETURN, {});  // "First" has no modal result: stays open
    return f.ModalResult() == mrNone ? mrIgnore : f.ModalResult();
  });
  EXPECT_EQ(form->ShowModal(), mrIgnore);
  EXPECT_EQ(focusedWhileShown, second);
  EXPECT_EQ(clicked, std::vector<std::string>{"First"});
}

TEST(ComboBox, ItemsLookupSelectionAndTypedText) {
  TComboBox combo(nullptr);
  TStringList& items = *combo.Items();
  EXPECT_EQ(items.Add("Associated application (Registry)"), 0);
  EXPECT_EQ(items.Add("/usr/bin/Firefox"), 1);
  // IndexOf ignores letter case: the upper-case path still finds entry 1, while an absent name
  // gives -1.
  EXPECT_EQ(items.IndexOf("/USR/BIN/firefox"), 1);
  EXPECT_EQ(items.IndexOf("/usr/bin/lynx"), -1);
  EXPECT_EQ(combo.ItemIndex(), -1);

  combo.setItemIndex(1);
  EXPECT_EQ(combo.Text(), "/usr/bin/Firefox");
  // Index 2 is past the two entries, so it throws.
  EXPECT_THROW(combo.setItemIndex(2), Exception);

  int changes = 0;
  // The handler is attached after setItemIndex(1), so only the two UserTyped calls and the one
  // UserSelected call are counted, which gives 3.
  combo.setOnChange(TNotifyEvent([&](TObject*) { ++changes; }));
  // Typing a text that no entry has leaves nothing selected.
  combo.UserTyped("/opt/browser");
  EXPECT_EQ(combo.Text(), "/opt/browser");
  EXPECT_EQ(combo.ItemIndex(), -1);
  // Typing an entry exactly selects it.
  combo.UserTyped("/usr/bin/Firefox");
  EXPECT_EQ(combo.ItemIndex(), 1);
  combo.UserSelected(0);
  EXPECT_EQ(combo.Text(), "Associated application (Registry)");
  EXPECT_EQ(changes, 3);
  // An entry that goes away is no longer selected.
  items.Delete(0);
  items.Delete(0);
  EXPECT_EQ(combo.ItemIndex(), -1);
}

TEST(PageControl, ActivePageShowsOnlyThatSheetInThePageArea) {
  TRecordingBackend backend;
  TScopedBackend use{backend};
  TForm form(nullptr);
  auto* pages = new TPageControl(&form);
  pages->setParent(&form);
  pages->SetBounds(5, 5, 380, 207);
  auto* common = new TTabSheet(&form);
  common->setPageControl(pages);
  common->setCaption("Common");
  auto* more = new TTabSheet(&form);
  more->setPageControl(pages);
  more->setCaption("More");
  EXPECT_EQ(pages->ActivePage(), nullptr);
  pages->setActivePage(common);
  EXPECT_TRUE(common->Visible());
  EXPECT_FALSE(more->Visible());
  // The shown sheet takes the whole page area, AlignRect, and its top-left lies inside the page
  // control's client rect.
  EXPECT_EQ(common->BoundsRect(), pages->AlignRect());
  EXPECT_TRUE(pages->ClientRect().Contains({common->Left(), common->Top()}));

  // A click on the second tab shows it.
  const TRect tab = pages->TabRect(1);
  // The click lands 2 pixels inside tab 1's rectangle, and that alone switches the page.
  pages->DoMouseDown(mbLeft, {}, tab.Left + 2, tab.Top + 2);
  EXPECT_EQ(pages->ActivePage(), more);
  EXPECT_FALSE(common->Visible());
  // Freeing the active sheet leaves no page active rather than moving on to another, and the count
  // drops from 2 to 1.
  delete more;
  EXPECT_EQ(pages->ActivePage(), nullptr);
  EXPECT_EQ(pages->PageCount(), 1);
}

TEST(Panel, AlignedChildrenStayInsideBevelsAndBorder) {
  TPanel outer(nullptr);
  outer.SetBounds(0, 0, 390, 250);
  outer.setBevelOuter(bvNone);
  outer.setBorderWidth(5);
  TPanel inner(nullptr);
  inner.setParent(&outer);
  inner.setAlign(alClient);
  // The outer panel has no bevel and a 5-pixel border, so its 390x250 leaves 5..385 by 5..245 for
  // the aligned inner panel.
  EXPECT_EQ(inner.BoundsRect(), (TRect{5, 5, 385, 245}));
  TPanel child(nullptr);
  child.setParent(&inner);
  child.setAlign(alClient);
  // The inner panel keeps its raised bevel: one pixel inside it.
  EXPECT_EQ(child.BoundsRect(), (TRect{1, 1, 379, 239}));
}

TEST(Label, AutoSizeTakesTheTextsSizeWithoutTheAccelerator) {
  TLabel label(nullptr);
  label.Font()->setHeight(-11);
  label.setCaption("&Open with:");
  const int cw = THeadlessMetrics::CharWidth(*label.Font());
  // "&Open with:" has 11 characters, but the '&' is not drawn, so the width is 10 character
  // widths.
  EXPECT_EQ(label.Width(), cw * 10);
  EXPECT_EQ(label.Height(), THeadlessMetrics::LineHeight(*label.Font()));
  label.setCaption("two\nlines, longer");
  // The width follows the longest line, "lines, longer" at 13 characters, and the height counts
  // two lines.
  EXPECT_EQ(label.Width(), cw * 13);
  EXPECT_EQ(label.Height(), 2 * THeadlessMetrics::LineHeight(*label.Font()));
  label.setAutoSize(false);
  label.SetBounds(0, 0, 280, 13);
  label.setCaption("x");
  // With AutoSize off, a shorter caption no longer shrinks the label from the 280 it was given.
  EXPECT_EQ(label.Width(), 280);
}

TEST(Image, LoadsANamedBitmapResourceAndSizesToIt) {
  // Static so the bytes outlive the lambda that hands out spans over them. The 3x2 bitmap has only
  // pixel (0,0) set, to red.
  static std::vector<std::uint8_t> bmp = [] {
    TBitmap b;
    b.SetSize(3, 2);
    b.setPixel(0, 0, clRed);
    return b.SaveToBmp();
  }();
  // The module gives an empty span for any name but "PICTURE", which LoadBitmapResource reports as
  // a missing resource.
  const TResourceModule module{[](std::string_view name) {
    return name == "PICTURE" ? std::span<const unsigned char>(bmp)
                             : std::span<const unsigned char>{};
  }};
  TImage image(nullptr);
  image.setAutoSize(true);
  LoadBitmapResource(*image.Picture(), module, "PICTURE");
  EXPECT_EQ(image.Width(), 3);
  EXPECT_EQ(image.Height(), 2);
  EXPECT_EQ(image.Picture()->Pixel(0, 0), clRed);
  try {
    LoadBitmapResource(*image.Picture(), module, "MISSING");
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Resource MISSING not found");
  }
}

TEST(Bevel, BottomLineIsAnEtchedLineAtTheBottom) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 100, 50);
  auto* bevel = new TBevel(&form);
  bevel->setParent(&form);
  bevel->SetBounds(10, 20, 50, 18);
  bevel->setShape(bsBottomLine);
  TRecordingCanvasDevice device;
  TCanvas canvas(device);
  form.PaintWindow(canvas);
  const auto fills = device.CallsOf(Kind::Fill);
  ASSERT_EQ(fills.size(), 3u);  // the form, then the dark and the light line
  // The bevel covers rows 20..38. The dark line is the second-last row, 36, and the light line the
  // last, 37, each the full 50 pixels from x 10 to 60.
  EXPECT_EQ(fills[1].rect, (TRect{10, 36, 60, 37}));
  EXPECT_EQ(fills[1].Color, clBtnShadow);
  EXPECT_EQ(fills[2].rect, (TRect{10, 37, 60, 38}));
  EXPECT_EQ(fills[2].Color, clBtnHighlight);
}

// ---- the open-file dialog ----------------------------------------------------------

TEST(OpenDialog, FilterParsing) {
  const struct {
    const char* filter;
    std::vector<TFilterEntry> entries;
  } cases[] = {
      {"Applications (*.exe)|*.exe|All files (*.*)|*.*",
       {{"Applications (*.exe)", {"*.exe"}}, {"All files (*.*)", {"*.*"}}}},
      {"Pictures|*.bmp; *.png", {{"Pictures", {"*.bmp", "*.png"}}}},
      {"Dangling description", {}},
      {"", {}},
      {"A|*.a|B", {{"A", {"*.a"}}}},
  };
  // Filters alternate description and pattern list. Patterns split on ';' with surrounding spaces
  // dropped, and a description with no pattern after it, as in "B" or "Dangling description", is
  // dropped.
  for (const auto& c : cases) EXPECT_EQ(ParseFilter(c.filter), c.entries) << c.filter;
}

TEST(OpenDialog, MustExistOptionsRefuseTypedNamesUntilOneFits) {
  // A per-process directory keeps runs that overlap from sharing files.
  const auto dir = std::filesystem::temp_directory_path() / ("opendlg" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string app = (dir / "viewer.exe").string();
  std::ofstream(app) << "x";

  TRecordingBackend backend;
  TScopedBackend use{backend};
  TOpenDialog dialog(nullptr);
  dialog.setDefaultExt("*.exe");
  dialog.setFilter("Applications (*.exe)|*.exe|All files (*.*)|*.*");
  dialog.setFilterIndex(0);
  dialog.setOptions(TOpenOptions::FromBits(0x380));
  EXPECT_TRUE(dialog.Options().Contains(ofFileMustExist));
  EXPECT_TRUE(dialog.Options().Contains(ofPathMustExist));
  EXPECT_TRUE(dialog.Options().Contains(ofExtensionDifferent));
  dialog.setTitle("Select application for Web...");

  // The answers are taken in order. nothere.exe is missing, so it is refused with "File not
  // found". "no/app" gets the default extension and its folder is missing, so it is refused with
  // "Path not found". "viewer" becomes viewer.exe, which exists, so it is accepted.
  backend.OpenDialogAnswers = {(dir / "nothere.exe").string(), (dir / "no" / "app").string(),
                               (dir / "viewer").string()};
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), app);  // the default extension was added
  ASSERT_EQ(backend.OpenDialogs.size(), 1u);
  const auto& call = backend.OpenDialogs[0];
  EXPECT_EQ(call.Title, "Select application for Web...");
  EXPECT_EQ(call.StartFilter, 0);
  ASSERT_EQ(call.Filters.size(), 2u);
  EXPECT_EQ(call.Refused,
            (std::vector<std::string>{(dir / "nothere.exe").string() + ": File not found",
                                      (dir / "no" / "app.exe").string() + ": Path not found"}));
  // Cancel, or nothing left to type: false, and the file name stays.
  backend.OpenDialogAnswers = {std::nullopt};
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), app);
  // A program without an extension that exists as typed is taken as it is.
  const std::string plain = (dir / "viewer").string();
  std::ofstream(plain) << "x";
  backend.OpenDialogAnswers = {plain};
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), plain);
  // Without the must-exist options a new name is taken as typed.
  dialog.setOptions({});
  backend.OpenDialogAnswers = {(dir / "new.exe").string()};
  EXPECT_TRUE(dialog.Execute());
  std::filesystem::remove_all(dir);
}

TEST(OpenDialog, FiltersSayWhatTheyStandForOnThisPlatform) {
  const struct {
    TFilterEntry given;
    TPlatformFilter here;
  } rows[] = {
      {{"Applications (*.exe)", {"*.exe"}}, {"Applications", {"*"}, true}},
      {{"Programs", {"*.EXE", "*.bat"}}, {"Programs", {"*"}, true}},
      {{"All files (*.*)", {"*.*"}}, {"All files", {"*"}, false}},
      {{"Pictures (*.bmp;*.png)", {"*.bmp", "*.png"}}, {"Pictures", {"*.bmp", "*.png"}, false}},
      {{"(*.txt)", {"*.txt"}}, {"(*.txt)", {"*.txt"}, false}},
  };
  // "*.exe" patterns, in any letter case, become "*" with the third field true. "*.*" becomes "*"
  // with it false. A trailing "(...)" is cut from the description unless it is the whole
  // description.
  for (const auto& row : rows)
    EXPECT_EQ(ForThisPlatform(row.given), row.here) << row.given.Description;
}

TEST(OpenDialog, ANameIsTheFileThereThenAProgramOnPathThenTheNameWithTheDefaultExtension) {
  const auto dir = std::filesystem::temp_directory_path() / ("choose" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "bin");
  const std::string local = (dir / "vim").string();
  const std::string onPath = (dir / "bin" / "my-viewer").string();
  const std::string wine = (dir / "setup.exe").string();
  for (const std::string& f : {local, onPath, wine}) {
    std::ofstream(f) << "#!/bin/sh\n";
    // Full owner rights make the files executable, as the PATH row needs my-viewer to be a
    // runnable program.
    std::filesystem::permissions(f, std::filesystem::perms::owner_all);
  }
  const char* oldPath = std::getenv("PATH");
  const std::string savedPath = oldPath != nullptr ? oldPath : "/usr/bin:/bin";
  setenv("PATH", ((dir / "bin").string() + ":" + savedPath).c_str(), 1);

  TOpenDialog programs(nullptr);
  programs.setDefaultExt("*.exe");
  programs.setOptions(TOpenOptions::FromBits(0x380));
  TOpenDialog documents(nullptr);
  documents.setDefaultExt("txt");
  documents.setOptions(TOpenOptions::FromBits(0x380));
  EXPECT_TRUE(programs.PicksPrograms());
  EXPECT_FALSE(documents.PicksPrograms());
  const std::string folder = dir.string();
  const struct {
    const TOpenDialog* dialog;
    std::string typed;
    std::string file;
    std::string refusal;
  } rows[] = {
      {&programs, "vim", local, ""},         // the file in the folder shown wins
      {&programs, "my-viewer", onPath, ""},  // then a program on PATH, as typed
      {&programs, "setup", wine, ""},        // then the default extension
      {&programs, onPath, onPath, ""},       // a path as it is
      {&programs, "nothing", folder + "/nothing.exe",
       "File not found, and no program named nothing is on PATH"},
      {&programs, "bin/nothing", folder + "/bin/nothing.exe", "File not found"},
      {&documents, "my-viewer", folder + "/my-viewer.txt", "File not found"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed);
    const TOpenDialog::TChoice choice = row.dialog->Choose(row.typed, folder);
    EXPECT_EQ(choice.FileName, row.file);
    EXPECT_EQ(choice.Refusal, row.refusal);
  }
  setenv("PATH", savedPath.c_str(), 1);
  std::filesystem::remove_all(dir);
}

TEST(OpenDialog, TypeInformationStoresTheOptionSetInDeclaredOrder) {
  TForm root(nullptr);
  root.setName("Root");
  auto* dialog = new TOpenDialog(&root);
  dialog->setName("Dialog");
  dialog->setOptions(TOpenOptions::FromBits(0x380));
  dialog->setDefaultExt("*.exe");
  const std::string text = WriteComponentToText(root);
  // The set is written in the order the options are declared, whatever order the bits were set in.
  EXPECT_NE(text.find("Options = [ofExtensionDifferent, ofPathMustExist, ofFileMustExist]"),
            std::string::npos)
      << text;
}

// ---- the clipboard and the null backend ------------------------------------------------

TEST(Clipboard, TextGoesThroughTheBackendAndAFailedWriteRaises) {
  TRecordingBackend backend;
  TScopedBackend use{backend};
  Clipboard()->setAsText("mailto:info@example.org");
  EXPECT_EQ(Clipboard()->AsText(), "mailto:info@example.org");
  backend.FailClipboard = true;
  // A failed write raises and leaves the earlier text in place.
  EXPECT_THROW(Clipboard()->setAsText("other"), Exception);
  EXPECT_EQ(Clipboard()->AsText(), "mailto:info@example.org");
}

TEST(NullBackend, NothingBlocksAndMessagesGoToStandardError) {
  TNullBackend null;
  TScopedBackend use{null};
  TForm form(nullptr);
  testing::internal::CaptureStderr();
  // The null backend answers IDYES at once and prints "caption: text" to standard error.
  EXPECT_EQ(MessageBox(0, "Overwrite?", "Save", MB_YESNO), IDYES);
  ShowMessage("Could not write to clipboard");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Save: Overwrite?"), std::string::npos);
  EXPECT_NE(err.find("Could not write to clipboard"), std::string::npos);
  // Modal forms return mrCancel and dialogs return false at once, so nothing waits for a user.
  EXPECT_EQ(form.ShowModal(), mrCancel);
  TOpenDialog dialog(nullptr);
  EXPECT_FALSE(dialog.Execute());
}

// ---- partial repaints ---------------------------------------------------------------

// Counts its paints.
class TCounted : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  int paints = 0;

 protected:
  void Paint() override { ++paints; }
};

TEST_F(Dialog, APartialRepaintPaintsOnlyTheControlsItMeetsAndFillsOnlyItsRegion) {
  form->SetBounds(0, 0, 400, 300);
  std::vector<TCounted*> grid;
  for (int i = 0; i < 12; ++i) {
    // Counters stand in a 4-by-3 grid on a 100-pixel pitch, 90x20 each. grid[5] is column 1, row
    // 1, at (100,100)-(190,120).
    auto* c = Add<TCounted>(form.get(), {(i % 4) * 100, (i / 4) * 100, 90, 20});
    grid.push_back(c);
  }
  auto* panel = Add<TPanel>(form.get(), {300, 200, 100, 100});
  panel->setBevelOuter(bvNone);
  auto* inner = Add<TCounted>(panel, {10, 50, 40, 20});

  backend.Invalidations.clear();
  grid[5]->Invalidate();
  inner->Invalidate();
  ASSERT_EQ(backend.Invalidations.size(), 2u);
  EXPECT_EQ(backend.Invalidations[0].Rect, grid[5]->BoundsRect());
  // Invalidations are reported in the form's co-ordinates: panel (300,200) plus inner (10,50)
  // gives 310,250, with 40x20 added.
  EXPECT_EQ(backend.Invalidations[1].Rect, (TRect{310, 250, 350, 270}));

  TRecordingCanvasDevice device;
  TCanvas canvas(device);
  for (const auto& inv : backend.Invalidations) form->PaintWindow(canvas, inv.Rect);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(grid[i]->paints, i == 5 ? 1 : 0) << i;
  EXPECT_EQ(inner->paints, 1);
  // Backgrounds are filled only where asked: the form's region, the panel's part.
  const auto fills = device.CallsOf(Kind::Fill);
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_EQ(fills[0].rect, grid[5]->BoundsRect());
  EXPECT_EQ(fills[1].rect, (TRect{310, 250, 350, 270}));
  // The form fills each region it repaints. The panel fills only the part of its own background
  // that meets the second region, so that region is filled twice, first by the form and then by
  // the panel.
  EXPECT_EQ(fills[2].rect, (TRect{310, 250, 350, 270}));
}

}  // namespace

namespace {

// Windows with many children find them through an index; it must agree with
// looking at every child, also after children move, come and go.
TEST(ChildIndex, FindsWhatAScanOfEveryChildFinds) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 2000, 2000);
  std::uint32_t seed = 12345;
  // A linear congruential step with a fixed seed gives the same run every time. The low bits of
  // such a step repeat quickly, so the high bits are used.
  const auto next = [&seed](int range) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
  };
  std::vector<std::unique_ptr<TLabel>> children;
  const auto place = [&](TLabel& c) {
    switch (next(10)) {
      case 0:  // huge, reaching far outside
        // Children 3000 wide from as far as -1000 cover the whole form, so every query must find
        // them.
        c.SetBounds(next(400) - 1000, next(400) - 1000, 3000, 2500);
        break;
      case 1:  // nothing at all
        // Zero width means the child meets no point or area.
        c.SetBounds(next(2000), next(2000), 0, next(20));
        break;
      default:
        // Positions from -50 to 2050 make small children cross each edge of the 2000x2000 form.
        c.SetBounds(next(2100) - 50, next(2100) - 50, 1 + next(150), 1 + next(60));
    }
  };
  for (int i = 0; i < 300; ++i) {
    auto c = std::make_unique<TLabel>(nullptr);
    c->setAutoSize(false);
    c->setParent(&form);
    place(*c);
    if (next(7) == 0) c->setVisible(false);
    children.push_back(std::move(c));
  }
  const auto scan = [&](const TRect& area) {
    std::vector<TControl*> out;
    for (int i = 0; i < form.ControlCount(); ++i)
      if (form.Controls(i)->Visible() && form.Controls(i)->BoundsRect().Intersects(area))
        out.push_back(form.Controls(i));
    return out;
  };
  for (int round = 0; round < 4; ++round) {
    for (int q = 0; q < 300; ++q) {
      const TPoint p{next(2200) - 100, next(2200) - 100};
      const auto here = scan({p.X, p.Y, p.X + 1, p.Y + 1});
      // Where children overlap, the hit is the last visible child in the list, the topmost.
      ASSERT_EQ(form.ControlAtPos(p), here.empty() ? nullptr : here.back()) << p.X << "," << p.Y;
      // next(300) can be 0, giving an empty area, which both sides must treat alike.
      const TRect area{p.X, p.Y, p.X + next(300), p.Y + next(300)};
      ASSERT_EQ(form.ChildrenIn(area), scan(area)) << round << "/" << q;
    }
    // Move some, free some, add some.
    for (int i = 0; i < 40; ++i)
      if (auto& c = children[static_cast<std::size_t>(next(300))]) place(*c);
    // A slot can be chosen twice; resetting an empty one does nothing.
    for (int i = 0; i < 10; ++i) children[static_cast<std::size_t>(next(300))].reset();
    for (int i = 0; i < 10; ++i) {
      auto& slot = children[static_cast<std::size_t>(next(300))];
      // Only empty slots are refilled, so the number of children drifts from round to round.
      if (slot) continue;
      slot = std::make_unique<TLabel>(nullptr);
      slot->setAutoSize(false);
      slot->setParent(&form);
      place(*slot);
    }
  }
}

}  // namespace
