#include "formdesigner.h"

#include <algorithm>

#include "vcl/graphics.h"
#include "vcl/sysutils.h"
#include "vcl/textform.h"
#include "vcl/typinfo.h"

namespace designhost {

using vcl::TPersistent;

bool TInspectorRow::IsEvent() const {
  return Editor != nullptr && Editor->PropCount() > 0 &&
         Editor->GetPropInfo().Kind == vcl::TTypeKind::tkEvent;
}

TFormDesigner::TFormDesigner(vcl::TDesignEnvironment& environment) : FEnvironment(environment) {
  FEnvironment.OnModified = [this] { Changed(); };
  NewForm();
}

TFormDesigner::~TFormDesigner() {
  FEnvironment.OnModified = nullptr;
  // Editors refer to the form's components.
  FRows.clear();
  FSelection.clear();
  FForm.reset();
}

// ---- the form ----

void TFormDesigner::InstallForm(std::unique_ptr<vcl::TForm> form, std::string fileName) {
  FRows.clear();
  FSelection.clear();
  form->setDesigner(this);
  FForm = std::move(form);
  FFileName = std::move(fileName);
  FModified = false;
  FPaletteClass = nullptr;
  FSelection = {FForm.get()};
  if (OnFormChanged) OnFormChanged();
  SelectionChanged();
}

void TFormDesigner::NewForm() {
  auto form = std::make_unique<vcl::TForm>(nullptr);
  // Designing before anything is placed: everything the form will own
  // inherits the state.
  form->SetDesigning(true);
  form->setName("Form1");
  form->setCaption("Form1");
  form->setClientWidth(400);
  form->setClientHeight(260);
  InstallForm(std::move(form), {});
}

void TFormDesigner::OpenForm(const std::string& fileName) {
  auto form = std::make_unique<vcl::TForm>(nullptr);
  form->SetDesigning(true);
  vcl::ReadRootFromFile(*form, fileName);
  InstallForm(std::move(form), fileName);
}

void TFormDesigner::SaveForm(const std::string& fileName) {
  const std::string target = fileName.empty() ? FFileName : fileName;
  if (target.empty()) throw vcl::Exception("The form has no file name yet: give one to save it");
  vcl::WriteFileAtomically(target, vcl::WriteComponentToText(*FForm));
  FFileName = target;
  FModified = false;
}

// ---- components ----

std::string TFormDesigner::UniqueName(const vcl::TClassInfo& cls) const {
  std::string base = cls.Name();
  if (base.size() > 1 && (base[0] == 'T' || base[0] == 't')) base.erase(0, 1);
  for (int n = 1;; ++n) {
    const std::string name = base + std::to_string(n);
    if (FForm->FindComponent(name) == nullptr && !vcl::SameTextFolded(FForm->Name(), name))
      return name;
  }
}

vcl::TComponent* TFormDesigner::CreateComponent(const vcl::TClassInfo& cls,
                                                vcl::TWinControl* parent, int x, int y) {
  if (cls.Factory() == nullptr) throw vcl::Exception(cls.Name() + " cannot be constructed");
  if (parent == nullptr) parent = FForm.get();
  vcl::TComponent* component = cls.CreateInstance(FForm.get());
  try {
    component->setName(UniqueName(cls));
    if (auto* control = dynamic_cast<vcl::TControl*>(component)) {
      control->setParent(parent);
      control->SetBounds(x, y, control->Width() > 0 ? control->Width() : 100,
                         control->Height() > 0 ? control->Height() : 20);
      if (control->ControlStyle().Contains(vcl::csSetCaption))
        control->setCaption(component->Name());
    }
  } catch (...) {
    delete component;
    throw;
  }
  Changed();
  Select(component);
  return component;
}

vcl::TComponent* TFormDesigner::ComponentAt(vcl::TControl* control) const {
  for (vcl::TControl* c = control; c != nullptr; c = c->Parent()) {
    if (c == FForm.get()) break;
    if (c->Owner() == FForm.get()) return c;
  }
  return FForm.get();
}

// ---- selection ----

void TFormDesigner::Select(TPersistent* obj, bool add) {
  if (obj == nullptr) obj = FForm.get();
  if (!add || obj == FForm.get()) {
    FSelection = {obj};
  } else {
    std::erase(FSelection, static_cast<TPersistent*>(FForm.get()));
    auto it = std::find(FSelection.begin(), FSelection.end(), obj);
    if (it != FSelection.end())
      FSelection.erase(it);
    else
      FSelection.push_back(obj);
    if (FSelection.empty()) FSelection = {FForm.get()};
  }
  SelectionChanged();
}

void TFormDesigner::ClearSelection() {
  Select(FForm.get());
}

void TFormDesigner::DeleteSelection() {
  // Components of the form only; a container takes the controls on it along,
  // as they would otherwise stay behind without a parent.
  auto inDoomed = [](const std::vector<vcl::TComponent*>& doomed, vcl::TControl* c) {
    for (vcl::TControl* p = c; p != nullptr; p = p->Parent())
      if (std::find(doomed.begin(), doomed.end(), p) != doomed.end()) return true;
    return false;
  };
  std::vector<vcl::TComponent*> doomed;
  for (TPersistent* p : FSelection) {
    auto* c = dynamic_cast<vcl::TComponent*>(p);
    if (c != nullptr && c != FForm.get() && c->Owner() == FForm.get()) doomed.push_back(c);
  }
  if (doomed.empty()) return;
  for (int i = 0; i < FForm->ComponentCount(); ++i) {
    auto* c = dynamic_cast<vcl::TControl*>(FForm->Components(i));
    if (c != nullptr && std::find(doomed.begin(), doomed.end(), c) == doomed.end() &&
        inDoomed(doomed, c->Parent()))
      doomed.push_back(c);
  }
  auto depth = [](vcl::TComponent* c) {
    int d = 0;
    if (auto* control = dynamic_cast<vcl::TControl*>(c))
      for (vcl::TControl* p = control->Parent(); p != nullptr; p = p->Parent()) ++d;
    return d;
  };
  std::stable_sort(doomed.begin(), doomed.end(),
                   [&](vcl::TComponent* a, vcl::TComponent* b) { return depth(a) > depth(b); });
  // The rows' editors point at what is about to go.
  FRows.clear();
  FSelection = {FForm.get()};
  for (vcl::TComponent* c : doomed) delete c;
  Changed();
  SelectionChanged();
}

// ---- inspector ----

void TFormDesigner::SelectionChanged() {
  BuildRows();
  if (FForm) FForm->Invalidate();
  if (OnSelectionChanged) OnSelectionChanged();
}

void TFormDesigner::BuildRows() {
  FRows.clear();
  for (auto& editor : FEnvironment.GetPropertyEditors(FSelection)) AddRow(std::move(editor), 0, {});
}

void TFormDesigner::AddRow(std::unique_ptr<vcl::TPropertyEditor> editor, int level,
                           const std::string& prefix) {
  TInspectorRow row;
  row.Editor = std::move(editor);
  row.Level = level;
  ReadRow(row);
  row.Path = prefix.empty() ? row.Name : prefix + "." + row.Name;
  const bool nested = row.Attributes.Contains(vcl::paSubProperties);
  vcl::TPropertyEditor* parent = row.Editor.get();
  const std::string path = row.Path;
  FRows.push_back(std::move(row));
  // Two levels show a font's style elements; deeper nesting is not needed.
  if (nested && level < 2)
    parent->GetProperties([&](std::unique_ptr<vcl::TPropertyEditor> sub) {
      AddRow(std::move(sub), level + 1, path);
    });
}

void TFormDesigner::ReadRow(TInspectorRow& row) {
  vcl::TPropertyEditor& e = *row.Editor;
  row.Name = e.GetName();
  row.Attributes = e.GetAttributes();
  row.Value = e.AllEqual() ? e.GetValue() : std::string();
  row.Values.clear();
  if (row.Attributes.Contains(vcl::paValueList)) {
    e.GetValues([&](const std::string& v) { row.Values.push_back(v); });
    if (row.Attributes.Contains(vcl::paSortList))
      std::stable_sort(row.Values.begin(), row.Values.end(), [](const auto& a, const auto& b) {
        return vcl::FoldCase(a) < vcl::FoldCase(b);
      });
  }
}

int TFormDesigner::FindRow(std::string_view path) const {
  for (std::size_t i = 0; i < FRows.size(); ++i)
    if (vcl::SameTextFolded(FRows[i].Path, path)) return static_cast<int>(i);
  return -1;
}

void TFormDesigner::SetRowValue(int row, const std::string& text) {
  if (row < 0 || row >= static_cast<int>(FRows.size()))
    throw vcl::Exception("No inspector row " + std::to_string(row));
  TInspectorRow& r = FRows[static_cast<std::size_t>(row)];
  if (r.ReadOnly()) throw vcl::Exception(r.Path + " cannot be typed over");
  try {
    r.Editor->SetValue(text);
  } catch (...) {
    // A setter that refused half way may have changed something: show the truth.
    RefreshValues();
    throw;
  }
  RefreshValues();
}

void TFormDesigner::EditRow(int row) {
  if (row < 0 || row >= static_cast<int>(FRows.size()))
    throw vcl::Exception("No inspector row " + std::to_string(row));
  FRows[static_cast<std::size_t>(row)].Editor->Edit();
  RefreshValues();
}

void TFormDesigner::RefreshValues() {
  for (TInspectorRow& row : FRows) ReadRow(row);
  if (FForm) FForm->Invalidate();
  if (OnValuesChanged) OnValuesChanged();
}

void TFormDesigner::Changed() {
  FModified = true;
}

// ---- input ----

bool TFormDesigner::DesignMouseDown(vcl::TControl* target, vcl::TMouseButton button,
                                    vcl::TShiftState shift, vcl::TPoint local) {
  if (target == nullptr) return false;
  if (button != vcl::mbLeft) return true;  // nothing at design time opens a menu
  if (FPaletteClass != nullptr) {
    // Place inside a container that takes controls, else beside the control hit.
    vcl::TWinControl* parent = dynamic_cast<vcl::TWinControl*>(target);
    vcl::TPoint at = local;
    if (parent == nullptr ||
        (parent != FForm.get() && !parent->ControlStyle().Contains(vcl::csAcceptsControls))) {
      parent = target->Parent() != nullptr ? target->Parent() : FForm.get();
      at = {local.X + target->Left(), local.Y + target->Top()};
    }
    const vcl::TClassInfo* cls = FPaletteClass;
    // One placement per choice, as the palette springs back to the arrow.
    if (!shift.Contains(vcl::ssShift)) FPaletteClass = nullptr;
    CreateComponent(*cls, parent, at.X, at.Y);
    return true;
  }
  vcl::TComponent* hit = ComponentAt(target);
  Select(hit, shift.Contains(vcl::ssCtrl));
  return true;
}

bool TFormDesigner::DesignKeyDown(vcl::TKeyCode key, vcl::TShiftState) {
  if (key != vcl::VK_DELETE) return false;
  DeleteSelection();
  return true;
}

void TFormDesigner::PaintDesignOverlay(vcl::TCanvas& canvas) {
  canvas.Brush()->setStyle(vcl::bsSolid);
  for (TPersistent* p : FSelection) {
    auto* control = dynamic_cast<vcl::TControl*>(p);
    if (control == nullptr || control == FForm.get()) continue;
    int x = 0, y = 0;
    for (vcl::TControl* c = control; c != nullptr && c != FForm.get(); c = c->Parent()) {
      x += c->Left();
      y += c->Top();
    }
    const int w = control->Width(), h = control->Height();
    // A thin frame and a grab handle at each corner.
    canvas.Brush()->setColor(vcl::clGray);
    canvas.FillRect({x - 1, y - 1, x + w + 1, y});
    canvas.FillRect({x - 1, y + h, x + w + 1, y + h + 1});
    canvas.FillRect({x - 1, y, x, y + h});
    canvas.FillRect({x + w, y, x + w + 1, y + h});
    canvas.Brush()->setColor(FSelection.size() > 1 ? vcl::clGray : vcl::clBlack);
    for (const auto& [hx, hy] : {std::pair{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}})
      canvas.FillRect({hx - 3, hy - 3, hx + 3, hy + 3});
  }
}

}  // namespace designhost
