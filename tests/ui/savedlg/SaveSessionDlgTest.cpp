// The "Save Session" dialog: its file name rules and messages, and the whole road a user takes
// from a session to a batch file (save, "Save && Make Batch File", "Create Batch File" OK) ending
// in the script run headless against the TDS test server and PostgreSQL.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <filesystem>

#include "UiTestSupport.h"
#include "app/UConvertApp.h"
#include "dac/UUniConnection.h"
#include "database/UDBLogon.h"
#include "database/UDBObjectFactory.h"
#include "database/mssql/UMsSqlDBLogonOption.h"
#include "database/postgres/UPostgresDBLogonOption.h"
#include "engine/UConvertSession.h"
#include "engine/UConvertSessionObjectFactory.h"
#include "platform/UTextFile.h"
#include "sessions/UBatchOptions.h"
#include "sessions/UConvertMiscOptions.h"
#include "ui/UBatchFileDlg.h"
#include "ui/USaveSessionDlg.h"
#include "ui/UTextViewerForm.h"

namespace {

namespace fs = std::filesystem;

// Builds a save request from the file name (empty by default), a file filter, the default
// extension "uld", and the description that the dialog shows as its label.
TSessionManager::TSaveRequest TableSessionRequest(const std::string& fileName = {}) {
  return {fileName, "Import Table Session File (*.uld)|*.uld", "uld",
          "Save Session (From : dbo.Ports  To : public.ports)"};
}

class SaveSessionDlgTest : public TUiTest {};

}  // namespace

