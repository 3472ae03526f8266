// The inspector's rows: every published property of the selection, sorted
// by name, nested properties under their parent; edits as undoable changes.

#include <algorithm>

#include "formdesigner.h"
#include "vcl/graphics.h"
#include "vcl/sysutils.h"
#include "vcl/typinfo.h"

namespace designhost {

namespace {

// Picks the editor a row gets, in a fixed order. A row under a set is always a SetElement. An
// editor whose PropCount is zero is plain Text before its type is looked at. Events, colours, sets
// and class values go by their type kind. Everything else goes by attribute, then by integer type.
// For example, an integer property with paValueList becomes Choice, because the value-list test
// comes before the integer test.
TRowKind KindOf(vcl::TPropertyEditor& editor, const vcl::TPropertyAttributes& attributes,
                bool underSet) {
  if (underSet) return TRowKind::SetElement;
  if (editor.PropCount() == 0) return TRowKind::Text;
  const vcl::TPropInfo& p = editor.GetPropInfo();
  switch (p.Kind) {
    case vcl::TTypeKind::tkEvent:
      return TRowKind::Event;
    case vcl::TTypeKind::tkColor:
      return TRowKind::Color;
    case vcl::TTypeKind::tkSet:
      return TRowKind::Set;
    case vcl::TTypeKind::tkClass:
      // A bitmap editor counts as a picture even when it also carries paDialog.
      if (dynamic_cast<vcl::TBitmapProperty*>(&editor) != nullptr) return TRowKind::Picture;
      if (attributes.Contains(vcl::paDialog)) return TRowKind::Dialog;
      return TRowKind::Object;
    default:
      break;
  }
  // A non-class dialog that is not read-only keeps a typable value, so it falls through to the
  // choice, integer and text cases.
  if (attributes.Contains(vcl::paDialog) && attributes.Contains(vcl::paReadOnly))
    return TRowKind::Dialog;
  if (attributes.Contains(vcl::paValueList)) return TRowKind::Choice;
  if (p.Kind == vcl::TTypeKind::tkInteger) return TRowKind::Integer;
  return TRowKind::Text;
}

}  // namespace

void TFormDesigner::SelectionChanged() {
  BuildRows();
  if (FForm) FForm->Invalidate();
  if (OnSelectionChanged) OnSelectionChanged();
  // A screen reader hears of the current component as of a focus, once.
  auto* current = dynamic_cast<vcl::TControl*>(Current());
  // FAnnounced stops a selection change that keeps the same current control from announcing it
  // again; a current component that is not a control is never announced.
  if (FForm && current != nullptr && current != FAnnounced) {
    FAnnounced = current;
    FForm->DesignFocusChanged(*current);
  }
}

void TFormDesigner::BuildRows() {
  FRows.clear();
  // Top-level rows have level 0 and no parent (-1), and are sorted by name.
  AddRows(FEnvironment.GetPropertyEditors(FSelection), 0, -1, true);
  FRowBounds = SelectionBounds();
}

// Fills FRows depth first: each row's nested rows follow it directly, and Parent is the index of
// an earlier entry. The parent is reached by index because push_back may move FRows' elements.
void TFormDesigner::AddRows(std::vector<std::unique_ptr<vcl::TPropertyEditor>> editors, int level,
                            int parent, bool sorted) {
  // People look a property up by its name; a set's elements keep the order
  // of their type, as its value lists them.
  std::vector<std::pair<std::string, std::unique_ptr<vcl::TPropertyEditor>>> named;
  // The name is read before the editor is moved out of the vector.
  for (auto& e : editors) named.emplace_back(e->GetName(), std::move(e));
  if (sorted)
    std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
      return vcl::FoldCase(a.first) < vcl::FoldCase(b.first);
    });
  // The same for every sibling in this call, since they all share one parent.
  const bool underSet =
      parent >= 0 && FRows[static_cast<std::size_t>(parent)].Kind == TRowKind::Set;
  for (auto& [name, editor] : named) {
    TInspectorRow row;
    row.Editor = std::move(editor);
    row.Level = level;
    row.Parent = parent;
    ReadRow(row);
    row.Kind = KindOf(*row.Editor, row.Attributes, underSet);
    // Nested paths join with dots, for example Font, then Font.Style, then Font.Style.fsBold.
    row.Path =
        parent < 0 ? row.Name : FRows[static_cast<std::size_t>(parent)].Path + "." + row.Name;
    const bool nested = row.Attributes.Contains(vcl::paSubProperties);
    const bool isSet = row.Kind == TRowKind::Set;
    // Taken before the row is moved; the unique_ptr keeps the editor at the same address inside
    // FRows.
    vcl::TPropertyEditor* editorOfRow = row.Editor.get();
    FRows.push_back(std::move(row));
    const int index = static_cast<int>(FRows.size()) - 1;
    // Two levels show a font's style elements; deeper nesting is not needed.
    if (nested && level < 2) {
      std::vector<std::unique_ptr<vcl::TPropertyEditor>> subs;
      editorOfRow->GetProperties(
          [&](std::unique_ptr<vcl::TPropertyEditor> sub) { subs.push_back(std::move(sub)); });
      // A set's elements are left unsorted; all other nested rows are sorted.
      AddRows(std::move(subs), level + 1, index, !isSet);
    }
  }
}

