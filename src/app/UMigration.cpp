// Whole-schema migrations.
#include "app/UMigration.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

#include "app/UConvertSessionCmdHandler.h"
#include "dac/UUniField.h"
#include "dac/UUniQuery.h"
#include "database/UDBDictionary.h"
#include "database/UDBHelper.h"
#include "database/UDBObjectFactory.h"
#include "engine/UConvertSession.h"
#include "engine/UConvertSessionObjectFactory.h"
#include "engine/UResumeState.h"
#include "logging/ULogger.h"
#include "platform/UPlatformError.h"
#include "platform/UStopRequest.h"
#include "platform/UStrings.h"
#include "platform/UTextFile.h"
#include "schema/UDeferredTableWork.h"
#include "schema/UNativeNames.h"
#include "schema/URunRecords.h"
#include "schema/USchemaRun.h"
#include "sessions/UConvertMiscOptions.h"
#include "sessions/UConvertRowsSelectOptions.h"
#include "sessions/UConvertTypeOptions.h"
#include "sessions/UDestSetContainOptions.h"
#include "sessions/UDestSetOptions.h"
#include "sessions/UItemMapOptions.h"
#include "sessions/USourceItemsOptions.h"
#include "sessions/USourceOptions.h"
#include "sessions/USourceSchemaOptions.h"
#include "sessions/USourceSetChoiceOptions.h"
#include "sessions/USourceSetOptions.h"
#include "writers/UWriteModeSetting.h"

namespace {

// SQL Server's own schemas, which hold no user tables.
bool IsSystemSchema(const std::string& schema) {
  // Letter case is ignored, and any schema starting with "db_" counts as well, so a user schema
  // named db_sales is skipped by "*". A schema named explicitly in the list never comes here.
  return SameText(schema, "sys") || SameText(schema, "INFORMATION_SCHEMA") ||
         SameText(schema, "guest") || StartsText("db_", schema);
}

// Doubles each single quote and wraps the text in quotes, so O'Brien becomes 'O''Brien'; it is
// used where a table name is cast to regclass.
std::string Literal(const std::string& text) { return "'" + ReplaceAll(text, "'", "''") + "'"; }

// A text as part of a file name: characters that cannot stand in a file name become "_".
std::string FileNamePart(const std::string& text) {
  std::string name;
  for (char c : text) {
    // Control characters below 0x20 are replaced; the unsigned cast keeps bytes of 0x80 and above,
    // so UTF-8 letters pass through unchanged.
    bool bad = c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
               c == '>' || c == '|' || static_cast<unsigned char>(c) < 0x20;
    name += bad ? '_' : c;
  }
  // An empty name, "." or ".." would name the folder itself or its parent; the prefix turns them
  // into "_", "_." and "_..".
  if (name.empty() || name == "." || name == "..") name = "_" + name;
  return name;
}

// A file name for a schema's session.
std::string SessionFileName(const std::string& schema) { return FileNamePart(schema) + ".ula"; }

// The folder beside the session files that gets the source texts of what was not copied.
const char* const kNotCopiedFolder = "not-copied";

// Where each module's source text goes: schema.name.kind.sql, with a number when two names meet
// once made safe (also where only letter case tells them apart).
std::vector<std::string> ModuleFileNames(const std::vector<TSqlModuleInfo>& modules) {
  std::vector<std::string> names, taken;
  for (const TSqlModuleInfo& module : modules) {
    std::string base = FileNamePart(module.Schema + "." + module.Name + "." + module.Kind);
    std::string name = base + ".sql";
    // A clash adds a counter from 2 upwards: if dbo.A/B and dbo.A:B are both views, both bases
    // become dbo.A_B.VIEW, so the second gets dbo.A_B.VIEW_2.sql and a third gets _3.
    for (int n = 2; IndexOfText(taken, name) >= 0; ++n)
      name = base + "_" + std::to_string(n) + ".sql";
    taken.push_back(name);
    // The result runs parallel to modules, so names[i] belongs to modules[i].
    names.push_back(name);
  }
  return names;
}

// TargetTables runs parallel to Tables by index; both keep every table of the schema, including
// those a resumed run skips.
struct TPlannedSchema {
  TSchemaPair Pair;
  std::vector<std::string> Tables;        // source tables
  std::vector<std::string> TargetTables;  // the tables they go to
};

}  // namespace

