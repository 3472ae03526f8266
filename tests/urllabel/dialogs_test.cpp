// The open-with and properties dialogs: their controls, the application
// list, "&Change", placement, and the one-time launch with another application.

#include "vcl/dialogs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/process_env.h"
#include "support/recording_backend.h"
#include "support/urllabel_support.h"
#include "vcl/comctrls.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/shellapi.h"
#include "vcl/stdctrls.h"

using namespace urllabel;
using testing_support::LoadAs;
using testing_support::reFast;
using testing_support::reLiteral;
using testing_support::TRegistryEngine;
using testing_support::TScopedUrlBase;
using Strings = std::vector<std::string>;

namespace {

// Both sentinels are negative, so no real width can be taken for one; when ExpectTree meets a
// sentinel it checks something else in place of the row's width and height.
constexpr int kAutoSized = -1;
constexpr int kPageArea = -2;

// One control of a dialog, in creation order (which is depth-first order
// here). `parent` is the row of the parent, 0 the form; rows count from 1.
struct Row {
  // Compared with ClassName(), so it must spell the exact class, such as "TPanel".
  const char* kind;
  int parent;
  // Width kAutoSized: the label's text decides the size; kPageArea: the
  // sheet fills its page control's page area.
  int left, top, width, height;
  // Compared with Caption() as stored, so accelerator '&' and doubled "&&" stay in; only the
  // auto-size measurement strips them.
  std::string caption;
};

// Every control with its parent, depth-first in each parent's child order.
void Flatten(vcl::TWinControl* parent, int parentRow,
             std::vector<std::pair<vcl::TControl*, int>>& out) {
  // The order of visits fixes the row numbers that ExpectTree and Find see, so it has to be the
  // same depth-first order that the Row tables list.
  for (int i = 0; i < parent->ControlCount(); ++i) {
    vcl::TControl* c = parent->Controls(i);
    out.emplace_back(c, parentRow);
    // After the push, out.size() is this control's own 1-based row, so its children record it as
    // their parent; the form's first child becomes row 1, and its children get parent 1.
    if (auto* w = dynamic_cast<vcl::TWinControl*>(c)) Flatten(w, static_cast<int>(out.size()), out);
  }
}

// Removes every '&', so "&Open with:" is measured as "Open with:", the text an accelerator label
// draws.
std::string StripAmpersand(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '&'), s.end());
  return s;
}

// Walks the flattened form and the table in step and checks class, parent row, ownership, caption
// and bounds for each control.
void ExpectTree(vcl::TForm& form, const std::vector<Row>& rows) {
  std::vector<std::pair<vcl::TControl*, int>> controls;
  Flatten(&form, 0, controls);
  // Asserting here, not expecting, stops the test before the loop could index past the shorter
  // list.
  ASSERT_EQ(controls.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    vcl::TControl* c = controls[i].first;
    // Row numbers in failure messages count from 1, like the parent column.
    SCOPED_TRACE("row " + std::to_string(i + 1) + " " + r.kind + " '" + r.caption + "'");
    EXPECT_EQ(c->ClassName(), r.kind);
    EXPECT_EQ(controls[i].second, r.parent);
    // Each control is owned by its parent, so freeing the form frees them all.
    EXPECT_EQ(c->Owner(), c->Parent());
    EXPECT_EQ(c->Caption(), r.caption);
    // Only the bounds are compared, with the parent's align rectangle; the row's left, top and
    // height are not read.
    if (r.width == kPageArea) {
      EXPECT_EQ(c->BoundsRect(), c->Parent()->AlignRect());
      continue;
    }
    EXPECT_EQ(c->Left(), r.left);
    EXPECT_EQ(c->Top(), r.top);
    // The expected size comes from the backend measuring the caption without '&' in the label's
    // font, so the row's height of 0 is never used.
    if (r.width == kAutoSized) {
      auto* label = dynamic_cast<vcl::TLabel*>(c);
      ASSERT_NE(label, nullptr);
      EXPECT_TRUE(label->AutoSize());
      const vcl::TSize size =
          vcl::CurrentBackend().TextExtent(*label->Font(), StripAmpersand(r.caption));
      EXPECT_EQ(c->Width(), size.Width);
      EXPECT_EQ(c->Height(), size.Height);
    } else {
      EXPECT_EQ(c->Width(), r.width);
      EXPECT_EQ(c->Height(), r.height);
      // A fixed-size label must have AutoSize off, or its width and height would follow its text
      // and not the table.
      if (auto* label = dynamic_cast<vcl::TLabel*>(c)) {
        EXPECT_FALSE(label->AutoSize());
      }
    }
  }
}

// Returns the first control of type T in depth-first order that `match` accepts, or nullptr if
// none does; the default accepts any, so Find<vcl::TImage>(form) gives the first image.
template <class T>
T* Find(
    vcl::TForm& form, const std::function<bool(T*)>& match = [](T*) { return true; }) {
  std::vector<std::pair<vcl::TControl*, int>> controls;
  Flatten(&form, 0, controls);
  for (auto& [c, parent] : controls)
    if (auto* t = dynamic_cast<T*>(c); t != nullptr && match(t)) return t;
  return nullptr;
}

// The caption must match exactly, accelerator included, so the Change button is looked up as
// "&Change".
vcl::TButton* Button(vcl::TForm& form, const std::string& caption) {
  return Find<vcl::TButton>(form, [&](vcl::TButton* b) { return b->Caption() == caption; });
}

