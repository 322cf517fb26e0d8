// The object trees' commands against PostgreSQL: viewing a table's data and structure, creating a
// table through the dialog and dropping it, what they say without a selection, a table named
// like a statement, and the source tree's schema list without SQL Server's own schemas.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "MainWindowTestSupport.h"
#include "dac/UUniConnection.h"
#include "ui/UCreateTableDlg.h"
#include "ui/UDBNavigator.h"
#include "ui/UDBObjectView.h"
#include "ui/UMDIPager.h"
#include "ui/UMainForm.h"
#include "ui/UPanDBGrid.h"
#include "ui/UQueryTableModel.h"
#include "ui/USqlForm.h"
#include "ui/UStartTaskDlg.h"

namespace {

// Each test gets a freshly named Postgres schema with an orders table, a logged-on main window
// whose target schema combo points at that schema, and the target object tree. The orders table
// has three columns, a primary key, one extra index and two rows.
class ObjectTreeTest : public MainWindowTest {
 protected:
  void SetUp() override {
    Admin = OpenServiceConnection("Postgres");
    // A fatal failure here skips the test body, but TearDown still runs. That is why TearDown
    // checks Window and Admin before using them.
    ASSERT_TRUE(Admin);
    Schema = UniqueTestName("qm_objects");
    ExecSql(*Admin, "create schema " + Schema);
    ExecSql(*Admin, "create table " + Schema +
                        ".orders (id int primary key, customer varchar(30) not null, "
                        "total numeric(10,2) default 0)");
    ExecSql(*Admin, "create index ix_orders_customer on " + Schema + ".orders (customer)");
    ExecSql(*Admin, "insert into " + Schema + ".orders values (1, 'Ann', 10.50), (2, 'Bo', 7)");
    StoreShowLaunchSetting(false);  // showing the window for its picture offers no start dialog
    Window = std::make_unique<TMainForm>(&Source(), &Target());
    LogOn(*Window);
    auto* schemas = Find<QComboBox>(*Window, "cbbTargetSchema");
    // findText gives -1 if the schema is not listed, which leaves the combo without a selection.
    schemas->setCurrentIndex(schemas->findText(QString::fromStdString(Schema)));
    // setCurrentIndex does not emit activated, which Qt sends only on user interaction, so the
    // signal is raised by hand to make the window switch schemas as if the user picked one.
    emit schemas->activated(schemas->currentIndex());
    Tree = Find<QTreeWidget>(*Window, "tvTargetDB");
  }
  // Logs off before the window is destroyed, then drops the schema with cascade, which also
  // removes every table and view a test created in it.
  void TearDown() override {
    if (Window) Window->Logoff();
    Window.reset();
    if (Admin) ExecSql(*Admin, "drop schema " + Schema + " cascade");
  }
  TDBObjectView& View() { return Window->ObjectView(TDatabaseSide::Target); }

  std::unique_ptr<TUniConnection> Admin;
  std::string Schema;
  std::unique_ptr<TMainForm> Window;
  QTreeWidget* Tree = nullptr;
};

}  // namespace

TEST_F(ObjectTreeTest, ViewTableDataOpensAQueryWindowOnTheTable) {
  Tree->setCurrentItem(Entry(*Tree, "Tables", "orders"));
  ASSERT_TRUE(View().ViewTableDataAction()->isEnabled());
  View().ViewTableDataAction()->trigger();
  ProcessUiEvents();
  ASSERT_EQ(Window->Pager().Count(), 1);
  // The window quotes both the schema and the table name, so the expected statement quotes them
  // too.
  std::string select = "select * from \"" + Schema + "\".\"orders\"";
  EXPECT_EQ(Window->Pager().Caption(0).toStdString(), "Target PostgreSQL: " + select);
  auto* form = static_cast<TSqlForm*>(Window->Pager().Child(0)->widget());
  EXPECT_EQ(form->SqlText(), select);
  // On failure the form's info text explains why no grid is shown.
  ASSERT_TRUE(form->GridShown()) << form->InfoText().toStdString();
  EXPECT_EQ(form->Model()->rowCount(), 2);
  // The count matches the two rows inserted in SetUp.
  EXPECT_TRUE(form->StatusText().startsWith("2 record(s)  "));
  SaveScreenshot(*Window, "main-window-table-data");

  // Activating (Enter, double click) a view's node does the same.
  ExecSql(*Admin, "create view " + Schema + ".big_orders as select * from " + Schema +
                      ".orders where total > 8");
  // The tree does not see the view created behind its back until it is refreshed.
  View().Refresh();
  QTreeWidgetItem* view = Entry(*Tree, "Views", "big_orders");
  ASSERT_NE(view, nullptr);
  Tree->setCurrentItem(view);
  emit Tree->itemActivated(view, 0);
  ProcessUiEvents();
  // The first data window stays open, so the view's window makes two.
  EXPECT_EQ(Window->Pager().Count(), 2);
  // A view can be shown but neither dropped nor shown as a table structure.
  EXPECT_FALSE(View().DropTableAction()->isEnabled());
  EXPECT_FALSE(View().ViewTableStructAction()->isEnabled());
}

