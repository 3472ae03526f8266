#pragma once
// The design host's logic, free of any window: the form being designed and
// its file, the palette choice, the selection, the history of changes, the
// clipboard's text form and the property inspector's rows. The host's
// windows show this state and call it; the form's own mouse and keys reach
// it through the form's design hook.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formstate.h"
#include "undostack.h"
#include "vcl/designintf.h"
#include "vcl/forms.h"

namespace designhost {

// How the inspector edits a row.
enum class TRowKind : std::uint8_t {
  Text,        // typed text
  Integer,     // a typed number
  Choice,      // one of Values (enumerations, Booleans, cursors)
  Color,       // a named colour from Values, a typed one, or the colour dialog
  Set,         // "[a,b]", its elements nested as SetElement rows
  SetElement,  // True or False: a check box
  Object,      // "(TFont)": only its nested rows are edited
  Picture,     // "(None)" or its size: loaded from a file, or emptied
  Dialog,      // the value cannot be typed; its editor's dialog opens it (About)
  Event,       // the bound method's name; the host writes no code
};

// One row of the property inspector.
struct TInspectorRow {
  std::unique_ptr<vcl::TPropertyEditor> Editor;
  std::string Name;   // the editor's GetName
  std::string Path;   // "Font.Color": parent rows' names and this one's
  int Level = 0;      // 0: a property; 1 and more: nested under Parent
  int Parent = -1;    // the index of the row it is nested under
  std::string Value;  // empty when the selected objects differ
  vcl::TPropertyAttributes Attributes;
  std::vector<std::string> Values;  // what a paValueList row offers
  TRowKind Kind = TRowKind::Text;

  bool HasButton() const { return Attributes.Contains(vcl::paDialog); }
  bool ReadOnly() const { return Attributes.Contains(vcl::paReadOnly); }
  bool IsEvent() const { return Kind == TRowKind::Event; }
};

// The grab handles of a selected control, clockwise from its top-left corner.
enum class THandle : std::uint8_t {
  None,
  TopLeft,
  Top,
  TopRight,
  Right,
  BottomRight,
  Bottom,
  BottomLeft,
  Left
};

class TFormDesigner : public vcl::TFormDesignHook {
 public:
  static constexpr int DefaultGridSize = 8;
  // Half the side of a grab handle.
  static constexpr int HandleRadius = 3;
  // How far the mouse moves with a button down before a drag begins.
  static constexpr int DragThreshold = 3;

  explicit TFormDesigner(vcl::TDesignEnvironment& environment);
  ~TFormDesigner() override;
  TFormDesigner(const TFormDesigner&) = delete;
  TFormDesigner& operator=(const TFormDesigner&) = delete;

  vcl::TDesignEnvironment& Environment() const { return FEnvironment; }

  // ---- the form and its file ----
  // An empty form named Form1; forgets the file name and the history.
  void NewForm();
  // Reads a text form file into a new form whose every component is being
  // designed (links stay out of the registry and do not open). On failure
  // the current form stays, and the message reads "file:line:col: message"
  // where the file is at fault.
  void OpenForm(const std::string& fileName);
  // The same for a form's text that has no file of its own (the example form
  // built into the host): the form is untitled, so a save asks where to.
  // `shownAs` names the text in error messages.
  void OpenFormText(std::string_view text, const std::string& shownAs);
  // Writes the form to `fileName` (empty: the file it came from) so that a
  // reader sees the old file or the whole new one. Raises, saying why, when
  // there is no file name or the write fails; the old file and the form stay
  // as they were.
  void SaveForm(const std::string& fileName = {});
  vcl::TForm* Form() const { return FForm.get(); }
  const std::string& FileName() const { return FFileName; }
  // Changed since it was made, opened or saved (an undo back to the saved
  // state counts as unchanged).
  bool Modified() const { return !FHistory.IsClean(); }
  // The file's name without its folder, or "Untitled".
  std::string DisplayName() const;

  // ---- history ----
  bool CanUndo() const { return FHistory.CanUndo(); }
  bool CanRedo() const { return FHistory.CanRedo(); }
  // What Undo takes back and Redo makes again ("Move", "Set Caption").
  std::string UndoLabel() const;
  std::string RedoLabel() const;
  void Undo();
  void Redo();
  // Everything changed while one lives is one change for undo (nested ones
  // join the outermost); nothing changed, no change.
  class TChangeScope {
   public:
    TChangeScope(TFormDesigner& designer, std::string label);
    ~TChangeScope();
    TChangeScope(const TChangeScope&) = delete;
    TChangeScope& operator=(const TChangeScope&) = delete;