// The form settings both dialogs share: owned by the application, dialog border, the given client
// size and the standard font; the border icons are compared as raw bits.
void ExpectDialogForm(const vcl::TForm& form, int clientWidth, int clientHeight) {
  EXPECT_EQ(form.Owner(), vcl::Application);
  EXPECT_EQ(form.BorderStyle(), vcl::bsDialog);
  EXPECT_EQ(form.BorderIcons().ToBits(), 9);
  EXPECT_EQ(form.ClientWidth(), clientWidth);
  EXPECT_EQ(form.ClientHeight(), clientHeight);
  EXPECT_EQ(form.Font()->Color(), vcl::clWindowText);
  EXPECT_EQ(form.Font()->Height(), -11);
  EXPECT_EQ(form.Font()->Name(), "MS Sans Serif");
  EXPECT_TRUE(form.Font()->Style().Empty());
  EXPECT_EQ(form.PixelsPerInch(), 96);
}

// The image sizes itself to its picture, so the 32 x 32 picture gives the 32 x 32 TImage rows in
// the tables.
void ExpectPicture(vcl::TForm& form) {
  auto* image = Find<vcl::TImage>(form);
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(image->AutoSize());
  EXPECT_EQ(image->Picture()->Width(), 32);
  EXPECT_EQ(image->Picture()->Height(), 32);
}

// One call caught by the shell hook: what was launched, and its parameters, which stay empty when
// the hook got a null pointer for them.
struct ShellRequest {
  std::string file;
  std::optional<std::string> params;
  // The defaulted comparison lets whole vectors of requests be checked with one EXPECT_EQ.
  bool operator==(const ShellRequest&) const = default;
};

// gtest prints values with this in failure messages; "(no parameters)" keeps a null parameter
// apart from an empty string.
void PrintTo(const ShellRequest& r, std::ostream* os) {
  *os << r.file << (r.params ? " [" + *r.params + "]" : std::string(" (no parameters)"));
}

