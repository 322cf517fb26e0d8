// The table map of many-tables sessions: one row per chosen source table with its destination
// table (an existing table of the target schema, or "To Be Created") and a "Fields" cell that
// opens "Map Fields" for the pair. Sessions of one destination have a table map that does nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/UDataConvertController.h"
#include "ui/UUIPackage.h"

class QTableWidget;
class TMapFieldsDlg;
struct TFieldMapUIPackage;
class TNToNItemMapOptions;
class TTableFieldMapController;

struct TItemMapUIPackage : TUIPackage {
  void Bind(QWidget* page) override;
  QTableWidget* Tables = nullptr;
};

class TNullItemMapController : public TDataConvertController {
 public:
  std::string ClassName() const override { return "TNullItemMapController"; }
};

// Owns the "Map Fields" dialog with a field map controller bound to it.
class TFieldsMapper {
 public:
  TFieldsMapper(TNToNItemMapOptions& options, QWidget* owner);
  ~TFieldsMapper();
  // Fills the grid from a stored map text, or as after a destination change when there is none.
  void Prepare(const std::string& storedText);
  // Shows the dialog; the grid's text on OK.
  bool Execute(std::string& text);
  // The grid as filled and auto-mapped, as a field-map text.
  std::string DefaultText();
  TMapFieldsDlg& Dialog() const { return *FDialog; }

 private:
  std::unique_ptr<TMapFieldsDlg> FDialog;
  std::unique_ptr<TFieldMapUIPackage> FPackage;
  std::unique_ptr<TTableFieldMapController> FController;
};

class TNToNItemMapController : public TDataConvertController {
 public:
  enum { colInclude, colSource, colDest, colFields, colResult, colRows, colSql };

  TNToNItemMapController();
  ~TNToNItemMapController() override;

  void SetOptions(TNToNItemMapOptions* options);
  void CreateView() override;
  void StoreModel() override;
  void ShowModel() override;
  bool ValidateOwn() override;
  void SourceChanged() override;
  void DestChanged() override;
  void AfterRun() override;
  std::string ClassName() const override { return "TNToNItemMapController"; }

  // "Fields" of a row: the "Map Fields" dialog for its pair.
  void ConfigFields(int row);
  // "View SQL" of a row "To Be Created": the statements the run will create its table with, in
  // the session's table style. The text, or the reason it cannot be made.
  std::string CreateTableSql(int row);
  void ViewCreateTableSql(int row);
  // The destination a source table is proposed with.
  std::string ProposeDest(const std::string& sourceName) const;
  std::string RowDest(int row) const;
  void SetRowDest(int row, const std::string& dest);

 private:
  TItemMapUIPackage& UI() const { return static_cast<TItemMapUIPackage&>(*Package); }
  void FillChoices();
  void FillRows();
  void ProposeAll();
  // Selects the row's pair in the session's sets.
  void SelectPair(int row);
  // A default map for every row with an existing destination, unless it has one and keep says so.
  void BuildDefaultMaps(const std::function<bool(int row)>& keep);
  // After a change of the source or the destination: rows, proposals and default maps.
  void Refresh();
  bool IsExistingDest(const std::string& dest) const;
  void ViewSource(int row);
  // "View SQL" is offered for the rows "To Be Created" only.
  void UpdateSqlButton(int row);

  TNToNItemMapOptions* FOptions = nullptr;  // not owned
  std::vector<std::string> FChoices;
  std::string FMappedSchema;  // the target schema the rows were last filled for
};
