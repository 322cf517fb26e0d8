// The create-table dialog: filling from columns and from descriptions, unique names, the
// field-type modes, the check-box rule, validation, the SQL view, the view-only use, and tables
// really created in PostgreSQL from an empty design, a query's columns and a SQL Server table.
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include "UiTestSupport.h"
#include "dac/UUniConnection.h"
#include "database/UDBDictionary.h"
#include "database/UDBObjectFactory.h"
#include "database/UTableInfo.h"
#include "platform/UStrings.h"
#include "schema/UTableCreator.h"
#include "ui/UCreateTableCommand.h"
#include "ui/UCreateTableDlg.h"
#include "ui/UDestTableCreator.h"
#include "ui/USqlMessageForm.h"
#include "ui/UUniqueColumnNames.h"

namespace {

// Column positions in the grdColumns grid, in the order the tests index its cells.
enum { colName, colType, colDefault, colNotNull, colPrimaryKey, colIdentity };

class CreateTableDlgTest : public TUiAppTest {
 protected:
  // Can be called more than once in a test; each call replaces the creator and the dialog and
  // finds the grids of the new dialog.
  void Prepare(const std::string& kind) {
    Creator = TDBObjectFactory::NewTableCreator(kind);
    Dialog = std::make_unique<TCreateTableDlg>();
    Dialog->SetTableCreator(Creator.get());
    Columns = Find<QTableWidget>(*Dialog, "grdColumns");
    Indexes = Find<QTableWidget>(*Dialog, "grdIndexes");
  }
  // Assumes every cell of the column has an item, which holds after the grid has been filled.
  std::vector<std::string> ColumnTexts(int column) const {
    std::vector<std::string> texts;
    for (int row = 0; row < Columns->rowCount(); ++row)
      texts.push_back(Columns->item(row, column)->text().toStdString());
    return texts;
  }
  bool Ticked(int row, int column) const {
    return Columns->item(row, column)->checkState() == Qt::Checked;
  }
  void SetCell(int row, int column, const char* text) { Columns->item(row, column)->setText(text); }
  void Tick(int row, int column, bool on) {
    Columns->item(row, column)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
  // Validates and returns the message shown (empty when the design is valid).
  std::string ValidationMessage() {
    // Clearing the messages first makes the last message the one produced by this validation. "(no
    // message)" tells a refusal without a message apart from a valid design, which returns an
    // empty string.
    Ui->Messages.clear();
    bool valid = Dialog->Validate();
    if (valid) return {};
    return Ui->Messages.empty() ? "(no message)" : Ui->Messages.back().Text.toStdString();
  }

  std::unique_ptr<TTableCreator> Creator;
  std::unique_ptr<TCreateTableDlg> Dialog;
  QTableWidget* Columns = nullptr;
  QTableWidget* Indexes = nullptr;
};

// Keeps the order of the entries, which is the order the dialog fills its rows in.
TNameValueList ColumnList(std::initializer_list<std::pair<const char*, const char*>> entries) {
  TNameValueList list;
  for (auto [name, type] : entries) list.Add(name, type);
  return list;
}

// A query-like source: its columns by field type.
class TQuerySource : public TDestTableSource {
 public:
  // Not a database table: the dialog takes its columns from ReadColumns as field type names, and
  // its table name from ItemName ("Data" is proposed as "data").
  bool IsDBTable() const override { return false; }
  std::string SourceSchema() const override { return {}; }
  std::string SourceTable() const override { return {}; }
  std::string ItemName() const override { return "Data"; }
  TNameValueList ReadColumns() override {
    return ColumnList({{"Name", "ftString"}, {"Qty", "ftInteger"}, {"Sold At", "ftDateTime"}});
  }
};

class TTableSource : public TDestTableSource {
 public:
  explicit TTableSource(std::string table) : FTable(std::move(table)) {}
  bool IsDBTable() const override { return true; }
  std::string SourceSchema() const override { return "dbo"; }
  std::string SourceTable() const override { return FTable; }
  std::string ItemName() const override { return FTable; }
  // Returns no columns. The tests that use this source expect the columns to come from the dbo
  // table named by SourceTable.
  TNameValueList ReadColumns() override { return {}; }

