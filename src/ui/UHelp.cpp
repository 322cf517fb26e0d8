// Finding and opening the help pages.
#include "ui/UHelp.h"

#include <QCoreApplication>
#include <QUrl>
#include <cstdlib>

#include "platform/UStrings.h"
#include "ui/UUserInteraction.h"

QString HelpFolder() {
  if (const char* folder = std::getenv("QUILLMOOR_HELP_DIR"); folder != nullptr && *folder != 0)
    return QString::fromLocal8Bit(folder);
  return QCoreApplication::applicationDirPath() + "/help";
}

std::string LogonHelpTopic(const std::string& providerName) {
  return ReplaceAll(LowerCase(providerName), "sql server", "mssql") + "_logon.html";
}

bool OpenHelpPage(const std::string& page) {
  QString file = HelpFolder() + "/" + QString::fromStdString(page);
  return UserInteraction().OpenUrl(QUrl::fromLocalFile(file).toString());
}
