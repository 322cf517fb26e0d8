// Temporary user folders for a test.
#include "TestUserFolders.h"

#include <cstdlib>
#include <filesystem>

#include "TestServices.h"

// FRoot is set first, because AppData() and Documents() build on it. The old values are saved so
// the destructor can put them back.
TTestUserFolders::TTestUserFolders() : FRoot(MakeTestFolder("user")) {
  if (const char* v = std::getenv("XDG_CONFIG_HOME")) {
    FHadConfig = true;
    FOldConfig = v;
  }
  if (const char* v = std::getenv("XDG_DOCUMENTS_DIR")) {
    FHadDocuments = true;
    FOldDocuments = v;
  }
  // Only the config folder is created here; the documents path is exported without being created.
  std::filesystem::create_directories(AppData());
  setenv("XDG_CONFIG_HOME", AppData().c_str(), 1);
  setenv("XDG_DOCUMENTS_DIR", Documents().c_str(), 1);
}

TTestUserFolders::~TTestUserFolders() {
  // When a variable was unset before, it is removed again rather than left pointing into the test
  // folder.
  if (FHadConfig)
    setenv("XDG_CONFIG_HOME", FOldConfig.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  if (FHadDocuments)
    setenv("XDG_DOCUMENTS_DIR", FOldDocuments.c_str(), 1);
  else
    unsetenv("XDG_DOCUMENTS_DIR");
}
