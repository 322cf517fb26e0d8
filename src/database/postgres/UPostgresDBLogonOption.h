// Logon parameters of a PostgreSQL connection.
#pragma once

#include "database/UDBLogonOption.h"

class TPostgresDBLogonOption : public TDBLogonOption {
 public:
  bool Validate() override;
  void LoadFromRegistry(const std::string& name) override;
  void SaveToRegistry(const std::string& name) override;
  void LoadFromIni(const std::string& fileName, const std::string& section) override;
  void SaveToIni(const std::string& fileName, const std::string& section) override;
  void LoadFromCommandLine(const TNameValueList& params) override;
  std::string GetCommandLineText() const override;
  void ReadFromConnection(const TUniConnection& connection) override;
  void WriteToConnection(TUniConnection& connection) const override;
  std::string GetDBType() const override { return "PostgreSQL"; }
  std::string GetAddressText() const override;
  // Aligns the client encoding with a UTF-8 server (NegotiateClientEncoding).
  void AfterConnect(TUniConnection& connection) override;

  // When the server's database is in UTF8 and the session's client encoding is not, sets it to
  // UTF8; each step is logged at debug level. Failures only produce log lines.
  void NegotiateClientEncoding(TUniConnection& connection);

  std::string Server;
  std::string Database;
  std::string Port;
};
