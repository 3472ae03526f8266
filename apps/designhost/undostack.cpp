/*
 * Keeps the history as a vector with a cursor: Push drops undone changes, Clear leaves an empty
 * saved state, Forget an empty unsaved one.
 */
#include "undostack.h"

namespace designhost {

void TUndoStack::Push(TDesignChange change) {
  // A saved state among the redo changes about to be erased can never be reached again.
  if (FClean && *FClean > FIndex) FClean.reset();
  FChanges.erase(FChanges.begin() + static_cast<std::ptrdiff_t>(FIndex), FChanges.end());
  FChanges.push_back(std::move(change));
  ++FIndex;
}

void TUndoStack::Clear() {
  FChanges.clear();
  FIndex = 0;
  FClean = 0;
}

void TUndoStack::Forget() {
  FChanges.clear();
  FIndex = 0;
  FClean.reset();
}

}  // namespace designhost
