// "Create Table": the user designs a table (name, schema, columns, indexes), sees the statements
// it gives, and creates it through the table creator of the database kind. Opened with a
// proposal from a conversion source, empty from an object tree, or read-only to show an existing
// table's structure.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/UNameValueList.h"
#include "schema/UTableStyle.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QStackedWidget;
class QTableWidget;
class QTabWidget;
class QToolButton;
class QPushButton;
class TDBDictionary;
class TSqlMessageForm;
class TTableCreator;
class TTableInfo;

class TCreateTableDlg : public QDialog {
 public:
  explicit TCreateTableDlg(QWidget* parent = nullptr);
  ~TCreateTableDlg() override;

  // The creator (not owned) gives the type list, the field-type modes and which columns and
  // pages the kind supports.
  void SetTableCreator(TTableCreator* creator);
  // The schema row is shown for server databases only, filled with the dictionary's schemas.
  void SetDictionary(TDBDictionary* dictionary);
  void SetTableName(const std::string& name);
  std::string GetTableName() const;
  // name=type entries; FillFromColumns puts them into the columns grid.
  void SetColumns(const TNameValueList& columns);
  void FillFromColumns();
  void ShowTableInfo(const TTableInfo& info);
  void SetViewOnly(bool viewOnly = true);
  // Shows the "Table Style" choice with the style selected; a change calls onChange, which gives
  // the dialog the creator of that style and fills it again. Without this call it stays hidden.
  void SetTableStyleChoice(TTableStyle style, std::function<void(TTableStyle)> onChange);
  TTableStyle TableStyle() const;
  // Selects the style without calling onChange (the proposal could not take the other style).
  void SelectTableStyle(TTableStyle style);
  // What the proposal leaves out of the source, shown with the statements and after creating.
  void SetProposalNotes(const std::vector<std::string>& notes) { FProposalNotes = notes; }
  bool ViewOnly() const { return FViewOnly; }
  // Shows the dialog modally; true exactly when a table was created.
  bool Execute();
  bool Created() const { return FCreated; }

  // The commands of the buttons, also for keyboard shortcuts and tests.
  void OkClicked();
  void CancelClicked();
  void ViewSql();
  void ViewForm();
  void InsertColumn();
  void DeleteColumn();
  void InsertIndex();
  void DeleteIndex();
  void FieldTypeModeChanged();

  // The description the grids hold.
  std::unique_ptr<TTableInfo> CollectTableInfo() const;
  // Checks the description in the fixed order; shows the first failure and moves the focus.
  bool Validate();
  TSqlMessageForm& SqlMessageForm() const { return *FSqlMessageForm; }

 private:
  void BuildDesignPanel(QWidget* panel);
  void AddColumnRow(int row, const std::string& name, const std::string& type,
                    const std::string& defaultValue, bool notNull, bool primaryKey, bool identity);
  void AddIndexRow(int row, const std::string& name, const std::string& columns,
                   const std::string& kind);
  void ClearGrids();
  std::string CellText(QTableWidget* grid, int row, int column) const;
  bool CellChecked(int row, int column) const;
  void ColumnCheckChanged(int row, int column);
  int InsertPosition(QTableWidget* grid) const;
  bool Fail(const std::string& message, QWidget* focus, int row = -1, int column = -1);
  // An index's column list with each column named as its grid row is (rowNames[i] is the row
  // of fieldNames[i]).
  std::string IndexColumnsOfRows(const std::vector<std::string>& fieldNames,
                                 const std::vector<std::string>& rowNames,
                                 const std::string& columns) const;
  // What the creator's last build left out, as SQL comment lines.
  std::string LeftOutComments() const;

  TTableCreator* FCreator = nullptr;
  TDBDictionary* FDictionary = nullptr;
  // The description last shown: what the grids do not show of it (identity seed and step, index
  // order, INCLUDE columns and filters) goes back into the collected description.
  std::unique_ptr<TTableInfo> FShownInfo;
  std::vector<std::string> FProposalNotes;
  std::function<void(TTableStyle)> FOnTableStyle;
  TNameValueList FColumns;
  TNameValueList FProposedTypes;
  bool FViewOnly = false;
  bool FCreated = false;
  std::unique_ptr<TSqlMessageForm> FSqlMessageForm;

  QLabel* lbl1;
  QLineEdit* edtTableName;
  QLabel* lblSchema;
  QComboBox* cbbSchema;
  QLabel* lblFieldTypeMode;
  QComboBox* cbbFieldTypeMode;
  QLabel* lblTableStyle;
  QComboBox* cbbTableStyle;
  QTabWidget* pcTable;
  QWidget* tsColumns;
  QWidget* tsIndexes;
  QToolButton* btnInsertColumn;
  QToolButton* btnDeleteColumn;
  QTableWidget* grdColumns;
  QToolButton* btnInsertIndex;
  QToolButton* btnDeleteIndex;
  QTableWidget* grdIndexes;
  QStackedWidget* FPanels;
  QWidget* pnlDesign;
  QWidget* pnlSql;
  QPlainTextEdit* synSql;
  QToolButton* btnChangeView;
  QMenu* pmChangeView;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;
};
