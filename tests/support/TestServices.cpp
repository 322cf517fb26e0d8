// Reads the service addresses exported by scripts/test.sh.
#include "TestServices.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

// Builds the address from the variables prefix + HOST, PORT, USER, PASSWORD and DATABASE. A
// variable that is unset or empty counts as missing, and only DATABASE may be missing without
// failing the test.
TServiceAddress RequireService(const char* service, const char* prefix) {
  TServiceAddress address;
  std::vector<std::string> missing;
  auto get = [&](const char* suffix, bool required) -> std::string {
    std::string name = std::string(prefix) + suffix;
    const char* value = std::getenv(name.c_str());
    if (value == nullptr || *value == '\0') {
      if (required) missing.push_back(name);
      return {};
    }
    return value;
  };
  address.Host = get("HOST", true);
  std::string port = get("PORT", true);
  address.User = get("USER", true);
  address.Password = get("PASSWORD", true);
  address.Database = get("DATABASE", false);
  if (!missing.empty()) {
    std::string names;
    // Joins the missing names with commas, for example "QM_PG_HOST, QM_PG_PORT" when both are
    // unset.
    for (const auto& m : missing) names += (names.empty() ? "" : ", ") + m;
    // FAIL() returns from the function it is written in, and that function must return void, so it
    // runs in a lambda that is called at once. The caller still has to check HasFatalFailure() and
    // stop.
    [&] {
      FAIL() << service << " is not available: set " << names
             << " (scripts/test.sh starts it and exports them)";
    }();
    return address;
  }
  // atoi gives 0 for a port that is not a number, so a bad PORT value shows up as a connection
  // error rather than as a failure here.
  address.Port = std::atoi(port.c_str());
  return address;
}

}  // namespace

TServiceAddress RequirePostgres() { return RequireService("PostgreSQL", "QM_PG_"); }
TServiceAddress RequireTdsServer() { return RequireService("The TDS test server", "QM_TDS_"); }
TServiceAddress RequireSshServer() { return RequireService("sshd", "QM_SSH_"); }

std::string UniqueTestName(const std::string& prefix) {
  static std::atomic<int> counter{0};
  // The process id keeps parallel test processes apart, the counter keeps calls within one process
  // apart, and the clock ticks keep reruns apart that reuse a process id.
  auto ticks = std::chrono::steady_clock::now().time_since_epoch().count() % 1000000;
  return prefix + "_" + std::to_string(getpid()) + "_" + std::to_string(ticks) + "_" +
         std::to_string(counter++);
}

std::string MakeTestFolder(const std::string& name) {
  namespace fs = std::filesystem;
  fs::path folder = fs::path(QM_BUILD_DIR) / "test-files" / UniqueTestName(name);
  // Clears anything left by an earlier run under the same name, so the folder always starts empty.
  // Filesystem errors throw std::filesystem::error.
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder.string();
}
