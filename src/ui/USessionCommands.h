// The conversion commands of the main window and the start dialog: the four session kinds with
// their captions, session-file dialogs and recent-file lists, and the handlers that run a wizard,
// write a batch file or open the scheduled tasks. The wizard windows install their handlers here;
// until they do, the commands say that this build has no wizards.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QWidget;

struct TSessionKind {
  std::string ConvertType;     // "TableToTable", ...
  std::string WizardCaption;   // "Table To Table" (File menu, tree menus, toolbar)
  std::string SessionCaption;  // "Table To Table Session" (File > Open Session)
  std::string StartCaption;    // "Import From Table" (start dialog)
  std::string DefaultExt;      // "uld"
  std::string OpenFilter;      // "Import Table Session File (*.uld)|*.uld"
  std::string RecentListKey;   // "Software\Brennick\Quillmoor\TableSessions"
};

// In menu order: table to table, query to table, tables to tables, similar tables to one table.
const std::vector<TSessionKind>& SessionKinds();

struct TSessionCommands {
  // Runs the wizard of the kind as a new session (sessionFile empty) or on a saved session file;
  // returns when the wizard has closed.
  std::function<void(QWidget* owner, const TSessionKind& kind, const std::string& sessionFile)>
      RunWizard;
  // The batch file dialog without a session.
  std::function<void(QWidget* owner)> CreateBatchFile;
  // The window that lists, adds and removes the scheduled runs of batch files.
  std::function<void(QWidget* owner)> ScheduledTasks;
  // The same window with a batch file just written filled in ("Create && Schedule Task").
  std::function<void(QWidget* owner, const std::string& batchFile)> ScheduleBatchFile;
};

TSessionCommands& SessionCommands();
