// Builds the description of a destination table from an existing source table: the source
// description renamed to the destination schema and table, column types translated to the
// destination kind, default values reduced to bare values the destination accepts, indexes the
// destination cannot build dropped, and identity columns joined to the primary key.
#pragma once

#include <memory>
#include <string>

#include "database/UTableInfo.h"
#include "schema/UDBFieldTypeMap.h"

class TDBObjectFactory;

class TTableInfoMapper {
 public:
  // The source factory's dictionary describes source tables; the destination factory tells the
  // type map the destination server's version. Either may be left out: the application's source
  // or target factory is then used. Neither is owned.
  explicit TTableInfoMapper(TDBObjectFactory* sourceFactory = nullptr,
                            TDBObjectFactory* destFactory = nullptr);
  ~TTableInfoMapper();

  // A new description of the destination table, owned by the caller. The dictionary's failures
  // reach the caller; without a source factory it raises.
  std::unique_ptr<TTableInfo> Map(const std::string& sourceDBType, const std::string& sourceSchema,
                                  const std::string& sourceTable, const std::string& destDBType,
                                  const std::string& destSchema, const std::string& destTable);
  // The steps of Map after reading, on a source description already in hand.
  std::unique_ptr<TTableInfo> MapTableInfo(std::unique_ptr<TTableInfo> info,
                                           const std::string& sourceDBType,
                                           const std::string& destDBType,
                                           const std::string& destSchema,
                                           const std::string& destTable);

  // A catalog default expression reduced to its bare value: enclosing brackets, a type cast, an
  // N prefix and the quotes of a string literal removed; a sequence default and the keyword NULL
  // become empty.
  static std::string SimplifyDefaultValue(const std::string& value);

  TDBFieldTypeMap& FieldTypeMap() { return *FFieldTypeMap; }

 private:
  void ConvertDefaultValuesBySourceDBType(TTableInfo& info) const;
  void AdjustTypes(TTableInfo& info) const;
  void ConvertDefaultValuesByDestDBType(TTableInfo& info) const;
  void AdjustIndexes(TTableInfo& info) const;

  TDBObjectFactory* FSourceFactory;
  std::unique_ptr<TDBFieldTypeMap> FFieldTypeMap;
  std::string FSourceDBType, FSourceSelector;
  std::string FDestDBType, FDestSelector;
};
