// Metadata through the provider's catalog statements.
#include "dac/UUniMetaData.h"

#include "dac/UUniConnection.h"
#include "dac/UUniError.h"

void TUniMetaData::Open() {
  TUniConnection* connection = FQuery.GetConnection();
  if (connection == nullptr) throw EUniError("Connection is not defined");
  connection->EnsureOpen();
  FQuery.Close();
  // The provider's catalog statement is run as written, with parameter checking off so a ":" in it
  // is not taken as a parameter.
  FQuery.SetParamCheck(false);
  FQuery.SetSQL(connection->Provider().MetaDataSql(FKind, FRestrictions));
  FQuery.Open();
}
