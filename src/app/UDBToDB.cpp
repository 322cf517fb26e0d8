// The windowed run of the database-to-database program.
#include "app/UDBToDB.h"

#include <cstdio>
#include <utility>

#include "engine/UDBToDBSessionObjectFactory.h"

namespace {
// One runner for the whole process, held in a function-local static; it stays an empty function
// until SetWindowedRunner installs one.
TDBToDB::TWindowedRunner& Runner() {
  static TDBToDB::TWindowedRunner runner;
  return runner;
}
}  // namespace

void TDBToDB::CreateSessionObjectFactory() {
  SessionObjectFactory = std::make_unique<TDBToDBSessionObjectFactory>();
}

void TDBToDB::SetWindowedRunner(TWindowedRunner runner) { Runner() = std::move(runner); }

int TDBToDB::RunWindowed() {
  // An empty runner means no windows were linked, so the run ends with exit code 1 and a hint on
  // stderr.
  if (!Runner()) {
    std::fprintf(stderr, "%s: this build has no windows; give command-line parameters\n",
                 AppName.c_str());
    return 1;
  }
  return Runner()();
}