// Each test runs once per registry engine and gets a fresh fixture each time, with its own form,
// backend and hooks.
class Dialogs : public ::testing::TestWithParam<TRegistryEngine> {
 protected:
  // Members are built in declaration order, not initializer order, so `requests` exists before
  // `shell`, whose hook writes to it.
  Dialogs()
      : base(GetParam()),
        use(backend),
        shell([this](std::intptr_t, const std::string&, const std::string& file,
                     const std::string* params, const std::string&, int) {
          // The hook stores every request and reports success, so no program is ever started; a
          // null parameter pointer is stored as nullopt.
          requests.push_back({file, params ? std::optional<std::string>(*params) : std::nullopt});
          return vcl::SE_OK;
        }) {
    // A fixed form position makes the dialogs' screen positions predictable; the placement test
    // moves the form for each case.
    form->SetBounds(300, 100, 500, 300);
    // The process id in the name keeps concurrent runs out of each other's files; the destructor
    // removes the folder and all it holds.
    dir = std::filesystem::temp_directory_path() / ("h9-dialogs-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
  }
  // `form` is declared after `use`, so the form and its links are destroyed while the scoped
  // backend still lives.
  ~Dialogs() override { std::filesystem::remove_all(dir); }

  // The label is owned and parented by the form, so it is freed with it; every call adds another
  // label to the same form.
  TUrlLabel* Link(TLinkType kind = ltHttp, const std::string& caption = "www.example.org",
                  bool visited = false) {
    auto* link = new TUrlLabel(form.get());
    link->setParent(form.get());
    link->SetBounds(40, 60, 101, 17);
    link->setLinkType(kind);
    LoadAs(*link, caption, visited);
    return link;
  }
  // A program the open-file dialog accepts and the list takes.
  std::string Program(const std::string& name) {
    // The file holds only a shell line; what matters for the dialogs is that it exists and can be
    // run.
    const auto path = dir / name;
    std::ofstream(path) << "#!/bin/sh\n";
    // This replaces the whole mode with the owner's read, write and execute bits; without execute
    // the program is refused like notes.txt.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path.string();
  }
  // Runs `inspect` with the dialog shown, then answers `result`.
  void OnShow(std::function<void(vcl::TForm&)> inspect, int result = vcl::mrCancel) {
    // Scripts are pushed in the order the dialogs are expected to be shown; the lambda copies
    // `inspect` and `result`, so it outlives this call.
    backend.ModalScript.push_back([inspect, result](vcl::TForm& f) {
      inspect(f);
      return result;
    });
  }
  // The open-with dialog has a single combo box, the application list, so the first one found is
  // it.
  vcl::TComboBox* Combo(vcl::TForm& f) { return Find<vcl::TComboBox>(f); }
  // Shows the open-with dialog once and answers Cancel, keeping its list and, if asked, its
  // selected index; the references the script captures live until MakeOWForm returns.
  Strings ListOf(TUrlLabel* link, int* selected = nullptr) {
    Strings items;
    OnShow([&](vcl::TForm& f) {
      items = Combo(f)->Items()->Items();
      if (selected) *selected = Combo(f)->ItemIndex();
    });
    base->MakeOWForm(link);
    return items;
  }
  // One entry per link type in TLinkType order, LinkTypeCount entries in all, where an empty
  // string means no application is installed.
  Strings Apps() const {
    Strings out;
    for (std::size_t k = 0; k < LinkTypeCount; ++k) out.push_back(base->GetApp(TLinkType(k)));
    return out;
  }

  // The object under test, built with the engine named by the test parameter.
  TScopedUrlBase base;
  // Records modal shows, open-dialog answers and message boxes; tests script the user through it.
  vcl::TRecordingBackend backend;
  vcl::TScopedBackend use;
  std::unique_ptr<vcl::TForm> form = std::make_unique<vcl::TForm>(nullptr);
  std::filesystem::path dir;
  std::vector<ShellRequest> requests;
  // Declared last, so it is built after `requests` and destroyed before it.
  vcl::TScopedShellExecute shell;
};

INSTANTIATE_TEST_SUITE_P(BothEngines, Dialogs, ::testing::Values(reFast, reLiteral),
                         [](const auto& info) {
                           // Gives the test names a "Fast" or "Literal" suffix, so a failure shows
                           // which engine ran.
                           return info.param == reFast ? "Fast" : "Literal";
                         });

// Checks the settings of the open-file dialog before any open-with dialog has changed its title;
// the options are compared as raw bits.
TEST_P(Dialogs, OpenFileDialogIsSetUpWithTheRegistry) {
  const vcl::TOpenDialog* dialog = base->OpenDialog();
  EXPECT_EQ(dialog->DefaultExt(), "*.exe");
  EXPECT_EQ(dialog->FileEditStyle(), vcl::fsEdit);
  EXPECT_EQ(dialog->Filter(), "Applications (*.exe)|*.exe|All files (*.*)|*.*");
  EXPECT_EQ(dialog->FilterIndex(), 0);
  EXPECT_EQ(dialog->StartFilter(), 0);
  EXPECT_EQ(dialog->Options().ToBits(), 0x380u);
  EXPECT_EQ(dialog->Title(), "Select application for ...");
  EXPECT_EQ(dialog->Owner(), nullptr);
}

TEST_P(Dialogs, OpenWithControlsFollowTheLayout) {
  TUrlLabel* link = Link(ltFtp, "ftp.example.org/pub", true);
  // An installed FTP application makes it the combo box's text when the dialog opens.
  base->SetApp(ltFtp, "/opt/ftp/client");
  bool shown = false;
  OnShow([&](vcl::TForm& f) {
    shown = true;
    EXPECT_EQ(f.Caption(), "Open File Transfer Protocol (FTP) with...");
    ExpectDialogForm(f, 390, 198);
    // The form's tag, like the Change button's, holds the link's address, which ties the dialog to
    // the link it was opened for.
    EXPECT_EQ(f.Tag(), reinterpret_cast<std::intptr_t>(link));
    // The aligned panels fill the 390 x 198 client area inside the border of 5.
    ExpectTree(f, {
                      {"TPanel", 0, 0, 0, 390, 198, ""},
                      {"TPanel", 1, 5, 5, 380, 155, ""},
                      {"TLabel", 2, 76, 24, 280, 13, "TUrlLabel: ftp.example.org/pub"},
                      {"TImage", 2, 10, 13, 32, 32, ""},
                      {"TBevel", 2, 10, 40, 350, 18, ""},
                      {"TBevel", 2, 10, 97, 350, 18, ""},
                      {"TLabel", 2, 10, 128, kAutoSized, 0, "Visited:"},
                      {"TLabel", 2, 76, 129, 280, 13, "Yes"},
                      {"TComboBox", 2, 71, 70, 211, 21, "/opt/ftp/client"},
                      {"TButton", 2, 288, 69, 75, 23, "&Change"},
                      {"TLabel", 2, 10, 73, kAutoSized, 0, "&Open with:"},
                      {"TPanel", 1, 5, 160, 380, 33, ""},
                      {"TButton", 12, 300, 7, 75, 23, "Cancel"},
                      {"TButton", 12, 220, 7, 75, 23, "OK"},
                  });
    // The outer panel is the form's first control, with the content and button panels as its
    // children in that order.
    auto* outer = dynamic_cast<vcl::TPanel*>(f.Controls(0));
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->Align(), vcl::alClient);
    EXPECT_EQ(outer->BevelOuter(), vcl::bvNone);
    EXPECT_EQ(outer->BorderWidth(), 5);
    EXPECT_EQ(outer->TabOrder(), 0);
    auto* content = dynamic_cast<vcl::TPanel*>(outer->Controls(0));
    auto* buttons = dynamic_cast<vcl::TPanel*>(outer->Controls(1));
    ASSERT_TRUE(content && buttons);
    EXPECT_EQ(content->Align(), vcl::alClient);
    EXPECT_EQ(content->TabOrder(), 1);
    EXPECT_EQ(content->BevelOuter(), vcl::TPanel::DefaultBevelOuter);
    EXPECT_EQ(content->BevelInner(), vcl::TPanel::DefaultBevelInner);
    EXPECT_EQ(buttons->Align(), vcl::alBottom);
    EXPECT_EQ(buttons->BevelOuter(), vcl::bvNone);
    for (int i = 0; i < content->ControlCount(); ++i)
      if (auto* bevel = dynamic_cast<vcl::TBevel*>(content->Controls(i))) {
        EXPECT_EQ(bevel->Shape(), vcl::bsBottomLine);
      }
    ExpectPicture(f);

    vcl::TComboBox* combo = Combo(f);
    EXPECT_EQ(combo->TabOrder(), 1);
    EXPECT_EQ(combo->ItemHeight(), 13);
    EXPECT_EQ(combo->Style(), vcl::csDropDown);
    vcl::TButton* change = Button(f, "&Change");
    EXPECT_EQ(change->TabOrder(), 2);
    EXPECT_EQ(change->Tag(), reinterpret_cast<std::intptr_t>(link));
    // The Change button's click handler is bound to the registry object, so the click runs on
    // `base`.
    EXPECT_EQ(change->OnClick().Data(), &*base);
    auto* openWith =
        Find<vcl::TLabel>(f, [](vcl::TLabel* l) { return l->Caption() == "&Open with:"; });
    EXPECT_EQ(openWith->FocusControl(), combo);
    vcl::TButton* cancel = Button(f, "Cancel");
    vcl::TButton* ok = Button(f, "OK");
    EXPECT_TRUE(cancel->Cancel());
    EXPECT_FALSE(cancel->Default());
    EXPECT_EQ(cancel->ModalResult(), vcl::mrCancel);
    EXPECT_EQ(cancel->TabOrder(), 1);
    EXPECT_TRUE(ok->Default());
    EXPECT_FALSE(ok->Cancel());
    EXPECT_EQ(ok->ModalResult(), vcl::mrOk);
    EXPECT_EQ(ok->TabOrder(), 2);
    // OK starts out focused.
    EXPECT_EQ(f.ActiveControl(), ok);
  });
  // The dialog is owned by the application, so an equal component count afterwards shows that the
  // form was freed.
  const int appComponents = vcl::Application->ComponentCount();
  base->MakeOWForm(link);
  EXPECT_TRUE(shown);
  // Showing the dialog has retitled the shared open-file dialog for the link's kind.
  EXPECT_EQ(base->OpenDialog()->Title(), "Select application for File Transfer Protocol (FTP)...");
  // Freed before returning.
  EXPECT_EQ(vcl::Application->ComponentCount(), appComponents);
  // Answering Cancel launches nothing.
  EXPECT_TRUE(requests.empty());
}

