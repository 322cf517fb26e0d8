// Readers, writers and date parsers by database kind.
#include "writers/UDBConvertObjectFactory.h"

#include <mutex>
#include <stdexcept>

#include "dac/UUniConnection.h"
#include "database/UClassRegistry.h"
#include "database/UDBObjectFactory.h"
#include "database/UDBTypeNames.h"
#include "parsing/UDateFormatParser.h"
#include "readers/UReaderSettings.h"
#include "readers/UTableStruct.h"
#include "readers/UUniDBReader.h"
#include "writers/UDBWriter.h"
#include "writers/mssql/UMsSqlWriter.h"
#include "writers/postgres/UPostgresWriter.h"

void TDBConvertObjectFactory::RegisterClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    TDBObjectFactory::RegisterClasses();
    TClassRegistry::RegisterClass<TDBWriter, TMsSqlWriter>("UMsSqlWriter.TMsSqlWriter");
    TClassRegistry::RegisterClass<TDBWriter, TPostgresWriter>("UPostgresWriter.TPostgresWriter");
  });
}

std::unique_ptr<TDBConvertObjectFactory> TDBConvertObjectFactory::For(TDBObjectFactory* factory) {
  if (factory == nullptr) return nullptr;
  auto convert = std::make_unique<TDBConvertObjectFactory>();
  convert->SetConnection(&factory->GetConnection());
  return convert;
}

std::string TDBConvertObjectFactory::GetDBKind() const {
  if (FConnection == nullptr) throw std::logic_error("The conversion factory has no connection");
  return NormalizeDBType(FConnection->GetProviderName());
}

std::unique_ptr<TUniDBReader> TDBConvertObjectFactory::CreateReader() const {
  auto reader = std::make_unique<TUniDBReader>();
  reader->SetConnection(FConnection);
  int buffer = TReaderSettings::ReadBuffer();
  reader->SetReadBuffer(buffer <= 0 || buffer > 65535 ? 50 : buffer);
  return reader;
}

std::unique_ptr<TDBWriter> TDBConvertObjectFactory::CreateWriter() const {
  RegisterClasses();
  auto writer = TClassRegistry::CreateByName<TDBWriter>(
      TClassRegistry::QualifiedClassName(GetDBKind(), "Writer"), "TDBWriter");
  writer->SetConnection(FConnection);
  return writer;
}

std::unique_ptr<TDateFormatParser> TDBConvertObjectFactory::CreateDateFormatParser(
    const std::string& kind) {
  RegisterClasses();
  return NewDateFormatParser(kind);
}
