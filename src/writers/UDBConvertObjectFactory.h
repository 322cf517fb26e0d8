// The conversion object factory of one side: creates the reader, the writer and the date parser
// for the database kind of its connection. The application keeps one per side.
#pragma once

#include <memory>
#include <string>

class TDBObjectFactory;
class TUniConnection;
class TUniDBReader;
class TDBWriter;
class TDateFormatParser;

class TDBConvertObjectFactory {
 public:
  void SetConnection(TUniConnection* connection) { FConnection = connection; }
  TUniConnection* GetConnection() const { return FConnection; }
  // The kind of the connection's provider ("MsSql", "Postgres").
  std::string GetDBKind() const;

  // A database reader on the connection with the read buffer of the settings (50 when that is
  // 0 or less or above 65535).
  std::unique_ptr<TUniDBReader> CreateReader() const;
  // The kind's writer ("U<kind>Writer.T<kind>Writer") on the connection. Raises "Can not find
  // class type: ..." for a kind without one.
  std::unique_ptr<TDBWriter> CreateWriter() const;
  // A conversion factory on the connection of a database factory; none without one.
  static std::unique_ptr<TDBConvertObjectFactory> For(TDBObjectFactory* factory);
  // The kind's date format parser.
  static std::unique_ptr<TDateFormatParser> CreateDateFormatParser(const std::string& kind);

  // Registers the writers of both kinds with the class registry (done once; the factory's
  // operations call it themselves).
  static void RegisterClasses();

 private:
  TUniConnection* FConnection = nullptr;  // not owned
};