 private:
  std::string FTable;
};

}  // namespace

TEST_F(CreateTableDlgTest, RepeatedNamesAreNumbered) {
  Prepare("MsSql");
  // The empty type and the bracketed name check that brackets are stripped. "[Amount]" becomes
  // Amount, then Amount_001, which is taken, so it becomes Amount_001_001.
  Dialog->SetColumns(ColumnList({{"Amount", "money"}, {"Amount", ""}, {"[Amount]", "int"}}));
  Dialog->FillFromColumns();
  EXPECT_EQ(ColumnTexts(colName),
            (std::vector<std::string>{"Amount", "Amount_001", "Amount_001_001"}));
  // A column with no type gets the SQL Server default nvarchar(255).
  EXPECT_EQ(ColumnTexts(colType), (std::vector<std::string>{"money", "nvarchar(255)", "int"}));

  // A name at the length limit is cut to make room, and a cut name counts on.
  std::string longName(Creator->GetMaxFieldNameLength(), 'x');
  std::vector<std::string> used = {longName};
  // With a limit of N characters, the first N-4 are kept so that "_001" fits, and the next clash
  // counts on to "_002" instead of cutting again.
  std::string second = UniqueColumnName(*Creator, longName, used);
  EXPECT_EQ(second, longName.substr(0, longName.size() - 4) + "_001");
  used.push_back(second);
  EXPECT_EQ(UniqueColumnName(*Creator, longName, used),
            longName.substr(0, longName.size() - 4) + "_002");
}

TEST_F(CreateTableDlgTest, FieldTypeModesAndTheNotNullRule) {
  Prepare("MsSql");
  Dialog->SetColumns(ColumnList({{"Id", "int"}, {"Name", "nvarchar(40)"}}));
  Dialog->FillFromColumns();
  auto* modes = Find<QComboBox>(*Dialog, "cbbFieldTypeMode");
  EXPECT_EQ(modes->itemText(0), "Auto Detect");
  int ntext = modes->findText("ntext");
  ASSERT_GE(ntext, 0);
  // The mode is changed and then FieldTypeModeChanged is called directly, without relying on a
  // signal. A chosen type forces every row to it, and index 0 ("Auto Detect") brings back the
  // detected types.
  modes->setCurrentIndex(ntext);
  Dialog->FieldTypeModeChanged();
  EXPECT_EQ(ColumnTexts(colType), (std::vector<std::string>{"ntext", "ntext"}));
  modes->setCurrentIndex(0);
  Dialog->FieldTypeModeChanged();
  EXPECT_EQ(ColumnTexts(colType), (std::vector<std::string>{"int", "nvarchar(40)"}));

  Tick(0, colNotNull, true);
  Tick(0, colPrimaryKey, true);
  Tick(0, colIdentity, true);
  // Clearing not null clears primary key and identity with it, because both need a not-null
  // column.
  Tick(0, colNotNull, false);
  EXPECT_FALSE(Ticked(0, colPrimaryKey));
  EXPECT_FALSE(Ticked(0, colIdentity));
  // The SQL Server creator offers identity columns; PostgreSQL's does not.
  EXPECT_FALSE(Columns->isColumnHidden(colIdentity));
  Prepare("Postgres");
  EXPECT_TRUE(Columns->isColumnHidden(colIdentity));
}

TEST_F(CreateTableDlgTest, ValidationMessagesInTheirOrder) {
  Prepare("MsSql");
  auto* name = Find<QLineEdit>(*Dialog, "edtTableName");
  // The table name is checked first, then its validity, then whether any fields exist, before any
  // row is looked at.
  EXPECT_EQ(ValidationMessage(), "Please input Table Name");
  name->setText("bad;name");
  EXPECT_EQ(ValidationMessage(), Creator->ValidateTableName("bad;name"));
  name->setText("orders");
  EXPECT_EQ(ValidationMessage(), "No Field, Please add");

  Dialog->SetColumns(ColumnList({{"Id", "int"}, {"Notes", "ntext"}, {"Code", "int"}}));
  Dialog->FillFromColumns();
  struct TCase {
    std::function<void()> Change;
    std::string Message;
  };
  // The cases run one after another on the same grid, each starting from the state the previous
  // one left. The last case restores a valid design, so it expects an empty message.
  std::vector<TCase> cases = {
      {[&] { SetCell(1, colName, "  "); }, "Please input Field Name, Row: 2"},
      {[&] { SetCell(1, colName, "No:tes"); }, Creator->ValidateFieldName("No:tes") + " Row: 2"},
      {[&] {
         SetCell(1, colName, "Notes");
         SetCell(1, colType, "");
       },
       "Please select Data Type, Row: 2"},
      {[&] {
         SetCell(1, colType, "ntext");
         Tick(1, colPrimaryKey, true);
       },
       "can not set primary key to data type ntext"},
      {[&] {
         Tick(1, colPrimaryKey, false);
         SetCell(2, colName, "Id");
       },
       "Duplicate column name \"Id\" at row 1 and row 3"},
      {[&] { SetCell(2, colName, "Code"); }, ""},
  };
  for (const TCase& c : cases) {
    c.Change();
    EXPECT_EQ(ValidationMessage(), c.Message);
  }
  // After a column error is found, the dialog shows the Columns tab.
  EXPECT_EQ(Find<QTabWidget>(*Dialog, "pcTable")->currentWidget()->objectName(), "tsColumns");

  Dialog->InsertIndex();
  // The index grid is checked after the columns, for a name first and then the column list, and
  // the dialog switches to the Indexes tab.
  EXPECT_EQ(ValidationMessage(), "Please input Index Name, Row: 1");
  Indexes->item(0, 0)->setText("IX_Code");
  EXPECT_EQ(ValidationMessage(), "Please input Columns, Row: 1");
  EXPECT_EQ(Find<QTabWidget>(*Dialog, "pcTable")->currentWidget()->objectName(), "tsIndexes");
  Indexes->item(0, 1)->setText("Code");
  Dialog->InsertIndex();
  Indexes->item(1, 0)->setText("IX_Code");
  Indexes->item(1, 1)->setText("Id");
  EXPECT_EQ(ValidationMessage(), "Duplicate index name \"IX_Code\" at row 1 and row 2");
  SaveScreenshot(*Dialog, "create-table-dialog-indexes");
}

TEST_F(CreateTableDlgTest, InsertAndDeleteRows) {
  Prepare("Postgres");
  // Deleting from an empty grid stays silent, while a grid with rows but no current cell asks the
  // user to select one.
  Dialog->DeleteColumn();  // an empty grid: nothing to say
  EXPECT_TRUE(Ui->Messages.empty());
  Dialog->InsertColumn();
  Dialog->InsertColumn();
  EXPECT_EQ(Columns->rowCount(), 2);
  // Inserted PostgreSQL columns default to varchar(255).
  EXPECT_EQ(ColumnTexts(colType), (std::vector<std::string>{"varchar(255)", "varchar(255)"}));
  Columns->setCurrentCell(-1, -1);
  Dialog->DeleteColumn();
  EXPECT_EQ(Ui->MessageTexts(),
            std::vector<std::string>{"Please select the COLUMN you want to delete."});
  Columns->setCurrentCell(0, 0);
  Dialog->DeleteColumn();
  EXPECT_EQ(Columns->rowCount(), 1);
  Dialog->InsertIndex();
  Indexes->setCurrentCell(-1, -1);
  Dialog->DeleteIndex();
  EXPECT_EQ(Ui->MessageTexts().back(), "Please select the INDEX you want to delete.");
}

TEST_F(CreateTableDlgTest, ViewOnlyShowsAStructureAndOkOnlyCloses) {
  Prepare("MsSql");
  TTableInfo info;
  info.Schema = "dbo";
  info.TableName = "Orders";
  info.FieldNames = {"OrderID", "Customer"};
  info.FieldTypes.Add("OrderID", "int");
  info.FieldTypes.Add("Customer", "nvarchar(40)");
  info.NotNull.SetBoolValue("OrderID", true);
  info.PrimaryKey.SetBoolValue("OrderID", true);
  info.Identity.SetBoolValue("OrderID", true);
  info.Defaults.Add("Customer", "(N'nobody')");
  info.IndexColumns.Add("IX_Customer", "Customer");
  info.IndexKinds.Add("IX_Customer", "NON_UNIQUE");
  // In view-only mode the editing buttons are hidden, and OK closes without validating.
  Dialog->SetViewOnly();
  Dialog->ShowTableInfo(info);
  EXPECT_EQ(ColumnTexts(colName), (std::vector<std::string>{"OrderID", "Customer"}));
  EXPECT_TRUE(Ticked(0, colNotNull) && Ticked(0, colPrimaryKey) && Ticked(0, colIdentity));
  EXPECT_EQ(ColumnTexts(colDefault)[1], "(N'nobody')");
  EXPECT_EQ(Indexes->item(0, 1)->text(), "Customer");
  for (const char* button :
       {"btnInsertColumn", "btnDeleteColumn", "btnInsertIndex", "btnDeleteIndex"})
    EXPECT_TRUE(Find<QToolButton>(*Dialog, button)->isHidden()) << button;
  Ui->OnDialog([&](QDialog& shown) {
    SaveScreenshot(shown, "create-table-dialog-view-only");
    // Blanking the name shows that OK does not validate: no message is recorded, and the dialog is
    // still accepted.
    Columns->item(0, colName)->setText("");  // would not validate
    Find<QPushButton>(shown, "OKBtn")->click();
    return shown.result();
  });
  // Execute returns false even though the dialog was accepted, because view-only use never creates
  // a table.
  EXPECT_FALSE(Dialog->Execute());
  EXPECT_EQ(Dialog->result(), QDialog::Accepted);
  EXPECT_TRUE(Ui->Messages.empty());
}

TEST_F(CreateTableDlgTest, ASchemaMissingFromTheListCreatesTheTableUnqualified) {
  Connect(Target());
  auto admin = OpenServiceConnection("Postgres");
  ASSERT_TRUE(admin);
  Prepare("Postgres");
  Creator->SetSqlExecutor(&Target().GetSqlExecutor());
  Dialog->SetDictionary(&Target().GetDBDictionary());
  // The schema list comes from the connected dictionary, and "public" is selected by default.
  EXPECT_EQ(Find<QComboBox>(*Dialog, "cbbSchema")->currentText(), "public");
  std::string table = UniqueTestName("qm_unqualified");
  TTableInfo info;
  info.Schema = "no_such_schema";
  info.TableName = table;
  info.FieldNames = {"id", "label"};
  info.FieldTypes.Add("id", "integer");
  info.FieldTypes.Add("label", "varchar(20)");
  info.NotNull.SetBoolValue("id", true);
  info.PrimaryKey.SetBoolValue("id", true);
  Dialog->ShowTableInfo(info);
  // A schema that is not in the list leaves no selection, so the SQL names the table without a
  // schema and PostgreSQL puts it in public.
  EXPECT_EQ(Find<QComboBox>(*Dialog, "cbbSchema")->currentIndex(), -1);

  Dialog->ViewSql();
  // The button shows the opposite view each time: "View SQL" in the SQL view and "View Form" in
  // the form view.
  EXPECT_EQ(Find<QToolButton>(*Dialog, "btnChangeView")->text(), "View SQL");
  QString sql = Find<QPlainTextEdit>(*Dialog, "synSql")->toPlainText();
  EXPECT_TRUE(sql.startsWith(QString::fromStdString("create table \"" + table + "\" (")))
      << sql.toStdString();
  SaveScreenshot(*Dialog, "create-table-dialog-sql");
  Dialog->ViewForm();
  EXPECT_EQ(Find<QToolButton>(*Dialog, "btnChangeView")->text(), "View Form");

  Ui->OnDialog([&](QDialog& shown) {
    // The handler for the result message is queued from inside the first handler, so it is at the
    // front of the queue when the OK click opens the message.
    Ui->OnDialog([](QDialog& message) {
      auto& form = dynamic_cast<TSqlMessageForm&>(message);
      EXPECT_EQ(message.windowTitle(), "Sql Message");
      EXPECT_EQ(form.Message(), "Table created.");
      EXPECT_TRUE(form.SqlText().startsWith("create table "));
      SaveScreenshot(message, "sql-message-window");
      return static_cast<int>(QDialog::Accepted);
    });
    Find<QPushButton>(shown, "OKBtn")->click();
    return shown.result();
  });
  EXPECT_TRUE(Dialog->Execute());
  EXPECT_EQ(
      QueryText(*admin, "select table_schema from information_schema.tables where table_name = '" +
                            table + "'"),
      "public");
  ExecSql(*admin, "drop table public." + table);
}

TEST_F(CreateTableDlgTest, ADatabaseErrorKeepsTheDialogOpen) {
  Connect(Target());
  auto admin = OpenServiceConnection("Postgres");
  ASSERT_TRUE(admin);
  std::string table = UniqueTestName("qm_exists");
  // The table exists before the dialog runs, so the create statement is bound to fail.
  ExecSql(*admin, "create table public." + table + " (id int)");
  Prepare("Postgres");
  Creator->SetSqlExecutor(&Target().GetSqlExecutor());
  Dialog->SetDictionary(&Target().GetDBDictionary());
  Dialog->SetTableName(table);
  Dialog->SetColumns(ColumnList({{"id", "integer"}}));
  Dialog->FillFromColumns();
  Ui->OnDialog([&](QDialog& shown) {
    Find<QPushButton>(shown, "OKBtn")->click();
    // After the database error the dialog is still open and not accepted, so only Cancel closes
    // it.
    EXPECT_NE(shown.result(), QDialog::Accepted);
    Find<QPushButton>(shown, "CancelBtn")->click();
    return shown.result();
  });
  EXPECT_FALSE(Dialog->Execute());
  // Exactly one error message is recorded, carrying the server's text.
  ASSERT_EQ(Ui->Messages.size(), 1u);
  EXPECT_EQ(Ui->Messages[0].Kind, TMessageKind::Error);
  EXPECT_TRUE(Ui->Messages[0].Text.contains("already exists"))
      << Ui->Messages[0].Text.toStdString();
  ExecSql(*admin, "drop table public." + table);
}

TEST_F(CreateTableDlgTest, AQuerySourceProposesItsColumnsInTheDestinationsTypes) {
  // Only the target is connected, because a query source reads no columns from the source
  // database.
  Connect(Target());
  TDestTableCreator creator(Source(), Target());
  TQuerySource source;
  creator.SetSourceOptions(&source);
  creator.DestSchema = "public";
  Ui->OnDialog([&](QDialog& shown) {
    auto* columns = Find<QTableWidget>(shown, "grdColumns");
    EXPECT_EQ(Find<QLineEdit>(shown, "edtTableName")->text(), "data");
    std::vector<std::string> rows;
    for (int row = 0; row < columns->rowCount(); ++row)
      rows.push_back(columns->item(row, 0)->text().toStdString() + " " +
                     columns->item(row, 1)->text().toStdString());
    EXPECT_EQ(rows,
              (std::vector<std::string>{"name varchar(255)", "qty integer", "sold_at timestamp"}));
    SaveScreenshot(shown, "create-table-dialog-from-query");
    Find<QPushButton>(shown, "CancelBtn")->click();
    return shown.result();
  });
  // Cancelling the dialog makes Execute return false.
  EXPECT_FALSE(creator.Execute());
}

TEST_F(CreateTableDlgTest, ASqlServerTableIsProposedMappedAndCreatedInPostgres) {
  Connect(Source());
  Connect(Target());
  auto sqlServer = OpenServiceConnection("MsSql");
  auto postgres = OpenServiceConnection("Postgres");
  ASSERT_TRUE(sqlServer && postgres);
  std::string table = UniqueTestName("qm_Products");
  ExecSql(*sqlServer, "create table dbo." + table +
                          " (ProductID int identity primary key, Title nvarchar(40) not null, "
                          "Price decimal(10,2) default 0)");
  ExecSql(*sqlServer, "create index IX_Title on dbo." + table + " (Title)");
  TDestTableCreator creator(Source(), Target());
  TTableSource source(table);
  creator.SetSourceOptions(&source);
  creator.DestSchema = "public";
  Ui->OnDialog([&](QDialog& shown) {
    auto* columns = Find<QTableWidget>(shown, "grdColumns");
    EXPECT_EQ(columns->rowCount(), 3);
    EXPECT_EQ(columns->item(0, 0)->text(), "productid");
    // In the classic style the int identity column is proposed as bigint.
    EXPECT_EQ(columns->item(0, 1)->text(), "bigint");
    EXPECT_EQ(columns->item(0, colPrimaryKey)->checkState(), Qt::Checked);
    EXPECT_EQ(columns->item(1, 1)->text(), "varchar(40)");
    EXPECT_EQ(Find<QTableWidget>(shown, "grdIndexes")->rowCount(), 1);
    SaveScreenshot(shown, "create-table-dialog-from-sqlserver-table");
    // Accepts the result message opened by the OK click.
    Ui->OnDialog([](QDialog& message) { return static_cast<int>(QDialog::Accepted); });
    Find<QPushButton>(shown, "OKBtn")->click();
    return shown.result();
  });
  ASSERT_TRUE(creator.Execute()) << (Ui->Messages.empty() ? ""
                                                          : Ui->Messages.back().Text.toStdString());
  std::string created = creator.GetCreatedTableName();
  // The created table is named after the source table in lower case.
  EXPECT_EQ(created, LowerCase(table));
  EXPECT_EQ(QueryText(*postgres,
                      "select string_agg(column_name || ' ' || data_type, ',' order by "
                      "ordinal_position) from information_schema.columns where table_name = '" +
                          created + "'"),
            "productid bigint,title character varying,price numeric");
  EXPECT_EQ(
      QueryText(*postgres, "select count(*) from pg_indexes where tablename = '" + created + "'"),
      "2");
  ExecSql(*postgres, "drop table public." + created);
  ExecSql(*sqlServer, "drop table dbo." + table);
}

TEST_F(CreateTableDlgTest, TypedIndexListsAndLeftOutDefaultsAreTakenAsTheUserMeansThem) {
  Connect(Target());
  auto admin = OpenServiceConnection("Postgres");
  ASSERT_TRUE(admin);
  Prepare("Postgres");
  Creator->SetSqlExecutor(&Target().GetSqlExecutor());
  Dialog->SetDictionary(&Target().GetDBDictionary());
  std::string table = UniqueTestName("qm_typed");
  Dialog->SetTableName(table);
  Dialog->SetColumns(ColumnList(
      {{"region", "varchar(20)"}, {"customer_name", "varchar(40)"}, {"qty", "integer"}}));
  Dialog->FillFromColumns();
  // The default is not a valid integer; the dialog leaves it out and explains why rather than
  // sending it.
  SetCell(2, colDefault, "many");  // not an integer: PostgreSQL would refuse the table
  Dialog->InsertIndex();
  Indexes->item(0, 0)->setText("ix_place");
  // Typed names are matched to the columns, so "Customer Name" is taken as customer_name.
  Indexes->item(0, 1)->setText("region, Customer Name");
  Dialog->InsertIndex();
  Indexes->item(1, 0)->setText("ix_other");
  Indexes->item(1, 1)->setText("qty, city");
  // A name that matches no column is refused, and the row number refers to the index grid.
  EXPECT_EQ(ValidationMessage(), "Index column \"city\" is not a column of the table, Row: 2");
  // Spaces around a column name are trimmed.
  Indexes->item(1, 1)->setText(" qty ");

  const std::string note =
      "The column qty is created without its default value many (not an integer "
      "for type integer).";
  Dialog->ViewSql();
  std::string sql = Find<QPlainTextEdit>(*Dialog, "synSql")->toPlainText().toStdString();
  // The note is a "--" comment in the SQL view, and the message after creation repeats it.
  EXPECT_NE(sql.find("-- " + note), std::string::npos) << sql;
  Dialog->ViewForm();
  Ui->OnDialog([&](QDialog& shown) {
    Ui->OnDialog([&](QDialog& message) {
      EXPECT_EQ(dynamic_cast<TSqlMessageForm&>(message).Message().toStdString(),
                "Table created.\n" + note);
      return static_cast<int>(QDialog::Accepted);
    });
    Find<QPushButton>(shown, "OKBtn")->click();
    return shown.result();
  });
  EXPECT_TRUE(Dialog->Execute()) << (Ui->Messages.empty() ? ""
                                                          : Ui->Messages.back().Text.toStdString());
  // Ordered by index name, so ix_other comes before ix_place. Each created index name carries the
  // table name as a suffix.
  EXPECT_EQ(QueryText(*admin,
                      "select string_agg(indexdef, ';' order by indexname) from pg_indexes "
                      "where tablename = '" +
                          table + "'"),
            "CREATE INDEX ix_other_" + table + " ON public." + table +
                " USING btree (qty);"
                "CREATE INDEX ix_place_" +
                table + " ON public." + table + " USING btree (region, customer_name)");
  ExecSql(*admin, "drop table public." + table);
}

// "Table Style" of the dialog: classic first (config.ini names none), native proposes the table
// again after PostgreSQL's conventions, and what the grids do not show (the identity's seed and
// step, an index's order and filter) still reaches the created table.
TEST_F(CreateTableDlgTest, TheNativeStyleProposesAndCreatesAPostgresTable) {
  Connect(Source());
  Connect(Target());
  auto sqlServer = OpenServiceConnection("MsSql");
  auto postgres = OpenServiceConnection("Postgres");
  ASSERT_TRUE(sqlServer && postgres);
  std::string table = UniqueTestName("qm_Parts");
  ExecSql(*sqlServer, "create table dbo." + table +
                          " (PartID int identity(100, 10) primary key, Title nvarchar(40) not "
                          "null default N'?', Price money null check (Price >= 0), Code "
                          "varchar(8) null constraint CK_Code check (Code like '[A-Z]%'))");
  ExecSql(*sqlServer, "create index IX_Price on dbo." + table +
                          " (Price desc) include (Title) where Code is not null");
  TDestTableCreator creator(Source(), Target());
  TTableSource source(table);
  creator.SetSourceOptions(&source);
  creator.DestSchema = "public";
  std::string native = LowerCase(table);
  Ui->OnDialog([&](QDialog& shown) {
    auto* style = Find<QComboBox>(shown, "cbbTableStyle");
    EXPECT_TRUE(style->isVisibleTo(&shown));
    // The classic style is selected at first, and it hides the identity column even for an
    // identity source column.
    EXPECT_EQ(style->currentText(), "classic");
    auto* columns = Find<QTableWidget>(shown, "grdColumns");
    EXPECT_EQ(columns->item(0, 1)->text(), "bigint");
    EXPECT_TRUE(columns->isColumnHidden(colIdentity));
    style->setCurrentText("native");
    // setCurrentText does not emit activated, which only user interaction emits, so the test emits
    // it to make the dialog propose the table again.
    emit style->activated(style->currentIndex());
    EXPECT_EQ(Find<QLineEdit>(shown, "edtTableName")->text().toStdString(), native);
    std::vector<std::string> rows;
    for (int row = 0; row < columns->rowCount(); ++row)
      rows.push_back(
          columns->item(row, colName)->text().toStdString() + " " +
          columns->item(row, colType)->text().toStdString() + " [" +
          columns->item(row, colDefault)->text().toStdString() + "]" +
          (columns->item(row, colNotNull)->checkState() == Qt::Checked ? " not null" : "") +
          (columns->item(row, colIdentity)->checkState() == Qt::Checked ? " identity" : ""));
    // In the native style the identity becomes integer with the identity box ticked, the default
    // N'?' becomes '?', and money becomes numeric(19,4).
    EXPECT_EQ(rows, (std::vector<std::string>{"partid integer [] not null identity",
                                              "title varchar(40) ['?'] not null",
                                              "price numeric(19,4) []", "code varchar(8) []"}));
    EXPECT_FALSE(columns->isColumnHidden(colIdentity));
    auto* indexes = Find<QTableWidget>(shown, "grdIndexes");
    EXPECT_EQ(indexes->rowCount(), 1);
    // Guarded, so a wrong row count fails the expectation above instead of reading a missing item.
    if (indexes->rowCount() == 1) {
      EXPECT_EQ(indexes->item(0, 0)->text().toStdString(), native + "_price_idx");
    }
    SaveScreenshot(shown, "create-table-dialog-native");
    Ui->OnDialog([](QDialog& message) { return static_cast<int>(QDialog::Accepted); });
    Find<QPushButton>(shown, "OKBtn")->click();
    return shown.result();
  });
  ASSERT_TRUE(creator.Execute()) << (Ui->Messages.empty() ? ""
                                                          : Ui->Messages.back().Text.toStdString());
  EXPECT_EQ(creator.GetCreatedTableName(), native);
  EXPECT_EQ(QueryText(*postgres, "select indexdef from pg_indexes where indexname = '" + native +
                                     "_price_idx'"),
            "CREATE INDEX " + native + "_price_idx ON public." + native +
                " USING btree (price DESC) INCLUDE (title) WHERE (code IS NOT NULL)");
  // Inserting only the price shows that the identity seed (100) and the title default reached the
  // new table.
  ExecSql(*postgres, "insert into public." + native + " (price) values (1)");
  EXPECT_EQ(QueryText(*postgres, "select partid || ' ' || title from public." + native), "100 ?");
  // The source's CHECK constraints hold on the new table.
  EXPECT_EQ(QueryText(*postgres,
                      "select string_agg(conname || ' ' || pg_get_constraintdef(oid), "
                      "'; ' order by conname) from pg_constraint where conrelid = "
                      "'public." +
                          native + "'::regclass and contype = 'c'"),
            "ck_code CHECK (((code)::text ~* '^[A-Z].*$'::text)); " + native +
                "_price_check CHECK ((price >= (0)::numeric))");
  // Both tables are dropped, so reruns start clean.
  ExecSql(*postgres, "drop table public." + native);
  ExecSql(*sqlServer, "drop table dbo." + table);
}
