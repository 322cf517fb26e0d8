// SQL script output.
#include "writers/USqlWriter.h"

#include "platform/UStrings.h"
#include "readers/UTableStruct.h"
#include "writers/USqlCreator.h"

TSqlWriter::TSqlWriter() : FSqlCreator(std::make_unique<TSqlCreator>()) {}

TSqlWriter::~TSqlWriter() = default;

void TSqlWriter::SetTableStruct(TTableStruct* tableStruct) {
  FSqlCreator->SetTableStruct(tableStruct);
  if (tableStruct) WriteFields = tableStruct->WriteFields;
}

void TSqlWriter::CheckWritable() {
  if (TTableStruct* tableStruct = FSqlCreator->GetTableStruct()) tableStruct->CheckUpdateKey();
}

void TSqlWriter::InitBySourceTableStruct(TTableStruct& sourceStruct) {
  TFlatFileWriter::InitBySourceTableStruct(sourceStruct);
  FSqlCreator->SetNumericFieldsFromTypes(sourceStruct.FieldTypes);
}

void TSqlWriter::ReadSourceSample(const TSampleRows& sampleRows) {
  FSqlCreator->ReadSampleForFile(sampleRows);
}

void TSqlWriter::BeforeWork() {
  // A continued run adds its statements to the script the earlier runs began.
  OpenFile(Continuing());
  TTableStruct* tableStruct = FSqlCreator->GetTableStruct();
  // Texts are written as standard literals: the script says so at its top, so that a backslash
  // in a value keeps its meaning on a server or database that has the setting off.
  if (FSqlCreator->IsPostgres() && !Continuing())
    WriteText("SET standard_conforming_strings = on;\r\n");
  if (tableStruct && LowerCase(tableStruct->LoadType) == "replace" && !Continuing())
    WriteText(FSqlCreator->DeleteSql() + ";" + "\r\n");
  TSqlTemplate statement = FSqlCreator->WriteTemplate();
  // The template's last piece gets the statement's end.
  std::vector<std::string> pieces = statement.Pieces();
  FTemplate = TSqlTemplate::Build(FSqlCreator->FieldCount(), [&](const auto& expressions) {
    std::string text;
    for (size_t i = 0; i < statement.Slots().size(); ++i)
      text += pieces[i] + expressions[statement.Slots()[i]];
    return text + pieces.back() + ";" + "\r\n";
  });
  FRow.Reset(FSqlCreator->FieldCount());
}

void TSqlWriter::BeginRecord() { FRow.Reset(FSqlCreator->FieldCount()); }

void TSqlWriter::SetValue(int fieldIndex, const TValueText& value) {
  FRow.Set(*FSqlCreator, fieldIndex, value);
}

void TSqlWriter::Write() {
  FRow.Complete(*FSqlCreator);
  WriteText(FTemplate.Render(FRow.Texts()));
}