// The three factories are held by reference and must outlive the migration; the options are moved
// in.
TMigration::TMigration(TConvertSessionObjectFactory& sessions, TDBObjectFactory& source,
                       TDBObjectFactory& target, TMigrationOptions options)
    : FSessions(sessions), FSource(source), FTarget(target), FOptions(std::move(options)) {}

// Parses a comma list of "*", "source" or "source:target" items. For example, "dbo, Sales:crm"
// gives dbo -> public and Sales -> crm. A later item for the same source (letter case ignored)
// replaces the earlier pair in place, so "*,dbo:legacy" keeps dbo at its first position but sends
// it to legacy.
std::vector<TSchemaPair> TMigration::SchemaPairs(const std::string& text,
                                                 const std::vector<std::string>& sourceSchemas,
                                                 TTableStyle style) {
  auto targetOf = [&](const std::string& schema) {
    // dbo goes to public in either table style; other schemas keep their name unless the style is
    // native.
    if (SameText(schema, "dbo")) return std::string("public");
    return style == TTableStyle::Native ? NativeName(schema) : schema;
  };
  std::vector<TSchemaPair> pairs;
  auto add = [&](const TSchemaPair& pair) {
    for (TSchemaPair& known : pairs) {
      if (SameText(known.Source, pair.Source)) {
        known = pair;
        return;
      }
    }
    pairs.push_back(pair);
  };
  std::vector<std::string> items = SplitText(text, ",");
  for (const std::string& raw : items) {
    std::string item = TrimBlanks(raw);
    if (item.empty()) continue;
    if (item == "*") {
      for (const std::string& schema : sourceSchemas)
        if (!IsSystemSchema(schema)) add(TSchemaPair{schema, targetOf(schema)});
      continue;
    }
    // Without a colon, substr(0, npos) takes the whole item and the target stays empty, so the
    // default target applies.
    size_t colon = item.find(':');
    std::string source = TrimBlanks(item.substr(0, colon));
    std::string target = colon == std::string::npos ? "" : TrimBlanks(item.substr(colon + 1));
    // The schema is looked up ignoring letter case, and the source's own spelling replaces the
    // typed one; an item such as ":x" has an empty source and is refused.
    int found = IndexOfText(sourceSchemas, source);
    if (source.empty() || found < 0)
      throw EQuillmoorError("migrate: the source database has no schema \"" + source + "\"");
    source = sourceSchemas[found];
    add(TSchemaPair{source, target.empty() ? targetOf(source) : target});
  }
  // A list of blanks and commas only, or "*" on a database with only system schemas, ends here.
  if (pairs.empty()) throw EQuillmoorError("migrate: no schema to migrate in \"" + text + "\"");
  return pairs;
}

// This key groups a schema's items in the state file; the plan's lookups and the session run below
// must use the same text, or finished items would not be found.
std::string TMigration::ResumeSessionOf(const TSchemaPair& pair) {
  return "schema " + pair.Source + " -> " + pair.Target;
}

