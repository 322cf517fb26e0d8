// Loading and saving a wizard's session.
#include "ui/UConvertSessionSaveLoadAgent.h"

#include "app/UConvertApp.h"
#include "engine/UConvertSession.h"
#include "sessions/USessionManager.h"
#include "ui/UConvertSessionFormMapper.h"
#include "ui/USaveSessionDlg.h"

void TConvertSessionSaveLoadAgent::Load(const std::string& fileName) {
  FSession.LoadFromFile(fileName);
  FMapper.ShowOptions();
}

bool TConvertSessionSaveLoadAgent::SaveAs() {
  std::string fileName;
  return ShowSaveSessionDialog(DialogOwner, FSession, fileName);
}

bool TConvertSessionSaveLoadAgent::Save() {
  if (!FMapper.ValidateAll()) return false;
  FMapper.CollectOptions();
  return SaveAs();
}

bool TConvertSessionSaveLoadAgent::SaveOnClose() {
  try {
    FMapper.CollectOptions();
    TConvertApp& app = TConvertApp::ConvertInstance();
    if (!app.SessionManager || !app.SessionManager->AskToSave(FSession)) return true;
    if (!FMapper.ValidateAll()) return false;
    SaveAs();
  } catch (const std::exception&) {
    // Closing never fails on a session that cannot be saved.
  }
  return true;
}
