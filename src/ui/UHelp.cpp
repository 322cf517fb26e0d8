// Finding and opening the help pages.
#include "ui/UHelp.h"

#include <QFileInfo>
#include <QUrl>

#include "platform/UProgramFiles.h"
#include "platform/UStrings.h"
#include "ui/UUserInteraction.h"

QString HelpFolder() { return QString::fromStdString(ProgramHelpFolder()); }

std::string LogonHelpTopic(const std::string& providerName) {
  return ReplaceAll(LowerCase(providerName), "sql server", "mssql") + "_logon.html";
}

// Starting the desktop's opener is not yet success: it would start for a file that is not there
// and report its failure to nobody. A missing file is found here, before anything is started.
bool OpenHelpPage(QWidget* parent, const std::string& page) {
  QString file = HelpFolder() + "/" + QString::fromStdString(page);
  if (!QFileInfo(file).isFile()) {
    ShowError(parent, "The help page \"" + file.toStdString() + "\" is missing.");
    return false;
  }
  if (!UserInteraction().OpenUrl(QUrl::fromLocalFile(file).toString())) {
    ShowError(parent, "The help page \"" + file.toStdString() + "\" could not be opened.");
    return false;
  }
  return true;
}

bool OpenLocalFile(QWidget* parent, const std::string& fileName, const std::string& missing) {
  QString file = QString::fromStdString(fileName);
  if (!QFileInfo(file).isFile()) {
    ShowMessage(parent, "The file \"" + fileName + "\" has not been written yet: " + missing);
    return false;
  }
  if (!UserInteraction().OpenUrl(QUrl::fromLocalFile(file).toString())) {
    ShowError(parent, "The file \"" + fileName + "\" could not be opened.");
    return false;
  }
  return true;
}
