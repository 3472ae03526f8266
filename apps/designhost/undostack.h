#pragma once
// The designer's history: every change as the states before and after it,
// with what was selected, so that undo and redo walk it both ways for as
// long as the host runs.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "formstate.h"

namespace designhost {

struct TDesignChange {
  std::string Label;  // "Move", "Set Caption"...: what the Edit menu names
  TFormState Before;
  TFormState After;
  // Selected component names; an empty name is the form.
  std::vector<std::string> SelectedBefore;
  std::vector<std::string> SelectedAfter;
};

class TUndoStack {
 public:
  // Adds a change after the current one; changes undone before it are gone.
  void Push(TDesignChange change);
  bool CanUndo() const { return FIndex > 0; }
  bool CanRedo() const { return FIndex < FChanges.size(); }
  // The change Undo (Redo) takes back (makes again); CanUndo (CanRedo) first.
  const TDesignChange& UndoChange() const { return FChanges[FIndex - 1]; }
  const TDesignChange& RedoChange() const { return FChanges[FIndex]; }
  // Step back or forward over one change.
  void StepBack() { --FIndex; }
  void StepForward() { ++FIndex; }

  // The state last saved (or opened) is the current one.
  bool IsClean() const { return FClean == FIndex; }
  void SetClean() { FClean = FIndex; }
  void Clear();
  // A change was made that cannot be undone: every change before it is gone
  // too, and the form differs from what was saved until it is saved again.
  void Forget();

 private:
  std::vector<TDesignChange> FChanges;
  std::size_t FIndex = 0;
  // nullopt: the saved state was among changes that are gone; no undo or
  // redo comes back to it.
  std::optional<std::size_t> FClean = 0;
};

}  // namespace designhost
