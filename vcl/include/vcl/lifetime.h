#pragma once
// Surviving what a handler frees: a handler may free the control that called
// it, or the form that holds it. The framework offers one tool for each need:
//   - TGuardedPtr: a pointer that turns null when its component is destroyed,
//     for code that must ask "is it still alive?" after calling out;
//   - ReleaseComponent: the deferred free, for freeing a component whose own
//     handler may still be running (Qt's deleteLater, the Lazarus release of a
//     component);
//   - TValueRollback: a value set for a scope and put back however the scope
//     is left.

#include <utility>

#include "vcl/export.h"

namespace vcl {

class TComponent;

namespace detail {

// A guard's place in the list of guards its component keeps; the component
// clears every guard on it when it is destroyed. Costs no allocation, so code
// can guard every control it visits.
class VCL_EXPORT TGuardLink {
 public:
  TGuardLink(const TGuardLink& other) noexcept { Attach(other.FTarget); }
  TGuardLink& operator=(const TGuardLink& other) noexcept {
    if (this != &other) Reset(other.FTarget);
    return *this;
  }

 protected:
  TGuardLink() noexcept = default;
  explicit TGuardLink(TComponent* target) noexcept { Attach(target); }
  ~TGuardLink() { Detach(); }
  void Reset(TComponent* target) noexcept {
    Detach();
    Attach(target);
  }
  TComponent* Target() const noexcept { return FTarget; }

 private:
  friend class vcl::TComponent;
  void Attach(TComponent* target) noexcept;
  void Detach() noexcept;
  TComponent* FTarget = nullptr;
  TGuardLink* FPrev = nullptr;
  TGuardLink* FNext = nullptr;
};

}  // namespace detail

// A pointer to a component (T derives from TComponent) that becomes null
// when the component is destroyed, as Qt's QPointer does.
template <class T>
class TGuardedPtr : private detail::TGuardLink {
 public:
  TGuardedPtr() noexcept = default;
  TGuardedPtr(T* object) noexcept : TGuardLink(Base(object)) {}
  TGuardedPtr& operator=(T* object) noexcept {
    Reset(Base(object));
    return *this;
  }

  T* get() const noexcept { return static_cast<T*>(const_cast<TComponent*>(Target())); }
  operator T*() const noexcept { return get(); }
  T* operator->() const noexcept { return get(); }
  T& operator*() const noexcept { return *get(); }
  explicit operator bool() const noexcept { return Target() != nullptr; }

 private:
  static TComponent* Base(T* object) noexcept {
    return const_cast<TComponent*>(static_cast<const TComponent*>(object));
  }
};

// Marks a stretch of code that handles something the platform or the program
// reports: a platform event, an event handler. Backends open one around every
// call they make into the framework for a platform event; every event handler
// runs inside one. What is released meanwhile is freed when the outermost
// stretch ends.
class VCL_EXPORT THandlerScope {
 public:
  THandlerScope() noexcept;
  ~THandlerScope();
  THandlerScope(const THandlerScope&) = delete;
  THandlerScope& operator=(const THandlerScope&) = delete;
};

// True while a THandlerScope is open: something up the stack may be inside a
// handler of an object being freed.
VCL_EXPORT bool HandlerRunning() noexcept;

// The deferred free: frees `component` at once when no handler runs, else
// once the outermost handler has returned, so that a handler may release the
// control that called it (or that control's form). A component freed before
// then, by its owner or by hand, is not freed again. Null is ignored.
VCL_EXPORT void ReleaseComponent(TComponent* component);

// Gives `value` a new value for the life of the object and puts the old one
// back when it goes, also when an exception leaves the scope.
template <class T>
class TValueRollback {
 public:
  explicit TValueRollback(T& value) : FValue(value), FSaved(value) {}
  TValueRollback(T& value, T newValue) : FValue(value), FSaved(std::move(value)) {
    FValue = std::move(newValue);
  }
  // For a value that belongs to `owner`, which the scope may free: nothing is
  // put back into a component that has gone.
  TValueRollback(TComponent& owner, T& value, T newValue)
      : FValue(value), FSaved(std::move(value)), FOwned(true), FOwner(&owner) {
    FValue = std::move(newValue);
  }
  ~TValueRollback() {
    if (!FOwned || FOwner) FValue = std::move(FSaved);
  }
  TValueRollback(const TValueRollback&) = delete;
  TValueRollback& operator=(const TValueRollback&) = delete;

 private:
  T& FValue;
  T FSaved;
  bool FOwned = false;
  TGuardedPtr<TComponent> FOwner;
};

}  // namespace vcl
