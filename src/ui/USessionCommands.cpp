// The session kinds of this program and the handlers in force before the wizards install theirs.
#include "ui/USessionCommands.h"

#include "ui/UUserInteraction.h"

namespace {

// The common prefix, ending in a separator, to which each kind's RecentListKey adds its own name.
constexpr const char* QuillmoorKey = "Software\\Brennick\\Quillmoor\\";

void NotInThisBuild(QWidget* owner, const std::string& what) {
  ShowMessage(owner, what + " is not part of this build yet.");
}

// Each default handler only reports that the feature is missing. The wizard windows replace these
// handlers through SessionCommands(), and the default RunWizard ignores the session file.
TSessionCommands DefaultCommands() {
  TSessionCommands commands;
  commands.RunWizard = [](QWidget* owner, const TSessionKind& kind, const std::string&) {
    NotInThisBuild(owner, "The \"" + kind.WizardCaption + "\" wizard");
  };
  commands.CreateBatchFile = [](QWidget* owner) { NotInThisBuild(owner, "Creating batch files"); };
  commands.ScheduledTasks = [](QWidget* owner) { NotInThisBuild(owner, "Task scheduling"); };
  commands.ScheduleBatchFile = [](QWidget* owner, const std::string&) {
    NotInThisBuild(owner, "Task scheduling");
  };
  return commands;
}

}  // namespace

const std::vector<TSessionKind>& SessionKinds() {
  // The initializers follow TSessionKind's field order: ConvertType, WizardCaption,
  // SessionCaption, StartCaption, DefaultExt, OpenFilter, RecentListKey. The list is built on the
  // first call, in menu order.
  static const std::vector<TSessionKind> kinds = {
      {"TableToTable", "Table To Table", "Table To Table Session", "Import From Table", "uld",
       "Import Table Session File (*.uld)|*.uld", std::string(QuillmoorKey) + "TableSessions"},
      {"QueryToTable", "Query To Table", "Query To Table Session", "Import From Query", "ulq",
       "Import Qeury Session File (*.ulq)|*.ulq", std::string(QuillmoorKey) + "QuerySessions"},
      {"TableSetToTableSet", "Tables To Tables", "Tables To Tables Session", "Import All Tables",
       "ula", "Import All Tables Session File (*.ula)|*.ula",
       std::string(QuillmoorKey) + "AllSessions"},
      {"TableSetToTable", "Similar Tables To 1 Table", "Similar Tables To 1 Table Session",
       "Import Similar Tables", "uls", "Import Similar Tables Session File (*.uls)|*.uls",
       std::string(QuillmoorKey) + "SimilarTablesSessions"},
  };
  return kinds;
}

TSessionCommands& SessionCommands() {
  // A function-local static set up on the first call, so handlers assigned through the returned
  // reference stay in force for every later caller.
  static TSessionCommands commands = DefaultCommands();
  return commands;
}
