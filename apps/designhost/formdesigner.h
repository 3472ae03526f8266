#pragma once
// The design host's logic, free of any window: the form being designed, the
// palette choice, the selection and the property inspector's rows. The
// windows of the host (hostwindow.h) only show this state and forward input.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/designintf.h"
#include "vcl/forms.h"

namespace designhost {

// One row of the property inspector.
struct TInspectorRow {
  std::unique_ptr<vcl::TPropertyEditor> Editor;
  std::string Name;   // the editor's GetName
  std::string Path;   // "Font.Color": parent rows' names and this one's
  int Level = 0;      // 0: a property; 1 and more: nested under the row above
  std::string Value;  // empty when the selected objects differ
  vcl::TPropertyAttributes Attributes;
  std::vector<std::string> Values;  // what a paValueList row offers

  bool HasButton() const { return Attributes.Contains(vcl::paDialog); }
  bool ReadOnly() const { return Attributes.Contains(vcl::paReadOnly); }
  bool IsEvent() const;
};

class TFormDesigner : public vcl::TFormDesignHook {
 public:
  explicit TFormDesigner(vcl::TDesignEnvironment& environment);
  ~TFormDesigner() override;
  TFormDesigner(const TFormDesigner&) = delete;
  TFormDesigner& operator=(const TFormDesigner&) = delete;

  vcl::TDesignEnvironment& Environment() const { return FEnvironment; }

  // ---- the form ----
  // An empty form named Form1; forgets the file name.
  void NewForm();
  // Reads a text form file into a new form whose every component is being
  // designed (links stay out of the registry and do not open). On failure
  // the current form stays and the reader's exception passes on.
  void OpenForm(const std::string& fileName);
  // Writes the form to `fileName` (empty: the file it came from) so that a
  // reader sees the old file or the whole new one. Raises when there is no
  // file name or the write fails; the form is unchanged either way.
  void SaveForm(const std::string& fileName = {});
  vcl::TForm* Form() const { return FForm.get(); }
  const std::string& FileName() const { return FFileName; }
  bool Modified() const { return FModified; }

  // ---- the palette ----
  // The class the next click on the form places; nullptr: clicks select.
  const vcl::TClassInfo* PaletteClass() const { return FPaletteClass; }
  void setPaletteClass(const vcl::TClassInfo* cls) { FPaletteClass = cls; }

  // ---- components ----
  // "UrlLabel1", "UrlLabel2"...: the class name without its T and the
  // lowest number that no component of the form uses.
  std::string UniqueName(const vcl::TClassInfo& cls) const;
  // Creates a component of `cls` owned by the form, on `parent` at (x, y),
  // named uniquely, and selects it.
  vcl::TComponent* CreateComponent(const vcl::TClassInfo& cls, vcl::TWinControl* parent, int x,
                                   int y);
  // The component of the form that a click on `control` selects: the
  // control itself or the nearest parent the form owns; the form for the rest.
  vcl::TComponent* ComponentAt(vcl::TControl* control) const;

  // ---- selection ----
  const std::vector<vcl::TPersistent*>& Selection() const { return FSelection; }
  // `add`: add `obj` to the selection, or take it out when it is in it
  // (the form itself is never part of a larger selection).
  void Select(vcl::TPersistent* obj, bool add = false);
  // Selects the form.
  void ClearSelection();
  // Frees the selected components (never the form); selects the form.
  void DeleteSelection();

  // ---- inspector ----
  const std::vector<TInspectorRow>& Rows() const { return FRows; }
  // By path ("Caption", "Font.Color"), letter case ignored; -1 when absent.
  int FindRow(std::string_view path) const;
  // Writes the text through the row's editor (and so the property's setter).
  // A bad value raises vcl::Exception with the editor's message and every
  // selected object keeps its value.
  void SetRowValue(int row, const std::string& text);
  // The row's dialog (its editor's Edit).
  void EditRow(int row);
  // Reads every row's value again.
  void RefreshValues();

  // Told after the selection (and so the rows) changed, after values
  // changed, and after another form was made or read.
  std::function<void()> OnSelectionChanged;
  std::function<void()> OnValuesChanged;
  std::function<void()> OnFormChanged;

  // ---- the form's input, as the platform delivers it ----
  bool DesignMouseDown(vcl::TControl* target, vcl::TMouseButton button, vcl::TShiftState shift,
                       vcl::TPoint local) override;
  bool DesignKeyDown(vcl::TKeyCode key, vcl::TShiftState shift) override;
  void PaintDesignOverlay(vcl::TCanvas& canvas) override;

 private:
  void InstallForm(std::unique_ptr<vcl::TForm> form, std::string fileName);
  void SelectionChanged();
  void BuildRows();
  void AddRow(std::unique_ptr<vcl::TPropertyEditor> editor, int level, const std::string& prefix);
  void ReadRow(TInspectorRow& row);
  void Changed();

  vcl::TDesignEnvironment& FEnvironment;
  std::unique_ptr<vcl::TForm> FForm;
  std::string FFileName;
  bool FModified = false;
  const vcl::TClassInfo* FPaletteClass = nullptr;
  std::vector<vcl::TPersistent*> FSelection;
  std::vector<TInspectorRow> FRows;
};

}  // namespace designhost
