// The controllers of the destination pages: one destination table (schema, table, load type,
// update key, "Create New Table", "Refresh Tables") and a destination schema that receives many
// tables (schema, its tables, the import type).
#pragma once

#include <string>

#include "ui/UDataConvertController.h"
#include "ui/UUIPackage.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QTableWidget;
class QToolButton;
class TNItemDestSetOptions;
class TSchemaContainOptions;
class TSourceSetOptions;
class TTableDestOptions;

struct TDestSchemaUIPackage : TUIPackage {
  void Bind(QWidget* page) override;
  QLabel* SchemaLabel = nullptr;
  QComboBox* Schema = nullptr;
  QTableWidget* Tables = nullptr;  // optional
};

struct TTableDestUIPackage : TDestSchemaUIPackage {
  void Bind(QWidget* page) override;
  QComboBox* Table = nullptr;
  QToolButton* NewTable = nullptr;
  QToolButton* RefreshTables = nullptr;
  QComboBox* LoadType = nullptr;
  QLabel* UpdateKeyLabel = nullptr;
  QComboBox* UpdateKey = nullptr;
};

struct TSchemaContainUIPackage : TDestSchemaUIPackage {
  void Bind(QWidget* page) override;
  QGroupBox* ConvertType = nullptr;
  QLabel* TableStyleLabel = nullptr;  // optional, with TableStyle
  QComboBox* TableStyle = nullptr;    // optional: "classic" or "native"
};

// The target schemas in a list; a schema that is not there selects the first entry.
void FillDestSchemas(TDestSchemaUIPackage& ui, const std::string& schema);

// The single destination table of 1-to-1 and N-to-1 sessions.
class T1ItemDestSetController : public TDataConvertController {
 public:
  // The source set is what a new table is proposed from and what names the proposed table.
  void SetSourceSet(TSourceSetOptions* sourceSet) { FSourceSet = sourceSet; }
  void SetModel(TDataConvertModel* model) override;
  void CreateView() override;
  void StoreModel() override;
  void ShowModel() override;
  bool ValidateOwn() override;
  void SourceChanged() override;
  std::string ClassName() const override { return "T1ItemDestSetController"; }

  // "Create New Table": true when a table was created (it is then chosen).
  bool CreateNewTable();

 private:
  TTableDestOptions& Dest() const { return *FDest; }
  TTableDestUIPackage& UI() const { return static_cast<TTableDestUIPackage&>(*Package); }
  void FillTables(const std::string& keep);
  void FillUpdateKeys();
  void ShowUpdateKey();

  TTableDestOptions* FDest = nullptr;       // not owned
  TSourceSetOptions* FSourceSet = nullptr;  // not owned
};

// The destination schema of N-to-N sessions.
class TNItemDestSetController : public TDataConvertController {
 public:
  void SetModel(TDataConvertModel* model) override;
  void CreateView() override;
  void StoreModel() override;
  void ShowModel() override;
  std::string ClassName() const override { return "TNItemDestSetController"; }

 private:
  TSchemaContainUIPackage& UI() const { return static_cast<TSchemaContainUIPackage&>(*Package); }
  void FillTables();

  TSchemaContainOptions* FContain = nullptr;  // not owned
};
