// Preparing and running a table-to-table conversion item for the tests.
#include "TestConversion.h"

#include "ReadWriteSides.h"
#include "database/UDBHelper.h"
#include "database/UDBObjectFactory.h"
#include "engine/UGridDataConverter.h"
#include "readers/UTableStruct.h"
#include "readers/UUniDBReader.h"
#include "writers/UDBConvertObjectFactory.h"
#include "writers/UDBWriter.h"
#include "writers/USqlWriter.h"

TTestConversion::TTestConversion(TReadWriteSides& sides, std::string sourceTable,
                                 std::string targetTable, std::string loadType,
                                 std::string updateKey)
    : FSides(sides),
      FSourceTable(std::move(sourceTable)),
      FTargetTable(std::move(targetTable)),
      FLoadType(std::move(loadType)),
      FUpdateKey(std::move(updateKey)) {
  // The creator is made with the item so that its file name can still be read after Run.
  BadFileCreator = std::make_unique<TBadFileCreator>();
}

TTestConversion::~TTestConversion() = default;

// The writer is kept only until Prepare, which moves it out. A later Prepare falls back to the
// target factory's writer.
void TTestConversion::UseWriter(std::unique_ptr<TDBWriter> writer) {
  FForcedWriter = std::move(writer);
}

void TTestConversion::UseScriptFile(const std::string& fileName, const std::string& encoding) {
  FScriptFile = fileName;
  FScriptEncoding = encoding;
}

void TTestConversion::Prepare() {
  TDBConvertObjectFactory source;
  source.SetConnection(&FSides.SourceConnection());
  auto helper = TDBObjectFactory::NewDBHelper("MsSql");
  std::string qualified = helper->GetQualifiedTableName("dbo", FSourceTable);

  // The sample: the first ten rows of the whole table.
  DBReader = source.CreateReader();
  DBReader->SourceStoreType = "Table";
  DBReader->SetSchemaName("dbo");
  DBReader->SetTableName(FSourceTable);
  DBReader->SetSql("select * from " + qualified);
  // OpenFirst(10) on a Table reader limits the SQL to the first ten rows.
  DBReader->OpenFirst(10);
  std::vector<std::string> names = DBReader->FieldNames();
  // An unknown total of -1 leaves the sample empty.
  int rows = std::min(10, DBReader->GetTotalRows());
  Sample.clear();
  for (int r = 0; r < rows && DBReader->HasNext(); ++r) {
    TSampleRow row;
    for (int i = 0; i < DBReader->GetFieldCount(); ++i) row.push_back(DBReader->GetFieldValue(i));
    Sample.push_back(std::move(row));
    DBReader->Next();
  }
  DBReader->Close();
  // For the run itself, the SQL names the sampled columns, quoted, and carries no row limit.
  DBReader->SetSql("select " + helper->GetQuotedNameList(names) + " from " + qualified);

  // The destination: every field of the target table, date fields on "auto detect".
  DestStruct = std::make_unique<TDBTableStruct>();
  DestStruct->SetFactory(&FSides.Target());
  DestStruct->Clear();
  DestStruct->SchemaName = FSides.TargetSchema();
  DestStruct->TableName = FTargetTable;
  DestStruct->LoadType = FLoadType;
  DestStruct->UpdateKey = FUpdateKey;
  DestStruct->FillStruct();
  for (const auto& field : DestStruct->WriteFields)
    if (DestStruct->IsDateField(field)) DestStruct->DateFormats.SetValue(field, "auto detect");

  // A script file takes precedence, and a writer passed to UseWriter is then not used.
  if (!FScriptFile.empty()) {
    auto script = std::make_unique<TSqlWriter>();
    script->SetFileName(FScriptFile);
    script->SetEncoding(FScriptEncoding);
    script->SetTableStruct(DestStruct.get());
    DataWriter = std::move(script);
  } else {
    std::unique_ptr<TDBWriter> writer = std::move(FForcedWriter);
    if (!writer) {
      TDBConvertObjectFactory target;
      target.SetConnection(&FSides.TargetConnection());
      writer = target.CreateWriter();
    } else {
      // A forced writer gets the target connection here, while one from the factory gets it
      // through the factory.
      writer->SetConnection(&FSides.TargetConnection());
    }
    writer->SetTableStruct(DestStruct.get());
    DataWriter = std::move(writer);
  }
  // The sample reaches only writers that ask for it, and those settle their date formats from it.
  if (DataWriter->NeedSourceSample()) DataWriter->ReadSourceSample(Sample);
  // Reader and Writer point into DBReader and DataWriter, which own them for the item's life.
  Reader = DBReader.get();
  Writer = DataWriter.get();
}

// Uses the reader that Prepare set, so Prepare must have run first.
void TTestConversion::DoAfterDataReaderOpen() { BadFileCreator->BindReader(Reader); }

TConvertStatus TTestConversion::Run() {
  // A fresh converter is made on each call, and its status is copied out before it is destroyed.
  TGridDataConverter converter;
  converter.SetItem(this);
  converter.Execute();
  return converter.Status;
}
