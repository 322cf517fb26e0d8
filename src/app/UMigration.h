// "migrate=": copies whole schemas of the source database into PostgreSQL from one command line.
// Each source schema becomes a tables-to-tables session (every base table "To Be Created" in the
// target schema, load type Replace, the chosen table style) run by the usual executor, all of them
// in one run, so that the foreign keys are made once every table is loaded. Before anything is
// written the target schemas are made and the tables the target has already are handled as
// if_exists says: "fail" stops and names them, "replace" empties and loads them, "recreate" drops
// them (with their indexes and keys) and creates them again. The sessions can also be saved as
// session files with a workspace listing them, to be run again or edited in the windows. Only
// base tables are copied: the summary lists the views, procedures, functions and triggers of the
// schemas, and with saved sessions their source texts go into the folder "not-copied" beside them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/UConvertSessionCmdHandler.h"
#include "schema/UTableStyle.h"

class TConvertSessionObjectFactory;
class TDBObjectFactory;
class TLogger;

struct TMigrationOptions {
  std::string Schemas;            // "dbo:public,sales" or "*"
  std::string IfExists = "fail";  // "fail", "replace" or "recreate"
  std::string SaveSessionsDir;    // where to write the session files and the workspace; "" none
  bool DryRun = false;
  TTableStyle Style = TTableStyle::Native;
  std::string LogFile;
  // verify=, quiet= and the program's name, for the session of each schema.
  TSessionRunSettings RunSettings;
  // resume=1: the tables that ended "Success" in the previous run (RunSettings.ResumeState) are
  // skipped and not counted as present; without an if_exists= the others are emptied and loaded.
  bool Resume = false;
};

// A source schema and the target schema it goes to.
struct TSchemaPair {
  std::string Source;
  std::string Target;
};

struct TMigrationOutcome {
  enum TKind {
    kDone,           // every session ran (items may have failed: FailedItems, Failures)
    kBadRequest,     // the schema list or an option names nothing that can be done
    kStoppedBefore,  // stopped before writing anything (tables exist, a drop was refused)
  } Kind = kDone;
  int Tables = 0;
  int FailedItems = 0;
  int Failures = 0;           // failure notes of the run (foreign keys, indexes)
  int VerifyDifferences = 0;  // tables that verification alone made "Partly"
};

class TMigration {
 public:
  TMigration(TConvertSessionObjectFactory& sessions, TDBObjectFactory& source,
             TDBObjectFactory& target, TMigrationOptions options);

  // Runs it. Lines for the log go to log (with their levels); what the user should see at once
  // (dry-run statements, the summary) also goes to print.
  TMigrationOutcome Run(TLogger& log, const std::function<void(const std::string&)>& print);

  // The schema pairs of a "migrate=" text against the source's schemas (for "*" every user
  // schema); dbo goes to public unless a target is named, other schemas to a schema of the same
  // name (in the native style, its native name). Raises EQuillmoorError naming a schema the
  // source does not have.
  static std::vector<TSchemaPair> SchemaPairs(const std::string& text,
                                              const std::vector<std::string>& sourceSchemas,
                                              TTableStyle style);

 private:
  // How the state file of a resumable run names the session of a schema.
  static std::string ResumeSessionOf(const TSchemaPair& pair);

  TConvertSessionObjectFactory& FSessions;
  TDBObjectFactory& FSource;
  TDBObjectFactory& FTarget;
  TMigrationOptions FOptions;
};
