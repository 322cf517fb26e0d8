// Logon parameters of a SQL Server connection.
#pragma once

#include "database/UDBLogonOption.h"

// Holds the SQL Server fields next to the inherited Username and Password. Each Load/Save pair
// uses the same registry value names or INI keys, and the command-line pair uses the mssql_ keys.
class TMsSqlDBLogonOption : public TDBLogonOption {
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
  std::string GetDBType() const override { return "SQL Server"; }
  std::string GetAddressText() const override;

  // After LoadFromCommandLine or ReadFromConnection, Authentication holds one of these two texts;
  // from the registry or INI it holds whatever text was saved.
  static constexpr const char* ServerAuthentication = "SQL Server Authentication";
  static constexpr const char* WindowsAuthentication = "Windows Authentication";

  std::string Server;
  // Port is kept as text; an empty or non-numeric value counts as 1433 when connecting or building
  // the address text.
  std::string Port;
  std::string Database;
  std::string Authentication;
};
