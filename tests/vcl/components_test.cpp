// Components: ownership, names, state flags, type information, class registry.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "vcl/classes.h"
#include "vcl/controls.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"
#include "vcl/typinfo.h"

using namespace vcl;

namespace {

// Set only while a test wants destructions logged. Left null, TTracked destructors log nothing.
std::vector<std::string>* gDestroyed = nullptr;

class TTracked : public TComponent {
 public:
  using TComponent::TComponent;
  // This body runs before TComponent's destructor, so the name is still readable here.
  ~TTracked() override {
    if (gDestroyed) gDestroyed->push_back(Name());
  }
};

// A class that publishes a property again and overrides a setter, to check
// that writes through the type information reach the override.
class TBase : public TComponent {
  VCL_DECLARE_CLASS(TBase)
 public:
  // Both the field's start value and the published default for Level come from this constant, so
  // the two agree.
  static constexpr int DefaultLevel = 3;
  using TComponent::TComponent;
  int Level() const { return FLevel; }
  // This setter is virtual, so a write through the type information can reach TDerived's override.
  virtual void setLevel(int v) { FLevel = v; }
  const std::string& Label() const { return FLabel; }
  void setLabel(const std::string& v) { FLabel = v; }

 private:
  int FLevel = DefaultLevel;
  std::string FLabel;
};

class TDerived : public TBase {
  VCL_DECLARE_CLASS(TDerived)
 public:
  using TBase::TBase;
  void setLevel(int v) override {
    calls.push_back(v);
    TBase::setLevel(v);
  }
  std::vector<int> calls;
};

// The info is built once, on the first call, and chained to TComponent's, so Name and Tag come
// first. Level takes DefaultLevel as its default.
const TClassInfo& TBase::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TBase>("TBase", &TComponent::StaticClassInfo())
          .Integer("Level", &TBase::Level, &TBase::setLevel, DefaultLevel)
          .String("Label", &TBase::Label, &TBase::setLabel)
          .Build();
  return info;
}

const TClassInfo& TDerived::StaticClassInfo() {
  // Publishes Level again after Label: the derived order is its own.
  static const TClassInfo info = TClassInfoBuilder<TDerived>("TDerived", &TBase::StaticClassInfo())
                                     .String("Label", &TDerived::Label, &TDerived::setLabel)
                                     .Integer("Level", &TDerived::Level, &TDerived::setLevel, 7)
                                     .Build();
  return info;
}

}  // namespace

TEST(Component, OwnerFreesOwnedComponentsLastFirstAndDetachesOnDelete) {
  std::vector<std::string> destroyed;
  gDestroyed = &destroyed;
  {
    TComponent owner(nullptr);
    auto* a = new TTracked(&owner);
    a->setName("A");
    auto* b = new TTracked(&owner);
    b->setName("B");
    auto* c = new TTracked(&owner);
    c->setName("C");
    delete b;  // leaves its owner's list at once
    EXPECT_EQ(owner.ComponentCount(), 2);
    // Lookup ignores case, so this null shows B has gone, not that the case differs.
    EXPECT_EQ(owner.FindComponent("b"), nullptr);
  }
  // Reset before `destroyed` goes out of scope, so later TTracked destructions don't write into a
  // dead vector.
  gDestroyed = nullptr;
  // B left first, through the delete. At scope end the owner frees the rest last-added first: C,
  // then A.
  EXPECT_EQ(destroyed, (std::vector<std::string>{"B", "C", "A"}));
}

TEST(Component, NamesAreIdentifiersUniqueWithinOwnerIgnoringCase) {
  TComponent owner(nullptr);
  auto* a = new TComponent(&owner);
  a->setName("Link1");
  auto* b = new TComponent(&owner);
  // A clash that differs only in case throws and leaves the old name, which is empty, in place.
  EXPECT_THROW(b->setName("LINK1"), Exception);
  EXPECT_TRUE(b->Name().empty());
  // The rejected names are a leading digit, a space, a hyphen and a non-ASCII letter.
  for (const char* bad : {"1abc", "a b", "a-b", "ä"})
    EXPECT_THROW(b->setName(bad), Exception) << bad;
  b->setName("_ok2");
  EXPECT_EQ(owner.FindComponent("LINK1"), a);
  EXPECT_EQ(owner.FindComponent("_OK2"), b);
  EXPECT_EQ(owner.FindComponent(""), nullptr);
  // Renaming frees the old name; a component that leaves takes its name along.
  a->setName("Link2");
  EXPECT_EQ(owner.FindComponent("link1"), nullptr);
  EXPECT_EQ(owner.FindComponent("link2"), a);
  b->setName("Link1");
  // This detaches a without freeing it, so it has to be deleted by hand later. Its name Link2
  // becomes free for c.
  owner.RemoveComponent(a);
  EXPECT_EQ(owner.FindComponent("Link2"), nullptr);
  auto* c = new TComponent(&owner);
  c->setName("Link2");
  delete a;
}