void TFormDesigner::ReadRow(TInspectorRow& row) {
  vcl::TPropertyEditor& e = *row.Editor;
  row.Name = e.GetName();
  row.Attributes = e.GetAttributes();
  // With several components selected whose values differ, the row shows an empty value.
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

// Linear search with case folded; the first match wins and -1 means no row has that path.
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
  // The same text again is no edit (the inspector commits when a field
  // loses the focus).
  if (!r.Value.empty() && r.Value == text) return;
  {
    // The write and both invalidations fall inside one change scope named after the row's path.
    TChangeScope change(*this, "Set " + r.Path);
    InvalidateMarks();
    try {
      r.Editor->SetValue(text);
    } catch (...) {
      // A setter that refused half way may have changed something: show the truth.
      RefreshValues();
      throw;
    }
    InvalidateMarks();
  }
  // The values are read again only after the change scope has closed.
  RefreshValues();
}

void TFormDesigner::EditRow(int row) {
  if (row < 0 || row >= static_cast<int>(FRows.size()))
    throw vcl::Exception("No inspector row " + std::to_string(row));
  {
    TChangeScope change(*this, "Edit " + FRows[static_cast<std::size_t>(row)].Path);
    // The editor's own Edit runs inside the scope; on an exception no refresh follows.
    FRows[static_cast<std::size_t>(row)].Editor->Edit();
  }
  RefreshValues();
}

void TFormDesigner::LoadPicture(int row, const std::string& fileName) {
  if (row < 0 || row >= static_cast<int>(FRows.size()))
    throw vcl::Exception("No inspector row " + std::to_string(row));
  auto* editor =
      dynamic_cast<vcl::TBitmapProperty*>(FRows[static_cast<std::size_t>(row)].Editor.get());
  if (editor == nullptr)
    throw vcl::Exception(FRows[static_cast<std::size_t>(row)].Path + " holds no picture");
  {
    TChangeScope change(*this, "Load " + FRows[static_cast<std::size_t>(row)].Path);
    InvalidateMarks();
    editor->LoadFromFile(fileName);
    InvalidateMarks();
  }
  RefreshValues();
}

void TFormDesigner::RefreshValues() {
  // Re-reads every row in place, so the row count and indices stay as they were and the view can
  // update values without rebuilding.
  for (TInspectorRow& row : FRows) ReadRow(row);
  FRowBounds = SelectionBounds();
  if (OnValuesChanged) OnValuesChanged();
}

}  // namespace designhost
