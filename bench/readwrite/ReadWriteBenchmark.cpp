// Converts a table of the TDS test server into PostgreSQL through the database reader, the record
// converter and the PostgreSQL writer, the way a table-to-table conversion does, and prints rows
// per second and the peak memory; or fills the source table.
//   bench_readwrite fill    <source table> <rows>
//   bench_readwrite convert <source table> <target schema> <target table> <write mode>
// The write mode is values_array or loader (the settings file's choices), or one of the
// strategies the PostgreSQL writer does not pick itself (batch_operate, one_by_one).
// Connection parameters come from QM_TDS_* and QM_PG_* (HOST, PORT, USER, PASSWORD, DATABASE).
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "dac/UUniConnection.h"
#include "database/UDBHelper.h"
#include "database/UDBObjectFactory.h"
#include "engine/UConvertItem.h"
#include "engine/UGridDataConverter.h"
#include "readers/UTableStruct.h"
#include "readers/UUniDBReader.h"
#include "writers/UDBConvertObjectFactory.h"
#include "writers/UDBWriter.h"
#include "writers/UUniDBWriter.h"
#include "writers/UWriteModeSetting.h"
#include "writers/postgres/UPostgresWriter.h"

namespace {

// The PostgreSQL writer in a mode it never picks itself (for comparing the strategies).
class TForcedModeWriter : public TPostgresWriter {
 public:
  explicit TForcedModeWriter(std::string mode) : FMode(std::move(mode)) {}
  // Replaces the writer's own choice with the name given to the constructor, whatever the table
  // and sample are.
  void SetWriteMode() override { FWriteMode = FMode; }

 private:
  std::string FMode;
};

// The forced strategy for the whole process; empty means the factory's writer chooses. Convert
// sets it before the item's Prepare reads it.
std::string& ForcedMode() {
  static std::string mode;
  return mode;
}

std::string Env(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? value : "";
}

// Connection settings come from the prefixed variables. An unset variable gives empty text, and an
// unset PORT gives 0.
void Connect(TUniConnection& connection, const std::string& prefix) {
  connection.SetServer(Env(prefix + "HOST"));
  connection.SetPort(std::atoi(Env(prefix + "PORT").c_str()));
  connection.SetUsername(Env(prefix + "USER"));
  connection.SetPassword(Env(prefix + "PASSWORD"));
  connection.SetDatabase(Env(prefix + "DATABASE"));
  connection.SpecificOptions().SetValue("Authentication", "auServer");
  connection.Open();
}

// One table-to-table item: the source sampled, the destination's date fields on "auto detect".
class TBenchItem : public TConvertItem {
 public:
  // Only references to the two factories are kept, so they must outlive the item. Convert keeps
  // both on its stack for the whole run.
  TBenchItem(TDBObjectFactory& source, TDBObjectFactory& target, std::string sourceTable,
             std::string targetSchema, std::string targetTable)
      : FSource(source),
        FTarget(target),
        FSourceTable(std::move(sourceTable)),
        FTargetSchema(std::move(targetSchema)),
        FTargetTable(std::move(targetTable)) {
    BadFileCreator = std::make_unique<TBadFileCreator>();
  }

  void Prepare() override {
    TDBConvertObjectFactory source;
    source.SetConnection(&FSource.GetConnection());
    auto helper = TDBObjectFactory::NewDBHelper("MsSql");
    std::string qualified = helper->GetQualifiedTableName("dbo", FSourceTable);
    // The reader first runs select * and opens with OpenFirst(10). Up to ten rows read from it
    // become the writer's sample.
    FReader = source.CreateReader();
    FReader->SourceStoreType = "Table";
    FReader->SetSchemaName("dbo");
    FReader->SetTableName(FSourceTable);
    FReader->SetSql("select * from " + qualified);
    FReader->OpenFirst(10);
    TSampleRows sample;
    // The loop stops at ten rows, or at what GetTotalRows reports, or when HasNext ends it early.
    // Next runs after each collected row.
    int rows = std::min(10, FReader->GetTotalRows());
    for (int r = 0; r < rows && FReader->HasNext(); ++r, FReader->Next()) {
      TSampleRow row;
      for (int i = 0; i < FReader->GetFieldCount(); ++i) row.push_back(FReader->GetFieldValue(i));
      sample.push_back(std::move(row));
    }
    // The names are taken before Close. The statement is then rewritten to list them quoted, so
    // the conversion reads the sampled columns in the same order, and the reader stays closed
    // here.
    std::vector<std::string> names = FReader->FieldNames();
    FReader->Close();
    FReader->SetSql("select " + helper->GetQuotedNameList(names) + " from " + qualified);

    // The target structure needs its factory, schema, table and load type set before FillStruct is
    // called.
    FStruct = std::make_unique<TDBTableStruct>();
    FStruct->SetFactory(&FTarget);
    FStruct->Clear();
    FStruct->SchemaName = FTargetSchema;
    FStruct->TableName = FTargetTable;
    FStruct->LoadType = "Append";
    FStruct->FillStruct();
    // Every write field that IsDateField accepts gets the "auto detect" date format.
    for (const auto& field : FStruct->WriteFields)
      if (FStruct->IsDateField(field)) FStruct->DateFormats.SetValue(field, "auto detect");
    TDBConvertObjectFactory target;
    target.SetConnection(&FTarget.GetConnection());
    // Without a forced mode, the factory makes the writer. The forced writer is made here instead,
    // so its connection must be set by hand.
    if (ForcedMode().empty()) {
      FWriter = target.CreateWriter();
    } else {
      FWriter = std::make_unique<TForcedModeWriter>(ForcedMode());
      FWriter->SetConnection(&FTarget.GetConnection());
    }
    FWriter->SetTableStruct(FStruct.get());
    // The sample goes to the writer only when the writer asks for one.
    if (FWriter->NeedSourceSample()) FWriter->ReadSourceSample(sample);
    // The base item's Reader and Writer point into objects this item owns, so the item must
    // outlive the converter's use of it.
    Reader = FReader.get();
    Writer = FWriter.get();
  }
  // The bad-record file is bound to the reader only once the reader is open.
  void DoAfterDataReaderOpen() override { BadFileCreator->BindReader(Reader); }
  bool NeedConvert() const override { return true; }
  int ErrorsToAllow() const override { return 0; }