TEST(Component, LoadedClearsLoadingAndDesigningReachesOwnedComponents) {
  TComponent owner(nullptr);
  auto* child = new TComponent(&owner);
  child->BeginLoading();
  EXPECT_TRUE(child->IsLoading());
  child->Loaded();
  EXPECT_FALSE(child->IsLoading());
  // The designing flag reaches owned components whether it is set or cleared.
  owner.SetDesigning(true);
  EXPECT_TRUE(child->IsDesigning());
  owner.SetDesigning(false);
  EXPECT_FALSE(child->IsDesigning());
}

TEST(Component, FreeNotificationClearsReferences) {
  TForm form(nullptr);
  auto* panel = new TPanel(nullptr);
  // The panel has no owner and no parent. Only the form refers to it, as its ActiveControl.
  form.setActiveControl(panel);
  delete panel;
  EXPECT_EQ(form.ActiveControl(), nullptr);
}

TEST(TypeInfo, PropertiesInOrderWithRepublishedEntriesReplaced) {
  std::vector<std::string> names;
  for (const TPropInfo* p : TDerived::StaticClassInfo().Properties()) names.push_back(p->Name);
  // Name and Tag come from TComponent. TDerived's own order, Label then Level, replaces TBase's
  // Level then Label, with no duplicates.
  EXPECT_EQ(names, (std::vector<std::string>{"Name", "Tag", "Label", "Level"}));
  // FindProperty ignores case, and each class answers with its own default.
  EXPECT_EQ(TDerived::StaticClassInfo().FindProperty("level")->Default, 7);
  EXPECT_EQ(TBase::StaticClassInfo().FindProperty("LEVEL")->Default, TBase::DefaultLevel);
}

TEST(TypeInfo, WritesGoThroughTheVirtualSetter) {
  TDerived d(nullptr);
  // Even the ancestor's description of the property reaches the override.
  TBase::StaticClassInfo().FindProperty("Level")->SetOrd(d, 11);
  SetOrdProp(d, "Level", 12);
  EXPECT_EQ(d.calls, (std::vector<int>{11, 12}));
  EXPECT_EQ(GetOrdProp(d, "Level"), 12);
  // Writing an ordinal to a string property throws, and so does reading a property that doesn't
  // exist.
  EXPECT_THROW(SetOrdProp(d, "Label", 1), Exception);
  EXPECT_THROW(GetStrProp(d, "Missing"), Exception);
}

TEST(TypeInfo, ClassRegistryConstructsByNameWithOwner) {
  RegisterClass(TDerived::StaticClassInfo());
  // FindClass ignores case. The made component belongs to `owner`, which frees it at scope end.
  RegisterClass(TDerived::StaticClassInfo());  // the same class twice is harmless
  const TClassInfo* cls = FindClass("tderived");
  ASSERT_NE(cls, nullptr);
  TComponent owner(nullptr);
  TComponent* made = cls->CreateInstance(&owner);
  EXPECT_EQ(made->Owner(), &owner);
  EXPECT_EQ(made->ClassName(), "TDerived");
  EXPECT_TRUE(made->InheritsFrom(TBase::StaticClassInfo()));
  // TForm is found even though this test never registers it.
  EXPECT_NE(FindClass("TForm"), nullptr);
  EXPECT_EQ(FindClass("TNoSuchClass"), nullptr);
  UnRegisterClass(TDerived::StaticClassInfo());
  EXPECT_EQ(FindClass("TDerived"), nullptr);
}

