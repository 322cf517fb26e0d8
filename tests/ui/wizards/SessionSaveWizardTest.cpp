// Saving a wizard's session as a user does: a query typed on several lines is saved when the
// wizard closes and comes back as typed (also from a file of an earlier version, without a
// "changed" question), and a save that fails is shown while the wizard stays open and the
// previous session file stays whole.
#include <QLineEdit>
#include <QPlainTextEdit>

#include "FileSizeLimit.h"
#include "WizardTestSupport.h"
#include "platform/UIniFile.h"
#include "platform/UStrings.h"
#include "platform/UTextFile.h"

namespace {

class SessionSaveWizardTest : public TWizardTest {
 protected:
  // The next "Save Session" dialog saves to file with OK.
  void SaveTo(const std::string& file) {
    Ui->OnDialog([file](QDialog& save) {
      EXPECT_EQ(save.windowTitle(), "Save Session");
      Find<QLineEdit>(save, "edtFileName")->setText(QString::fromStdString(file));
      Find<QPushButton>(save, "btnOK")->click();
      return save.result();
    });
  }
  size_t Questions() const {
    size_t count = 0;
    for (const TRecordedMessage& message : Ui->Messages)
      count += message.Kind == TMessageKind::Question ? 1 : 0;
    return count;
  }
  std::vector<std::string> Errors() const {
    std::vector<std::string> errors;
    for (const TRecordedMessage& message : Ui->Messages)
      if (message.Kind == TMessageKind::Error) errors.push_back(message.Text.toStdString());
    return errors;
  }
};

}  // namespace

TEST_F(SessionSaveWizardTest, AQueryOnSeveralLinesIsSavedOnCloseAndReopensAsTyped) {
  std::string table = SourceTable("qm_Lines", PeopleColumns, PeopleRows);
  TargetExec("create table " + Schema + ".people_q (id integer, name varchar(40))");
  const std::string typed = "select Id, Name\nfrom dbo." + table + "\nwhere Id > 1\n";
  std::string file = Folders->Root() + "/lines.ulq";
  T1To1Wizard wizard("QueryToTable");
  Drive(wizard, [&](TWizardWindow& window) {
    Find<QPlainTextEdit>(*Page(window), "edtSql")->setPlainText(QString::fromStdString(typed));
    Click(window, "btnNext");
    Choose(*Page(window), "cbbDestSchema", Schema);
    Choose(*Page(window), "cbbDestTable", "people_q");
    Click(window, "btnNext");
    Click(window, "btnNext");
    ASSERT_EQ(PageName(window), "OutputDlg");
    Ui->Answers = {true};  // "Save changed session now?"
    SaveTo(file);
    Click(window, "btnClose");
  });
  EXPECT_TRUE(wizard.Closed());
  EXPECT_EQ(Questions(), 1u);
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  EXPECT_EQ(TIniFile(file).ReadString("Load", "Sql", ""), typed);
  EXPECT_EQ(TargetRows("people_q", "id, name", "id"), "2|;3|<NULL>");

  // The same session as an earlier version wrote it (CR LF breaks as "{<br>}"): the editor shows
  // the lines, and closing after a run does not take the session for changed.
  std::string text = ReadTextFile(file);
  ASSERT_NE(text.find("{<lf>}"), std::string::npos) << text;
  WriteTextFile(file, ReplaceAll(text, "{<lf>}", "{<br>}"), TTextEncoding::Utf8, false);
  Ui->Messages.clear();
  T1To1Wizard reopened("QueryToTable");
  DriveSession(reopened, file, [&](TWizardWindow& window) {
    ASSERT_EQ(PageName(window), "PreviewSummaryDlg");
    Click(window, "btnBack");
    Click(window, "btnBack");
    ASSERT_EQ(PageName(window), "OpenQueryDlg");
    EXPECT_EQ(Find<QPlainTextEdit>(*Page(window), "edtSql")->toPlainText().toStdString(), typed);
    Click(window, "btnNext");
    Click(window, "btnNext");
    Click(window, "btnNext");
    ASSERT_EQ(PageName(window), "OutputDlg");
    Click(window, "btnClose");
  });
  EXPECT_TRUE(reopened.Closed());
  EXPECT_EQ(Questions(), 0u) << "an unchanged session is not offered for saving";
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(SessionSaveWizardTest, AFailedSaveIsShownTheWizardStaysOpenAndThePreviousFileStaysWhole) {
  std::string table = SourceTable("qm_Keep", PeopleColumns, PeopleRows);
  TargetExec("create table " + Schema +
             ".people_k (id integer, name varchar(40), born timestamp, "
             "amount numeric(10,2))");
  std::string file = Folders->Root() + "/keep.uld";
  std::string saved;
  T1To1Wizard wizard("TableToTable");
  Drive(wizard, [&](TWizardWindow& window) {
    Choose(*Page(window), "cbbSourceSchema", "dbo");
    Choose(*Page(window), "cbbSourceTable", table);
    Click(window, "btnNext");
    Choose(*Page(window), "cbbDestSchema", Schema);
    Choose(*Page(window), "cbbDestTable", "people_k");
    Click(window, "btnNext");
    Click(window, "btnNext");
    SaveTo(file);
    Click(window, "btnSaveConfig");
    saved = ReadFileBytes(file);
    ASSERT_NE(saved.find("LoadType=0"), std::string::npos) << saved;

    // A change, then closing: the save is asked for and fails (the disk is full).
    Click(window, "btnBack");
    Click(window, "btnBack");
    Choose(*Page(window), "cbbLoadType", "Replace");
    Click(window, "btnNext");
    Click(window, "btnNext");
    ASSERT_EQ(PageName(window), "OutputDlg");
    Ui->Answers = {true};
    SaveTo(file);
    {
      TFileSizeLimit full(1);
      Click(window, "btnClose");
    }
    EXPECT_EQ(ReadFileBytes(file), saved);
    EXPECT_FALSE(wizard.Closed());
    EXPECT_EQ(PageName(window), "OutputDlg");
    std::vector<std::string> errors = Errors();
    EXPECT_EQ(errors.size(), 1u);
    for (const std::string& error : errors)
      EXPECT_EQ(error.rfind("Cannot save the session file \"" + file + "\": ", 0), 0u) << error;

    // Room again: closing (the window's close box, this time) asks again, saves and closes.
    Ui->Answers = {true};
    SaveTo(file);
    window.close();
  });
  EXPECT_TRUE(wizard.Closed());
  EXPECT_EQ(TIniFile(file).ReadString("Load", "LoadType", ""), "1");
  EXPECT_EQ(ReadFileBytes(file + ".bak"), saved);
}
