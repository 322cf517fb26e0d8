// The database object factory: creates every kind-specific object by the kind's name through the
// class registry, and bundles one kind's long-lived objects (the logon with its connection, the
// dictionary on that connection and the SQL executor). The application makes one per side.
#pragma once

#include <memory>
#include <string>

class TUniConnection;
class TUniProvider;
class TDBLogon;
class TDBDictionary;
class TDBHelper;
class TDBLogonOption;
class TSqlExecutor;
class TUniSqlExecutor;
class TTableCreator;

class TDBObjectFactory {
 public:
  explicit TDBObjectFactory(const std::string& kind);
  virtual ~TDBObjectFactory();
  TDBObjectFactory(const TDBObjectFactory&) = delete;
  TDBObjectFactory& operator=(const TDBObjectFactory&) = delete;

  virtual std::string GetDBType() const { return FDBType; }
  virtual TDBDictionary& GetDBDictionary() { return *FDBDictionary; }
  virtual TDBLogon& GetDBLogon() { return *FDBLogon; }
  virtual TSqlExecutor& GetSqlExecutor();
  TUniConnection& GetConnection();

  // A factory of the same kind with a connection of its own to the database this one is connected
  // to (for work that runs beside this factory's). Raises what logging on raises.
  std::unique_ptr<TDBObjectFactory> NewConnectedLike();

  // New objects of a kind ("MsSql", "Postgres", or a provider name); the caller owns them.
  // Raises "Can not find class type: <qualified name>" for a kind without such a class.
  static std::unique_ptr<TUniConnection> NewConnection(const std::string& kind);
  static std::unique_ptr<TUniProvider> NewProvider(const std::string& kind);
  static std::unique_ptr<TDBHelper> NewDBHelper(const std::string& kind);
  static std::unique_ptr<TDBLogonOption> NewDBLogonOption(const std::string& kind);
  // The table creators belong to the schema layer, which registers them (and defines this).
  static std::unique_ptr<TTableCreator> NewTableCreator(const std::string& kind);
  // A dictionary of the connection's kind, bound to it.
  static std::unique_ptr<TDBDictionary> NewDBDictionary(TUniConnection* connection);
  static std::unique_ptr<TUniSqlExecutor> NewSqlExecutor(TUniConnection* connection);
  static std::unique_ptr<TDBLogon> NewDBLogon(const std::string& kind);

  // Registers the database layer's classes of both kinds (done once; the factory's operations
  // call it themselves).
  static void RegisterClasses();

 private:
  std::string FDBType;
  std::unique_ptr<TDBLogon> FDBLogon;
  std::unique_ptr<TDBDictionary> FDBDictionary;
  std::unique_ptr<TUniSqlExecutor> FSqlExecutor;
};
