// Bulk loading through the provider's loader.
#include "dac/UUniLoader.h"

#include <stdexcept>

#include "dac/UUniConnection.h"
#include "dac/UUniError.h"
#include "platform/UScopeGuard.h"

TUniLoader::~TUniLoader() {
  // Any unfinished load is ended through the provider's Abort before the connection stops calling
  // back into this object.
  Abort();
  if (FConnection) FConnection->UnregisterClient(this);
}

void TUniLoader::SetConnection(TUniConnection* connection) {
  // Setting the same connection again keeps a running load; any other change aborts it, since the
  // load belongs to the old connection.
  if (connection == FConnection) return;
  Abort();
  if (FConnection) FConnection->UnregisterClient(this);
  FConnection = connection;
  if (FConnection) FConnection->RegisterClient(this);
}

void TUniLoader::Open() {
  if (FConnection == nullptr) throw EUniError("Connection is not defined");
  // A second Open while loading raises instead of replacing the running loader.
  if (FLoader) throw std::logic_error("The loader is already loading");
  FConnection->EnsureOpen();
  TLoaderSettings settings;
  settings.TableName = FTableName;
  // Settings are copied here, so changing table, columns or format later affects only the next
  // load.
  settings.Columns = FColumns;
  settings.BinaryFormat = FBinaryFormat;
  settings.BinaryWhereExact = FBinaryWhereExact;
  FLoader = FConnection->Provider().CreateLoader(settings);
  // The names come from the created loader, so with no columns set the row gets one value per
  // column the provider reports.
  FColumnNames = FLoader->ColumnNames();
  FRow.assign(FColumnNames.size(), TLoaderValue{});
}

TLoaderValue& TUniLoader::Value(int column) {
  if (!FLoader) throw std::logic_error("The loader is not open");
  if (column < 0 || column >= static_cast<int>(FRow.size()))
    throw std::logic_error("Loader column index out of range: " + std::to_string(column));
  return FRow[column];
}

void TUniLoader::PutColumnData(int column, const TValueText& value) {
  TLoaderValue& target = Value(column);
  target.IsNull = !value.has_value();
  target.IsBytes = false;
  // A nullopt value leaves the old Data in place and only sets IsNull.
  if (value) target.Data.assign(*value);
}

void TUniLoader::PutColumnBytes(int column, std::string bytes) {
  TLoaderValue& target = Value(column);
  target.IsNull = false;
  target.IsBytes = true;
  target.Data = std::move(bytes);
}

void TUniLoader::PostRow() {
  if (!FLoader) throw std::logic_error("The loader is not open");
  // The guard marks every value NULL whether WriteRow succeeds or throws, so a value not set for
  // the next row goes as NULL; Data itself is kept.
  auto clearRow = OnScopeExit([this] {
    for (auto& value : FRow) value.IsNull = true;
  });
  FLoader->WriteRow(FRow);
}

void TUniLoader::WriteRow(const std::vector<TLoaderValue>& values) {
  // Unlike the other calls, a closed loader raises EUniError here rather than logic_error, and
  // FRow is not touched.
  if (!FLoader) throw EUniError("The loader is not open");
  FLoader->WriteRow(values);
}

long long TUniLoader::Finish() {
  if (!FLoader) throw std::logic_error("The loader is not open");
  // The loader is moved out before Finish, so the load counts as ended (Active false, Abort does
  // nothing) even when Finish throws.
  std::unique_ptr<TDacLoader> loader = std::move(FLoader);
  return loader->Finish();
}

void TUniLoader::Abort() {
  if (FLoader) {
    FLoader->Abort();
    FLoader.reset();
  }
}
