// One database shown as an object tree: a schema list above a tree of the database with its
// "Tables" and "Views", and the tree's context menu (Refresh, Create Table, Drop Table, View
// Table Struct, View Table Data, then the conversion commands the main window adds).
#pragma once

#include <QList>
#include <QObject>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TCreateTableDlg;
class TDBObjectFactory;

class TDBObjectView : public QObject {
 public:
  TDBObjectView(QLabel* schemaLabel, QComboBox* schemas, QTreeWidget* tree,
                QObject* parent = nullptr);
  ~TDBObjectView() override;

  // Binds the view to a logged-on database and fills the schema list and the tree.
  void SetFactory(TDBObjectFactory* factory);
  TDBObjectFactory* Factory() const { return FFactory; }
  // Forgets the database: empty tree and schema list, commands disabled.
  void Clear();
  // The commands listed in the context menu after the view's own.
  void AddMenuActions(const QList<QAction*>& actions);
  // The main window's "View Table Data" for this tree (also run by activating a table or view).
  std::function<void()> OnViewTableData;

  void Refresh();
  void CreateTable();
  void DropTable();
  void ViewTableStruct();
  void SchemaChanged();

  std::string SelectedSchema() const;
  // The selected node under "Tables"; empty when none.
  std::string SelectedTable() const;
  // The selected node under "Tables" or "Views"; empty when none.
  std::string SelectedTableOrView() const;

  QMenu* ContextMenu() const { return FMenu; }
  QAction* RefreshAction() const { return actRefresh; }
  QAction* CreateTableAction() const { return actCreateTable; }
  QAction* DropTableAction() const { return actDropTable; }
  QAction* ViewTableStructAction() const { return actViewTableStruct; }
  QAction* ViewTableDataAction() const { return actViewTableData; }
  TCreateTableDlg* StructDialog() const { return FStructDialog.get(); }

 private:
  void SelectionChanged();
  void ItemActivated(QTreeWidgetItem* item);
  QTreeWidgetItem* TablesNode() const;
  QTreeWidgetItem* ViewsNode() const;
  // Runs a command; a failure is shown in the error box.
  void Guarded(const std::function<void()>& command);
  QWidget* Owner() const;

  QLabel* FSchemaLabel;
  QComboBox* FSchemas;
  QTreeWidget* FTree;
  QMenu* FMenu;
  QAction* actRefresh;
  QAction* actCreateTable;
  QAction* actDropTable;
  QAction* actViewTableStruct;
  QAction* actViewTableData;
  TDBObjectFactory* FFactory = nullptr;
  std::unique_ptr<TCreateTableDlg> FStructDialog;
  bool FFilling = false;
};