// The source side is the SQL Server connection filled in by the logon dialog. System schemas are
// rejected regardless of letter case.
TEST_F(ObjectTreeTest, TheSourceTreeOffersUserSchemasOnly) {
  auto* schemas = Find<QComboBox>(*Window, "cbbSourceSchema");
  QStringList offered;
  for (int i = 0; i < schemas->count(); ++i) offered << schemas->itemText(i);
  EXPECT_TRUE(offered.contains("dbo")) << offered.join(",").toStdString();
  for (const char* system : {"sys", "INFORMATION_SCHEMA", "guest", "db_owner", "db_datareader"})
    EXPECT_FALSE(offered.contains(system, Qt::CaseInsensitive)) << system;
}

TEST_F(ObjectTreeTest, WithoutASelectionTheCommandsSaySo) {
  // A folder is current, not a table, so each command must refuse with a message and open no
  // window. The messages are expected in the order of the three calls.
  Tree->setCurrentItem(Folder(*Tree, "Tables"));
  Window->ViewTableData(TDatabaseSide::Target);
  View().DropTable();
  View().ViewTableStruct();
  EXPECT_EQ(Ui->MessageTexts(),
            (std::vector<std::string>{"Please select a PostgreSQL table or view.",
                                      "Please select a table.", "Please select a table."}));
  EXPECT_EQ(Window->Pager().Count(), 0);
}

TEST_F(ObjectTreeTest, ViewTableStructShowsTheTableReadOnly) {
  Tree->setCurrentItem(Entry(*Tree, "Tables", "orders"));
  // The handler runs when the triggered command opens its dialog. It checks the dialog is
  // read-only and shows the three orders columns, with varchar(30) reported under PostgreSQL's
  // name, and then closes it with OK.
  Ui->OnDialog([&](QDialog& shown) {
    auto& dialog = dynamic_cast<TCreateTableDlg&>(shown);
    EXPECT_TRUE(dialog.ViewOnly());
    EXPECT_EQ(Find<QLineEdit>(shown, "edtTableName")->text(), "orders");
    EXPECT_EQ(Find<QComboBox>(shown, "cbbSchema")->currentText().toStdString(), Schema);
    auto* columns = Find<QTableWidget>(shown, "grdColumns");
    EXPECT_EQ(columns->rowCount(), 3);
    EXPECT_EQ(columns->item(0, 0)->text(), "id");
    EXPECT_EQ(columns->item(0, 4)->checkState(), Qt::Checked);
    EXPECT_EQ(columns->item(1, 1)->text(), "character varying(30)");
    EXPECT_EQ(Find<QTableWidget>(shown, "grdIndexes")->rowCount(), 1);
    SaveScreenshot(shown, "view-table-struct");
    Find<QPushButton>(shown, "OKBtn")->click();
    return shown.result();
  });
  View().ViewTableStructAction()->trigger();
  // An empty message list means the command ran without complaint.
  EXPECT_TRUE(Ui->Messages.empty());
}

TEST_F(ObjectTreeTest, CreateAndDropATableThroughTheTree) {
  // The dialog starts with no columns. The handler names the table, adds two columns through
  // InsertColumn and fills their cells directly.
  Ui->OnDialog([&](QDialog& shown) {
    auto& dialog = dynamic_cast<TCreateTableDlg&>(shown);
    EXPECT_EQ(Find<QComboBox>(shown, "cbbSchema")->currentText().toStdString(), Schema);
    auto* columns = Find<QTableWidget>(shown, "grdColumns");
    EXPECT_EQ(columns->rowCount(), 0);
    Find<QLineEdit>(shown, "edtTableName")->setText("invoices");
    dialog.InsertColumn();
    columns->item(0, 0)->setText("invoice_no");
    columns->item(0, 1)->setText("integer");
    columns->item(0, 3)->setCheckState(Qt::Checked);
    columns->item(0, 4)->setCheckState(Qt::Checked);
    dialog.InsertColumn();
    columns->item(1, 0)->setText("issued");
    columns->item(1, 1)->setText("date");
    SaveScreenshot(shown, "create-table-dialog-new-table");
    // Queued before OK is clicked, so the dialog that the click opens is answered Accepted instead
    // of blocking the test.
    Ui->OnDialog([](QDialog& message) { return static_cast<int>(QDialog::Accepted); });
    Find<QPushButton>(shown, "OKBtn")->click();
    return shown.result();
  });
  View().CreateTableAction()->trigger();
  EXPECT_EQ(Entries(*Tree, "Tables"), (std::vector<std::string>{"invoices", "orders"}));
  // Two columns in information_schema confirm the table was really created, not just added to the
  // tree.
  EXPECT_EQ(
      QueryText(*Admin, "select count(*) from information_schema.columns where table_schema = '" +
                            Schema + "' and table_name = 'invoices'"),
      "2");

  Tree->setCurrentItem(Entry(*Tree, "Tables", "invoices"));
  // The first confirmation is declined and the table stays. The second is accepted. Both prompts
  // are recorded, giving the two identical message texts below.
  Ui->Answers = {false};
  View().DropTableAction()->trigger();
  EXPECT_EQ(Entries(*Tree, "Tables"), (std::vector<std::string>{"invoices", "orders"}));
  Ui->Answers = {true};
  View().DropTableAction()->trigger();
  EXPECT_EQ(Ui->MessageTexts(),
            (std::vector<std::string>{"Drop table invoices?", "Drop table invoices?"}));
  EXPECT_EQ(Entries(*Tree, "Tables"), std::vector<std::string>{"orders"});
  EXPECT_EQ(
      QueryText(*Admin, "select count(*) from information_schema.tables where table_schema = '" +
                            Schema + "' and table_name = 'invoices'"),
      "0");
}

