// Batch files and the save dialog's file name rules.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "TestServices.h"
#include "TestUserFolders.h"
#include "database/mssql/UMsSqlDBLogonOption.h"
#include "database/postgres/UPostgresDBLogonOption.h"
#include "engine/USessionManager.h"
#include "platform/UIniFile.h"
#include "platform/UTextFile.h"
#include "sessions/UBatchOptions.h"

namespace {

// Fills the source logon completely, so Validate's early failures come from the batch options.
void FillSourceLogon(TMsSqlDBLogonOption& logon) {
  logon.Server = "127.0.0.1";
  logon.Port = "14330";
  logon.Database = "Sales";
  logon.Authentication = TMsSqlDBLogonOption::ServerAuthentication;
  logon.Username = "sa";
  logon.Password = "Secret#1";
}

}  // namespace

// Validate checks each file name in a fixed order and stops at the first gap, putting its message
// in ErrorMessage. The target logon may be nullptr.
TEST(BatchFile, ValidationNamesTheFirstGap) {
  TMsSqlDBLogonOption source;
  FillSourceLogon(source);
  TLogonBatchOptions options(&source, nullptr);
  EXPECT_FALSE(options.Validate());
  EXPECT_EQ(options.ErrorMessage, "Please enter sessoin file name.");
  options.SessionFile = "/s.uld";
  EXPECT_FALSE(options.Validate());
  EXPECT_EQ(options.ErrorMessage, "Please enter log file name.");
  options.LogFile = "/s.log";
  EXPECT_FALSE(options.Validate());
  EXPECT_EQ(options.ErrorMessage, "Please enter batch file name.");
  options.BatchFile = "/s.sh";
  EXPECT_TRUE(options.Validate());
  source.Database.clear();
  EXPECT_FALSE(options.Validate()) << "the logon is checked first";
  EXPECT_EQ(options.ErrorMessage, "Please choose Database.");
}

