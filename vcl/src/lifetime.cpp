// The guarded pointer's list, the handler scopes and the deferred free.

#include "vcl/lifetime.h"

#include <vector>

#include "vcl/classes.h"

namespace vcl {

namespace detail {

void TGuardLink::Attach(TComponent* target) noexcept {
  FTarget = target;
  if (target == nullptr) return;
  FPrev = nullptr;
  FNext = target->FGuards;
  if (FNext != nullptr) FNext->FPrev = this;
  target->FGuards = this;
}

void TGuardLink::Detach() noexcept {
  if (FTarget == nullptr) return;
  if (FPrev != nullptr)
    FPrev->FNext = FNext;
  else
    FTarget->FGuards = FNext;
  if (FNext != nullptr) FNext->FPrev = FPrev;
  FTarget = nullptr;
  FPrev = FNext = nullptr;
}

}  // namespace detail

namespace {

// The framework runs on one thread, the platform's.
int gHandlerDepth = 0;

std::vector<TGuardedPtr<TComponent>>& Released() {
  // Never destroyed: a component released while the process ends must not
  // find the list gone.
  static auto* released = new std::vector<TGuardedPtr<TComponent>>;
  return *released;
}

// Frees what was released, including what the frees themselves release.
void FreeReleased() {
  std::vector<TGuardedPtr<TComponent>>& released = Released();
  while (!released.empty()) {
    TComponent* component = released.back();
    released.pop_back();
    delete component;
  }
}

}  // namespace

THandlerScope::THandlerScope() noexcept {
  ++gHandlerDepth;
}

THandlerScope::~THandlerScope() {
  if (--gHandlerDepth == 0) FreeReleased();
}

bool HandlerRunning() noexcept {
  return gHandlerDepth > 0;
}

void ReleaseComponent(TComponent* component) {
  if (component == nullptr) return;
  if (gHandlerDepth == 0) {
    delete component;
    return;
  }
  for (const TGuardedPtr<TComponent>& known : Released())
    if (known == component) return;
  Released().emplace_back(component);
}

}  // namespace vcl