TMigrationOutcome TMigration::Run(TLogger& log,
                                  const std::function<void(const std::string&)>& print) {
  TMigrationOutcome outcome;
  auto say = [&](const std::string& line) {
    log.Info(line);
    if (print) print(line);
  };
  auto refuse = [&](TMigrationOutcome::TKind kind, const std::string& line) {
    log.Error(line);
    if (print) print(line);
    outcome.Kind = kind;
    return outcome;
  };
  // The value is trimmed and lower-cased, so " Replace " is accepted; the error below still quotes
  // it as given.
  std::string ifExists = LowerCase(TrimBlanks(FOptions.IfExists));
  // A resumed migration meets the tables its previous run made: they are loaded again.
  if (ifExists.empty()) ifExists = FOptions.Resume ? "replace" : "fail";
  // Finished items are only skipped when resume=1, while a state file is written on every run that
  // is not a dry run.
  TResumeState* resume = FOptions.Resume ? FOptions.RunSettings.ResumeState : nullptr;
  TResumeState* state = FOptions.DryRun ? nullptr : FOptions.RunSettings.ResumeState;
  if (ifExists != "fail" && ifExists != "replace" && ifExists != "recreate")
    return refuse(TMigrationOutcome::kBadRequest,
                  "if_exists must be fail, replace or recreate, not \"" + FOptions.IfExists + "\"");
  bool native = FOptions.Style == TTableStyle::Native;
  TDBDictionary& source = FSource.GetDBDictionary();
  TDBDictionary& target = FTarget.GetDBDictionary();
  const TDBHelper& helper = target.GetDBHelper();

  std::vector<TSchemaPair> pairs;
  // A bad schema list becomes a usage refusal; the caller turns kBadRequest into the usage exit
  // code.
  try {
    pairs = SchemaPairs(FOptions.Schemas, source.GetSchemas(), FOptions.Style);
  } catch (const EQuillmoorError& e) {
    return refuse(TMigrationOutcome::kBadRequest, e.what());
  }

  TSchemaRun run(FOptions.DryRun);
  run.OnStatement = [&](const std::string& sql) { say(sql + ";"); };
  say(std::string(FOptions.DryRun ? "Dry run of the migration" : "Migration") + " of " +
      source.GetDatabaseName() + " (" + TableStyleName(FOptions.Style) +
      " tables, if_exists=" + ifExists + ")");

  // What goes where, and what the target has already.
  std::vector<TPlannedSchema> plan;
  std::vector<std::string> targetSchemas = target.GetSchemas();
  std::vector<std::string> existing;  // schema.table
  std::vector<std::pair<std::string, std::string>> existingTables;
  for (const TSchemaPair& pair : pairs) {
    run.MapSchema(pair.Source, pair.Target);
    TPlannedSchema planned{pair, source.GetTables(pair.Source), {}};
    std::vector<std::string> present;
    // The target schema is matched exactly, unlike the source schemas, which ignore letter case.
    bool schemaExists =
        std::find(targetSchemas.begin(), targetSchemas.end(), pair.Target) != targetSchemas.end();
    if (schemaExists) present = target.GetTables(pair.Target);
    std::vector<std::string> keys;
    // Keys are built with ToBeCreated, the same target each map item gets below, so they match the
    // keys the session run records.
    for (const std::string& table : planned.Tables)
      keys.push_back(TResumeState::ItemKey(table, TNToNItemMapOptions::ToBeCreated));
    std::vector<bool> finished = resume != nullptr
                                     ? resume->ItemsToSkip(ResumeSessionOf(pair), keys, false)
                                     : std::vector<bool>(keys.size(), false);
    for (size_t t = 0; t < planned.Tables.size(); ++t) {
      const std::string& table = planned.Tables[t];
      // The classic style only replaces backslashes and slashes: a source table "a/b" goes to
      // "a_b".
      std::string name = native ? run.NativeTableName(pair.Target, pair.Source, table)
                                : ReplaceAll(ReplaceAll(table, "\\", "_"), "/", "_");
      planned.TargetTables.push_back(name);
      // A table finished in the previous run is skipped: it is neither in the way nor dropped.
      if (finished[t]) continue;
      // A table the previous run created for an item it did not finish is its own: the item
      // drops it and creates it again, whatever if_exists says about the target's tables.
      if (resume != nullptr && resume->CreatedTable(ResumeSessionOf(pair), keys[t])) continue;
      // Native names are compared exactly; classic names ignore letter case.
      bool there = native ? std::find(present.begin(), present.end(), name) != present.end()
                          : IndexOfText(present, name) >= 0;
      if (there) {
        existing.push_back(pair.Target + "." + name);
        existingTables.emplace_back(pair.Target, name);
      }
    }
    say("Schema " + pair.Source + " -> " + pair.Target + ": " +
        std::to_string(planned.Tables.size()) + " tables");
    plan.push_back(planned);
  }

  // With if_exists=fail any existing table stops the run before anything is written, and every
  // such table is named.
  if (!existing.empty() && ifExists == "fail")
    return refuse(TMigrationOutcome::kStoppedBefore,
                  "migrate: nothing was written: the target has these tables already: " +
                      JoinText(existing, ", ") +
                      " (if_exists=replace empties and loads them, if_exists=recreate drops and "
                      "creates them)");

  TSqlExecutor& executor = run.Executor(FTarget);
  // Recreate works in one transaction: it takes off the foreign keys that other, undropped tables
  // hold on the tables to drop, then drops them all in one statement.
  if (!existing.empty() && ifExists == "recreate") {
    // Keys of other tables that reference a dropped table come off now and back after the load.
    std::vector<std::string> dropped;
    for (const auto& [schema, table] : existingTables)
      dropped.push_back(helper.GetQualifiedTableName(schema, table));
    try {
      executor.Execute("BEGIN");
      for (const auto& [schema, table] : existingTables) {
        std::string qualified = helper.GetQualifiedTableName(schema, table);
        TUniQuery query(&FTarget.GetConnection());
        query.SetParamCheck(false);
        // The query lists foreign keys referencing this table from other tables; self-references
        // go away with the table itself.
        query.SetSQL(
            "select n.nspname, c.relname, k.conname, pg_get_constraintdef(k.oid) from "
            "pg_constraint k join pg_class c on c.oid = k.conrelid join pg_namespace n on n.oid = "
            "c.relnamespace where k.contype = 'f' and k.confrelid = " +
            Literal(qualified) + "::regclass and k.conrelid <> k.confrelid");
        query.Open();
        for (; !query.Eof(); query.Next()) {
          std::string holder = query.Fields(0).AsString();
          std::string holderTable = query.Fields(1).AsString();
          bool alsoDropped = false;
          // Keys held by a table that is dropped too go with that table and need no restoring.
          for (const auto& [s, t] : existingTables) alsoDropped |= s == holder && t == holderTable;
          if (alsoDropped) continue;
          std::string name = query.Fields(2).AsString();
          executor.Execute("ALTER TABLE " + helper.GetQualifiedTableName(holder, holderTable) +
                           " DROP CONSTRAINT " + helper.QuoteName(name));
          // The key's definition is kept in the run, so it can be made again once the tables are
          // loaded.
          run.AddDetached(
              TDetachedForeignKey{holder, holderTable, name, query.Fields(3).AsString(), -1});
        }
      }
      executor.Execute("DROP TABLE " + JoinText(dropped, ", "));
      executor.Execute("COMMIT");
      // Put back at the end of the run, or of the run that resumes it after a stop.
      if (state != nullptr) {
        std::vector<std::string> records;
        for (const TDetachedForeignKey& key : run.DetachedForeignKeys())
          records.push_back(RecordOf(key));
        std::string problem = state->KeysDetached(records);
        if (!problem.empty()) log.Log(llWarn, problem);
      }
    } catch (const std::exception& e) {
      // A failing ROLLBACK is ignored, so the refusal below still reports the drop's own error.
      try {
        executor.Execute("ROLLBACK");
      } catch (const std::exception&) {
      }
      return refuse(TMigrationOutcome::kStoppedBefore,
                    "migrate: nothing was written: the tables to create again could not be "
                    "dropped: " +
                        TrimBlanks(e.what()));
    }
  }

  // Schemas are created only for schemas that have tables. Pushing the new name prevents a second
  // CREATE when two sources share a target, as in "a:x,b:x".
  for (const TPlannedSchema& planned : plan) {
    if (planned.Tables.empty()) continue;
    if (std::find(targetSchemas.begin(), targetSchemas.end(), planned.Pair.Target) !=
        targetSchemas.end())
      continue;
    executor.Execute("CREATE SCHEMA " + helper.QuoteName(planned.Pair.Target));
    if (!FOptions.DryRun) say("Created schema " + planned.Pair.Target);
    targetSchemas.push_back(planned.Pair.Target);
  }

  // The tables are loaded with the loader (the configured mode again afterwards).
  struct TLoaderMode {
    // The override lasts for the object's lifetime, so the configured mode comes back even when a
    // session throws.
    TLoaderMode() { TWriteModeSetting::Override("loader"); }
    ~TLoaderMode() { TWriteModeSetting::Override(""); }
  } loaderMode;
  TConvertSessionCmdHandler handler(FSessions);
  // Each schema's session joins the one shared run, so the foreign keys between schemas are made
  // once, at the end.
  TSessionRunSettings settings = FOptions.RunSettings;
  settings.DryRun = FOptions.DryRun;
  settings.SharedRun = &run;
  // Report lines are only printed, not logged.
  settings.OnReport = [&](const std::string& line) {
    if (print) print(line);
  };
  std::vector<std::string> sessionFiles;
  std::string folder = FOptions.SaveSessionsDir;
  // A dry run creates no folder and writes no session, workspace or module file.
  bool saving = !folder.empty() && !FOptions.DryRun;
  if (!folder.empty() && FOptions.DryRun)
    say("Dry run: the session files are not written to " + folder);
  if (saving) std::filesystem::create_directories(folder);
  long long rows = 0, dryRunRows = 0;
  for (const TPlannedSchema& planned : plan) {
    if (planned.Tables.empty()) continue;
    // A stopped run starts no further schema.
    if (TStopRequest::Requested()) break;
    // The session is built in code as a table-set to table-set session; the casts throw
    // std::bad_cast if the factory returns other option types.
    auto types = TConvertTypeOptions::CreateFromConvertType("TableSetToTableSet");
    std::unique_ptr<TConvertSession> session = FSessions.NewSession(std::move(types));
    auto& sources = dynamic_cast<TNItemSourceSetOptions&>(*session->SourceSetOptions());
    auto& choice = dynamic_cast<TSchemaChoiceOptions&>(*sources.ChoiceOptions);
    choice.SchemaOptions().SourceSchema = planned.Pair.Source;
    choice.ItemsOptions().SelectedItems = planned.Tables;
    auto& dests = dynamic_cast<TNItemDestSetOptions&>(*session->DestSetOptions());
    auto& container = dynamic_cast<TSchemaContainOptions&>(*dests.ContainOptions);
    container.SetDestSchema(planned.Pair.Target);
    container.SetLoadType("Replace");
    container.SetTableStyle(TableStyleName(FOptions.Style));
    auto& map = dynamic_cast<TNToNItemMapOptions&>(*session->ItemMapOptions());
    map.Items.clear();
    // Every planned table is mapped, finished ones too; settings.ResumeSession names the same
    // group the plan looked the finished keys up under.
    for (const std::string& table : planned.Tables)
      map.Items.push_back(TItemMapItem{true, table, TNToNItemMapOptions::ToBeCreated});
    session->RowsSelectOptions()->LoadRowsType = "All";
    session->MiscOptions()->ErrorsToAllow = TConvertMiscOptions::DefaultErrorsToAllow;
    // As loading a session file does: the first table becomes current and is sampled, the
    // destination learns the target's tables.
    choice.AfterLoad();
    // The first table becomes current; Tables is not empty here because empty schemas are skipped
    // above.
    choice.SelectInto(*sources.SourceOptions, 0);
    sources.SourceOptions->ReadSample();
    dests.AfterLoad();
    if (saving) {
      std::string file =
          (std::filesystem::path(folder) / SessionFileName(planned.Pair.Source)).string();
      session->SaveToFile(file);
      // Absolute paths let the workspace file be run from any folder.
      sessionFiles.push_back(std::filesystem::absolute(file).string());
      say("Session file: " + file);
    }
    say("Schema " + planned.Pair.Source + " -> " + planned.Pair.Target);
    settings.ResumeSession = ResumeSessionOf(planned.Pair);
    TSessionRunResult result = handler.Run(*session, FOptions.LogFile, settings);
    outcome.Tables += result.ItemCount;
    // A session that did not run counts all of its items as failed.
    outcome.FailedItems += result.Ran ? result.FailedItems : result.ItemCount;
    outcome.VerifyDifferences += result.VerifyDifferences;
    rows += result.Records;
    dryRunRows += result.DryRunRows;
  }
  if (saving) {
    std::string workspace = (std::filesystem::path(folder) / "migration.workspace").string();
    std::ofstream out(workspace, std::ios::binary | std::ios::trunc);
    // One absolute path per line, the form RunWorkspace reads back.
    for (const std::string& file : sessionFiles) out << file << "\n";
    if (!out)
      throw EInOutError(
          "Can not write the workspace file " + workspace + ": " + SystemErrorText(errno), errno);
    say("Workspace file: " + workspace);
  }

  // Every table is loaded: the foreign keys join them now; a stopped run leaves tables half way,
  // so it makes none: the state file keeps them for the run that resumes it.
  if (TStopRequest::Requested()) {
    say("Foreign keys not created: the run was stopped by a signal");
  } else {
    // PutBack comes only after the keys are made, so a stopped run leaves the detached keys in the
    // state file.
    CreatePendingForeignKeys(run, FTarget);
    if (state != nullptr) state->PutBack();
  }
  for (const TRunNote& note : run.TakeNotes()) {
    std::string line = (note.Failure ? "Error: " : "Warning: ") + note.Text;
    if (note.Failure)
      log.Error(line);
    else
      log.Log(llWarn, line);
    if (print) print(line);
  }
  // The run's failures, together with FailedItems, make the caller report incomplete items.
  outcome.Failures = run.Failures;

  // Code of the database is not copied: the summary names it, and with save_sessions= its source
  // texts wait beside the session files to be ported by hand.
  std::vector<TSqlModuleInfo> modules;
  for (const TPlannedSchema& planned : plan) {
    // A schema whose modules cannot be listed only gives a warning; the migration's result does
    // not change.
    try {
      std::vector<TSqlModuleInfo> found = source.GetSqlModules(planned.Pair.Source);
      modules.insert(modules.end(), found.begin(), found.end());
    } catch (const std::exception& e) {
      std::string line = "Warning: the views, procedures, functions and triggers of schema " +
                         planned.Pair.Source + " could not be listed: " + TrimBlanks(e.what());
      log.Log(llWarn, line);
      if (print) print(line);
    }
  }
  std::string modulesFolder;
  if (saving && !modules.empty()) {
    modulesFolder = (std::filesystem::path(folder) / kNotCopiedFolder).string();
    std::filesystem::create_directories(modulesFolder);
    std::vector<std::string> names = ModuleFileNames(modules);
    for (size_t i = 0; i < modules.size(); ++i) {
      std::string text = modules[i].Definition;
      // A module without visible text still gets a file holding a comment line, so every listed
      // module has one.
      if (text.empty())
        text = "-- The source database does not show the text of " + modules[i].Kind + " " +
               modules[i].Schema + "." + modules[i].Name + " (WITH ENCRYPTION?).";
      // The text is never empty here, so back() is safe; the file always ends with a line break.
      if (text.back() != '\n') text += "\n";
      WriteTextFile((std::filesystem::path(modulesFolder) / names[i]).string(), text,
                    TTextEncoding::Utf8, false);
    }
  }

  // In a dry run the counts are what would be created and copied (dryRunRows); otherwise they are
  // what was done (rows).
  say(std::string(FOptions.DryRun ? "Dry run summary: " : "Migration summary: ") +
      std::to_string(outcome.Tables) + " tables (" + std::to_string(run.TablesCreated) +
      (FOptions.DryRun ? " to create, " : " created, ") + std::to_string(run.PartlyTables()) +
      " failed or partly), " + std::to_string(FOptions.DryRun ? dryRunRows : rows) +
      (FOptions.DryRun ? " rows to copy, " : " rows, ") + std::to_string(run.IndexesCreated) +
      " indexes, " + std::to_string(run.ForeignKeysCreated) + " foreign keys, " +
      std::to_string(run.CheckConstraintsCreated) + " CHECK constraints, " +
      std::to_string(run.Warnings) + " warnings, " + std::to_string(run.Failures) + " errors");
  if (!modules.empty()) {
    say("Not copied (views, procedures, functions and triggers are not migrated; port them by "
        "hand): " +
        std::to_string(modules.size()) + (modules.size() == 1 ? " object" : " objects"));
    for (const TSqlModuleInfo& module : modules)
      say("  " + module.Kind + " " + module.Schema + "." + module.Name);
    if (!modulesFolder.empty()) say("Their source texts: " + modulesFolder);
  }
  // The result is Partly when any table failed or finished only partly, or when the run recorded
  // an error.
  if (!FOptions.DryRun)
    say(std::string("Migration result: ") +
        (run.PartlyTables() > 0 || run.Failures > 0 ? "Partly" : "Success"));
  // The caller maps the outcome to an exit code: verify differences first, then stopped, failed
  // items or failures.
  return outcome;
}
