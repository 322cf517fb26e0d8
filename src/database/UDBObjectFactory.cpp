// The database object factory and the registration of the database layer's kind classes.
#include "database/UDBObjectFactory.h"

#include <mutex>

#include "dac/UUniConnection.h"
#include "dac/UUniProvider.h"
#include "database/UClassRegistry.h"
#include "database/UDBDictionary.h"
#include "database/UDBHelper.h"
#include "database/UDBLogon.h"
#include "database/UDBLogonOption.h"
#include "database/UDBTypeNames.h"
#include "database/USqlExecutor.h"
#include "database/mssql/UMsSqlDBDictionary.h"
#include "database/mssql/UMsSqlDBHelper.h"
#include "database/mssql/UMsSqlDBLogonOption.h"
#include "database/postgres/UPostgresDBDictionary.h"
#include "database/postgres/UPostgresDBHelper.h"
#include "database/postgres/UPostgresDBLogonOption.h"
#include "parsing/UMsSqlDateFormatParser.h"
#include "parsing/UPostgresDateFormatParser.h"

// Runs its body at most once, even if several threads call it together. NewProvider, NewDBHelper,
// NewDBLogonOption and NewDBDictionary call it before each lookup, so registration happens on
// first use. NewConnection, NewSqlExecutor and NewDBLogon do not look anything up and do not call
// it.
void TDBObjectFactory::RegisterClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    using R = TClassRegistry;
    // Registered under the same ProviderQualifiedClassName that NewProvider looks up, so "MsSql"
    // and "SQL Server" both find this class.
    R::RegisterClass<TUniProvider, TSQLServerUniProvider>(ProviderQualifiedClassName("MsSql"),
                                                          true);
    // Each name here must equal what TClassRegistry::QualifiedClassName builds from the kind and
    // stem in the New* methods below. If they differ, the lookup raises "Can not find class type".
    R::RegisterClass<TDBLogonOption, TMsSqlDBLogonOption>(
        "UMsSqlDBLogonOption.TMsSqlDBLogonOption");
    R::RegisterClass<TDBHelper, TMsSqlDBHelper>("UMsSqlDBHelper.TMsSqlDBHelper");
    R::RegisterClass<TDBDictionary, TMsSqlDBDictionary>("UMsSqlDBDictionary.TMsSqlDBDictionary");
    R::RegisterClass<TDateFormatParser, TMsSqlDateFormatParser>(
        "UMsSqlDateFormatParser.TMsSqlDateFormatParser");

    // The Postgres classes mirror the MsSql set, one for each base class, so every New* method
    // works for either kind.
    R::RegisterClass<TUniProvider, TPostgreSQLUniProvider>(ProviderQualifiedClassName("Postgres"),
                                                           true);
    R::RegisterClass<TDBLogonOption, TPostgresDBLogonOption>(
        "UPostgresDBLogonOption.TPostgresDBLogonOption");
    R::RegisterClass<TDBHelper, TPostgresDBHelper>("UPostgresDBHelper.TPostgresDBHelper");
    R::RegisterClass<TDBDictionary, TPostgresDBDictionary>(
        "UPostgresDBDictionary.TPostgresDBDictionary");
    R::RegisterClass<TDateFormatParser, TPostgresDateFormatParser>(
        "UPostgresDateFormatParser.TPostgresDateFormatParser");
  });
}

// The logon is built first because the dictionary and the executor are handed a pointer to the
// logon's connection.
TDBObjectFactory::TDBObjectFactory(const std::string& kind) : FDBType(kind) {
  FDBLogon = NewDBLogon(kind);
  FDBDictionary = NewDBDictionary(&FDBLogon->GetConnection());
  FSqlExecutor = NewSqlExecutor(&FDBLogon->GetConnection());
}

// The dictionary and executor point into the logon's connection, so they are released before the
// logon that owns it.
TDBObjectFactory::~TDBObjectFactory() {
  FSqlExecutor.reset();
  FDBDictionary.reset();
  FDBLogon.reset();
}

TSqlExecutor& TDBObjectFactory::GetSqlExecutor() { return *FSqlExecutor; }

// The new factory has the same kind and its own logon, which LogonLike sets up from this factory's
// logon. Whatever that raises reaches the caller.
std::unique_ptr<TDBObjectFactory> TDBObjectFactory::NewConnectedLike() {
  auto factory = std::make_unique<TDBObjectFactory>(FDBType);
  factory->GetDBLogon().LogonLike(*FDBLogon);
  return factory;
}

TUniConnection& TDBObjectFactory::GetConnection() { return FDBLogon->GetConnection(); }

// The kind is normalized before it is mapped. For example, "Postgres" stays "Postgres", which maps
// to provider "PostgreSQL". The prompt is turned off so connecting never asks for credentials
// interactively.
std::unique_ptr<TUniConnection> TDBObjectFactory::NewConnection(const std::string& kind) {
  auto connection = std::make_unique<TUniConnection>(ProviderNameOfKind(NormalizeDBType(kind)));
  connection->SetLoginPrompt(false);
  return connection;
}

std::unique_ptr<TUniProvider> TDBObjectFactory::NewProvider(const std::string& kind) {
  RegisterClasses();
  return TClassRegistry::CreateByName<TUniProvider>(ProviderQualifiedClassName(kind),
                                                    "TUniProvider");
}

// Unlike NewProvider and NewConnection, the kind is passed to QualifiedClassName without
// NormalizeDBType, so it must already be canonical, such as "MsSql".
std::unique_ptr<TDBHelper> TDBObjectFactory::NewDBHelper(const std::string& kind) {
  RegisterClasses();
  return TClassRegistry::CreateByName<TDBHelper>(
      TClassRegistry::QualifiedClassName(kind, "DBHelper"), "TDBHelper");
}

std::unique_ptr<TDBLogonOption> TDBObjectFactory::NewDBLogonOption(const std::string& kind) {
  RegisterClasses();
  return TClassRegistry::CreateByName<TDBLogonOption>(
      TClassRegistry::QualifiedClassName(kind, "DBLogonOption"), "TDBLogonOption");
}

// The kind comes from the connection's provider name, such as "SQL Server". The connection must
// outlive the dictionary bound to it.
std::unique_ptr<TDBDictionary> TDBObjectFactory::NewDBDictionary(TUniConnection* connection) {
  RegisterClasses();
  auto dictionary = TClassRegistry::CreateByName<TDBDictionary>(
      TClassRegistry::QualifiedClassName(connection->GetProviderName(), "DBDictionary"),
      "TDBDictionary");
  dictionary->SetConnection(connection);
  return dictionary;
}

// No registry lookup: one executor class serves every kind through the connection it is bound to.
std::unique_ptr<TUniSqlExecutor> TDBObjectFactory::NewSqlExecutor(TUniConnection* connection) {
  auto executor = std::make_unique<TUniSqlExecutor>();
  executor->SetConnection(connection);
  return executor;
}

std::unique_ptr<TDBLogon> TDBObjectFactory::NewDBLogon(const std::string& kind) {
  return std::make_unique<TDBLogon>(kind);
}
