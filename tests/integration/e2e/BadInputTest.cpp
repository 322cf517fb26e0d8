// Bad input gets a clear message in the log naming the file and what is wrong, a failing exit
// code, and nothing is written to the target.
#include <filesystem>

#include "E2eSupport.h"

namespace {

class BadInput : public E2eTest {
 protected:
  // Returning early when the base SetUp skipped or already failed keeps the statements below from
  // running after it.
  void SetUp() override {
    E2eTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    // The source holds two rows, but the target never receives them in these tests. Each case
    // checks that with ExpectUntouched.
    SourceExec("CREATE TABLE dbo.Ports (id int NOT NULL PRIMARY KEY, name nvarchar(40) NULL)");
    SourceExec("INSERT INTO dbo.Ports VALUES (1, N'Rotterdam'), (2, N'Cork')");
    TargetExec("create table public.ports (id integer primary key, name varchar(40))");
    // The row with id 99 exists only in the target and acts as a sentinel. A run that loaded,
    // replaced or emptied anything in public.ports would change what ExpectUntouched reads back.
    TargetExec("insert into ports values (99, 'untouched')");
  }

  // Builds a session that reads dbo.<sourceTable> into public.ports. destFields is passed through
  // as given, so a test can hand in a field list the loader refuses; the loadable form used
  // elsewhere is "id;;;|name;;;", one entry per column separated by '|'. kind fills ConvertType.
  std::string Session(const std::string& name, const std::string& sourceTable,
                      const std::string& destFields, const std::string& kind = "TableToTable") {
    return WriteSession(name, "ConvertType=" + kind +
                                  "\nSourceType=Table\nDestType=Table\nSourceSchema=dbo\n"
                                  "SourceTable=" +
                                  sourceTable +
                                  "\nDestSchema=public\nDestTable=ports\nLoadType=1\nDestFields=" +
                                  destFields + "\n");
  }

  void ExpectUntouched() {
    // The target must still hold exactly one row, (99, untouched): a second row or a changed name
    // fails the comparison.
    EXPECT_EQ(TargetRows("select id, name from ports"), (TTextRows{{"99", "untouched"}}));
  }
};

}  // namespace

TEST_F(BadInput, MissingSessionFile) {
  std::vector<std::string> arguments = LogonParams();
  arguments.push_back("session=" + Folder + "/nowhere.uld");
  // The logons come from LogonParams on the command line, so the only thing wrong in this run is
  // the session path.
  TQuillmoorRun run = Run(arguments);
  EXPECT_EQ(run.ExitCode, 3);
  // The message quotes the path exactly as it was passed, with the "[error]" tag and a tab in
  // front.
  EXPECT_NE(run.Log.find("[error]\tsession file: " + Folder + "/nowhere.uld not exists."),
            std::string::npos)
      << run.Log;
  ExpectUntouched();

  // A folder is no session file; a file without the session's section is not loaded as one.
  std::filesystem::create_directory(Folder + "/folder.uld");
  std::string empty = WriteFile("empty.uld", "");
  // The directory is reported with the same " not exists." wording as a missing path. The empty
  // file gets its own reason.
  const std::pair<std::string, std::string> unusable[] = {{Folder + "/folder.uld", " not exists."},
                                                          {empty, " holds no session section."}};
  for (const auto& [file, reason] : unusable) {
    // arguments is rebuilt from LogonParams on every pass, so the session= added on the previous
    // pass does not stay in the list.
    arguments = LogonParams();
    arguments.push_back("session=" + file);
    run = Run(arguments);
    EXPECT_EQ(run.ExitCode, 3) << file;
    EXPECT_NE(run.Log.find("[error]\tsession file: " + file + reason), std::string::npos)
        << run.Log;
    ExpectUntouched();
  }
}

TEST_F(BadInput, SessionOfAnUnknownKind) {
  // No logon parameters are given. The expected exit code 3, rather than the 2 that failed logons
  // give below, shows the session is rejected before any logon is tried.
  std::string session = WriteSession(
      "weird.uld", "ConvertType=SpreadsheetToTable\nSourceType=Spreadsheet\nDestType=Table\n");
  TQuillmoorRun run = Run({"session=" + session});
  EXPECT_EQ(run.ExitCode, 3);
  EXPECT_NE(run.Log.find("[error]\tcan not load session file: " + session), std::string::npos)
      << run.Log;
  // Besides naming the file, the log names the SourceType/ClassType pair that could not be
  // matched, here Spreadsheet.
  EXPECT_NE(run.Log.find("SourceType/ClassType: Spreadsheet/SourceOptions"), std::string::npos)
      << run.Log;
  ExpectUntouched();
}