TEST_P(Dialogs, OpenWithHeadingShowsAnAmpersandAsItIs) {
  std::string heading;
  // The heading is found by its place in the layout, 76 across and 24 down.
  OnShow([&](vcl::TForm& f) {
    heading = Find<vcl::TLabel>(f, [](vcl::TLabel* l) {
                return l->Left() == 76 && l->Top() == 24;
              })->Caption();
  });
  base->MakeOWForm(Link(ltHttp, "example.org/?a=1&b=2"));
  // Each '&' in the address is doubled, so the label shows it and does not take it as an
  // accelerator.
  EXPECT_EQ(heading, "TUrlLabel: example.org/?a=1&&b=2");
}

TEST_P(Dialogs, PropertiesControlsFollowTheLayout) {
  TUrlLabel* link = Link(ltHttp, "www.example.org");
  bool shown = false;
  OnShow([&](vcl::TForm& f) {
    shown = true;
    // The form font, client size and border are the same as in the open-with dialog; only the
    // height differs, 250 against 198.
    EXPECT_EQ(f.Caption(), "TUrlLabel 1.3 Properties...");
    ExpectDialogForm(f, 390, 250);
    ExpectTree(f, {
                      {"TPanel", 0, 0, 0, 390, 250, ""},
                      {"TPageControl", 1, 5, 5, 380, 207, ""},
                      {"TTabSheet", 2, 0, 0, kPageArea, 0, "Common"},
                      {"TBevel", 3, 10, 40, 350, 18, ""},
                      {"TImage", 3, 10, 13, 32, 32, ""},
                      {"TLabel", 3, 76, 24, 280, 13, "www.example.org (http://www.example.org)"},
                      {"TLabel", 3, 10, 68, kAutoSized, 0, "Service:"},
                      {"TLabel", 3, 10, 91, kAutoSized, 0, "Address:"},
                      {"TLabel", 3, 10, 152, kAutoSized, 0, "Visited:"},
                      {"TLabel", 3, 10, 113, kAutoSized, 0, "Open with:"},
                      {"TBevel", 3, 10, 128, 350, 18, ""},
                      {"TLabel", 3, 76, 68, 280, 13, "Hypertext Transport Protocol (HTTP)"},
                      {"TLabel", 3, 76, 91, 280, 13, "www.example.org"},
                      {"TLabel", 3, 76, 113, 280, 13, "Associated Application (Registry)"},
                      {"TLabel", 3, 76, 153, 280, 13, "No"},
                      {"TPanel", 1, 5, 212, 380, 33, ""},
                      {"TButton", 16, 156, 7, 75, 23, "OK"},
                  });
    // The page control holds the single "Common" sheet, which is also the active page.
    auto* pages = Find<vcl::TPageControl>(f);
    auto* sheet = Find<vcl::TTabSheet>(f);
    ASSERT_TRUE(pages && sheet);
    EXPECT_EQ(pages->Align(), vcl::alClient);
    EXPECT_EQ(pages->TabOrder(), 0);
    EXPECT_EQ(pages->ActivePage(), sheet);
    EXPECT_TRUE(sheet->ShowHint());
    EXPECT_FALSE(sheet->ParentShowHint());
    EXPECT_TRUE(sheet->Visible());
    ExpectPicture(f);
    // The value labels with a hint show it: they take the sheet's hint setting.
    const Strings hints{"The service of the TUrlLabel", "The address the UrlLabel points to",
                        "The application will be used to open the UrlLabel"};
    Strings seen;
    for (int i = 0; i < sheet->ControlCount(); ++i) {
      vcl::TControl* c = sheet->Controls(i);
      if (auto* bevel = dynamic_cast<vcl::TBevel*>(c)) {
        EXPECT_EQ(bevel->Shape(), vcl::bsBottomLine);
      }
      // Only the controls that have a hint are checked, in creation order, which must give the
      // three hints in the order listed.
      if (c->Hint().empty()) continue;
      seen.push_back(c->Hint());
      EXPECT_TRUE(c->ParentShowHint());
      EXPECT_TRUE(c->ShowHint());
    }
    EXPECT_EQ(seen, hints);
    auto* outer = dynamic_cast<vcl::TPanel*>(f.Controls(0));
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->Align(), vcl::alClient);
    EXPECT_EQ(outer->BevelOuter(), vcl::bvNone);
    EXPECT_EQ(outer->BorderWidth(), 5);
    auto* buttons = dynamic_cast<vcl::TPanel*>(outer->Controls(1));
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->Align(), vcl::alBottom);
    EXPECT_EQ(buttons->BevelOuter(), vcl::bvNone);
    EXPECT_EQ(buttons->TabOrder(), 1);
    vcl::TButton* ok = Button(f, "OK");
    EXPECT_TRUE(ok->Default());
    // OK is both Default and Cancel, so Enter and Escape both close this one-button dialog through
    // it.
    EXPECT_TRUE(ok->Cancel());
    EXPECT_EQ(ok->ModalResult(), vcl::mrOk);
    EXPECT_EQ(ok->TabOrder(), 0);
    EXPECT_EQ(f.ActiveControl(), ok);
  });
  // The application owns the form, so an unchanged count afterwards shows that the form was freed.
  const int appComponents = vcl::Application->ComponentCount();
  base->MakePropForm(link);
  EXPECT_TRUE(shown);
  EXPECT_EQ(vcl::Application->ComponentCount(), appComponents);
}

