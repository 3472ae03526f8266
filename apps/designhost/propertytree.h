#pragma once
// The property inspector as people know it: one scrolling list of every
// published property of the selection, sorted by name, with a filter box;
// nested properties expand under their parent; each kind of value has its
// editor (drop-downs, check boxes for a set's elements, named colours and
// the colour dialog, checked numbers, typed text, a "..." button for the
// picture and for dialogs). The wheel scrolls the list and never changes a
// value: a value changes only by a deliberate edit.

#include <QWidget>
#include <functional>
#include <set>
#include <string>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace designhost {

class TFormDesigner;

class TInspectorView : public QWidget {
 public:
  TInspectorView(TFormDesigner& designer, QWidget* parent);
  ~TInspectorView() override;

  // The rows changed (another selection): the list is made again, keeping
  // which rows were open and where it was scrolled to.
  void Rebuild();
  // Only values changed: shown in place.
  void UpdateValues();

  // Writes `text` to the row through the designer; a refused value is
  // reported with OnError and the old value shows again. True when taken.
  bool Commit(int row, const std::string& text);
  // The row's "..." button.
  void PressButton(int row);

  QTreeWidget* Tree() const { return FTree; }
  QLineEdit* Filter() const { return FFilter; }
  QLabel* Heading() const { return FHeading; }
  // The list's entry of a row; nullptr when absent.
  QTreeWidgetItem* ItemOf(int row) const;
  // The row an entry shows; -1 for none.
  static int RowOf(const QTreeWidgetItem* item);
  // Opens the value editor of a row (it becomes the current one).
  void EditRow(int row);
  // The filter box takes the keyboard, its text selected.
  void FocusFilter();
  // Tab or Shift+Tab in a value editor: the keyboard leaves the list for
  // the next pane, as it leaves any other.
  void TabOut(const QKeyEvent& key);

  // A value was refused or an editor failed: the host says so.
  std::function<void(const std::string& message)> OnError;
  // The "..." of a picture row and of a colour row: the host's dialogs.
  std::function<void(int row)> OnPicture;
  std::function<void(int row)> OnColor;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class TInspectorDelegate;
  void ApplyFilter();
  void ShowValue(QTreeWidgetItem* item, int row);
  // "HomePage: TUrlLabel", or how many are selected.
  void UpdateHeading();
  // A focus event on the current row's cell, for screen readers.
  void AnnounceCurrentRow();
  // Editors never see the wheel: it goes to the list, which scrolls.
  void GuardWheel(QWidget* editor);

  TFormDesigner& FDesigner;
  QLabel* FHeading;
  QLineEdit* FFilter;
  QTreeWidget* FTree;
  std::set<std::string> FOpenPaths;
  bool FUpdating = false;
  bool FCommitting = false;
  bool FRebuildPending = false;
};

}  // namespace designhost