TEST_F(BadInput, DestFieldsThatCannotBeParsed) {
  // Each field here has one ';' where the loadable form "id;;;" has three. The destination options
  // report it as a field parse error while the session loads.
  std::string session = Session("fields.uld", "Ports", "id;int4|name;varchar");
  TQuillmoorRun run = Run({"session=" + session});
  EXPECT_EQ(run.ExitCode, 3);
  EXPECT_NE(run.Log.find("can not load session file: " + session), std::string::npos) << run.Log;
  EXPECT_NE(run.Log.find("TTableDestOptions.LoadFromFile, Parse Fields Error."), std::string::npos)
      << run.Log;
  ExpectUntouched();
}

TEST_F(BadInput, SourceTableThatNoLongerExists) {
  // Vanished was never created in SetUp. The missing table is reported under the same "can not
  // load session file" heading, with exit code 3 and the table named as dbo.Vanished.
  std::string session = Session("gone.uld", "Vanished", "id;;;|name;;;");
  TQuillmoorRun run = Run({"session=" + session});
  EXPECT_EQ(run.ExitCode, 3);
  EXPECT_NE(run.Log.find("can not load session file: " + session), std::string::npos) << run.Log;
  EXPECT_NE(run.Log.find("[error]\tSource table dbo.Vanished does not exist."), std::string::npos)
      << run.Log;
  ExpectUntouched();
}

TEST_F(BadInput, WrongPasswordsAndAnUnreachableServer) {
  // One session serves every case below. Only the logon arguments differ, and each case breaks
  // exactly one logon.
  std::string session = Session("ports.uld", "Ports", "id;;;|name;;;");
  struct Case {
    std::vector<std::string> arguments;
    std::string side;    // which logon failed and where it went
    std::string logged;  // the logon's own text
    std::string reason;  // the server's or the network's word
  };
  // Going by the cases below, the first argument replaces the source password and the second the
  // target's; {} leaves the source password as it was.
  std::vector<std::string> wrongSource = LogonParams("not-the-password");
  std::vector<std::string> wrongTarget = LogonParams({}, "not-the-password");
  std::vector<std::string> unreachable = LogonParams();
  // rfind with position 0 is a prefix test: only the postgres_port= argument is replaced, so the
  // source logon keeps its real values and the target connection goes to port 1.
  for (auto& a : unreachable)
    if (a.rfind("postgres_port=", 0) == 0) a = "postgres_port=1";
  // host:port strings as the failure message names each server, for example "db:1433" for a host
  // db on port 1433.
  std::string tds = Tds.Host + ":" + std::to_string(Tds.Port);
  std::string pg = Pg.Host + ":" + std::to_string(Pg.Port);
  const Case cases[] = {
      {wrongSource, "the source (SQL Server at " + tds + ")",
       "Can not via cmd login database " + SourceDB + ". ", "Login failed"},
      {wrongTarget, "the target (PostgreSQL at " + pg + ")",
       "Can not via cmd login database " + TargetDB + ". ", "password authentication failed"},
      {unreachable, "the target (PostgreSQL at " + Pg.Host + ":1)",
       "Can not via cmd login database " + TargetDB + ". ", "Connection refused"},
  };
  // Each logon failure must show up in two places. In the log each line starts with "[error]" and
  // a tab. In the terminal output each line starts with "quillmoor: ", followed by the server's or
  // network's own reason.
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("session=" + session);
    TQuillmoorRun run = Run(arguments);
    // Exit code 2 marks a failed logon, unlike the 3 of an unusable session file in the tests
    // above.
    EXPECT_EQ(run.ExitCode, 2) << run.Log;
    EXPECT_NE(run.Log.find("[error]\tLogging on to " + c.side + " failed:"), std::string::npos)
        << run.Log;
    EXPECT_NE(run.Log.find("[error]\t" + c.logged), std::string::npos) << run.Log;
    // The reason reaches the terminal too, not only the log file.
    for (const std::string& said :
         {"quillmoor: Logging on to " + c.side + " failed:", "quillmoor: " + c.logged, c.reason})
      EXPECT_NE(run.Output.find(said), std::string::npos) << said << "\n" << run.Output;
  }
  // A wrong password stored in the session's sections.
  std::string stored = WriteSession("stored.uld", "ConvertType=TableToTable\n", false);
  AddLogonSections(stored, "wrong", Pg.Password);
  // No logon parameters are passed, so the failure is reported "via ini", from the stored
  // sections, rather than "via cmd".
  TQuillmoorRun run = Run({"session=" + stored});
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_NE(run.Log.find("[error]\tCan not via ini login database " + SourceDB + ". "),
            std::string::npos)
      << run.Log;
  ExpectUntouched();
}
