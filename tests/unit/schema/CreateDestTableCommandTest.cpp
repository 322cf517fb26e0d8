// Destination tables created without a dialog, and the column lists of query sources.
#include <gtest/gtest.h>

#include "TestDBFactories.h"
#include "TestUserFolders.h"
#include "database/UDBFactoryStore.h"
#include "platform/UPlatformError.h"
#include "schema/UCreateDestTableCommand.h"
#include "schema/UDBImportSettings.h"
#include "schema/UTableCreateHelper.h"

namespace {

// Records every statement it is handed and reports success for each one, so a command carries on
// through all its steps. The tests then read Statements to see exactly which SQL reached the
// target, and in what order.
class TRecordingExecutor : public TSqlExecutor {
 public:
  bool Execute(const std::string& sql) override {
    Statements.push_back(sql);
    return true;
  }
  // Holds the statements in the order Execute was called. One entry is added per call.
  std::vector<std::string> Statements;
};

// A factory of a kind whose tables are described by the test and whose statements are recorded.
class TTestDBFactory : public TStandInDBFactory {
 public:
  // Points the base factory's executor at the Recorder member. Because of this, statements the
  // factory runs land in this object's own list.
  explicit TTestDBFactory(const std::string& kind) : TStandInDBFactory(kind) {
    TStandInDBFactory::Executor = &Recorder;
  }
  TRecordingExecutor Recorder;
};

// A describe function that ignores the schema and table it is asked for. It returns the same
// two-column table every time: OrderID int is both primary key and identity, and a non-unique
// index IX_Customer covers Customer.
std::unique_ptr<TTableInfo> SqlServerOrders(const std::string&, const std::string&) {
  auto info = std::make_unique<TTableInfo>();
  // The order of these pairs fixes the order of FieldNames. The types are stored by column name.
  for (const auto& [name, type] : {std::pair{"OrderID", "int"}, {"Customer", "nvarchar(50)"}}) {
    info->FieldNames.push_back(name);
    info->FieldTypes.SetValue(name, type);
  }
  info->PrimaryKey.SetBoolValue("OrderID", true);
  info->Identity.SetBoolValue("OrderID", true);
  info->IndexColumns.SetValue("IX_Customer", "Customer");
  info->IndexKinds.SetValue("IX_Customer", "NON_UNIQUE");
  return info;
}

}  // namespace

// Creating from a source runs only the CREATE TABLE statement. The index waits for a separate
// CreateIndexes call. The type mapping turns int into bigint and nvarchar(50) into varchar(50).
// The constraint and index names use the table name with its blank removed, so "Orders Copy"
// becomes OrdersCopy. The command returns the destination name as given.
TEST(CreateDestTableCommand, FromSourceCreatesIndexesOnlyWhenAsked) {
  TTestDBFactory source("MsSql");
  source.Dictionary.Describe = SqlServerOrders;
  TTestDBFactory target("Postgres");
  std::vector<std::string>& statements = target.Recorder.Statements;
  TCreateDestTableCommand command(target, &source);
  EXPECT_EQ(command.CreateFromSource("SQL Server", "dbo", "Orders", "PostgreSQL", "public",
                                     "Orders Copy"),
            "Orders Copy");
  // ASSERT stops the test before statements[0] is read when nothing was executed.
  ASSERT_EQ(statements.size(), 1u);
  EXPECT_EQ(statements[0],
            "create table \"public\".\"Orders Copy\" (\r\n"
            "\"OrderID\" bigint not null ,\r\n"
            "\"Customer\" varchar(50),\r\n"
            "CONSTRAINT pk_OrdersCopy PRIMARY KEY(\"OrderID\")\r\n"
            ")");
  // The index name is the source index name, an underscore, and the table name without blanks:
  // IX_Customer_OrdersCopy.
  command.CreateIndexes();
  ASSERT_EQ(statements.size(), 2u);
  EXPECT_EQ(statements[1],
            "create index IX_Customer_OrdersCopy on \"public\".\"Orders Copy\" (\"Customer\")");
}

// An error thrown while describing the source table reaches the caller unchanged. Nothing is
// executed on the target.
TEST(CreateDestTableCommand, FromSourcePassesReaderFailuresOn) {
  TTestDBFactory source("MsSql");
  // The return type is spelled out because the body only throws, so no return type could be
  // deduced from it.
  source.Dictionary.Describe = [](const std::string&,
                                  const std::string&) -> std::unique_ptr<TTableInfo> {
    throw EQuillmoorError("connection lost");
  };
  TTestDBFactory target("Postgres");
  TCreateDestTableCommand command(target, &source);
  EXPECT_THROW(command.CreateFromSource("SQL Server", "dbo", "T", "PostgreSQL", "public", "t"),
               EQuillmoorError);
  EXPECT_TRUE(target.Recorder.Statements.empty());
}

