// The "Create Batch File" dialog: what it shows of the logons (passwords masked), its validation
// messages in their order with nothing written on a failure, and the main window's command that
// opens it without a session.
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>
#include <functional>

#include "UiTestSupport.h"
#include "database/UDBLogon.h"
#include "database/UDBObjectFactory.h"
#include "database/mssql/UMsSqlDBLogonOption.h"
#include "database/postgres/UPostgresDBLogonOption.h"
#include "platform/UIniFile.h"
#include "platform/UTextFile.h"
#include "sessions/UBatchOptions.h"
#include "ui/UBatchFileDlg.h"
#include "ui/USessionCommands.h"

namespace {

namespace fs = std::filesystem;

// Fills an SQL Server logon with server authentication so that every field the dialog prints has a
// value; the password differs from the six-asterisk mask, so a shown password would be noticed.
void FillSource(TMsSqlDBLogonOption& logon) {
  logon.Server = "127.0.0.1";
  logon.Port = "14330";
  logon.Database = "Sales";
  logon.Authentication = TMsSqlDBLogonOption::ServerAuthentication;
  logon.Username = "sa";
  logon.Password = "Secret#1";
}

// Fills a PostgreSQL logon; UseUnicode keeps its default, and the masking test reads that value
// back rather than fixing it.
void FillTarget(TPostgresDBLogonOption& logon) {
  logon.Server = "127.0.0.1";
  logon.Port = "5432";
  logon.Database = "sales";
  logon.Username = "loader";
  logon.Password = "pg secret";
}

// Fixture with one filled logon for each side and a fresh folder holding a minimal session file,
// all rebuilt by SetUp for each test.
class BatchFileDlgTest : public TUiTest {
 protected:
  void SetUp() override {
    FillSource(SourceLogon);
    FillTarget(TargetLogon);
    Folder = MakeTestFolder("batchdlg");
    SessionFile = Folder + "/orders.uld";
    // The session file must exist because a missing one fails validation; it holds only a [Load]
    // section, so a later SourceDB or TargetDB section shows that the logons were written.
    WriteTextFile(SessionFile, "[Load]\r\nConvertType=TableToTable\r\n", TTextEncoding::Utf8,
                  false);
  }

  // Reads the text of the dialog's plain-text box that has the given object name.
  QString Text(QDialog& dialog, const char* name) {
    return Find<QPlainTextEdit>(dialog, name)->toPlainText();
  }
  void SetField(QDialog& dialog, const char* name, const std::string& text) {
    Find<QLineEdit>(dialog, name)->setText(QString::fromStdString(text));
  }

  TMsSqlDBLogonOption SourceLogon;
  TPostgresDBLogonOption TargetLogon;
  std::string Folder;
  std::string SessionFile;
};

}  // namespace

// Each password, including ones with quotes, blanks or six asterisks, must appear as exactly six
// asterisks, while the other fields appear quoted in a fixed order.
TEST_F(BatchFileDlgTest, LogonPanelsMaskEveryPassword) {
  const char* passwords[] = {"Secret#1", "two words", "quote\"inside", "******", "a\"b\"c"};
  for (const char* password : passwords) {
    SCOPED_TRACE(password);
    SourceLogon.Password = password;
    // The options and the dialog are built anew for each password, after the logon has changed.
    TLogonBatchOptions options(&SourceLogon, &TargetLogon);
    TLogonBatchFileCreateDlg dialog(options);
    EXPECT_EQ(Find<QGroupBox>(dialog, "grpSourceDB")->title(), "SQL Server (Source DB)");
    EXPECT_EQ(Find<QGroupBox>(dialog, "grpTargetDB")->title(), "PostgreSQL (Target DB)");
    // The source text lists username and password first, then server, port, database and auth;
    // auth is taken from the logon's own value.
    EXPECT_EQ(Text(dialog, "memSourceParams").toStdString(),
              "mssql_username=\"sa\" mssql_password=\"******\" mssql_server=\"127.0.0.1\" "
              "mssql_port=\"14330\" mssql_database=\"Sales\" mssql_auth=\"" +
                  SourceLogon.Authentication + "\"");
    // The PostgreSQL order differs: database comes before port, and unicode ends the line.
    EXPECT_EQ(Text(dialog, "memTargetParams").toStdString(),
              "postgres_username=\"loader\" postgres_password=\"******\" "
              "postgres_server=\"127.0.0.1\" postgres_database=\"sales\" postgres_port=\"5432\" "
              "postgres_unicode=\"" +
                  TargetLogon.UseUnicode + "\"");
  }
  // A side without a logon shows nothing.
  TLogonBatchOptions sourceOnly(&SourceLogon, nullptr);
  // With a null target logon, the target group box has an empty title and an empty parameter box.
  TLogonBatchFileCreateDlg dialog(sourceOnly);
  EXPECT_TRUE(Find<QGroupBox>(dialog, "grpTargetDB")->title().isEmpty());
  EXPECT_TRUE(Text(dialog, "memTargetParams").isEmpty());
}

