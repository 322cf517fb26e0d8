// Writers bound to a table structure.
#include "writers/UDBWriter.h"

#include "readers/UTableStruct.h"
#include "writers/USqlCreator.h"

TDBWriter::TDBWriter() : FSqlCreator(std::make_unique<TSqlCreator>()) {}

TDBWriter::~TDBWriter() = default;

std::vector<std::string> TDBWriter::GetFieldNames() const {
  return FTableStruct ? FTableStruct->WriteFields : std::vector<std::string>();
}

bool TDBWriter::NeedSourceSample() const {
  return FTableStruct != nullptr && FTableStruct->NeedSourceSample();
}

void TDBWriter::CheckWritable() {
  if (FTableStruct) FTableStruct->CheckUpdateKey();
}

void TDBWriter::ReadSourceSample(const TSampleRows& sampleRows) {
  if (FTableStruct) FTableStruct->ReadSourceSample(sampleRows);
}

void TDBWriter::SetTableStruct(TTableStruct* tableStruct) {
  FTableStruct = tableStruct;
  FSqlCreator->SetTableStruct(tableStruct);
}
