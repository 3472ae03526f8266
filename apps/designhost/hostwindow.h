#pragma once
// The design host's own window, built from the framework's controls: the
// palette with its pages, the list of installed modules, the buttons for
// the form file and the property inspector. It shows the designer's state
// and hands input to it; the form being designed is a window of its own.

#include <memory>
#include <string>
#include <vector>

#include "formdesigner.h"
#include "vcl/comctrls.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

namespace designhost {

class THostWindow {
 public:
  // Rows of the inspector shown at a time; Prev and Next page through the rest.
  static constexpr int VisibleRows = 22;

  explicit THostWindow(TFormDesigner& designer);
  ~THostWindow();
  THostWindow(const THostWindow&) = delete;
  THostWindow& operator=(const THostWindow&) = delete;

  vcl::TForm& MainForm() const { return *FMain; }
  // Shows the designed form (after the main window, to its right).
  void ShowDesignedForm();

  // ---- for tests and scripts ----
  vcl::TPageControl* Palette() const { return FPalette; }
  // The entry (its glyph) of a palette class; nullptr when absent.
  vcl::TImage* PaletteEntry(const std::string& className) const;
  const std::vector<vcl::TLabel*>& ModuleLabels() const { return FModuleLabels; }
  // Pages the inspector so that `row` shows; the index of its line.
  int ShowRow(int row);
  vcl::TLabel* RowLabel(int line) const { return FLines[static_cast<std::size_t>(line)].Label; }
  vcl::TComboBox* RowEdit(int line) const { return FLines[static_cast<std::size_t>(line)].Edit; }
  vcl::TButton* RowButton(int line) const { return FLines[static_cast<std::size_t>(line)].Button; }
  vcl::TButton* ApplyButton() const { return FApply; }
  vcl::TButton* SaveButton() const { return FSave; }
  vcl::TLabel* StatusLabel() const { return FStatus; }
  // Applies every typed value not yet applied; false when one was refused.
  bool ApplyPending();

 private:
  struct TLine {
    vcl::TLabel* Label = nullptr;
    vcl::TComboBox* Edit = nullptr;
    vcl::TButton* Button = nullptr;
    bool Pending = false;
  };
  void BuildPalette();
  void BuildModules(vcl::TPanel* panel);
  void BuildInspector(vcl::TPanel* panel);
  void UpdateInspector();
  void UpdatePaletteMarks();
  void LineChanged(int line);
  bool Commit(int line);
  void ShowError(const std::string& text);
  void SetStatus(const std::string& text);
  void NewClicked();
  void OpenClicked();
  void SaveClicked();

  TFormDesigner& FDesigner;
  std::unique_ptr<vcl::TForm> FMain;
  vcl::TPageControl* FPalette = nullptr;
  std::vector<std::pair<const vcl::TClassInfo*, vcl::TPanel*>> FEntries;
  std::vector<vcl::TLabel*> FModuleLabels;
  vcl::TLabel* FHeading = nullptr;
  std::vector<TLine> FLines;
  int FTop = 0;
  vcl::TLabel* FRange = nullptr;
  vcl::TButton* FApply = nullptr;
  vcl::TButton* FSave = nullptr;
  vcl::TLabel* FStatus = nullptr;
  bool FUpdating = false;
};

}  // namespace designhost
