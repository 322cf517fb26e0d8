// Bulk loading through the provider's loader.
#include "dac/UUniLoader.h"

#include "dac/UUniConnection.h"
#include "dac/UUniError.h"

TUniLoader::~TUniLoader() {
  Abort();
  if (Connection_) Connection_->UnregisterClient(this);
}

void TUniLoader::SetConnection(TUniConnection* connection) {
  if (connection == Connection_) return;
  Abort();
  if (Connection_) Connection_->UnregisterClient(this);
  Connection_ = connection;
  if (Connection_) Connection_->RegisterClient(this);
}

void TUniLoader::Open() {
  if (Connection_ == nullptr) throw EUniError("Connection is not defined");
  if (Loader_) throw EUniError("The loader is already loading");
  if (!Connection_->Connected()) Connection_->Open();
  TLoaderSettings settings;
  settings.TableName = TableName_;
  settings.Columns = Columns_;
  settings.BinaryFormat = BinaryFormat_;
  Loader_ = Connection_->Provider().CreateLoader(settings);
  ColumnNames_ = Loader_->ColumnNames();
  Row_.assign(ColumnNames_.size(), TLoaderValue{});
}

TLoaderValue& TUniLoader::Value(int column) {
  if (!Loader_) throw EUniError("The loader is not open");
  if (column < 0 || column >= static_cast<int>(Row_.size()))
    throw EUniError("Loader column index out of range: " + std::to_string(column));
  return Row_[column];
}

void TUniLoader::PutColumnData(int column, const TValueText& value) {
  TLoaderValue& target = Value(column);
  target.IsNull = !value.has_value();
  target.IsBytes = false;
  if (value) target.Data.assign(*value);
}

void TUniLoader::PutColumnBytes(int column, std::string bytes) {
  TLoaderValue& target = Value(column);
  target.IsNull = false;
  target.IsBytes = true;
  target.Data = std::move(bytes);
}

void TUniLoader::PostRow() {
  if (!Loader_) throw EUniError("The loader is not open");
  try {
    Loader_->WriteRow(Row_);
  } catch (...) {
    for (auto& value : Row_) value.IsNull = true;
    throw;
  }
  for (auto& value : Row_) value.IsNull = true;
}

long long TUniLoader::Finish() {
  if (!Loader_) throw EUniError("The loader is not open");
  std::unique_ptr<TDacLoader> loader = std::move(Loader_);
  return loader->Finish();
}

void TUniLoader::Abort() {
  if (Loader_) {
    Loader_->Abort();
    Loader_.reset();
  }
}
