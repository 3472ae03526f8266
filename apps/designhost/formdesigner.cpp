// The form and its file, the history, the components and the selection.

#include "formdesigner.h"

#include <algorithm>

#include "vcl/limits.h"
#include "vcl/sysutils.h"
#include "vcl/textform.h"

namespace designhost {

using vcl::TPersistent;

// Starts with a blank form, so there is a form from construction on.
TFormDesigner::TFormDesigner(vcl::TDesignEnvironment& environment) : FEnvironment(environment) {
  NewForm();
}

TFormDesigner::~TFormDesigner() {
  // The gesture goes first because its change scope calls back into EndChange, which still needs
  // the form. The rows go next, and the form last.
  FGesture = {};
  // Editors refer to the form's components.
  FRows.clear();
  FSelection.clear();
  FForm.reset();
}

// ---- the form and its file ----

void TFormDesigner::InstallForm(std::unique_ptr<vcl::TForm> form, std::string fileName) {
  // Any gesture on the old form is undone before that form is replaced.
  CancelGesture();
  FRows.clear();
  FSelection.clear();
  // The designer is attached before the form is owned, and the old form is destroyed by this move.
  form->setDesigner(this);
  FForm = std::move(form);
  FFileName = std::move(fileName);
  FPaletteClass = nullptr;
  // A new form starts with an empty history and no recorded states, so its first change takes its
  // before-state with no previous one.
  FHistory.Clear();
  FChangeDepth = 0;
  FChangeBefore.reset();
  FLastState.reset();
  FRowBounds.clear();
  FAnnounced = nullptr;
  FSelection = {FForm.get()};
  // Listeners hear of the new form first, then the selection, then the file and history state.
  if (OnFormChanged) OnFormChanged();
  SelectionChanged();
  StateChanged();
}

void TFormDesigner::NewForm() {
  auto form = std::make_unique<vcl::TForm>(nullptr);
  // Designing before anything is placed: everything the form will own
  // inherits the state.
  form->SetDesigning(true);
  form->setName("Form1");
  form->setCaption("Form1");
  // The client area of a new form is 400 by 264.
  form->setClientWidth(400);
  form->setClientHeight(264);
  InstallForm(std::move(form), {});
}

namespace {

// A new form, every component of it designed, filled by `read`.
template <class Read>
std::unique_ptr<vcl::TForm> ReadDesignedForm(const std::string& shownAs, Read read) {
  auto form = std::make_unique<vcl::TForm>(nullptr);
  // Design mode is set before reading, so every component read in is created already designing.
  form->SetDesigning(true);
  try {
    // Only form-file errors get a file:line:column prefix, for example "main.dfm:12:5: …". Other
    // exceptions pass through unchanged. On any failure InstallForm is never reached and the open
    // form stays.
    read(*form);
  } catch (const vcl::EFormError& e) {
    // Where in which file: what an editor jumps to.
    throw vcl::Exception(shownAs + ":" + std::to_string(e.Line()) + ":" +
                         std::to_string(e.Column()) + ": " + e.What());
  }
  return form;
}

}  // namespace

void TFormDesigner::OpenForm(const std::string& fileName) {
  InstallForm(
      ReadDesignedForm(fileName, [&](vcl::TForm& form) { vcl::ReadRootFromFile(form, fileName); }),
      fileName);
}

void TFormDesigner::OpenFormText(std::string_view text, const std::string& shownAs) {
  InstallForm(
      ReadDesignedForm(shownAs, [&](vcl::TForm& form) { vcl::ReadRootFromText(form, text); }), {});
}

void TFormDesigner::SaveForm(const std::string& fileName) {
  // An empty name saves to the form's own file.
  const std::string target = fileName.empty() ? FFileName : fileName;
  if (target.empty()) throw vcl::Exception("The form has no file name yet: give one to save it");
  // If writing throws, FFileName and the clean mark stay as they were.
  vcl::WriteFileAtomically(target, vcl::WriteComponentToText(*FForm));
  FFileName = target;
  // Clean marks the current history position as matching the file.
  FHistory.SetClean();
  StateChanged();
}

std::string TFormDesigner::DisplayName() const {
  if (FFileName.empty()) return "Untitled";
  // Only '/' is treated as a separator: "forms/main.dfm" shows as "main.dfm".
  const auto slash = FFileName.find_last_of('/');
  return slash == std::string::npos ? FFileName : FFileName.substr(slash + 1);
}

void TFormDesigner::StateChanged() {
  if (OnStateChanged) OnStateChanged();
}

// ---- history ----

TFormDesigner::TChangeScope::TChangeScope(TFormDesigner& designer, std::string label)
    : FDesigner(designer) {
  // A nested scope only deepens the count, so the outermost scope gives the label. Cut opens
  // "Cut", and the "Delete" scope inside it is folded into it.
  FDesigner.BeginChange(std::move(label));
}

TFormDesigner::TChangeScope::~TChangeScope() {
  try {
    FDesigner.EndChange();
  } catch (...) {
    // Only memory can run out here; the change is then not undoable, but
    // the form keeps it.
  }
}

// A state is kept as the form's text, which the writer refuses for a form
// past what a form file may hold (more text or components than a reader
// takes). Such a form stays open and editable: its changes are made without
// a state to return to, and the save says which limit it passes.
std::optional<TFormState> TFormDesigner::TakeState(const TFormState* previous) const {
  try {
    return TFormState::Take(*FForm, previous);
  } catch (const vcl::EOutOfMemory&) {
    // Out-of-memory is rethrown before the general handler below can turn it into "no state".
    throw;
  } catch (const vcl::Exception&) {
    return std::nullopt;
  }
}

void TFormDesigner::BeginChange(std::string label) {
  // Only the outermost call records the label, the state and the selection.
  if (FChangeDepth++ > 0) return;
  FChangeLabel = std::move(label);
  // The previous state is FLastState, the state after the last recorded change.
  FChangeBefore = TakeState(FLastState ? &*FLastState : nullptr);
  // These are names, not pointers, because undo rebuilds the components.
  FSelectedBefore = SelectedNames();
}

void TFormDesigner::EndChange() {
  // An unmatched EndChange does nothing, and an inner one only decrements the depth.
  if (FChangeDepth == 0 || --FChangeDepth > 0) return;
  std::optional<TFormState> before = std::move(FChangeBefore);
  FChangeBefore.reset();
  std::optional<TFormState> after;
  if (before) after = TakeState(&*before);
  if (!before || !after) {
    // Nothing can undo this change, so nothing before it either; the form
    // differs from its file until it is saved.
    FHistory.Forget();
    FLastState = std::move(after);
    RefreshValues();
    StateChanged();
    return;
  }
  FLastState = after;
  // A change that left the form as it was, such as a drag back to its start or a cancelled
  // gesture, is not recorded.
  if (*after == *before) return;
  FHistory.Push({std::move(FChangeLabel), std::move(*before), std::move(*after),
                 std::move(FSelectedBefore), SelectedNames()});
  RefreshValues();
  StateChanged();
}

std::string TFormDesigner::UndoLabel() const {
  return CanUndo() ? FHistory.UndoChange().Label : std::string();
}

std::string TFormDesigner::RedoLabel() const {
  return CanRedo() ? FHistory.RedoChange().Label : std::string();
}

void TFormDesigner::Undo() {
  if (!CanUndo() || FChangeDepth > 0) return;
  CancelGesture();
  // This is a reference into the history, read in full before StepBack moves the position.
  const TDesignChange& change = FHistory.UndoChange();
  // Components are made again: the rows' editors must not outlive them.
  FRows.clear();
  // Selection and rows are cleared before Restore rebuilds the components, so nothing points at
  // destroyed ones.
  FSelection = {FForm.get()};
  try {
    change.Before.Restore(*FForm);
  } catch (...) {
    SelectionChanged();
    throw;
  }
  // The history only steps after a successful restore.
  FHistory.StepBack();
  FLastState = change.Before;
  // The selection is found again by name, since the components are new objects.
  SelectNames(change.SelectedBefore);
  FForm->Invalidate();
  StateChanged();
}

void TFormDesigner::Redo() {
  if (!CanRedo() || FChangeDepth > 0) return;
  CancelGesture();
  const TDesignChange& change = FHistory.RedoChange();
  FRows.clear();
  FSelection = {FForm.get()};
  try {
    change.After.Restore(*FForm);
  } catch (...) {
    SelectionChanged();
    throw;
  }
  FHistory.StepForward();
  FLastState = change.After;
  SelectNames(change.SelectedAfter);
  FForm->Invalidate();
  StateChanged();
}

std::vector<std::string> TFormDesigner::SelectedNames() const {
  std::vector<std::string> names;
  for (TPersistent* p : FSelection) {
    auto* c = dynamic_cast<vcl::TComponent*>(p);
    // The form and non-components become empty strings, which SelectNames maps back to the form.
    names.push_back(c == nullptr || c == FForm.get() ? std::string() : c->Name());
  }
  return names;
}

void TFormDesigner::SelectNames(const std::vector<std::string>& names) {
  std::vector<TPersistent*> selection;
  for (const std::string& name : names) {
    // Names that no longer exist are dropped, and a name given twice is selected once.
    TPersistent* p = name.empty() ? FForm.get() : FForm->FindComponent(name);
    if (p != nullptr && std::find(selection.begin(), selection.end(), p) == selection.end())
      selection.push_back(p);
  }
  // The form never stays in a selection with other items. If nothing is left, the form alone is
  // selected.
  if (selection.size() > 1) std::erase(selection, static_cast<TPersistent*>(FForm.get()));
  if (selection.empty()) selection = {FForm.get()};
  FSelection = std::move(selection);
  SelectionChanged();
}

// ---- the palette ----

void TFormDesigner::setPaletteClass(const vcl::TClassInfo* cls) {
  // Setting the same class again sends no notice.
  if (FPaletteClass == cls) return;
  FPaletteClass = cls;
  if (OnPaletteChanged) OnPaletteChanged();
}

// ---- components ----

std::string TFormDesigner::UniqueName(const vcl::TClassInfo& cls) const {
  std::string base = cls.Name();
  // A leading T is dropped, so TButton gives Button1, Button2 and so on. The form's own name is
  // also avoided. A class named just "T" keeps its letter.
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
  // The whole placement, including the selection below, is one undo step.
  TChangeScope change(*this, "Place " + cls.Name());
  vcl::TComponent* component = cls.CreateInstance(FForm.get());
  try {
    component->setName(UniqueName(cls));
    if (auto* control = dynamic_cast<vcl::TControl*>(component)) {
      control->setParent(parent);
      // The position is snapped but the size is not. A class with no width or height of its own
      // gets 100 by 20.
      control->SetBounds(Snap(x), Snap(y), control->Width() > 0 ? control->Width() : 100,
                         control->Height() > 0 ? control->Height() : 20);
      if (control->ControlStyle().Contains(vcl::csSetCaption))
        control->setCaption(component->Name());
    }
  } catch (...) {
    // The component is deleted before the scope ends, so a failed placement leaves the form as it
    // was.
    delete component;
    throw;
  }
  // Selecting inside the scope makes the recorded after-selection the new component.
  Select(component);
  return component;
}

vcl::TComponent* TFormDesigner::PlaceComponent(const vcl::TClassInfo& cls) {
  // The parent is the current item if it takes controls, else that item's parent, else the form.
  auto* parent = dynamic_cast<vcl::TWinControl*>(Current());
  if (parent == nullptr || !parent->ControlStyle().Contains(vcl::csAcceptsControls)) {
    auto* control = dynamic_cast<vcl::TControl*>(Current());
    parent = control != nullptr && control->Parent() != nullptr ? control->Parent() : FForm.get();
  }
  // Down and right by the grid from the corner, past what stands there, as
  // a second paste steps off the first.
  const int step = FGridSize;
  // With a grid of 8 and controls at (8,8) and (16,16), the new one goes to (24,24). The stepping
  // stops before passing the parent's client edge.
  int x = step, y = step;
  auto taken = [&] {
    for (int i = 0; i < parent->ControlCount(); ++i)
      if (parent->Controls(i)->Left() == x && parent->Controls(i)->Top() == y) return true;
    return false;
  };
  while (taken() && x + step < parent->ClientWidth() && y + step < parent->ClientHeight()) {
    x += step;
    y += step;
  }
  InvalidateMarks();
  vcl::TComponent* component = CreateComponent(cls, parent, x, y);
  InvalidateMarks();
  return component;
}

vcl::TComponent* TFormDesigner::ComponentAt(vcl::TControl* control) const {
  // This finds the nearest form-owned ancestor, so a click on an inner part of a composite selects
  // the whole component. Null or the form gives the form.
  for (vcl::TControl* c = control; c != nullptr; c = c->Parent()) {
    if (c == FForm.get()) break;
    if (c->Owner() == FForm.get()) return c;
  }
  return FForm.get();
}

vcl::TRect TFormDesigner::BoundsInForm(const vcl::TControl& control) const {
  if (&control == FForm.get()) return FForm->ClientRect();
  int x = 0, y = 0;
  // Offsets are summed up to the form: a button at (5,5) in a panel at (20,30) gives (25,35).
  for (const vcl::TControl* c = &control; c != nullptr && c != FForm.get(); c = c->Parent()) {
    x += c->Left();
    y += c->Top();
  }
  return {x, y, x + control.Width(), y + control.Height()};
}

std::vector<vcl::TControl*> TFormDesigner::SelectedControls() const {
  std::vector<vcl::TControl*> out;
  for (TPersistent* p : FSelection)
    if (auto* c = dynamic_cast<vcl::TControl*>(p); c != nullptr && c != FForm.get())
      out.push_back(c);
  return out;
}

// ---- selection ----

void TFormDesigner::Select(TPersistent* obj, bool add) {
  // Null means the form. With add set the object is toggled, but the form itself can only be
  // selected alone. Toggling off the last item leaves the form selected.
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

void TFormDesigner::SelectAll() {
  std::vector<TPersistent*> all;
  // Subcomponents are left out. A form with no components keeps the form selected.
  for (int i = 0; i < FForm->ComponentCount(); ++i)
    if (!FForm->Components(i)->IsSubComponent()) all.push_back(FForm->Components(i));
  if (all.empty()) all = {FForm.get()};
  FSelection = std::move(all);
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
    // Only components the form owns can be deleted; the form itself never is.
    if (c != nullptr && c != FForm.get() && c->Owner() == FForm.get()) doomed.push_back(c);
  }
  if (doomed.empty()) return;
  CancelGesture();
  // The label is taken from the selection, before its descendants are added.
  const std::string label = doomed.size() == 1 ? "Delete " + doomed.front()->Name() : "Delete";
  // One pass over the components is enough: inDoomed walks each control's whole parent chain, so
  // it finds any selected ancestor even when a grandchild comes before its container in the list.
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
  // Deepest first, so every control is deleted before its container. The stable sort keeps the
  // form-file order among controls of the same depth.
  std::stable_sort(doomed.begin(), doomed.end(),
                   [&](vcl::TComponent* a, vcl::TComponent* b) { return depth(a) > depth(b); });
  TChangeScope change(*this, label);
  // The rows' editors point at what is about to go.
  FRows.clear();
  FSelection = {FForm.get()};
  // The change scope is still open here, so the deletion becomes one undo step when the function
  // returns.
  for (vcl::TComponent* c : doomed) delete c;
  SelectionChanged();
}

void TFormDesigner::NudgeSelection(int dx, int dy, int dw, int dh) {
  const std::vector<vcl::TControl*> controls = SelectedControls();
  // A nudge with nothing selected, or with all amounts zero, records no change.
  if (controls.empty() || (dx == 0 && dy == 0 && dw == 0 && dh == 0)) return;
  TChangeScope change(*this, dw != 0 || dh != 0 ? "Size" : "Move");
  InvalidateMarks();
  for (vcl::TControl* c : controls)
    c->SetBounds(c->Left() + dx, c->Top() + dy, std::max(1, c->Width() + dw),
                 std::max(1, c->Height() + dh));
  InvalidateMarks();
}

void TFormDesigner::BringToFront() {
  const std::vector<vcl::TControl*> controls = SelectedControls();
  if (controls.empty()) return;
  TChangeScope change(*this, "Bring to Front");
  for (vcl::TControl* c : controls) {
    // Both the z-order among siblings and the component order change. The component order is what
    // form text and Tab follow.
    c->Parent()->SetChildOrder(c, c->Parent()->ControlCount() - 1);
    c->setComponentIndex(FForm->ComponentCount() - 1);
  }
}

void TFormDesigner::SendToBack() {
  const std::vector<vcl::TControl*> controls = SelectedControls();
  if (controls.empty()) return;
  TChangeScope change(*this, "Send to Back");
  // Walking backwards and putting each control at index 0 leaves the first selected one at the
  // very back, so their relative order is kept.
  for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
    (*it)->Parent()->SetChildOrder(*it, 0);
    (*it)->setComponentIndex(0);
  }
}

// ---- the grid ----

int TFormDesigner::Snap(int value) const {
  if (!FSnapToGrid || FGridSize <= 1) return value;
  // To the nearest line, below zero as above it.
  const int down = value >= 0 ? value / FGridSize : -((-value + FGridSize - 1) / FGridSize);
  const int low = down * FGridSize;
  // Halfway rounds up. With a grid of 8: 12 goes to 16, 11 to 8, -5 to -8 and -4 to 0.
  return value - low >= (FGridSize + 1) / 2 ? low + FGridSize : low;
}

}  // namespace designhost