   private:
    TFormDesigner& FDesigner;
  };

  // ---- the palette ----
  // The class the next click on the form places; nullptr: clicks select.
  const vcl::TClassInfo* PaletteClass() const { return FPaletteClass; }
  void setPaletteClass(const vcl::TClassInfo* cls);

  // ---- components ----
  // "UrlLabel1", "UrlLabel2"...: the class name without its T and the
  // lowest number that no component of the form uses.
  std::string UniqueName(const vcl::TClassInfo& cls) const;
  // Creates a component of `cls` owned by the form, on `parent` at (x, y)
  // (on the grid while it is on), named uniquely, and selects it.
  vcl::TComponent* CreateComponent(const vcl::TClassInfo& cls, vcl::TWinControl* parent, int x,
                                   int y);
  // Places a component of `cls` without the mouse (Enter on a palette
  // glyph): on the selected container, else beside the selected control, at
  // the first place down and right from the top-left corner where no control
  // stands yet. Selects it and returns it.
  vcl::TComponent* PlaceComponent(const vcl::TClassInfo& cls);
  // The component of the form that a click on `control` selects: the
  // control itself or the nearest parent the form owns; the form for the rest.
  vcl::TComponent* ComponentAt(vcl::TControl* control) const;
  // Where a control lies in the form's client co-ordinates.
  vcl::TRect BoundsInForm(const vcl::TControl& control) const;

  // ---- selection ----
  const std::vector<vcl::TPersistent*>& Selection() const { return FSelection; }
  // What the keys act on and a screen reader names: the last one selected.
  vcl::TPersistent* Current() const { return FSelection.empty() ? nullptr : FSelection.back(); }
  // `add`: add `obj` to the selection, or take it out when it is in it
  // (the form itself is never part of a larger selection).
  void Select(vcl::TPersistent* obj, bool add = false);
  void SelectAll();
  // Selects the form.
  void ClearSelection();
  // Frees the selected components (never the form), with the controls on
  // them; selects the form.
  void DeleteSelection();
  // Moves every selected control by (dx, dy) and sizes it by (dw, dh).
  void NudgeSelection(int dx, int dy, int dw, int dh);
  // Puts the selected controls above (below) the others of their parent;
  // the form file lists them in that order too.
  void BringToFront();
  void SendToBack();

  // ---- the grid ----
  bool SnapToGrid() const { return FSnapToGrid; }
  void setSnapToGrid(bool value) { FSnapToGrid = value; }
  int GridSize() const { return FGridSize; }
  // `value` on the grid, when it is on.
  int Snap(int value) const;

  // ---- the clipboard ----
  // The selected components (with what stands on them) as form-file text:
  // what Copy puts on the clipboard. Empty when only the form is selected.
  std::string SelectionText() const;
  void CopySelection();
  void CutSelection();
  // Pastes the components of form-file text on the selected container (or
  // beside the selected control); names taken already are replaced by free
  // ones, and a component pasted where an equal one lies moves down and
  // right by the grid. Selects what it pasted and returns how many. Raises,
  // changing nothing, when the text holds no components the host knows.
  int PasteText(const std::string& text);
  // PasteText with the system clipboard's text.
  int Paste();

  // ---- the inspector ----
  const std::vector<TInspectorRow>& Rows() const { return FRows; }
  // By path ("Caption", "Font.Color"), letter case ignored; -1 when absent.
  int FindRow(std::string_view path) const;
  // Writes the text through the row's editor (and so the property's setter)
  // as one change. A bad value raises vcl::Exception with the editor's
  // message and every selected object keeps its value.
  void SetRowValue(int row, const std::string& text);
  // The row's dialog (its editor's Edit).
  void EditRow(int row);
  // A picture row: loads a BMP file into it, as one change.
  void LoadPicture(int row, const std::string& fileName);
  // Reads every row's value again.
  void RefreshValues();

  // ---- told to the host ----
  // The selection (and so the rows) changed.
  std::function<void()> OnSelectionChanged;
  // Values of the rows changed (the rows stay).
  std::function<void()> OnValuesChanged;
  // Another form was made or read (Form() is another object).
  std::function<void()> OnFormChanged;
  // The file name, the modified mark or what undo and redo offer changed.
  std::function<void()> OnStateChanged;
  // The palette choice changed.
  std::function<void()> OnPaletteChanged;
  // A context menu was asked for at a screen point.
  std::function<void(vcl::TPoint screen)> OnContextMenu;
  // The form's window asks to close: true lets it (the host asks about
  // unsaved changes). Without one, it closes.
  std::function<bool()> OnCloseQuery;
  // Tab went past the form's last component (forward) or back past the form
  // itself: the keyboard moves on to the host's other panes. Without one,
  // Tab goes round the form.
  std::function<void(bool forward)> OnLeaveForm;
  // Something the user did on the form failed (a paste of text that holds
  // no components): the message says why.
  std::function<void(const std::string& message)> OnError;

