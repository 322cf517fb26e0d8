// The bad-record file.
#include "engine/UBadFileCreator.h"

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "logging/ULogger.h"
#include "platform/UPlatformError.h"
#include "platform/UTextFile.h"
#include "platform/UUserFolders.h"
#include "readers/UDataReader.h"
#include "writers/UTxtWriter.h"

TBadFileCreator::TBadFileCreator() : FTextWriter(std::make_unique<TTxtWriter>()) {
  FTextWriter->SetEncoding("UTF-8 + BOM");
  FTextWriter->SetOwnerOnly(true);
}

TBadFileCreator::~TBadFileCreator() = default;

void TBadFileCreator::BindReader(TDataReader* reader) {
  FReader = reader;
  FFileName = reader->GetBadFileName();
  FTextWriter->SetDelimiter(",");
  FTextWriter->SetQuoteChar('"');
  FTextWriter->SetWriteHeader(reader->HasHeaderRow());
  FColCount = reader->GetFieldCount();
  std::vector<std::string> names;
  for (int i = 0; i < FColCount; ++i) names.push_back(reader->GetFieldName(i));
  FTextWriter->SetWriteFields(names);
  FTextWriter->SetSourceFieldNames(names);
}

void TBadFileCreator::StartCreate() {
  FHasData = false;
  FCreated = false;
}

namespace {

// Whether the file can be written, tried without changing a file that is already there (it may
// hold an earlier run's records) and without leaving one behind.
bool CanWriteFile(const std::string& fileName) {
  std::error_code ignored;
  bool existed = std::filesystem::exists(fileName, ignored);
  bool writable = static_cast<bool>(std::ofstream(fileName, std::ios::binary | std::ios::app));
  if (writable && !existed) std::filesystem::remove(fileName, ignored);
  return writable;
}

}  // namespace

void TBadFileCreator::Open() {
  if (FOpened) return;
  FHasData = false;
  if (!CanWriteFile(FFileName)) {
    std::string folder = GetDocumentsFolder() + "Quillmoor";
    ForceFolder(folder);
    FFileName = folder + "/" + std::filesystem::path(FFileName).filename().string();
  }
  FTextWriter->SetFileName(FFileName);
  // The text writer keeps a file that is already there as the ".bak" copy.
  FTextWriter->BeforeWork();
  FOpened = true;
  FCreated = true;
}

void TBadFileCreator::WriteCurrentRow() {
  Open();
  FTextWriter->BeginRecord();
  for (int i = 0; i < FColCount; ++i) FTextWriter->SetValue(i, FReader->GetFieldValue(i));
  FTextWriter->Write();
  FHasData = true;
}

void TBadFileCreator::AppendLine(const std::string& text) {
  // Through the same open file as the records: the file of an earlier run is replaced rather than
  // appended to, and records and batch texts of one item never fight over the file.
  Open();
  FTextWriter->WriteText(text + "\r\n");
  FHasData = true;
}

void TBadFileCreator::Flush() {
  if (FOpened) FTextWriter->Flush();
}

void TBadFileCreator::EndCreate() {
  if (FOpened) {
    FOpened = false;
    try {
      FTextWriter->AfterWork();
    } catch (const std::exception& e) {
      TLog::Global().Debug(std::string("Close bad file error: ") + e.what());
    }
  }
  // Only a file this item created and left without records goes; an earlier run's file stays.
  if (!FHasData && FCreated && !FFileName.empty()) {
    std::error_code ignored;
    std::filesystem::remove(FFileName, ignored);
  }
}
