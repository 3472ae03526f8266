#pragma once
// Non-visual core of the framework: objects, persistent objects, components,
// events and string lists.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vcl/export.h"
#include "vcl/lifetime.h"
#include "vcl/sets.h"
#include "vcl/sysutils.h"

namespace vcl {

class TClassInfo;  // typinfo.h

// Declares the run-time type information hooks of a class with published
// properties. Pair with a definition of `StaticClassInfo()` in the class's .cpp.
#define VCL_DECLARE_CLASS(ClassName_)                   \
 public:                                                \
  static const ::vcl::TClassInfo& StaticClassInfo();    \
  const ::vcl::TClassInfo& ClassInfo() const override { \
    return StaticClassInfo();                           \
  }

// The root of every framework class.
class VCL_EXPORT TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  static const TClassInfo& StaticClassInfo();
  virtual const TClassInfo& ClassInfo() const { return StaticClassInfo(); }
  const std::string& ClassName() const;
  bool InheritsFrom(const TClassInfo& cls) const;
};

// An event: the code to call together with the object that receives the call.
// "Assigned" means a handler is set. The method name is kept so that a form
// writer can store the binding again. A control carries many events and most
// stay unset, so an unset one is a null pointer; a set one shares its binding
// with its copies (a binding never changes, assigning replaces it).
template <class... Args>
class TEvent {
 public:
  using Code = std::function<void(Args...)>;
  // Event types with the same parameters accept the same methods; distinct
  // event types derive from this and share its Signature.
  using Signature = TEvent<Args...>;

  TEvent() = default;
  TEvent(Code code, TObject* data = nullptr, std::string methodName = {}) {
    if (code || data != nullptr || !methodName.empty())
      FBinding =
          std::make_shared<const TBinding>(TBinding{std::move(code), data, std::move(methodName)});
  }
  // Binds a member function of `obj`.
  template <class C>
  TEvent(C* obj, void (C::*method)(Args...), std::string methodName = {})
      : TEvent([obj, method](Args... args) { (obj->*method)(std::forward<Args>(args)...); }, obj,
               std::move(methodName)) {}

  bool Assigned() const { return FBinding != nullptr && static_cast<bool>(FBinding->Call); }
  explicit operator bool() const { return Assigned(); }
  // The binding stays alive until the call returns, also when the handler
  // assigns the event anew or frees the object that holds it. What the
  // handler releases is freed once the outermost handler has returned.
  void operator()(Args... args) const {
    const std::shared_ptr<const TBinding> binding = FBinding;
    if (binding == nullptr) throw std::bad_function_call();
    const THandlerScope handling;
    binding->Call(std::forward<Args>(args)...);
  }
  TObject* Data() const { return FBinding != nullptr ? FBinding->Data : nullptr; }
  const std::string& MethodName() const {
    static const std::string none;
    return FBinding != nullptr ? FBinding->MethodName : none;
  }
  void Clear() { FBinding.reset(); }

 private:
  struct TBinding {
    Code Call;
    TObject* Data;
    std::string MethodName;
  };
  std::shared_ptr<const TBinding> FBinding;
};

using TNotifyEvent = TEvent<TObject*>;

// A named method that a form file may bind an event to. `Bind` gives a
// std::any holding the concrete TEvent<...> for the receiving object.
struct VCL_EXPORT TMethodEntry {
  std::string Name;
  std::type_index Signature = typeid(void);
  std::function<std::any(TObject* self)> Bind;
};

// Objects that can copy themselves from another and take part in form files.
class VCL_EXPORT TPersistent : public TObject {
 public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  // Copies `source` into this object. The default asks `source.AssignTo`,
  // and raises when neither side knows how.
  virtual void Assign(const TPersistent* source);

  // Properties that the type information does not describe (for example a
  // picture's pixel data), stored as binary blocks in form files.
  struct TDefinedProperty {
    std::string Name;
    std::function<void(const std::vector<std::uint8_t>&)> Read;
    std::function<std::vector<std::uint8_t>()> Write;
    std::function<bool()> HasData;
  };
  virtual void DefineProperties(std::vector<TDefinedProperty>& /*out*/) {}

 protected:
  virtual void AssignTo(TPersistent* dest) const;
};

// Component state flags, ordinals as in the framework's stored type.
enum TComponentStateFlag : std::uint8_t {
  csLoading = 0,
  csReading = 1,
  csWriting = 2,
  csDestroying = 3,
  csDesigning = 4,
};
using TComponentState = TSet<TComponentStateFlag, std::uint16_t>;

enum TOperation : std::uint8_t { opInsert, opRemove };

// A persistent object with an owner, a name and a tag. An owner frees the
// components it owns when it is destroyed (the last one inserted first).
class VCL_EXPORT TComponent : public TPersistent {
  VCL_DECLARE_CLASS(TComponent)

 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;

  TComponent* Owner() const { return FOwner; }
  const std::string& Name() const { return FName; }
  // Raises when the name is not a valid identifier or another component of
  // the same owner already has it (letter case ignored).
  virtual void setName(const std::string& value);
  std::intptr_t Tag() const { return FTag; }
  void setTag(std::intptr_t value) { FTag = value; }