TEST_P(Dialogs, TextsTooWideForTheirLabelsEndInAnEllipsisAndShowWholeAsTheirHint) {
  // With 120 letters the address cannot fit in 280 pixels, and the trailing "&x" shows whether the
  // hint keeps a single '&'.
  const std::string longAddress = "www.example.org/" + std::string(120, 'a') + "?q=1&x";
  base->SetApp(ltHttp, "/opt/" + std::string(100, 'b') + "/browser");
  TUrlLabel* link = Link(ltHttp, longAddress);
  // Finds the value label in the column at 76 whose top is `top`.
  auto label = [](vcl::TForm& f, int top) {
    return Find<vcl::TLabel>(f, [&](vcl::TLabel* l) { return l->Left() == 76 && l->Top() == top; });
  };
  auto expectCut = [](vcl::TLabel* l, const std::string& whole) {
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->EllipsisPosition(), vcl::epEndEllipsis);
    EXPECT_FALSE(l->TextFits());
    // A cut label keeps its fixed width of 280 and does not grow to fit its text.
    EXPECT_EQ(l->Width(), 280);
    EXPECT_EQ(l->Hint(), whole);  // the '&' as it is, not a marked letter
    EXPECT_TRUE(l->ShowHint());
  };
  // In the open-with dialog only the heading is long enough to be cut.
  OnShow([&](vcl::TForm& f) { expectCut(label(f, 24), "TUrlLabel: " + longAddress); });
  base->MakeOWForm(link);
  // The second script serves the properties dialog, shown after the open-with dialog.
  OnShow([&](vcl::TForm& f) {
    expectCut(label(f, 24), longAddress + " (http://" + longAddress + ")");
    expectCut(label(f, 91), longAddress);
    // The application path, more than 100 letters long, is cut like the address.
    expectCut(label(f, 113), base->GetApp(ltHttp));
    // What fits keeps its own hint.
    vcl::TLabel* service = label(f, 68);
    EXPECT_TRUE(service->TextFits());
    EXPECT_EQ(service->Hint(), "The service of the TUrlLabel");
  });
  base->MakePropForm(link);
}

TEST_P(Dialogs, PropertiesTextsFollowTheLink) {
  const struct {
    TLinkType kind;
    std::string alias, customPrefix, app;
    bool visited;
    std::string heading, service, application, visitedText;
  } cases[] = {
      {ltHttp, "", "", "", false, "www.example.org (http://www.example.org)",
       "Hypertext Transport Protocol (HTTP)", "Associated Application (Registry)", "No"},
      {ltCustom, "", "   ", "", false, "www.example.org (   www.example.org)", "Customer Service",
       "Associated Application (Registry)", "No"},
      {ltEmail, "Write", "", "", false, "Write (mailto:www.example.org)", "Email Service",
       "Associated Application (Registry)", "No"},
      // Each '&' doubled, so the label shows it rather than marking an accelerator.
      {ltCustom, "Tom & Jerry", "a&b:", "/opt/A&B/run", false,
       "Tom && Jerry (a&&b:www.example.org)", "Customer Service", "/opt/A&&B/run", "No"},
      // Last: from here on the address is visited for every link that shows it.
      {ltHttp, "Our site", "", "/usr/bin/browser", true, "Our site (http://www.example.org)",
       "Hypertext Transport Protocol (HTTP)", "/usr/bin/browser", "Yes"},
  };
  // Every case adds another link to the same form and shows the properties dialog once.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.heading);
    TUrlLabel* link = Link(c.kind, "www.example.org", c.visited);
    // A non-empty alias takes the address's place in front of the parentheses, and the custom
    // prefix comes before the address for ltCustom.
    link->setAlias(c.alias);
    link->setCustomPrefix(c.customPrefix);
    base->SetApp(c.kind, c.app);
    Strings values;
    OnShow(
        [&](vcl::TForm& f) {
          auto* sheet = Find<vcl::TTabSheet>(f);
          for (int i = 0; i < sheet->ControlCount(); ++i)
            if (auto* l = dynamic_cast<vcl::TLabel*>(sheet->Controls(i)); l && l->Left() == 76)
              values.push_back(l->Caption());
        },
        vcl::mrOk);
    base->MakePropForm(link);
    EXPECT_EQ(values,
              (Strings{c.heading, c.service, "www.example.org", c.application, c.visitedText}));
    // Clears the application so the next case starts with none installed.
    base->SetApp(c.kind, "");
    EXPECT_EQ(link->Visited(), c.visited) << "the dialog changes nothing";
  }
}

