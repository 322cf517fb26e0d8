// What the end-to-end tests share: a database of their own on the TDS test server (the source)
// and on PostgreSQL (the target), user folders, session files with or without stored logons, and
// quillmoor itself run as a separate process with its log file.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestServices.h"
#include "dac/UUniConnection.h"
#include "platform/UValueText.h"

struct TQuillmoorRun {
  int ExitCode = -1;
  std::string Log;     // the run's log file ("" when it wrote none)
  std::string Output;  // what it printed
};

// Connects to a database of a test server.
std::unique_ptr<TUniConnection> OpenConnection(const std::string& kind,
                                               const TServiceAddress& address,
                                               const std::string& database);

// Rows as texts: NULL is "<NULL>".
using TTextRows = std::vector<std::vector<std::string>>;

class E2eTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void SourceExec(const std::string& sql);
  void TargetExec(const std::string& sql);
  TTextRows SourceRows(const std::string& sql);
  TTextRows TargetRows(const std::string& sql);
  long long TargetCount(const std::string& table);

  // Writes a session file in the test folder: "[Load]" with the given lines, and, when asked, the
  // logon sections "SourceDB" and "TargetDB" as a batch file would store them (encrypted
  // passwords). Returns its path.
  std::string WriteSession(const std::string& name, const std::string& loadLines,
                           bool withLogons = true);
  // Adds the logon sections to a session file; adjust may change them (a wrong password, a
  // tunnel).
  void AddLogonSections(const std::string& sessionFile, const std::string& sourcePassword,
                        const std::string& targetPassword, bool sourceThroughSsh = false);
  std::string WriteFile(const std::string& name, const std::string& text);
  // Writes the user's config.ini (Quillmoor folder of the test's config folder) with these lines
  // in its section "DBImport", such as "WriteMode=loader" and "NullTexts=1".
  void WriteImportSettings(const std::vector<std::string>& lines);
  // Runs an SQL script file on the target database with psql, stopping at the first error or
  // running every statement on its own.
  TQuillmoorRun RunPsqlScript(const std::string& file, bool stopOnError = true);

  // The long command-line logon keys of both test databases.
  std::vector<std::string> LogonParams(const std::string& sourcePassword = {},
                                       const std::string& targetPassword = {}) const;
  // Runs build/quillmoor with the arguments and "logfile=" a fresh log of the test folder; a
  // non-zero fileSizeLimit is the most bytes any file it writes may hold (a disk that fills up).
  TQuillmoorRun Run(std::vector<std::string> arguments, unsigned long long fileSizeLimit = 0);
  // copy-check over table pairs "schema.table=schema.table": true when every value matches.
  bool CopyMatches(const std::vector<std::string>& pairs, std::string* report = nullptr);

  std::string Folder;    // the test's files; its "config" and "documents" are the user folders
  std::string SourceDB;  // on the TDS test server
  std::string TargetDB;  // on PostgreSQL
  TServiceAddress Tds, Pg;
  std::unique_ptr<TUniConnection> Source, Target;
  std::string RunLog;
};

// Runs a program with arguments and extra environment entries ("NAME=value"); waits for it. With a
// fileSizeLimit, a write past that size fails with EFBIG instead of ending the program.
TQuillmoorRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment,
                         unsigned long long fileSizeLimit = 0);
