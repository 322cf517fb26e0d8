// The providers the layer knows, found by provider name ("SQL Server", "PostgreSQL").
#pragma once

#include <memory>
#include <string>

#include "dac/UDacConnection.h"

class TUniProvider {
 public:
  virtual ~TUniProvider() = default;
  virtual std::string GetProviderName() const = 0;
  virtual std::unique_ptr<TDacConnection> CreateConnection() const = 0;
};

class TPostgreSQLUniProvider : public TUniProvider {
 public:
  std::string GetProviderName() const override { return "PostgreSQL"; }
  std::unique_ptr<TDacConnection> CreateConnection() const override;
};

class TSQLServerUniProvider : public TUniProvider {
 public:
  std::string GetProviderName() const override { return "SQL Server"; }
  std::unique_ptr<TDacConnection> CreateConnection() const override;
};

// The provider whose name equals the given one without regard to case; nullptr when none does.
const TUniProvider* FindUniProvider(const std::string& providerName);