TEST_P(Dialogs, BothDialogsOpenAtTheMiddleOfTheLinksBottomEdge) {
  const struct {
    int formLeft, formTop, linkLeft, linkTop, linkWidth, linkHeight;
  } cases[] = {
      {300, 100, 40, 60, 101, 17},
      {0, 0, 0, 0, 1, 1},
      // Near the screen's edge: not pulled back.
      {1900, 1060, 300, 40, 81, 13},
  };
  for (const auto& c : cases) {
    // A new label for each case; the labels from earlier cases stay on the form.
    TUrlLabel* link = Link();
    form->SetBounds(c.formLeft, c.formTop, 500, 300);
    link->SetBounds(c.linkLeft, c.linkTop, c.linkWidth, c.linkHeight);
    // The horizontal middle of the link's bottom edge, in the form's frame: the first case gives
    // 300 + 40 + 101 / 2 = 390 across and 100 + 60 + 17 = 177 down.
    const vcl::TPoint expected{c.formLeft + c.linkLeft + c.linkWidth / 2,
                               c.formTop + c.linkTop + c.linkHeight};
    std::vector<vcl::TPoint> places;
    // One script for each dialog, each keeping where the form was placed.
    for (int i = 0; i < 2; ++i)
      OnShow([&](vcl::TForm& f) { places.push_back({f.Left(), f.Top()}); });
    base->MakeOWForm(link);
    base->MakePropForm(link);
    EXPECT_EQ(places, (std::vector<vcl::TPoint>{expected, expected}));
  }
}

TEST_P(Dialogs, ApplicationListHoldsTheAssociationAndEachInstalledApplicationOnce) {
  const std::string assoc = "Associated application (Registry)";
  const struct {
    const char* name;
    std::vector<std::pair<TLinkType, std::string>> apps;
    TLinkType linkKind;
    Strings items;
    int selected;
  } cases[] = {
      {"none installed", {}, ltHttp, {assoc}, 0},
      {"own kind selected",
       {{ltEmail, "/bin/mail"}, {ltHttp, "/bin/web"}},
       ltHttp,
       {assoc, "/bin/mail", "/bin/web"},
       2},
      {"own kind has none", {{ltFtp, "/bin/ftp"}}, ltHttp, {assoc, "/bin/ftp"}, 0},
      // Spelled as for the kind that comes first in declaration order.
      {"same app, other case",
       {{ltNews, "/bin/Reader"}, {ltGopher, "/BIN/READER"}},
       ltNews,
       {assoc, "/BIN/READER"},
       1},
      {"shared app",
       {{ltFile, "/bin/open"}, {ltCustom, "/bin/open"}, {ltTelnet, "/bin/term"}},
       ltCustom,
       {assoc, "/bin/open", "/bin/term"},
       1},
  };
  // In "own kind selected" the HTTP application is /bin/web, which comes third after the
  // association and /bin/mail, so the index is 2; with none for the kind, the association at 0 is
  // selected.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [kind, app] : c.apps) base->SetApp(kind, app);
    // -2 is neither an index nor -1 (no selection), so a script that never ran shows up as a
    // failure.
    int selected = -2;
    EXPECT_EQ(ListOf(Link(c.linkKind), &selected), c.items);
    EXPECT_EQ(selected, c.selected);
    // Uninstalls this case's applications so the next case starts clean.
    for (const auto& [kind, app] : c.apps) base->SetApp(kind, "");
  }
}

