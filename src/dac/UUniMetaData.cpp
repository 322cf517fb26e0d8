// Metadata through the provider's catalog statements.
#include "dac/UUniMetaData.h"

#include "dac/UUniConnection.h"
#include "dac/UUniError.h"

void TUniMetaData::Open() {
  TUniConnection* connection = Query_.GetConnection();
  if (connection == nullptr) throw EUniError("Connection is not defined");
  if (!connection->Connected()) connection->Open();
  Query_.Close();
  Query_.SetParamCheck(false);
  Query_.SetSQL(connection->Provider().MetaDataSql(Kind_, Restrictions_));
  Query_.Open();
}