  TComponentState ComponentState() const { return FComponentState; }
  bool IsLoading() const { return FComponentState.Contains(csLoading); }
  bool IsDesigning() const { return FComponentState.Contains(csDesigning); }
  bool IsDestroying() const { return FComponentState.Contains(csDestroying); }

  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int index) const;
  // Finds an owned component by name, letter case ignored; nullptr when absent.
  TComponent* FindComponent(std::string_view name) const;

  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);
  // The place among its owner's components (-1 without an owner), which
  // decides where form files list it; setting it moves it there.
  int ComponentIndex() const;
  void setComponentIndex(int value);

  // A component that another one makes for itself (a control's own menu):
  // form files never list it, its maker does.
  bool IsSubComponent() const { return FSubComponent; }
  void SetSubComponent(bool value) { FSubComponent = value; }

  // Sets or clears the designing flag on this component and, optionally,
  // everything it owns.
  void SetDesigning(bool value, bool setChildren = true);
  // The form reader marks components as loading while it sets their stored
  // properties; `Loaded` clears the mark.
  void BeginLoading() { FComponentState.Include(csLoading).Include(csReading); }
  virtual void Loaded();
  // Takes the loading mark off without the loaded notification: for a reader
  // that gives up on a component it does not own (a read that failed).
  void EndLoading() { FComponentState.Exclude(csLoading).Exclude(csReading); }

  // Told when a component is inserted into or removed from this one's owned
  // components, and when a component this one asked about with
  // FreeNotification goes away. (Owned components are not told of each
  // other: a reference to a component is kept safe with FreeNotification.)
  virtual void Notification(TComponent* component, TOperation operation);
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

  // Methods that form files can bind events to: the class's published methods
  // first, then those registered on this instance.
  const TMethodEntry* MethodAddress(std::string_view name) const;
  void RegisterMethod(TMethodEntry entry);
  // RegisterMethod<TObject*>("Button1Click", [](TObject* sender) { ... });
  template <class... Args, class F>
  void RegisterMethod(std::string name, F code) {
    TMethodEntry e;
    e.Name = name;
    e.Signature = typeid(TEvent<Args...>);
    e.Bind = [code = std::function<void(Args...)>(std::move(code)),
              name](TObject* self) -> std::any { return TEvent<Args...>(code, self, name); };
    RegisterMethod(std::move(e));
  }

 protected:
  void SetComponentStateFlag(TComponentStateFlag flag, bool on);

 private:
  void ValidateRename(const std::string& newName) const;
  // Makes every guarded pointer on this component null.
  void ClearGuards() noexcept;

  TComponent* FOwner = nullptr;
  std::string FName;
  std::intptr_t FTag = 0;
  TComponentState FComponentState;
  bool FSubComponent = false;
  std::vector<TComponent*> FComponents;
  // Owned components by case-folded name, so names are checked and found in
  // constant time however many components a form holds.
  std::unordered_map<std::string, TComponent*> FNames;
  std::vector<TComponent*> FFreeNotifies;
  std::vector<TMethodEntry> FMethods;
  // The guarded pointers on this component (see TGuardedPtr).
  friend class detail::TGuardLink;
  detail::TGuardLink* FGuards = nullptr;
};

// Frees a component through its owner-aware destructor; a null pointer is fine.
inline void FreeAndNil(TComponent*& c) {
  delete c;
  c = nullptr;
}

// An ordered list of UTF-8 strings. Unsorted: Add appends. IndexOf scans from
// the first entry and compares without regard to letter case (Unicode folding).
class VCL_EXPORT TStringList : public TPersistent {
 public:
  TStringList() = default;

  int Count() const { return static_cast<int>(FItems.size()); }
  // Raises "List index out of bounds (i)" when `index` is not in [0, Count).
  const std::string& operator[](int index) const;
  const std::string& Strings(int index) const { return (*this)[index]; }
  void setStrings(int index, std::string value);

  int Add(std::string value);
  void Insert(int index, std::string value);
  void Delete(int index);
  void Clear();
  int IndexOf(std::string_view value) const;

  // One entry a line, each ended by CR LF; an existing file is replaced; an
  // empty list gives an empty file. Raises on any failure to write.
  void SaveToFile(const std::string& fileName) const;
  // Lines ended by CR LF or LF; a last line without an ending counts too.
  void LoadFromFile(const std::string& fileName);
  // The same text as SaveToFile writes.
  std::string Text() const;

  void Assign(const TPersistent* source) override;

  // Called after every change of the list (add, insert, delete, clear, set).
  std::function<void()> OnChange;

  const std::vector<std::string>& Items() const { return FItems; }

  // Goes up by one with every change that OnChange reports, so that a user
  // keeping its own index of the entries sees any edit by comparing numbers.
  std::uint64_t Version() const { return FVersion; }

 private:
  void Changed();
  void CheckIndex(int index) const;
  std::vector<std::string> FItems;
  std::uint64_t FVersion = 0;
};

}  // namespace vcl
