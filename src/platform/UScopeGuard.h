// Cleanup that runs when a scope ends, written once beside what it undoes instead of once on the
// normal path and again in a catch block that rethrows.
#pragma once

#include <exception>
#include <utility>

template <class TCleanup>
class TScopeGuard {
 public:
  TScopeGuard(TCleanup cleanup, bool onFailureOnly)
      : FCleanup(std::move(cleanup)), FOnFailureOnly(onFailureOnly) {}
  TScopeGuard(const TScopeGuard&) = delete;
  TScopeGuard& operator=(const TScopeGuard&) = delete;

  // On the normal path a failing cleanup reports its own error. When an exception leaves the
  // scope, that exception is the one to report, so a failing cleanup stays silent.
  ~TScopeGuard() noexcept(false) {
    bool failing = std::uncaught_exceptions() > FExceptionsAtStart;
    if (FOnFailureOnly && !failing) return;
    if (!failing) {
      FCleanup();
      return;
    }
    try {
      FCleanup();
    } catch (...) {
    }
  }

 private:
  TCleanup FCleanup;
  bool FOnFailureOnly;
  int FExceptionsAtStart = std::uncaught_exceptions();
};

// Runs the cleanup however the scope ends.
template <class TCleanup>
TScopeGuard<TCleanup> OnScopeExit(TCleanup cleanup) {
  return TScopeGuard<TCleanup>(std::move(cleanup), false);
}

// Runs the cleanup only when an exception leaves the scope.
template <class TCleanup>
TScopeGuard<TCleanup> OnScopeFailure(TCleanup cleanup) {
  return TScopeGuard<TCleanup>(std::move(cleanup), true);
}
