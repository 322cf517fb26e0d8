// Program entry: builds the single application object, runs it and destroys it.
#include <cstdio>

#include "app/UQuillmoor.h"
#include "platform/UPlatformError.h"
#include "ui/UWindowedRun.h"

int main(int argc, char** argv) {
  TApp::SetCommandLine(argc, argv);
  TDBToDB::SetWindowedRunner([argc, argv] { return RunWindowedProgram(argc, argv); });
  int exitCode = 0;
  try {
    TQuillmoor& app = TQuillmoor::CreateInstance();
    exitCode = app.Run();
  } catch (const EAbort&) {
    exitCode = 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quillmoor: %s\n", e.what());
    exitCode = 1;
  }
  TQuillmoor::DestroyInstance();
  return exitCode;
}
