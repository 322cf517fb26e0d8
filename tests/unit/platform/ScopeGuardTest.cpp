// The scope guard: which paths run the cleanup, and which error leaves the scope.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/UScopeGuard.h"

namespace {

// Leaves a scope holding both guards, by an exception when fail is set; returns what ran.
std::string Leave(bool fail) {
  std::string ran;
  try {
    auto always = OnScopeExit([&] { ran += "exit "; });
    auto onFailure = OnScopeFailure([&] { ran += "failure "; });
    if (fail) throw std::runtime_error("work failed");
  } catch (const std::runtime_error& e) {
    ran += e.what();
  }
  return ran;
}

TEST(ScopeGuard, RunsOnTheirPathsInReverseOrder) {
  EXPECT_EQ(Leave(false), "exit ");
  EXPECT_EQ(Leave(true), "failure exit work failed");
}

TEST(ScopeGuard, TheWorksErrorOutranksTheCleanupsAndACleanupErrorAloneIsReported) {
  auto failingCleanup = [] { throw std::logic_error("cleanup failed"); };
  try {
    auto guard = OnScopeExit(failingCleanup);
    throw std::runtime_error("work failed");
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "work failed");
  }
  EXPECT_THROW({ auto guard = OnScopeExit(failingCleanup); }, std::logic_error);
}

}  // namespace
