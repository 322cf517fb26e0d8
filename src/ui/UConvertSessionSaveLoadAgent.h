// Ties a wizard's controllers to its session for loading and saving: load a file and show it in
// every page; "Save Session"; and the question whether a changed session is saved when the wizard
// closes. Saving goes through the session manager's save dialog; until the "Save Session" dialog
// is installed there, PlainSessionSaveDialog (a file chooser) stands in for it.
#pragma once

#include <string>

#include "sessions/USessionManager.h"

class TConvertSession;
class TConvertSessionFormMapper;

class TConvertSessionSaveLoadAgent {
 public:
  TConvertSessionSaveLoadAgent(TConvertSession& session, TConvertSessionFormMapper& mapper)
      : FSession(session), FMapper(mapper) {}

  void Load(const std::string& fileName);
  // True when the session file exists afterwards.
  bool Save();
  // True when the wizard may close.
  bool SaveOnClose();

 private:
  TSessionManager& Manager() const;

  TConvertSession& FSession;
  TConvertSessionFormMapper& FMapper;
};

// The save dialog in force until the "Save Session" dialog plugs in: a file chooser whose name
// passes the session-file name rules.
TSessionManager::TSaveAnswer PlainSessionSaveDialog(const TSessionManager::TSaveRequest& request);
// Installs the plain dialog and the Yes/No question of the session manager.
void InstallPlainSessionSaving();