  // ---- the form's input (the design hook) ----
  bool DesignMouseDown(vcl::TMouseButton button, const vcl::TDesignPointer& at) override;
  bool DesignMouseMove(const vcl::TDesignPointer& at) override;
  bool DesignMouseUp(vcl::TMouseButton button, const vcl::TDesignPointer& at) override;
  bool DesignDblClick(const vcl::TDesignPointer& at) override;
  bool DesignMouseWheel(int delta, const vcl::TDesignPointer& at) override;
  bool DesignContextMenu(const vcl::TDesignPointer& at) override;
  vcl::TCursor DesignCursor(const vcl::TDesignPointer& at) override;
  bool DesignKeyDown(vcl::TKeyCode key, vcl::TShiftState shift) override;
  bool DesignCloseQuery() override;
  void PaintDesignOverlay(vcl::TCanvas& canvas) override;
  vcl::TAccessibleInfo DesignAccessibleInfo(const vcl::TControl& control) override;

  // The handle at a point of the form (only a single selected control, or
  // the selected form, has handles).
  THandle HandleAt(vcl::TPoint p) const;
  // The rubber band being drawn, in the form's co-ordinates.
  std::optional<vcl::TRect> RubberBand() const;
  // A drag (move, size or rubber band) is under way.
  bool Dragging() const;

 private:
  enum class TGestureMode : std::uint8_t { None, Pressed, Moving, Sizing, Banding };
  struct TGesture {
    TGestureMode Mode = TGestureMode::None;
    THandle Handle = THandle::None;
    vcl::TPoint Start;
    vcl::TPoint Now;
    vcl::TControl* Primary = nullptr;  // what the press was on
    // The controls being moved or sized, with their bounds at the start.
    std::vector<std::pair<vcl::TControl*, vcl::TRect>> Originals;
    bool Adding = false;    // a rubber band or click that adds to the selection
    bool Reselect = false;  // a press on one of several selected: release selects it alone
    vcl::TWinControl* BandParent = nullptr;
    std::vector<vcl::TPersistent*> BandBase;
    std::unique_ptr<TChangeScope> Change;
  };

  void InstallForm(std::unique_ptr<vcl::TForm> form, std::string fileName);
  void BeginChange(std::string label);
  void EndChange();
  std::optional<TFormState> TakeState(const TFormState* previous) const;
  std::vector<std::string> SelectedNames() const;
  void SelectNames(const std::vector<std::string>& names);
  void SelectionChanged();
  void StateChanged();
  std::vector<vcl::TControl*> SelectedControls() const;
  std::vector<vcl::TRect> SelectionBounds() const;

  // Inspector rows.
  void BuildRows();
  void AddRows(std::vector<std::unique_ptr<vcl::TPropertyEditor>> editors, int level, int parent,
               bool sorted);
  void ReadRow(TInspectorRow& row);

  // The mouse.
  void BeginMove();
  void DragTo(vcl::TPoint p);
  void RefreshBounds();
  void FinishBand();
  void CancelGesture();
  void InvalidateMarks();
  vcl::TRect MarksRect(const vcl::TRect& bounds) const;
  std::vector<std::pair<THandle, vcl::TRect>> Handles(const vcl::TRect& bounds) const;

  vcl::TDesignEnvironment& FEnvironment;
  std::unique_ptr<vcl::TForm> FForm;
  std::string FFileName;
  const vcl::TClassInfo* FPaletteClass = nullptr;
  std::vector<vcl::TPersistent*> FSelection;
  std::vector<TInspectorRow> FRows;

  TUndoStack FHistory;
  int FChangeDepth = 0;
  std::string FChangeLabel;
  // The state before the change under way; none when it could not be kept.
  std::optional<TFormState> FChangeBefore;
  std::vector<std::string> FSelectedBefore;
  // The last state taken, shared with the next one where nothing changed.
  std::optional<TFormState> FLastState;

  bool FSnapToGrid = true;
  int FGridSize = DefaultGridSize;
  TGesture FGesture;
  // The current component a screen reader was last told of.
  const vcl::TPersistent* FAnnounced = nullptr;
  // Where the selected controls were when the rows were read, to notice
  // controls that sized themselves while painting.
  std::vector<vcl::TRect> FRowBounds;
};

}  // namespace designhost