// Each case breaks one input and leaves the others valid; both buttons must show exactly that one
// message, leave the dialog unaccepted, and write neither the batch file nor the session.
TEST_F(BatchFileDlgTest, ValidationMessagesInTheirOrderAndNothingWritten) {
  using TSpoil = std::function<void(TMsSqlDBLogonOption&, TPostgresDBLogonOption&)>;
  const TSpoil none = [](TMsSqlDBLogonOption&, TPostgresDBLogonOption&) {};
  const std::string log = Folder + "/orders.log", batch = Folder + "/orders.sh";
  // A case is a trace label, a way to break the logons, the three file names typed, and the single
  // expected message.
  struct TCase {
    const char* What;
    TSpoil Spoil;
    std::string Session, Log, Batch;
    std::string Message;
  };
  // Names made only of blanks, such as "  " or " ", are rejected as empty, just like "".
  const TCase cases[] = {
      {"source logon", [](auto& source, auto&) { source.Database.clear(); }, SessionFile, log,
       batch, "Please choose Database."},
      {"target logon", [](auto&, auto& target) { target.Password.clear(); }, SessionFile, log,
       batch, "Please enter Password."},
      {"no session file", none, "  ", log, batch, "Please enter sessoin file name."},
      {"no log file", none, SessionFile, "", batch, "Please enter log file name."},
      {"no batch file", none, SessionFile, log, " ", "Please enter batch file name."},
      {"session file missing", none, Folder + "/gone.uld", log, batch,
       "Can not find Session file \"" + Folder + "/gone.uld\", please save the session first."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    for (const char* button : {"btnOK", "btnCreateAndSchedule"}) {
      // The logons are rebuilt for each button, so the broken value from the previous run cannot
      // carry over.
      TMsSqlDBLogonOption source;
      TPostgresDBLogonOption target;
      FillSource(source);
      FillTarget(target);
      c.Spoil(source, target);
      // Cleared so that the comparison sees only this click's messages.
      Ui->Messages.clear();
      TLogonBatchOptions options(&source, &target);
      TLogonBatchFileCreateDlg dialog(options);
      SetField(dialog, "edtSessionFile", c.Session);
      SetField(dialog, "edtLogFile", c.Log);
      SetField(dialog, "edtBatchFile", c.Batch);
      Find<QPushButton>(dialog, button)->click();
      EXPECT_EQ(Ui->MessageTexts(), std::vector<std::string>{c.Message}) << button;
      EXPECT_NE(dialog.result(), QDialog::Accepted) << "the dialog stays open";
      // A failed click must create neither the batch file nor the missing session file.
      EXPECT_FALSE(fs::exists(batch)) << button;
      EXPECT_FALSE(fs::exists(Folder + "/gone.uld")) << button;
      // The session file started with only [Load], so a SourceDB Server value would mean the
      // logons were saved despite the failure.
      EXPECT_EQ(TIniFile(SessionFile).ReadString("SourceDB", "Server", "none"), "none");
    }
  }
}

// Relative names resolve against the current directory, with surrounding blanks trimmed and ".."
// collapsed; for example, " logs/../orders.log " becomes Folder + "/orders.log".
TEST_F(BatchFileDlgTest, RelativeNamesAreWrittenAsFullPaths) {
  std::string oldFolder = fs::current_path().string();
  // The working directory moves to the test folder so the relative names resolve there, and it is
  // restored right after the click.
  fs::current_path(Folder);
  TLogonBatchOptions options(&SourceLogon, &TargetLogon);
  // A fixed program path makes the script's command line predictable.
  options.ProgramFile = "/opt/quillmoor/quillmoor";
  TLogonBatchFileCreateDlg dialog(options);
  SetField(dialog, "edtSessionFile", "orders.uld");
  SetField(dialog, "edtLogFile", " logs/../orders.log ");
  SetField(dialog, "edtBatchFile", "orders.sh");
  // Every dialog opened during the click is answered with Accepted.
  Ui->OnDialog([](QDialog&) { return static_cast<int>(QDialog::Accepted); });
  Find<QPushButton>(dialog, "btnOK")->click();
  fs::current_path(oldFolder);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(Ui->MessageTexts(), std::vector<std::string>{"File " + Folder + "/orders.sh Created."});
  // The script is an sh shebang and one line: the quoted program, two blanks, then session and
  // logfile parameters with quoted absolute paths.
  EXPECT_EQ(ReadTextFile(Folder + "/orders.sh"),
            "#!/bin/sh\n\"/opt/quillmoor/quillmoor\"  session=\"" + Folder +
                "/orders.uld\" logfile=\"" + Folder + "/orders.log\"\n");
  // A successful OK also writes the target logon into the session file's TargetDB section.
  EXPECT_EQ(TIniFile(SessionFile).ReadString("TargetDB", "Database", ""), "sales");
}

TEST_F(BatchFileDlgTest, ScheduleHandsTheWrittenFileOn) {
  // The global command table is copied so that the replaced ScheduleBatchFile can be put back
  // after the click.
  TSessionCommands saved = SessionCommands();
  std::string scheduled;
  SessionCommands().ScheduleBatchFile = [&](QWidget*, const std::string& file) {
    scheduled = file;
  };
  TLogonBatchOptions options(&SourceLogon, &TargetLogon);
  TLogonBatchFileCreateDlg dialog(options);
  SetField(dialog, "edtSessionFile", SessionFile);
  SetField(dialog, "edtLogFile", Folder + "/orders.log");
  SetField(dialog, "edtBatchFile", Folder + "/orders.sh");
  Find<QPushButton>(dialog, "btnCreateAndSchedule")->click();
  SessionCommands() = saved;
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(scheduled, Folder + "/orders.sh");
  EXPECT_TRUE(fs::exists(scheduled));
}

namespace {

// Fixture with the application running, so Source(), Target() and the global session commands
// exist.
class BatchFileCommandTest : public TUiAppTest {};

}  // namespace

// With no session open, the main window's command opens the dialog with all three file names
// empty.
TEST_F(BatchFileCommandTest, MainWindowCommandOpensTheDialogWithoutASession) {
  // Logged on: the application's logon options are filled.
  FillSource(dynamic_cast<TMsSqlDBLogonOption&>(Source().GetDBLogon().GetLogonOption()));
  FillTarget(dynamic_cast<TPostgresDBLogonOption&>(Target().GetDBLogon().GetLogonOption()));
  // Paired with RemoveBatchFileDialog at the end of the test.
  InstallBatchFileDialog();
  Ui->OnDialog([&](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Create Batch File");
    for (const char* field : {"edtSessionFile", "edtLogFile", "edtBatchFile"})
      EXPECT_TRUE(Find<QLineEdit>(dialog, field)->text().isEmpty()) << field;
    Find<QPushButton>(dialog, "btnOK")->click();
    // With all fields empty, OK stops at the session file name.
    EXPECT_EQ(Ui->MessageTexts(), std::vector<std::string>{"Please enter sessoin file name."});
    // Cancel closes the dialog, and the handler returns its result to the command.
    Find<QPushButton>(dialog, "btnCancel")->click();
    return dialog.result();
  });
  // A null parent is passed; the recorded titles show that exactly one dialog opened.
  SessionCommands().CreateBatchFile(nullptr);
  EXPECT_EQ(Ui->DialogTitles, std::vector<std::string>{"Create Batch File"});
  RemoveBatchFileDialog();
}