TEST(TypeInfo, MethodsBindToTheirReceiver) {
  TComponent form(nullptr);
  int seen = 0;
  form.RegisterMethod<TObject*>("ButtonClick", [&](TObject*) { ++seen; });
  const TMethodEntry* m = form.MethodAddress("buttonclick");
  ASSERT_NE(m, nullptr);
  // Registering with a TObject* argument gives the method the TNotifyEvent signature. Bind hands
  // back a std::any that holds one.
  EXPECT_EQ(m->Signature, std::type_index(typeid(TNotifyEvent)));
  auto ev = std::any_cast<TNotifyEvent>(m->Bind(&form));
  ev(nullptr);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(ev.MethodName(), "ButtonClick");
  EXPECT_EQ(form.MethodAddress("Other"), nullptr);
}

TEST(Event, CopiesCallTheSameHandlerAndAHandlerMayReplaceItsOwnEvent) {
  TComponent receiver(nullptr);
  TNotifyEvent unset;
  EXPECT_FALSE(unset.Assigned());
  EXPECT_EQ(unset.Data(), nullptr);
  EXPECT_EQ(unset.MethodName(), "");
  // Calling an unset event behaves as an empty std::function does.
  EXPECT_THROW(unset(nullptr), std::bad_function_call);
  // Receiver and name without code (as a form file may bind them) is not set.
  EXPECT_FALSE(TNotifyEvent(nullptr, &receiver, "Named").Assigned());
  EXPECT_EQ(TNotifyEvent(nullptr, &receiver, "Named").MethodName(), "Named");

  std::vector<std::string> calls;
  TNotifyEvent slot([&](TObject*) { calls.push_back("first"); }, &receiver, "First");
  const TNotifyEvent copy = slot;
  EXPECT_EQ(copy.Data(), &receiver);
  EXPECT_EQ(copy.MethodName(), "First");
  slot.Clear();
  EXPECT_FALSE(slot.Assigned());
  // The copy keeps its own handler, so clearing `slot` leaves the copy able to call it.
  copy(nullptr);
  EXPECT_EQ(calls, std::vector<std::string>{"first"});

  // The handler's captured text is read after it has replaced the event
  // that holds it (and no copy keeps the handler alive).
  calls.clear();
  // The handler assigns a new event to `slot` while running, and pushes its captured text only
  // afterwards. The second call runs the replacement, so "second" is logged once.
  slot = TNotifyEvent([&, text = std::string(40, 'a')](TObject*) {
    slot = TNotifyEvent([&](TObject*) { calls.push_back("second"); });
    calls.push_back(text);
  });
  slot(nullptr);
  slot(nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{std::string(40, 'a'), "second"}));
}

// ---- lifetime: guarded pointers, the deferred free, value rollback -----------

TEST(Lifetime, GuardedPointersTurnNullWithTheirComponentAndNeverFindANewOneInItsPlace) {
  // Storage the test keeps: a component destroyed in it, another made there.
  alignas(TTracked) unsigned char storage[sizeof(TTracked)];
  // The component is built in storage the test holds, so a second one can later be built at the
  // same address.
  auto* first = new (storage) TTracked(nullptr);
  TGuardedPtr<TComponent> guard(first);
  TGuardedPtr<TComponent> copy = guard;
  TGuardedPtr<TComponent> assigned;
  assigned = copy;
  {
    // One that goes first leaves the others on the list.
    const TGuardedPtr<TComponent> shortLived(first);
  }
  // The short-lived guard left the list on destruction without disturbing the three others.
  EXPECT_EQ(guard.get(), first);
  // An explicit destructor call is used because the storage is stack bytes, not heap memory. It
  // turns every guard null.
  first->~TTracked();
  EXPECT_FALSE(guard);
  EXPECT_FALSE(copy);
  EXPECT_FALSE(assigned);
  auto* second = new (storage) TTracked(nullptr);
  // A new object at the same address does not bring a null guard back.
  EXPECT_EQ(guard.get(), nullptr);
  // Pointed at it, a guard follows the new one.
  guard = second;
  EXPECT_EQ(guard.get(), second);
  second->~TTracked();
  EXPECT_FALSE(guard);
}