// Without a source factory of its own the command reads the application's source database, and
// says so when there is none.
TEST(CreateDestTableCommand, FromSourceReadsTheApplicationsSourceFactory) {
  // Each call to Describe is recorded as schema.table. The test can then count how often the
  // source was actually read.
  TTestDBFactory source("MsSql");
  std::vector<std::string> described;
  source.Dictionary.Describe = [&](const std::string& schema, const std::string& table) {
    described.push_back(schema + "." + table);
    return SqlServerOrders(schema, table);
  };
  TTestDBFactory target("Postgres");
  TCreateDestTableCommand command(target);
  // No source factory was passed and none is published yet, so the command throws. The check
  // further down shows this call never reached Describe.
  EXPECT_THROW(command.CreateFromSource("SQL Server", "dbo", "Orders", "PostgreSQL", "public", "o"),
               EQuillmoorError);
  // Publishing makes these stack factories the application's source and target. The same command
  // object now finds a source.
  PublishDBFactories(&source, &target);
  EXPECT_EQ(command.CreateFromSource("SQL Server", "dbo", "Orders", "PostgreSQL", "public", "o"),
            "o");
  // Unpublishes the factories before they go out of scope at the end of the test.
  PublishDBFactories(nullptr, nullptr);
  // Exactly one description: only the second call read the source.
  EXPECT_EQ(described, std::vector<std::string>{"dbo.Orders"});
  EXPECT_EQ(target.Recorder.Statements.size(), 1u);
}

// Names are lower-cased, and blanks and dots become underscores: "Daily Sales" becomes daily_sales
// and "Order.Date" becomes order_date. A line without a type ("bare") gets the default
// varchar(255). "unit price" cleans to the already used unit_price, so it becomes unit_price_2.
TEST(CreateDestTableCommand, FromColumnsCleansNames) {
  // Settings are loaded from the test user folders before any command that needs the default field
  // type is built.
  TTestUserFolders folders;
  TDBImportSettings::Load();
  TTestDBFactory target("Postgres");
  TCreateDestTableCommand command(target);
  TNameValueList columns = TNameValueList::FromLines(
      {"Unit Price=numeric(10,2)", "Order.Date=timestamp", "bare", "unit price=bigint"});
  EXPECT_EQ(command.CreateFromColumns("public", "Daily Sales", columns), "daily_sales");
  ASSERT_EQ(target.Recorder.Statements.size(), 1u);
  EXPECT_EQ(target.Recorder.Statements[0],
            "create table \"public\".\"daily_sales\" (\r\n"
            "\"unit_price\" numeric(10,2),\r\n"
            "\"order_date\" timestamp,\r\n"
            "\"bare\" varchar(255),\r\n"
            "\"unit_price_2\" bigint\r\n"
            ")");
}

// MapFieldTypes turns field kind names into PostgreSQL column types in MappedTypes, keeping the
// column order. For example, ftInteger becomes integer.
TEST(TableCreateHelper, QueryColumnsMapToDestinationTypes) {
  TTestUserFolders folders;
  TDBImportSettings::Load();
  TTableCreateHelper helper;
  TNameValueList columns =
      TNameValueList::FromLines({"Name=ftString", "Qty=ftInteger", "At=ftDateTime"});
  helper.MapFieldTypes(columns, "PostgreSQL");
  EXPECT_EQ(helper.MappedTypes.Text(","), "Name=varchar(255),Qty=integer,At=timestamp");
  // Once types have been mapped, ProposedColumns returns MappedTypes unchanged rather than giving
  // every column the default type passed in.
  EXPECT_EQ(helper.ProposedColumns("varchar(255)"), helper.MappedTypes);
}

// Without mapped types, each name gets the default type passed in. The empty name becomes Field_2.
// The second Code gets _2. Lower-case code gets _3, so names are compared without regard to case
// when counting repeats.
TEST(TableCreateHelper, ProposedColumnsFromBareNames) {
  TTableCreateHelper helper;
  helper.FieldNames = {"Code", "Name", "", "Code", "code"};
  EXPECT_EQ(helper.ProposedColumns("varchar(255)").Text(","),
            "Code=varchar(255),Name=varchar(255),Field_2=varchar(255),Code_2=varchar(255),"
            "code_3=varchar(255)");
}