// Each typed name is tried with OK and with Save-and-Make-Batch; an accepted name comes back
// completed, and a rejected one leaves exactly one message and no batch request.
TEST_F(SaveSessionDlgTest, FileNameRulesAndMessages) {
  std::string folder = MakeTestFolder("savedlg");
  struct TCase {
    std::string Typed;
    bool Accepted;
    std::string Expected;  // the settled file name, or the message shown
  };
  // A bare name goes into the program's subfolder of Documents with blanks turned to underscores
  // and ".uld" added; an existing extension such as ".ini" is kept; a folder that does not exist
  // fails.
  const TCase cases[] = {
      {"   ", false, "Please choose/enter Sessoin file."},
      {"my session", true, Folders->Documents() + "/Quillmoor/my_session.uld"},
      {folder + "/nightly", true, folder + "/nightly.uld"},
      {folder + "/nightly.ini", true, folder + "/nightly.ini"},
      {folder + "/no such folder/x", false,
       "Can not create Session file \"" + folder + "/no such folder/x.uld\": "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    for (const char* button : {"btnOK", "btnSaveAndMakeBatch"}) {
      Ui->Messages.clear();
      // Each try gets a fresh dialog, because an accepted click writes the settled name into the
      // field.
      TSessionSaveDlg dialog(TableSessionRequest());
      Find<QLineEdit>(dialog, "edtFileName")->setText(QString::fromStdString(c.Typed));
      Find<QPushButton>(dialog, button)->click();
      TSessionManager::TSaveAnswer answer = dialog.Answer();
      EXPECT_EQ(answer.Accepted, c.Accepted) << button;
      if (c.Accepted) {
        EXPECT_TRUE(Ui->Messages.empty()) << Ui->MessageTexts().front();
        EXPECT_EQ(answer.FileName, c.Expected);
        // The settled name is also written back into the edit field.
        EXPECT_EQ(Find<QLineEdit>(dialog, "edtFileName")->text().toStdString(), c.Expected);
        // Only Save-and-Make-Batch asks for a batch file.
        EXPECT_EQ(answer.MakeBatchFile, std::string(button) == "btnSaveAndMakeBatch");
      } else {
        ASSERT_EQ(Ui->Messages.size(), 1u) << button;
        std::string shown = Ui->Messages[0].Text.toStdString();
        // Only the start of the message is compared, because the create failure inserts a system
        // reason of varying text before its fixed ending.
        EXPECT_EQ(shown.substr(0, c.Expected.size()), c.Expected);
        if (c.Expected.rfind("Can not create", 0) == 0) {
          // 29 is the length of ", please select another file.", so this checks the tail that
          // follows the system reason.
          EXPECT_EQ(shown.substr(shown.size() - 29), ", please select another file.");
        }
        EXPECT_FALSE(answer.MakeBatchFile);
      }
    }
  }
}

// The dialog shows the request's description and file name; the batch button's text doubles the &
// because Qt reads a single & as a mnemonic marker.
TEST_F(SaveSessionDlgTest, ShowsTheSessionAndTheKindsFileChoices) {
  std::string folder = MakeTestFolder("savedlg");
  TSessionSaveDlg dialog(TableSessionRequest(folder + "/orders.uld"));
  EXPECT_EQ(dialog.windowTitle(), "Save Session");
  EXPECT_EQ(Find<QLabel>(dialog, "lblDescription")->text(),
            "Save Session (From : dbo.Ports  To : public.ports)");
  EXPECT_EQ(Find<QLineEdit>(dialog, "edtFileName")->text().toStdString(), folder + "/orders.uld");
  EXPECT_EQ(Find<QPushButton>(dialog, "btnSaveAndMakeBatch")->text(), "Save && Make Batch File");
  // Browsing replaces the name; a cancelled chooser keeps it.
  Ui->FileNames = {QString::fromStdString(folder + "/chosen.uld"), QString()};
  Find<QPushButton>(dialog, "btnBrowse")->click();
  EXPECT_EQ(Find<QLineEdit>(dialog, "edtFileName")->text().toStdString(), folder + "/chosen.uld");
  Find<QPushButton>(dialog, "btnBrowse")->click();
  EXPECT_EQ(Find<QLineEdit>(dialog, "edtFileName")->text().toStdString(), folder + "/chosen.uld");
  // Cancel gives an unaccepted answer and creates no file, not even the one picked by browsing.
  Find<QPushButton>(dialog, "btnCancel")->click();
  EXPECT_FALSE(dialog.Answer().Accepted);
  EXPECT_FALSE(fs::exists(folder + "/chosen.uld")) << "cancel writes nothing";
}

namespace {

// A table session from the TDS test server into PostgreSQL, with both sides logged on the way
// the logon dialog leaves them (connection open, logon options filled).
class SessionToBatchFileTest : public TUiAppTest {
 protected:
  // Both servers are required; if either Require call fails fatally, SetUp stops and the test body
  // returns early.
  void SetUp() override {
    Table = UniqueTestName("ports");
    Tds = RequireTdsServer();
    Pg = RequirePostgres();
    if (HasFatalFailure()) return;
    // Separate service connections create and read the table outside the application's own logons.
    SourceData = OpenServiceConnection("MsSql");
    TargetData = OpenServiceConnection("Postgres");
    if (SourceData == nullptr || TargetData == nullptr) return;
    // The rows include a non-ASCII name and a NULL, so the final comparison covers both.
    ExecSql(*SourceData,
            "CREATE TABLE dbo." + Table + " (id int NOT NULL PRIMARY KEY, name nvarchar(40) NULL)");
    ExecSql(*SourceData, "INSERT INTO dbo." + Table +
                             " VALUES (1, N'Rotterdam'), (2, N'Cork'), (3, N'神戸'), (4, NULL)");
    ExecSql(*TargetData,
            "create table public." + Table + " (id integer primary key, name varchar(40))");

    // The application's logon options are filled the way the logon dialog leaves them, and then
    // both sides connect.
    auto& source = dynamic_cast<TMsSqlDBLogonOption&>(Source().GetDBLogon().GetLogonOption());
    source.Server = Tds.Host;
    source.Port = std::to_string(Tds.Port);
    source.Database = Tds.Database;
    source.Authentication = TMsSqlDBLogonOption::ServerAuthentication;
    source.Username = Tds.User;
    source.Password = Tds.Password;
    auto& target = dynamic_cast<TPostgresDBLogonOption&>(Target().GetDBLogon().GetLogonOption());
    target.Server = Pg.Host;
    target.Port = std::to_string(Pg.Port);
    target.Database = Pg.Database;
    target.Username = Pg.User;
    target.Password = Pg.Password;
    Connect(Source());
    Connect(Target());
  }

  // Tables are dropped only when their connection opened; the PostgreSQL drop uses "if exists" and
  // so also passes when the table is missing.
  void TearDown() override {
    if (SourceData) ExecSql(*SourceData, "DROP TABLE dbo." + Table);
    if (TargetData) ExecSql(*TargetData, "drop table if exists public." + Table);
  }

  // The session as the wizard would hold it before its first save.
  std::unique_ptr<TConvertSession> NewSession() {
    // The draft is written in the session file's INI form with CR LF line ends and loaded through
    // the application's factory; its file name is then cleared, so saving treats it as a new
    // session.
    std::string draft = MakeTestFolder("savedlg") + "/draft.uld";
    WriteTextFile(draft,
                  "[Load]\r\nConvertType=TableToTable\r\nSourceType=Table\r\nDestType=Table\r\n"
                  "SourceSchema=dbo\r\nSourceTable=" +
                      Table +
                      "\r\nDestSchema=public\r\n"
                      "DestTable=" +
                      Table + "\r\nLoadType=1\r\nDestFields=id;;;|name;;;\r\n",
                  TTextEncoding::Utf8, false);
    std::unique_ptr<TConvertSession> session =
        TConvertApp::ConvertInstance().SessionObjectFactory->LoadSession(draft);
    session->FileName.clear();
    return session;
  }

  std::string Table;
  TServiceAddress Tds, Pg;
  std::unique_ptr<TUniConnection> SourceData, TargetData;
};

}  // namespace

// Covers the whole path: Save Session, Create Batch File, the text viewer, and then the script run
// without a display, checking that the rows arrived.
TEST_F(SessionToBatchFileTest, SavedSessionBecomesABatchFileThatConvertsHeadless) {
  // Any SetUp failure, fatal or not, leaves nothing to test.
  if (HasFatalFailure() || HasFailure()) return;
  std::string program = std::string(QM_BUILD_DIR) + "/quillmoor";
  // The script must call the built program found under QM_BUILD_DIR.
  ASSERT_TRUE(fs::exists(program)) << "build the quillmoor program first";
  std::unique_ptr<TConvertSession> session = NewSession();

  // "nightly ports" typed into the dialog becomes nightly_ports.uld in the Documents subfolder;
  // the batch file and the log take the same base name.
  std::string expectedSession = Folders->Documents() + "/Quillmoor/nightly_ports.uld";
  std::string expectedBatch = Folders->Documents() + "/Quillmoor/nightly_ports.sh";
  std::string shownParameters;
  // Handlers are registered in the order the dialogs are expected to open: save session, create
  // batch file, text viewer.
  Ui->OnDialog([&](QDialog& dialog) {
    // The unsaved session's description on one line: its CR LF became two blanks.
    std::string description = Find<QLabel>(dialog, "lblDescription")->text().toStdString();
    // rfind from position 0 tests for a prefix.
    EXPECT_EQ(description.rfind("Save Session (From : ", 0), 0u) << description;
    EXPECT_NE(description.find("Table: dbo." + Table + "  To : "), std::string::npos)
        << description;
    EXPECT_TRUE(description.ends_with("Table: public." + Table + ")")) << description;
    Find<QLineEdit>(dialog, "edtFileName")->setText("nightly ports");
    SaveScreenshot(dialog, "save-session-dialog");
    Find<QPushButton>(dialog, "btnSaveAndMakeBatch")->click();
    return dialog.result();
  });
  Ui->OnDialog([&](QDialog& dialog) {
    auto& batch = dynamic_cast<TLogonBatchFileCreateDlg&>(dialog);
    EXPECT_EQ(Find<QLineEdit>(dialog, "edtSessionFile")->text().toStdString(), expectedSession);
    EXPECT_EQ(Find<QLineEdit>(dialog, "edtLogFile")->text().toStdString(),
              Folders->Documents() + "/Quillmoor/nightly_ports.log");
    EXPECT_EQ(Find<QLineEdit>(dialog, "edtBatchFile")->text().toStdString(), expectedBatch);
    // Both parameter boxes are captured now and checked after the save returns, when the dialog is
    // gone.
    shownParameters = Find<QPlainTextEdit>(dialog, "memSourceParams")->toPlainText().toStdString() +
                      Find<QPlainTextEdit>(dialog, "memTargetParams")->toPlainText().toStdString();
    SaveScreenshot(dialog, "create-batch-file-dialog");
    // The script must start the program, not this test.
    batch.Options().ProgramFile = program;
    Find<QPushButton>(dialog, "btnOK")->click();
    return dialog.result();
  });
  std::string viewed;
  Ui->OnDialog([&](QDialog& dialog) {
    viewed = dynamic_cast<TTextViewerForm&>(dialog).Text().toStdString();
    // The viewer's text is kept so it can be compared with the file on disk.
    return static_cast<int>(QDialog::Accepted);
  });

  std::string saved;
  // Returns true and fills saved with the settled session file name once the save is accepted.
  ASSERT_TRUE(ShowSaveSessionDialog(nullptr, *session, saved));
  EXPECT_EQ(saved, expectedSession);
  // The only message on the whole path is the batch file's creation notice.
  EXPECT_EQ(Ui->MessageTexts(), std::vector<std::string>{"File " + expectedBatch + " Created."});
  EXPECT_EQ(viewed, ReadTextFile(expectedBatch));
  EXPECT_NE(shownParameters.find("mssql_password=\"******\""), std::string::npos)
      << shownParameters;
  EXPECT_NE(shownParameters.find("postgres_password=\"******\""), std::string::npos);
  // Neither real password may appear in the parameter boxes.
  for (const std::string& password : {Tds.Password, Pg.Password})
    EXPECT_EQ(shownParameters.find("password=\"" + password + "\""), std::string::npos)
        << shownParameters;

  // Saved and untouched: closing asks nothing. One changed value: the question names the file.
  TSessionManager& manager = *TConvertApp::ConvertInstance().SessionManager;
  Ui->Messages.clear();
  // Right after the save the session counts as unchanged, so AskToSave returns false and shows
  // nothing.
  EXPECT_FALSE(manager.AskToSave(*session));
  EXPECT_TRUE(Ui->Messages.empty());
  // One changed option makes AskToSave ask; the queued false answer declines, so it still returns
  // false, and its question names the saved file; the change is then undone.
  session->MiscOptions()->ErrorsToAllow += 7;
  Ui->Answers = {false};
  EXPECT_FALSE(manager.AskToSave(*session));
  ASSERT_EQ(Ui->Messages.size(), 1u);
  EXPECT_EQ(Ui->Messages[0].Kind, TMessageKind::Question);
  EXPECT_EQ(Ui->Messages[0].Text.toStdString(), "Save changed session now?\n" + expectedSession);
  session->MiscOptions()->ErrorsToAllow -= 7;

  // The script runs on its own: no display, no logon parameters, only what the dialog wrote.
  QProcess run;
  // QT_QPA_PLATFORM and DISPLAY are removed so the program has no display to reach.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("QT_QPA_PLATFORM");
  environment.remove("DISPLAY");
  run.setProcessEnvironment(environment);
  run.setProcessChannelMode(QProcess::MergedChannels);
  // A fresh working directory shows that the script relies only on the absolute paths it holds.
  run.setWorkingDirectory(QString::fromStdString(MakeTestFolder("savedlg-run")));
  run.start(QString::fromStdString(expectedBatch), {});
  ASSERT_TRUE(run.waitForStarted()) << run.errorString().toStdString();
  // An argument of -1 waits with no time limit.
  ASSERT_TRUE(run.waitForFinished(-1));
  // The log named after the batch file is read, when present, to explain a non-zero exit code.
  std::string log = fs::exists(ChangeFileExt(expectedBatch, ".log"))
                        ? ReadTextFile(ChangeFileExt(expectedBatch, ".log"))
                        : std::string("(no log)");
  ASSERT_EQ(run.exitCode(), 0) << run.readAll().toStdString() << log;
  // string_agg with an order by joins the rows as id:name, showing NULL as <NULL>, for example
  // 4:<NULL>.
  EXPECT_EQ(QueryText(*TargetData,
                      "select string_agg(id || ':' || coalesce(name, '<NULL>'), ','"
                      " order by id) from public." +
                          Table),
            "1:Rotterdam,2:Cork,3:神戸,4:<NULL>");
}
