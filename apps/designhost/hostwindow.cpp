#include "hostwindow.h"

#include <algorithm>

#include "vcl/dialogs.h"
#include "vcl/graphics.h"
#include "vcl/sysutils.h"

namespace designhost {

namespace {

constexpr int kLineHeight = 24;
constexpr int kFirstLine = 30;

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

template <class C>
C* Make(vcl::TComponent* owner, vcl::TWinControl* parent, int x, int y, int w, int h) {
  auto* c = new C(owner);
  c->setParent(parent);
  c->SetBounds(x, y, w, h);
  return c;
}

vcl::TLabel* MakeLabel(vcl::TComponent* owner, vcl::TWinControl* parent, int x, int y,
                       const std::string& text) {
  auto* l = new vcl::TLabel(owner);
  l->setParent(parent);
  l->SetBounds(x, y, 10, 16);
  l->setCaption(text);
  return l;
}

vcl::TButton* MakeButton(vcl::TComponent* owner, vcl::TWinControl* parent, int x, int y, int w,
                         const std::string& caption, std::function<void()> onClick) {
  auto* b = Make<vcl::TButton>(owner, parent, x, y, w, 26);
  b->setCaption(caption);
  b->setOnClick(vcl::TNotifyEvent([fn = std::move(onClick)](vcl::TObject*) { fn(); }));
  return b;
}

}  // namespace

THostWindow::THostWindow(TFormDesigner& designer) : FDesigner(designer) {
  FMain = std::make_unique<vcl::TForm>(nullptr);
  FMain->setName("DesignHost");
  FMain->setCaption("Design host");
  FMain->SetBounds(0, 0, 900, 700);

  BuildPalette();
  auto* inspector = Make<vcl::TPanel>(FMain.get(), FMain.get(), 0, 84, 400, 616);
  inspector->setCaption("");
  BuildInspector(inspector);
  auto* side = Make<vcl::TPanel>(FMain.get(), FMain.get(), 404, 84, 496, 616);
  side->setCaption("");
  BuildModules(side);

  FDesigner.OnSelectionChanged = [this] {
    FTop = 0;
    for (TLine& line : FLines) line.Pending = false;
    UpdateInspector();
    UpdatePaletteMarks();
  };
  FDesigner.OnValuesChanged = [this] { UpdateInspector(); };
  FDesigner.OnFormChanged = [this] {
    SetStatus(FDesigner.FileName().empty() ? "New form" : "Opened " + FDesigner.FileName());
    if (FMain->HandleAllocated()) ShowDesignedForm();
  };
  UpdateInspector();
}

THostWindow::~THostWindow() {
  FDesigner.OnSelectionChanged = nullptr;
  FDesigner.OnValuesChanged = nullptr;
  FDesigner.OnFormChanged = nullptr;
}

void THostWindow::ShowDesignedForm() {
  vcl::TForm* form = FDesigner.Form();
  // Beside the host's window rather than under it; the form keeps its own place.
  form->setShownAt(vcl::TPoint{FMain->Left() + FMain->Width() + 16, FMain->Top()});
  form->Show();
}

// ---- palette ----

void THostWindow::BuildPalette() {
  MakeButton(FMain.get(), FMain.get(), 6, 36, 64, "Select", [this] {
    FDesigner.setPaletteClass(nullptr);
    UpdatePaletteMarks();
  });
  FPalette = Make<vcl::TPageControl>(FMain.get(), FMain.get(), 76, 4, 820, 76);
  for (const vcl::TPalettePage& page : FDesigner.Environment().Pages()) {
    auto* sheet = new vcl::TTabSheet(FMain.get());
    sheet->setPageControl(FPalette);
    sheet->setCaption(page.Name);
    int x = 6;
    for (const vcl::TClassInfo* cls : page.Classes) {
      auto* entry = Make<vcl::TPanel>(FMain.get(), sheet, x, 6, 34, 34);
      entry->setCaption("");
      auto* image = Make<vcl::TImage>(FMain.get(), entry, 5, 5, 24, 24);
      image->setHint(cls->Name());
      image->setShowHint(true);
      if (!FDesigner.Environment().LoadGlyph(*cls, *image->Picture()))
        entry->setCaption(cls->Name().substr(1, 3));
      image->setOnClick(vcl::TNotifyEvent([this, cls](vcl::TObject*) {
        FDesigner.setPaletteClass(FDesigner.PaletteClass() == cls ? nullptr : cls);
        UpdatePaletteMarks();
        if (FDesigner.PaletteClass() != nullptr)
          SetStatus("Click on the form to place a " + cls->Name());
      }));
      FEntries.emplace_back(cls, entry);
      x += 38;
    }
    if (FPalette->ActivePage() == nullptr) FPalette->setActivePage(sheet);
  }
}

vcl::TImage* THostWindow::PaletteEntry(const std::string& className) const {
  for (const auto& [cls, panel] : FEntries)
    if (vcl::SameTextFolded(cls->Name(), className) && panel->ControlCount() > 0)
      return dynamic_cast<vcl::TImage*>(panel->Controls(0));
  return nullptr;
}

void THostWindow::UpdatePaletteMarks() {
  for (const auto& [cls, panel] : FEntries)
    panel->setBevelOuter(cls == FDesigner.PaletteClass() ? vcl::bvLowered : vcl::bvRaised);
}

// ---- modules and the form file ----

void THostWindow::BuildModules(vcl::TPanel* panel) {
  MakeLabel(FMain.get(), panel, 8, 6, "Installed modules:");
  int y = 28;
  for (const vcl::TInstalledModule& m : FDesigner.Environment().Modules()) {
    std::string head = BaseName(m.FileName);
    head += m.Version ? "   version " + vcl::VersionToString(m.Version->FileVersion)
                      : std::string("   (no version information)");
    FModuleLabels.push_back(MakeLabel(FMain.get(), panel, 8, y, head));
    FModuleLabels.push_back(MakeLabel(FMain.get(), panel, 20, y + 18,
                                      m.Description.empty() ? "(no description)" : m.Description));
    y += 44;
  }
  MakeLabel(FMain.get(), panel, 8, 300,
            "Pick a glyph on the palette, then click on the form to place it.");
  MakeLabel(FMain.get(), panel, 8, 318, "Click selects, Ctrl+click adds, Delete removes.");
  MakeButton(FMain.get(), panel, 8, 350, 80, "New", [this] { NewClicked(); });
  MakeButton(FMain.get(), panel, 96, 350, 80, "Open...", [this] { OpenClicked(); });
  FSave = MakeButton(FMain.get(), panel, 184, 350, 80, "Save", [this] { SaveClicked(); });
  FStatus = MakeLabel(FMain.get(), panel, 8, 390, "");
}

void THostWindow::SetStatus(const std::string& text) {
  if (FStatus != nullptr) FStatus->setCaption(text);
}

void THostWindow::ShowError(const std::string& text) {
  vcl::MessageBox(vcl::Application->Handle(), text, "Design host", vcl::MB_OK | vcl::MB_ICONERROR);
}

void THostWindow::NewClicked() {
  FDesigner.NewForm();
}

void THostWindow::OpenClicked() {
  vcl::TOpenDialog dialog(nullptr);
  dialog.setTitle("Open a form file");
  dialog.setFilter("Form files (*.dfm)|*.dfm|All files (*)|*");
  dialog.setOptions({vcl::ofPathMustExist, vcl::ofFileMustExist});
  if (!dialog.Execute()) return;
  try {
    FDesigner.OpenForm(dialog.FileName());
  } catch (const std::exception& e) {
    ShowError("Cannot open " + dialog.FileName() + ":\n" + e.what());
  }
}

void THostWindow::SaveClicked() {
  if (!ApplyPending()) return;
  std::string target = FDesigner.FileName();
  if (target.empty()) {
    vcl::TOpenDialog dialog(nullptr);
    dialog.setTitle("Save the form as");
    dialog.setFilter("Form files (*.dfm)|*.dfm");
    dialog.setDefaultExt("dfm");
    dialog.setOptions({vcl::ofPathMustExist});
    if (!dialog.Execute()) return;
    target = dialog.FileName();
  }
  try {
    FDesigner.SaveForm(target);
    SetStatus("Saved " + target);
  } catch (const std::exception& e) {
    ShowError(e.what());
  }
}

// ---- inspector ----

void THostWindow::BuildInspector(vcl::TPanel* panel) {
  FHeading = MakeLabel(FMain.get(), panel, 8, 6, "");
  for (int i = 0; i < VisibleRows; ++i) {
    const int y = kFirstLine + i * kLineHeight;
    TLine line;
    line.Label = MakeLabel(FMain.get(), panel, 8, y + 4, "");
    line.Label->setAutoSize(false);
    line.Label->setWidth(150);
    line.Edit = Make<vcl::TComboBox>(FMain.get(), panel, 160, y, 190, 22);
    line.Edit->setOnChange(vcl::TNotifyEvent([this, i](vcl::TObject*) { LineChanged(i); }));
    line.Button = Make<vcl::TButton>(FMain.get(), panel, 354, y, 30, 22);
    line.Button->setCaption("...");
    line.Button->setOnClick(vcl::TNotifyEvent([this, i](vcl::TObject*) {
      const int row = FTop + i;
      try {
        FDesigner.EditRow(row);
      } catch (const std::exception& e) {
        ShowError(e.what());
      }
    }));
    FLines.push_back(line);
  }
  const int y = kFirstLine + VisibleRows * kLineHeight + 8;
  MakeButton(FMain.get(), panel, 8, y, 60, "Prev", [this] {
    if (!ApplyPending()) return;
    FTop = std::max(0, FTop - VisibleRows);
    UpdateInspector();
  });
  MakeButton(FMain.get(), panel, 72, y, 60, "Next", [this] {
    if (!ApplyPending()) return;
    if (FTop + VisibleRows < static_cast<int>(FDesigner.Rows().size())) FTop += VisibleRows;
    UpdateInspector();
  });
  FRange = MakeLabel(FMain.get(), panel, 140, y + 5, "");
  FApply = MakeButton(FMain.get(), panel, 294, y, 90, "Apply", [this] { ApplyPending(); });
  FApply->setDefault(true);
}

int THostWindow::ShowRow(int row) {
  if (row < 0 || row >= static_cast<int>(FDesigner.Rows().size())) return -1;
  if (row < FTop || row >= FTop + VisibleRows) {
    for (TLine& line : FLines) line.Pending = false;
    FTop = row / VisibleRows * VisibleRows;
    UpdateInspector();
  }
  return row - FTop;
}

void THostWindow::UpdateInspector() {
  FUpdating = true;
  const auto& rows = FDesigner.Rows();
  const auto& sel = FDesigner.Selection();
  if (sel.size() == 1) {
    auto* c = dynamic_cast<vcl::TComponent*>(sel.front());
    FHeading->setCaption("Properties of " + (c != nullptr ? c->Name() + ": " : std::string()) +
                         sel.front()->ClassName());
  } else {
    FHeading->setCaption("Properties of " + std::to_string(sel.size()) + " selected components");
  }
  for (int i = 0; i < VisibleRows; ++i) {
    TLine& line = FLines[static_cast<std::size_t>(i)];
    const int r = FTop + i;
    const bool shown = r < static_cast<int>(rows.size());
    line.Label->setVisible(shown);
    line.Edit->setVisible(shown);
    line.Button->setVisible(shown && rows[static_cast<std::size_t>(r)].HasButton());
    if (!shown) continue;
    const TInspectorRow& row = rows[static_cast<std::size_t>(r)];
    line.Label->setCaption(std::string(static_cast<std::size_t>(row.Level) * 3, ' ') + row.Name);
    // Text typed but not yet applied stays as typed.
    if (line.Pending) continue;
    // A read-only row offers its value and nothing to type into.
    const std::vector<std::string>& values =
        row.ReadOnly() ? std::vector<std::string>{row.Value} : row.Values;
    if (line.Edit->Items()->Items() != values) {
      vcl::TStringList list;
      for (const auto& v : values) list.Add(v);
      line.Edit->setItems(&list);
    }
    line.Edit->setStyle(row.ReadOnly() ? vcl::csDropDownList : vcl::csDropDown);
    line.Edit->setText(row.Value);
    if (row.ReadOnly() && line.Edit->Items()->Count() > 0) line.Edit->setItemIndex(0);
  }
  const int total = static_cast<int>(rows.size());
  FRange->setCaption(total == 0 ? std::string("no properties")
                                : std::to_string(FTop + 1) + "-" +
                                      std::to_string(std::min(total, FTop + VisibleRows)) + " of " +
                                      std::to_string(total));
  FUpdating = false;
}

void THostWindow::LineChanged(int line) {
  if (FUpdating) return;
  const int r = FTop + line;
  const auto& rows = FDesigner.Rows();
  if (r >= static_cast<int>(rows.size()) || rows[static_cast<std::size_t>(r)].ReadOnly()) return;
  TLine& l = FLines[static_cast<std::size_t>(line)];
  // A pick from the list takes effect at once, and so does every change of a
  // row whose editor asks for it; other typed text waits for Apply (or Enter).
  const TInspectorRow& row = rows[static_cast<std::size_t>(r)];
  if ((l.Edit->ItemIndex() >= 0 && !row.Values.empty()) ||
      row.Attributes.Contains(vcl::paAutoUpdate)) {
    Commit(line);
  } else {
    l.Pending = true;
  }
}

bool THostWindow::Commit(int line) {
  TLine& l = FLines[static_cast<std::size_t>(line)];
  l.Pending = false;
  const int r = FTop + line;
  try {
    FDesigner.SetRowValue(r, l.Edit->Text());
    SetStatus("");
    return true;
  } catch (const std::exception& e) {
    ShowError(e.what());
    UpdateInspector();  // the old value again
    return false;
  }
}

bool THostWindow::ApplyPending() {
  for (int i = 0; i < VisibleRows; ++i)
    if (FLines[static_cast<std::size_t>(i)].Pending && !Commit(i)) return false;
  return true;
}

}  // namespace designhost