TEST_P(Dialogs, ChangeAddsAndSelectsTheChosenProgram) {
  const std::string viewer = Program("viewer.exe");
  const std::string other = Program("other.exe");
  std::string upper = viewer;
  // Replaces the final "viewer.exe" with capitals, giving the same path in other letters.
  upper.replace(upper.size() - 10, 10, "VIEWER.EXE");
  base->SetApp(ltFtp, upper);  // listed already, in other letters
  TUrlLabel* link = Link(ltHttp);

  const struct {
    const char* name;
    std::vector<std::optional<std::string>> typed;
    Strings items;
    std::string selected;
  } cases[] = {
      {"listed in other letters: selected, nothing added",
       {viewer},
       {"Associated application (Registry)", upper},
       upper},
      {"cancelled: nothing changes",
       {std::nullopt},
       {"Associated application (Registry)", upper},
       "Associated application (Registry)"},
      // A name that does not exist is refused by the dialog; the next is taken.
      {"new program: appended",
       {dir.string() + "/missing.exe", other},
       {"Associated application (Registry)", upper, other},
       other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One answer per open-file dialog, used in order; nullopt is the user cancelling.
    backend.OpenDialogAnswers.assign(c.typed.begin(), c.typed.end());
    Strings items;
    std::string selected;
    OnShow([&](vcl::TForm& f) {
      // Clicking Change shows the open-file dialog and uses the queued answers.
      Button(f, "&Change")->Click();
      items = Combo(f)->Items()->Items();
      selected = Combo(f)->Text();
    });
    base->MakeOWForm(link);
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(selected, c.selected);
    // The title names the link's own kind, HTTP, not the FTP kind whose program is listed.
    EXPECT_EQ(backend.OpenDialogs.back().Title,
              "Select application for Hypertext Transport Protocol (HTTP)...");
  }
  // The name refused in the last case is the one that does not exist.
  EXPECT_EQ(backend.OpenDialogs.back().Refused.size(), 1u);
  // Each show was answered Cancel, so nothing was launched.
  EXPECT_TRUE(requests.empty());
}

TEST_P(Dialogs, OkLaunchesOnceWithTheChosenApplicationThenRestoresTheOldOne) {
  const std::string url = "http://www.example.org";
  const std::string assoc = "Associated application (Registry)";
  const struct {
    const char* name;
    std::string installed;                  // for ltHttp before the dialog
    std::function<void(vcl::TForm&)> user;  // what the user does before the answer
    int answer;
    std::vector<ShellRequest> launched;
  } cases[] = {
      {"association", "", nullptr, vcl::mrOk, {{url, std::nullopt}}},
      {"the kind's own app, unchanged", "/bin/web", nullptr, vcl::mrOk, {{"/bin/web", url}}},
      {"association chosen over the kind's app",
       "/bin/web",
       [](vcl::TForm& f) { Find<vcl::TComboBox>(f)->UserSelected(0); },
       vcl::mrOk,
       {{url, std::nullopt}}},
      {"cancel", "/bin/web", nullptr, vcl::mrCancel, {}},
      {"escape", "/bin/web", [](vcl::TForm& f) { f.DialogKey(vcl::VK_ESCAPE, {}); }, -1, {}},
      {"enter",
       "/bin/web",
       [](vcl::TForm& f) { f.DialogKey(vcl::VK_RETURN, {}); },
       -1,
       {{"/bin/web", url}}},
      // Typed text selects no entry: nothing is launched or installed.
      {"typed text",
       "/bin/web",
       [](vcl::TForm& f) { Find<vcl::TComboBox>(f)->UserTyped("/bin/sh -c true"); },
       vcl::mrOk,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    requests.clear();
    base->SetApp(ltHttp, c.installed);
    base->SetApp(ltFtp, "/bin/ftp");
    TUrlLabel* link = Link(ltHttp);
    // A negative answer means "use what the key set": the form's ModalResult after Escape or
    // Enter.
    backend.ModalScript.push_back([&](vcl::TForm& f) {
      if (c.user) c.user(f);
      return c.answer >= 0 ? c.answer : f.ModalResult();
    });
    base->MakeOWForm(link);
    EXPECT_EQ(requests, c.launched);
    // HTTP's entry sits at index 3 and FTP's at 7 in TLinkType order; every other kind stays
    // uninstalled, whatever was chosen in the dialog.
    EXPECT_EQ(Apps(), (Strings{"", "", "", c.installed, "", "", "", "/bin/ftp", ""}));
  }
}

TEST_P(Dialogs, ChangeThenCancelLeavesNoTrace) {
  const std::string viewer = Program("viewer.exe");
  TUrlLabel* link = Link();
  // The open-file dialog answers with the program as soon as Change is clicked.
  backend.OpenDialogAnswers = {viewer};
  OnShow([&](vcl::TForm& f) { Button(f, "&Change")->Click(); }, vcl::mrCancel);
  base->MakeOWForm(link);
  EXPECT_TRUE(requests.empty());
  // All entries are empty: the picked program was never installed.
  EXPECT_EQ(Apps(), Strings(LinkTypeCount));
  // The next dialog does not list the program picked before.
  EXPECT_EQ(ListOf(link), (Strings{"Associated application (Registry)"}));
}

TEST_P(Dialogs, ChangeThenOkLaunchesThePickedProgramOnce) {
  const std::string viewer = Program("viewer.exe");
  TUrlLabel* link = Link(ltFile, "/srv/docs/index.html");
  backend.OpenDialogAnswers = {viewer};
  OnShow([&](vcl::TForm& f) { Button(f, "&Change")->Click(); }, vcl::mrOk);
  base->MakeOWForm(link);
  EXPECT_EQ(requests, (std::vector<ShellRequest>{{viewer, "file:///srv/docs/index.html"}}));
  // The program was used for that one launch and not kept as the kind's application.
  EXPECT_EQ(base->GetApp(ltFile), "");
}

TEST_P(Dialogs, ChangeRefusesAFileThatCannotBeRunSayingWhy) {
  const std::string notes = (dir / "notes.txt").string();
  std::ofstream(notes) << "text\n";
  const std::string viewer = Program("viewer");
  TUrlLabel* link = Link();
  // "All files" lets anything be picked; a folder the dialog itself refuses.
  const struct {
    std::string picked;
    std::string said;  // empty: nothing
  } cases[] = {
      {notes, notes + " cannot be run: it is not executable (Permission denied)."},
      {dir.string(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picked);
    backend.OpenDialogAnswers = {c.picked};
    // Messages from the previous case are cleared, so each case counts only its own.
    backend.MessageBoxes.clear();
    Strings items;
    OnShow([&](vcl::TForm& f) {
      Button(f, "&Change")->Click();
      items = Combo(f)->Items()->Items();
    });
    base->MakeOWForm(link);
    // Whether refused with a message or by the dialog itself, nothing is added to the list.
    EXPECT_EQ(items, Strings{"Associated application (Registry)"});
    if (c.said.empty()) {
      EXPECT_TRUE(backend.MessageBoxes.empty());
      continue;
    }
    ASSERT_EQ(backend.MessageBoxes.size(), 1u);
    EXPECT_EQ(backend.MessageBoxes[0].Text, c.said);
    EXPECT_EQ(backend.MessageBoxes[0].Caption, "Open Hypertext Transport Protocol (HTTP) with...");
  }
  // After the refusals, a program that can be run is taken and launched with the link's URL on OK.
  backend.OpenDialogAnswers = {viewer};
  OnShow([&](vcl::TForm& f) { Button(f, "&Change")->Click(); }, vcl::mrOk);
  base->MakeOWForm(link);
  EXPECT_EQ(requests, (std::vector<ShellRequest>{{viewer, "http://www.example.org"}}));
}

TEST_P(Dialogs, TypedTextLaunchesTheProgramItNamesOrSaysWhyNotAndTheDialogStays) {
  const std::string onPath = Program("my-viewer");
  const std::string notes = (dir / "notes.txt").string();
  std::ofstream(notes) << "text\n";
  // The test folder comes first on PATH, so the bare name "my-viewer" resolves to the program made
  // above.
  testing_support::ScopedEnv path("PATH", dir.string() + ":/usr/bin:/bin");
  base->SetApp(ltFtp, "/opt/ftp/client");
  const std::string assoc = "Associated application (Registry)";
  const struct {
    const char* name;
    std::string typed;
    std::optional<std::string> launched;  // the program started; nullopt: nothing
    std::string said;                     // the message shown; empty: none
  } cases[] = {
      {"a bare name found on PATH", "my-viewer", onPath, ""},
      {"a path, with blanks around it", "  " + onPath + " ", onPath, ""},
      {"a listed entry, typed in other letters", "/OPT/FTP/CLIENT", "/opt/ftp/client", ""},
      {"the association, typed", assoc, "", ""},
      {"a name no folder on PATH holds", "no-such-viewer", std::nullopt,
       "No program named no-such-viewer was found: no folder on PATH holds one."},
      {"a path that does not exist", dir.string() + "/gone", std::nullopt,
       "There is no program " + dir.string() + "/gone."},
      {"a file that cannot be run", notes, std::nullopt,
       notes + " cannot be run: it is not executable (Permission denied)."},
      {"nothing", "  ", std::nullopt,
       "Choose an application from the list, or type a program's name."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    requests.clear();
    backend.MessageBoxes.clear();
    TUrlLabel* link = Link();
    int afterOk = vcl::mrNone;
    // Types the text and clicks OK; a ModalResult still at mrNone afterwards means the name was
    // refused and the dialog stayed open.
    backend.ModalScript.push_back([&](vcl::TForm& f) {
      Combo(f)->UserTyped(c.typed);
      Button(f, "OK")->Click();
      afterOk = f.ModalResult();
      // A refused name keeps the dialog open; the user then gives up.
      return afterOk == vcl::mrOk ? int(vcl::mrOk) : int(vcl::mrCancel);
    });
    base->MakeOWForm(link);
    if (c.launched) {
      EXPECT_EQ(afterOk, vcl::mrOk);
      // An empty `launched` stands for the association: the URL itself is launched with no
      // parameters; otherwise the program gets the URL as its parameter.
      const std::optional<std::string> params =
          c.launched->empty() ? std::nullopt : std::optional<std::string>("http://www.example.org");
      const std::string file = c.launched->empty() ? "http://www.example.org" : *c.launched;
      EXPECT_EQ(requests, (std::vector<ShellRequest>{{file, params}}));
    } else {
      // A refused name leaves the dialog open with no result and launches nothing.
      EXPECT_EQ(afterOk, vcl::mrNone);
      EXPECT_TRUE(requests.empty());
    }
    if (c.said.empty()) {
      EXPECT_TRUE(backend.MessageBoxes.empty());
    } else {
      ASSERT_EQ(backend.MessageBoxes.size(), 1u);
      EXPECT_EQ(backend.MessageBoxes[0].Text, c.said);
    }
    // A typed program is never installed for HTTP, even after a launch.
    EXPECT_EQ(base->GetApp(ltHttp), "");  // held for that one launch only
  }
}

TEST_P(Dialogs, CancellingOrRaisingEventsStillRestoreTheApplicationAndFreeTheForm) {
  base->SetApp(ltHttp, "/bin/previous");
  const struct {
    const char* name;
    bool raise;
  } cases[] = {{"before-event cancels", false}, {"handler raises", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    requests.clear();
    TUrlLabel* link = Link();
    std::string appDuringEvent;
    // The handler records the HTTP application while the link runs, then either throws or cancels
    // the run by clearing `go`.
    link->setOnBeforeExecuted(TBeforeExecuteEvent([&](vcl::TObject*, bool& go) {
      appDuringEvent = base->GetApp(ltHttp);
      if (c.raise) throw vcl::Exception("handler failed");
      go = false;
    }));
    // The test expects this to read false once the form it points to has been freed.
    vcl::TGuardedPtr<vcl::TForm> dialog;
    OnShow(
        [&](vcl::TForm& f) {
          dialog = &f;
          // Selects the association, so the HTTP application is empty while the link runs.
          Combo(f)->UserSelected(0);
        },
        vcl::mrOk);
    // The handler's exception reaches the caller of MakeOWForm; the checks below hold in both
    // cases.
    if (c.raise)
      EXPECT_THROW(base->MakeOWForm(link), vcl::Exception);
    else
      EXPECT_NO_THROW(base->MakeOWForm(link));
    // The association was in place while the link ran, and is gone again.
    EXPECT_EQ(appDuringEvent, "");
    EXPECT_EQ(base->GetApp(ltHttp), "/bin/previous");
    EXPECT_FALSE(dialog);
    // Neither case starts a program: one cancels before launching and the other throws.
    EXPECT_TRUE(requests.empty());
  }
}

TEST_P(Dialogs, PropertiesDialogFreesItsFormWhenTheModalLoopRaises) {
  TUrlLabel* link = Link();
  vcl::TGuardedPtr<vcl::TForm> dialog;
  // The modal loop fails with an exception of a standard type, not a vcl::Exception.
  backend.ModalScript.push_back([&](vcl::TForm& f) -> int {
    dialog = &f;
    throw std::runtime_error("modal loop failed");
  });
  EXPECT_THROW(base->MakePropForm(link), std::runtime_error);
  // The form is freed even though the modal loop threw.
  EXPECT_FALSE(dialog);
}

}  // namespace