// WriteBatchFile writes an sh script that runs the program with session and log as quoted words,
// and marks it executable for the owner. It adds SourceDB and TargetDB sections to the session
// file, keeping the sections already there, and clears the file's group and other permission bits.
TEST(BatchFile, WritesAnExecutableScriptAndTheLogonSections) {
  TTestUserFolders folders;
  std::string folder = MakeTestFolder("batch");
  std::string session = folder + "/orders.uld";
  std::ofstream(session, std::ios::binary) << "[Load]\r\nConvertType=TableToTable\r\n";
  TMsSqlDBLogonOption source;
  FillSourceLogon(source);
  TPostgresDBLogonOption target;
  target.Server = "127.0.0.1";
  target.Port = "5432";
  target.Database = "sales";
  target.Username = "quillmoor";
  target.Password = "pg secret";
  TLogonBatchOptions options(&source, &target);
  options.ProgramFile = "/opt/quillmoor/bin/quillmoor";
  options.SessionFile = session;
  options.LogFile = folder + "/orders.log";
  options.BatchFile = folder + "/orders.sh";
  ASSERT_TRUE(options.Validate()) << options.ErrorMessage;
  options.WriteBatchFile();

  // The two blanks after the program word are part of the expected script text.
  EXPECT_EQ(ReadFileBytes(options.BatchFile),
            "#!/bin/sh\n\"/opt/quillmoor/bin/quillmoor\"  session=\"" + session + "\" logfile=\"" +
                folder + "/orders.log\"\n");
  struct stat info {};
  ASSERT_EQ(stat(options.BatchFile.c_str(), &info), 0);
  EXPECT_TRUE(info.st_mode & S_IXUSR);
  ASSERT_EQ(stat(session.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 077, 0u) << "the session file now holds passwords";

  TIniFile ini(session);
  EXPECT_EQ(ini.ReadString("Load", "ConvertType", ""), "TableToTable");
  EXPECT_EQ(ini.ReadString("SourceDB", "Server", ""), "127.0.0.1");
  EXPECT_EQ(ini.ReadString("TargetDB", "Database", ""), "sales");
  TPostgresDBLogonOption read;
  read.LoadFromIni(session, "TargetDB");
  EXPECT_EQ(read.Password, "pg secret") << "the stored password decrypts to the original";
}

// ShellQuoted uses double quotes when nothing inside them would be expanded. Otherwise it uses
// single quotes, writing a single quote as '\'': close, escaped quote, reopen.
TEST(BatchFile, ShellWordsCannotRunWhatAFileNameHolds) {
  EXPECT_EQ(ShellQuoted("/home/me/my sessions/a.uld"), "\"/home/me/my sessions/a.uld\"");
  EXPECT_EQ(ShellQuoted("/tmp/$(touch pwned)/a.uld"), "'/tmp/$(touch pwned)/a.uld'");
  EXPECT_EQ(ShellQuoted("/tmp/it's `x`.uld"), "'/tmp/it'\\''s `x`.uld'");
  // The shell itself gives the words back unchanged.
  std::string folder = MakeTestFolder("batch");
  std::string name = folder + "/$(touch " + folder + "/pwned) it's \"x\".txt";
  std::string script = folder + "/echo.sh";
  // The quoted name is passed through a real sh run. printf must write it back byte for byte, and
  // the touch inside it must never run.
  std::ofstream(script) << "printf '%s' " << ShellQuoted(name) << " > "
                        << ShellQuoted(folder + "/out");
  ASSERT_EQ(std::system(("sh " + script).c_str()), 0);
  EXPECT_EQ(ReadFileBytes(folder + "/out"), name);
  EXPECT_FALSE(std::filesystem::exists(folder + "/pwned"));
}

// The value of a password word becomes six asterisks whatever its length, and text without one is
// returned unchanged. ChangeFileExt replaces only the extension of the file part, leaves dots in
// folder names alone, and appends one when there is none.
TEST(BatchFile, PasswordsAreMaskedForDisplay) {
  EXPECT_EQ(
      MaskPasswordText(" mssql_username=\"sa\" mssql_password=\"se cret\" mssql_server=\"h\""),
      " mssql_username=\"sa\" mssql_password=\"******\" mssql_server=\"h\"");
  EXPECT_EQ(MaskPasswordText(" postgres_server=\"h\""), " postgres_server=\"h\"");
  EXPECT_EQ(ChangeFileExt("/a/b.c/orders.uld", ".sh"), "/a/b.c/orders.sh");
  EXPECT_EQ(ChangeFileExt("/a/b.c/orders", ".log"), "/a/b.c/orders.log");
}

// CheckSessionFileName rewrites the name in place. A bare name goes into the documents subfolder,
// with blanks turned into underscores and the extension added. A full path only gets the
// extension.
TEST(BatchFile, SaveDialogFileNames) {
  TTestUserFolders folders;
  std::string name = "my session";
  std::string message;
  ASSERT_TRUE(TSessionManager::CheckSessionFileName(name, "uld", message)) << message;
  EXPECT_EQ(name, folders.Documents() + "/Quillmoor/my_session.uld");
  EXPECT_TRUE(std::filesystem::exists(name)) << "the file was created to prove it can be";

  std::string full = MakeTestFolder("batch") + "/report";
  ASSERT_TRUE(TSessionManager::CheckSessionFileName(full, "ulq", message));
  EXPECT_EQ(full.substr(full.size() - 11), "/report.ulq");

  // A name that is blank after trimming is refused before any file is tried.
  std::string empty = "  ";
  EXPECT_FALSE(TSessionManager::CheckSessionFileName(empty, "uld", message));
  EXPECT_EQ(message, "Please choose/enter Sessoin file.");
  std::string unwritable = "/nonexistent-folder/x.uld";
  EXPECT_FALSE(TSessionManager::CheckSessionFileName(unwritable, "uld", message));
  // Only the start and end of the message are fixed; the text after the quoted path is not
  // checked.
  EXPECT_EQ(message.rfind("Can not create Session file \"/nonexistent-folder/x.uld\": ", 0), 0u)
      << message;
  EXPECT_NE(message.find(", please select another file."), std::string::npos);
}
