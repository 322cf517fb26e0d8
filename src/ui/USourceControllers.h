// The controllers of the source pages: a table of the source database (schema, "Show Views",
// table), a query, the sample grid under either, and the chosen tables of a source schema for the
// sessions of several tables.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/UDataConvertController.h"
#include "ui/UUIPackage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class TNItemSourceSetOptions;
class TQuerySourceOptions;
class TSourceOptions;
class TSourceSetOptions;
class TTableSourceOptions;

struct TSourceSchemaUIPackage : TUIPackage {
  void Bind(QWidget* page) override;
  QLabel* SchemaLabel = nullptr;
  QComboBox* Schema = nullptr;
  QCheckBox* ShowViews = nullptr;
};

struct TTableSourceUIPackage : TSourceSchemaUIPackage {
  void Bind(QWidget* page) override;
  QLabel* TableLabel = nullptr;
  QComboBox* Table = nullptr;
  QTableWidget* Data = nullptr;  // optional
};

struct TQuerySourceUIPackage : TUIPackage {
  void Bind(QWidget* page) override;
  QPlainTextEdit* Sql = nullptr;
  QPushButton* GetFields = nullptr;  // optional
  QTableWidget* Data = nullptr;      // optional
};

struct TSchemaChoiceUIPackage : TSourceSchemaUIPackage {
  void Bind(QWidget* page) override;
  QTableWidget* Items = nullptr;
  QPushButton* SelectAll = nullptr;
  QPushButton* SelectNone = nullptr;
};

// The source database's schemas in a list, the chosen one selected (shared by the table and the
// table-set controllers).
void FillSourceSchemas(TSourceSchemaUIPackage& ui, const std::string& schema, bool warnMissing);

// A table of the source database.
class TTableSourceController : public TDataConvertController {
 public:
  void CreateView() override;
  void StoreModel() override;
  void ShowModel() override;
  bool ValidateOwn() override;
  std::string ClassName() const override { return "TTableSourceController"; }

 private:
  TTableSourceOptions& Options() const;
  TTableSourceUIPackage& UI() const { return static_cast<TTableSourceUIPackage&>(*Package); }
  // The tables (and views when ticked) of the chosen schema; keeps the typed table chosen.
  void FillTables(const std::string& keep);
  void TableChanged();
};

class TQuerySourceController : public TDataConvertController {
 public:
  void CreateView() override;
  void StoreModel() override;
  void ShowModel() override;
  bool ValidateOwn() override;
  std::string ClassName() const override { return "TQuerySourceController"; }

 private:
  TQuerySourceUIPackage& UI() const { return static_cast<TQuerySourceUIPackage&>(*Package); }
};

// The single source of a 1-to-1 session: the table or query controller, and the sample grid that
// follows every change of it.
class T1ItemSourceSetController : public TDataConvertController {
 public:
  explicit T1ItemSourceSetController(const std::string& sourceType);
  ~T1ItemSourceSetController() override;

  void SetModel(TDataConvertModel* model) override;
  void CreateView() override;
  void InitUIForSubControllers() override;
  void ShowModel() override;
  std::string ClassName() const override { return "T1ItemSourceSetController"; }

  TDataConvertController& SourceController() const { return *FSource; }

 private:
  void FillDataGrid();
  TSourceOptions& Source() const;
  QTableWidget* DataGrid() const;

  std::unique_ptr<TDataConvertController> FSource;
  std::string FSourceType;
};

// The chosen tables of one source schema (N to 1, N to N).
class TNItemSourceSetController : public TDataConvertController {
 public:
  void CreateView() override;
  void StoreModel() override;
  void ShowModel() override;
  bool ValidateOwn() override;
  std::string ClassName() const override { return "TNItemSourceSetController"; }

 private:
  TNItemSourceSetOptions& Options() const;
  TSchemaChoiceUIPackage& UI() const { return static_cast<TSchemaChoiceUIPackage&>(*Package); }
  // Every table of the chosen schema, ticked when it is among the names (all when null).
  void FillItems(const std::vector<std::string>* ticked);
};

// Reads the sample of a source into a grid: a header with the column names, a numbered row per
// sample row, at least two rows and two columns.
void FillSampleGrid(QTableWidget& grid, const TSourceOptions& source);