  // Reports the strategy the writer ended with, read through TUniDBWriter.
  std::string WriteMode() const { return static_cast<TUniDBWriter&>(*FWriter).WriteMode(); }

 private:
  TDBObjectFactory& FSource;
  TDBObjectFactory& FTarget;
  std::string FSourceTable, FTargetSchema, FTargetTable;
  std::unique_ptr<TUniDBReader> FReader;
  std::unique_ptr<TDBTableStruct> FStruct;
  std::unique_ptr<TDBWriter> FWriter;
};

int Convert(const std::string& sourceTable, const std::string& targetSchema,
            const std::string& targetTable, const std::string& mode) {
  // The two settings-file choices go through the setting override and the factory's own writer.
  // Any other name, valid or not, is forced through TForcedModeWriter.
  if (mode == "values_array" || mode == "loader")
    TWriteModeSetting::Override(mode);
  else
    ForcedMode() = mode;
  TDBObjectFactory source("MsSql"), target("Postgres");
  Connect(source.GetConnection(), "QM_TDS_");
  Connect(target.GetConnection(), "QM_PG_");
  TBenchItem item(source, target, sourceTable, targetSchema, targetTable);
  TGridDataConverter converter;
  converter.SetItem(&item);
  // Only Execute is timed; connecting and building the item happen before it.
  auto start = std::chrono::steady_clock::now();
  converter.Execute();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  // ru_maxrss is the peak resident size. On Linux it is in kilobytes, so 204800 prints 200.0 MB.
  getrusage(RUSAGE_SELF, &usage);
  const TConvertStatus& status = converter.Status;
  std::printf("converted %d rows (%d errors) with %s in %.3f s: %.0f rows/s, peak RSS %.1f MB\n",
              status.Converted, status.ErrorCount, item.WriteMode().c_str(), seconds,
              status.Converted / seconds, usage.ru_maxrss / 1024.0);
  if (status.ErrorCount > 0) std::fprintf(stderr, "last error: %s\n", status.LastError.c_str());
  // Any conversion error gives exit code 1, after the last error has been printed.
  return status.ErrorCount == 0 ? 0 : 1;
}

// Ten columns of common types, made by the server itself (the shape of the data-access benchmark).
int Fill(const std::string& table, long long rows) {
  // Makes the same ten columns as the data-access fill, but its helper tables are named qm_rw_.
  TUniConnection connection("SQL Server");
  Connect(connection, "QM_TDS_");
  std::string count = std::to_string(rows);
  connection.ExecSQL("if object_id('qm_rw_digits') is not null drop table qm_rw_digits");
  connection.ExecSQL("if object_id('qm_rw_seed') is not null drop table qm_rw_seed");
  connection.ExecSQL("create table qm_rw_digits (d int)");
  connection.ExecSQL("insert into qm_rw_digits values (0),(1),(2),(3),(4),(5),(6),(7),(8),(9)");
  connection.ExecSQL("create table qm_rw_seed (k int)");
  connection.ExecSQL(
      "insert into qm_rw_seed select a.d * 100 + b.d * 10 + c.d from qm_rw_digits a "
      "cross join qm_rw_digits b cross join qm_rw_digits c");
  connection.ExecSQL("if object_id('" + table + "') is not null drop table " + table);
  connection.ExecSQL(
      "create table " + table +
      " (id bigint, n int, name nvarchar(50), amount decimal(18,4), ratio float, "
      "created datetime, flag bit, day smalldatetime, note nvarchar(100), price money)");
  // As there, a.k*1000+b.k+1 runs from 1 to 1000000, so a.k=2 and b.k=5 give id 2006. The where
  // clause caps the rows at the requested count.
  std::string id = "(cast(a.k as bigint) * 1000 + b.k + 1)";
  connection.ExecSQL(
      "insert into " + table + " select " + id + ", " + id + " % 100000, N'name ' + cast(" + id +
      " as nvarchar(20)), " + id + " * 1.2345, " + id + " / 7.0, dateadd(second, " + id +
      ", cast('2024-01-01' as datetime)), " + id + " % 2, dateadd(day, " + id +
      " % 3000, cast('2024-01-01' as smalldatetime)), N'note for row ' + cast(" + id +
      " as nvarchar(20)), " + id + " * 0.0001 from qm_rw_seed a cross join qm_rw_seed b where " +
      id + " <= " + count);
  connection.ExecSQL("drop table qm_rw_seed");
  connection.ExecSQL("drop table qm_rw_digits");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "fill" && argc == 4) return Fill(argv[2], std::atoll(argv[3]));
    if (command == "convert" && argc == 6) return Convert(argv[2], argv[3], argv[4], argv[5]);
    std::cerr << "usage: bench_readwrite fill <table> <rows> | convert <source> <schema> <table> "
                 "<values_array|loader>\n";
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "bench_readwrite: " << error.what() << "\n";
    return 1;
  }
}
