#pragma once
// A state of the designed form as its text form holds it, one entry per
// component, which undo and redo bring back. Components are known by name,
// not by address: a component made again from its text is another object.

#include <memory>
#include <string>
#include <vector>

namespace vcl {
class TForm;
}

namespace designhost {

// One component: its own object block (properties, no children) and the
// component it is listed under.
struct TComponentState {
  std::string Name;
  std::string Key;     // the name case-folded
  std::string Parent;  // the key of the component it is listed under; empty: the form
  std::string Text;    // "object Name: TClass ... end", without children
  bool operator==(const TComponentState& other) const {
    return Key == other.Key && Parent == other.Parent && Text == other.Text;
  }
};

class TFormState {
 public:
  // The form as it is now. Entries equal to those of `previous` are shared
  // with it, so that a long undo history of a large form holds each
  // component's text once for as long as it does not change.
  static TFormState Take(const vcl::TForm& form, const TFormState* previous = nullptr);

  bool operator==(const TFormState& other) const;

  // Makes `form` hold this state: components whose entry differs are made
  // again from their text, those missing are made, those too many freed,
  // the form's own properties set, and the order of the form file and of
  // each parent's children restored. Raises what the form reader raises.
  void Restore(vcl::TForm& form) const;

  // The form's own object block (properties only).
  const std::string& RootText() const { return *FRoot; }
  // In the order the form file lists them: each parent before its children.
  const std::vector<std::shared_ptr<const TComponentState>>& Components() const {
    return FComponents;
  }

 private:
  std::shared_ptr<const std::string> FRoot;
  std::vector<std::shared_ptr<const TComponentState>> FComponents;
};

}  // namespace designhost
