// Loading and saving a wizard's session.
#include "ui/UConvertSessionSaveLoadAgent.h"

#include <QApplication>

#include "app/UConvertApp.h"
#include "engine/UConvertSession.h"
#include "platform/UPlatformError.h"
#include "ui/UConvertSessionFormMapper.h"
#include "ui/UUserInteraction.h"

TSessionManager& TConvertSessionSaveLoadAgent::Manager() const {
  TConvertApp& app = TConvertApp::ConvertInstance();
  if (!app.SessionManager) throw EQuillmoorError("The session manager is not created.");
  return *app.SessionManager;
}

void TConvertSessionSaveLoadAgent::Load(const std::string& fileName) {
  FSession.LoadFromFile(fileName);
  FMapper.ShowOptions();
}

bool TConvertSessionSaveLoadAgent::Save() {
  if (!FMapper.ValidateAll()) return false;
  FMapper.CollectOptions();
  return Manager().SaveAs(FSession);
}

bool TConvertSessionSaveLoadAgent::SaveOnClose() {
  try {
    FMapper.CollectOptions();
    if (!Manager().AskToSave(FSession)) return true;
    if (!FMapper.ValidateAll()) return false;
    Manager().SaveAs(FSession);
  } catch (const std::exception&) {
    // Closing never fails on a session that cannot be saved.
  }
  return true;
}

TSessionManager::TSaveAnswer PlainSessionSaveDialog(const TSessionManager::TSaveRequest& request) {
  TSessionManager::TSaveAnswer answer;
  QWidget* owner = QApplication::activeWindow();
  QString chosen = UserInteraction().SaveFileName(owner, QString::fromStdString(request.FileFilter),
                                                  QString::fromStdString(request.DefaultExt));
  if (chosen.isEmpty()) return answer;
  std::string fileName = chosen.toStdString();
  std::string message;
  if (!TSessionManager::CheckSessionFileName(fileName, request.DefaultExt, message)) {
    ShowMessage(owner, message);
    return answer;
  }
  answer.Accepted = true;
  answer.FileName = fileName;
  return answer;
}

void InstallPlainSessionSaving() {
  // The hook of the "Save Session" dialog: it takes the place of PlainSessionSaveDialog here.
  TSessionManager::SetSaveDialog(PlainSessionSaveDialog);
  TSessionManager::SetConfirm([](const std::string& question) {
    return UserInteraction().Message(QApplication::activeWindow(), TMessageKind::Question,
                                     ApplicationTitle, DisplayText(question));
  });
}