// A table whose name holds quotes and a statement is one table for every statement the windows
// generate: viewing its data, posting the grid's edits and dropping it touch that table only.
TEST_F(ObjectTreeTest, ATableNamedLikeAStatementIsOneTable) {
  // name is the raw table name, and table is the same name as a schema-qualified identifier, with
  // the embedded quote doubled and the whole wrapped in quotes. The victim table is the canary: if
  // any generated statement spliced the name in unquoted, victim would be dropped.
  const std::string name = "t\"; drop table " + Schema + ".victim; --";
  const std::string table = Schema + ".\"t\"\"; drop table " + Schema + ".victim; --\"";
  ExecSql(*Admin, "create table " + Schema + ".victim (x int)");
  ExecSql(*Admin, "insert into " + Schema + ".victim values (1)");
  // The column name holds a quote and a ']' so that the grid's update, insert and delete
  // statements must quote columns as well.
  ExecSql(*Admin, "create table " + table + " (id int primary key, \"v\"\"al]ue\" varchar(20))");
  ExecSql(*Admin, "insert into " + table + " values (1, 'a'), (2, 'b')");
  View().Refresh();
  Tree->setCurrentItem(Entry(*Tree, "Tables", name));
  View().ViewTableDataAction()->trigger();
  ProcessUiEvents();
  ASSERT_EQ(Window->Pager().Count(), 1);
  auto* form = static_cast<TSqlForm*>(Window->Pager().Child(0)->widget());
  ASSERT_TRUE(form->GridShown()) << form->InfoText().toStdString();
  TQueryTableModel* model = form->Model();
  ASSERT_EQ(model->rowCount(), 2);
  // Navigator buttons are found by object name, and a misspelt name gives nullptr.
  auto action = [&](const char* action) { return form->Navigator()->findChild<QAction*>(action); };
  // Rows are located by their id in column 0, since the grid's row order after edits is not
  // assumed. A missing id gives -1.
  auto rowOf = [&](const std::string& id) {
    for (int row = 0; row < model->rowCount(); ++row)
      if (model->Value(row, 0) == id) return row;
    return -1;
  };
  // The edits run in order: row 1 is edited and posted, row 3 is inserted and posted, then row 2
  // is deleted after a confirmed prompt and posted. The expected result is "1=edited,3=c".
  model->setData(model->index(rowOf("1"), 1), "edited");
  action("nbPost")->trigger();
  action("nbInsert")->trigger();
  int inserted = form->Grid()->CurrentRow();
  model->setData(model->index(inserted, 0), "3");
  model->setData(model->index(inserted, 1), "c");
  action("nbPost")->trigger();
  form->Grid()->setCurrentIndex(model->index(rowOf("2"), 0));
  Ui->Answers = {true};
  action("nbDelete")->trigger();
  action("nbPost")->trigger();
  // No pending changes means every edit reached the server.
  EXPECT_FALSE(model->HasChanges()) << form->InfoText().toStdString();
  EXPECT_EQ(
      QueryText(*Admin,
                "select string_agg(id || '=' || \"v\"\"al]ue\", ',' order by id) from " + table),
      "1=edited,3=c");

  Tree->setCurrentItem(Entry(*Tree, "Tables", name));
  Ui->Answers = {true};
  View().DropTableAction()->trigger();
  // victim is still listed and still holds its one row, so no statement ran beyond the one table.
  EXPECT_EQ(Entries(*Tree, "Tables"), (std::vector<std::string>{"orders", "victim"}));
  EXPECT_EQ(QueryText(*Admin, "select count(*) from " + Schema + ".victim"), "1");
}
