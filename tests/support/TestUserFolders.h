// Points the user's application-data and documents folders at a fresh folder for one test, so
// tests never touch the real per-user store and never see each other's files.
#pragma once

#include <string>

class TTestUserFolders {
 public:
  TTestUserFolders();
  ~TTestUserFolders();
  TTestUserFolders(const TTestUserFolders&) = delete;
  TTestUserFolders& operator=(const TTestUserFolders&) = delete;

  const std::string& Root() const { return FRoot; }
  std::string AppData() const { return FRoot + "/config"; }
  std::string Documents() const { return FRoot + "/documents"; }

 private:
  std::string FRoot;
  std::string FOldConfig, FOldDocuments;
  bool FHadConfig = false, FHadDocuments = false;
};