// ReleaseComponent frees at once outside any handler. Inside handlers it waits until the outermost
// one returns.
TEST(Lifetime, ReleaseFreesAtOnceOutsideHandlersAndOnceTheOutermostHandlerHasReturned) {
  std::vector<std::string> destroyed;
  gDestroyed = &destroyed;
  auto* now = new TTracked(nullptr);
  now->setName("Now");
  ReleaseComponent(now);
  EXPECT_EQ(destroyed, std::vector<std::string>{"Now"});

  // A handler that releases the component it was called for (twice), and one
  // whose owner frees it before the handlers are over.
  TComponent owner(nullptr);
  auto* self = new TTracked(nullptr);
  self->setName("Self");
  auto* owned = new TTracked(&owner);
  owned->setName("Owned");
  TGuardedPtr<TComponent> selfAlive(self);
  std::vector<std::string> seen;
  TNotifyEvent inner([&](TObject*) {
    ReleaseComponent(self);
    // A second release of the same component still frees it only once.
    ReleaseComponent(self);
    ReleaseComponent(owned);
    seen.push_back(selfAlive ? "alive in the inner handler" : "gone in the inner handler");
  });
  TNotifyEvent outer([&](TObject*) {
    inner(nullptr);
    seen.push_back(selfAlive ? "alive in the outer handler" : "gone in the outer handler");
    // Owned is released, then deleted outright. It is logged once, before Self, which the deferred
    // free destroys after `outer` returns.
    delete owned;
  });
  // Drops the "Now" entry logged above.
  destroyed.clear();
  outer(nullptr);
  EXPECT_EQ(seen,
            (std::vector<std::string>{"alive in the inner handler", "alive in the outer handler"}));
  EXPECT_FALSE(selfAlive);
  EXPECT_EQ(destroyed, (std::vector<std::string>{"Owned", "Self"}));
  EXPECT_EQ(owner.ComponentCount(), 0);
  gDestroyed = nullptr;
}

TEST(Lifetime, ValueRollbackPutsTheValueBackAlsoOnAnExceptionButNotIntoAFreedOwner) {
  int depth = 1;
  try {
    // The rollback sets `depth` to 2 for its scope and writes 1 back when the scope is left,
    // including by the exception.
    const TValueRollback inside(depth, 2);
    EXPECT_EQ(depth, 2);
    throw std::runtime_error("leaves the scope");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(depth, 1);

  auto* owner = new TTracked(nullptr);
  owner->setTag(5);
  std::intptr_t tag = 7;
  {
    // Bound to `owner`: the old value 7 is written back at scope end only if the owner still
    // exists.
    const TValueRollback<std::intptr_t> kept(*owner, tag, 8);
    EXPECT_EQ(tag, 8);
  }
  EXPECT_EQ(tag, 7);
  {
    // The owner goes inside the scope: the saved value is not written back.
    TValueRollback<std::intptr_t> lost(*owner, tag, 9);
    delete owner;
    tag = 10;
  }
  // The owner was freed inside the scope, so the 10 set afterwards stays.
  EXPECT_EQ(tag, 10);
}

// ---- controls --------------------------------------------------------------

namespace {
class TCountingPanel : public TPanel {
 public:
  using TPanel::TPanel;
  // Each request is recorded, then passed on unchanged.
  void InvalidateChild(TControl* child) override {
    requests.push_back(child);
    TPanel::InvalidateChild(child);
  }
  std::vector<TControl*> requests;
};

class TClickSpy : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  void Click() override { ++clicks; }
  int clicks = 0;
};
}  // namespace

// With no bevel, the whole 200 x 100 area is the client. Top takes y 0 to 10 and bottom y 90 to
// 100. Left and right take 10-pixel strips between them, and client gets the rest, {10, 10, 190,
// 90}.
TEST(Control, AlignLaysOutTopBottomLeftRightClient) {
  TPanel parent(nullptr);
  parent.setBevelOuter(bvNone);
  parent.SetBounds(0, 0, 200, 100);
  struct Case {
    TAlign align;
    TRect expected;
  };
  // Declared after `parent`, so the children are freed before it.
  std::vector<std::unique_ptr<TPanel>> kids;
  const Case cases[] = {{alTop, {0, 0, 200, 10}},
                        {alBottom, {0, 90, 200, 100}},
                        {alLeft, {0, 10, 10, 90}},
                        {alRight, {190, 10, 200, 90}},
                        {alClient, {10, 10, 190, 90}}};
  // Inserted in reverse so the pass order, not the insertion order, decides.
  for (int i = 4; i >= 0; --i) {
    auto p = std::make_unique<TPanel>(nullptr);
    p->SetBounds(0, 0, 10, 10);
    p->setParent(&parent);
    p->setAlign(cases[i].align);
    // Inserting at the front keeps kids[i] paired with cases[i], even though the children were
    // created in reverse.
    kids.insert(kids.begin(), std::move(p));
  }
  for (int i = 0; i < 5; ++i) EXPECT_EQ(kids[i]->BoundsRect(), cases[i].expected) << i;
}

