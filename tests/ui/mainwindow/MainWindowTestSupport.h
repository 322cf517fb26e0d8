// Shared steps of the main-window tests: filling the logon dialog, and data on both servers.
#pragma once

#include <string>

#include "UiTestSupport.h"

class TDBToDBLogonForm;
class TDBLogonForm;
class TMainForm;
class QTreeWidget;
class QTreeWidgetItem;

class MainWindowTest : public TUiAppTest {
 protected:
  // Queues the answer to the logon dialog: both panels filled with the test services, connected,
  // then OK.
  void ExpectLogonDialog(const std::string& screenshot = {});
  // Logs the window on through the dialog.
  void LogOn(TMainForm& window);
  static void FillPanel(TDBLogonForm& panel, const std::string& kind);

  // The node of a tree: the root's folder ("Tables", "Views"), or an entry inside it.
  static QTreeWidgetItem* Folder(QTreeWidget& tree, const char* caption);
  static QTreeWidgetItem* Entry(QTreeWidget& tree, const char* folder, const std::string& name);
  static std::vector<std::string> Entries(QTreeWidget& tree, const char* folder);
};

// Menu captions without their accelerator marks.
std::string Caption(const QString& text);
