// Loading and saving a wizard's session.
#include "ui/UConvertSessionSaveLoadAgent.h"

#include "app/UConvertApp.h"
#include "engine/UConvertSession.h"
#include "engine/USessionManager.h"
#include "ui/UConvertSessionFormMapper.h"
#include "ui/USaveSessionDlg.h"
#include "ui/UUserInteraction.h"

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
  } catch (const std::exception& e) {
    // The session could not even be looked at: say why, and let the window go rather than keep
    // it open for a question that cannot be answered.
    ShowError(DialogOwner, e.what());
    return true;
  }
  try {
    SaveAs();
  } catch (const std::exception& e) {
    // The work is not in the file: the window stays, so it can be saved elsewhere or closed
    // again (answering No to the question).
    ShowError(DialogOwner, e.what());
    return false;
  }
  return true;
}