TEST(Control, ParentFontAndColorFollowUntilSetByHand) {
  TPanel parent(nullptr);
  TLabel label(nullptr);
  label.setParent(&parent);
  parent.Font()->setName("DejaVu Sans");
  EXPECT_EQ(label.Font()->Name(), "DejaVu Sans");
  EXPECT_TRUE(label.ParentFont());
  // Changing the font by hand turns ParentFont off, so the parent's later rename is not followed.
  label.Font()->setHeight(-20);
  EXPECT_FALSE(label.ParentFont());
  parent.Font()->setName("Other");
  EXPECT_EQ(label.Font()->Name(), "DejaVu Sans");

  parent.setColor(clRed);
  EXPECT_EQ(label.Color(), clRed);
  label.setColor(clBlue);
  // Colour works the same way: setting it by hand clears ParentColor.
  EXPECT_FALSE(label.ParentColor());
  parent.setColor(clGreen);
  EXPECT_EQ(label.Color(), clBlue);
}

TEST(Control, InvalidateReachesTheParentWindowOnlyWhileVisible) {
  TCountingPanel parent(nullptr);
  TLabel label(nullptr);
  label.setParent(&parent);
  parent.requests.clear();
  label.Invalidate();
  label.setVisible(false);  // the area it covered is repainted once
  label.Invalidate();
  // Two requests: the visible Invalidate and the hide. The Invalidate while hidden adds none.
  EXPECT_EQ(parent.requests, (std::vector<TControl*>{&label, &label}));
}

TEST(Control, LeftButtonUpInsideAfterDownIsAClick) {
  TClickSpy c(nullptr);
  c.SetBounds(0, 0, 50, 20);
  int downs = 0;
  c.setOnMouseDown(TMouseEvent([&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; }));
  c.DoMouseDown(mbLeft, {}, 5, 5);
  c.DoMouseUp(mbLeft, {}, 6, 6);
  c.DoMouseDown(mbLeft, {}, 5, 5);
  c.DoMouseUp(mbLeft, {}, 60, 6);  // released outside
  c.DoMouseDown(mbRight, {}, 5, 5);
  c.DoMouseUp(mbRight, {}, 5, 5);
  c.DoMouseUp(mbLeft, {}, 5, 5);  // no press before it
  // Only the first press and release make a click. OnMouseDown fires on every press, the right one
  // included, which gives three.
  EXPECT_EQ(c.clicks, 1);
  EXPECT_EQ(downs, 3);
}

namespace {
// A global count, because the control that would hold a counter is freed.
int gClicksAfterFree = 0;
class TFreedClickSpy : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  void Click() override { ++gClicksAfterFree; }
};
}  // namespace

TEST(Control, AMouseUpHandlerMayFreeTheControl) {
  auto* c = new TFreedClickSpy(nullptr);
  c->SetBounds(0, 0, 50, 20);
  // The lambda captures the pointer by value, and the handler deletes the control.
  c->setOnMouseUp(TMouseEvent([c](TObject*, TMouseButton, TShiftState, int, int) { delete c; }));
  c->DoMouseDown(mbLeft, {}, 5, 5);
  c->DoMouseUp(mbLeft, {}, 5, 5);  // the release would be a click, but the control is gone
  EXPECT_EQ(gClicksAfterFree, 0);
}

TEST(Control, ClientToScreenAddsEveryParentOrigin) {
  TForm form(nullptr);
  form.SetBounds(100, 50, 300, 200);
  TPanel panel(nullptr);
  panel.setParent(&form);
  panel.SetBounds(10, 20, 100, 100);
  TLabel label(nullptr);
  label.setParent(&panel);
  label.SetBounds(3, 4, 10, 10);
  // Worked sum: 1 + 3 + 10 + 100 = 114 and 2 + 4 + 20 + 50 = 76. The form's origin here is its
  // bounds' origin.
  EXPECT_EQ(label.ClientToScreen({1, 2}), (TPoint{114, 76}));
  EXPECT_EQ(label.ScreenToClient({114, 76}), (TPoint{1, 2}));
}
