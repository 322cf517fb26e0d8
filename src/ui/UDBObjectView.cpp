// Filling and serving one object tree.
#include "ui/UDBObjectView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>

#include "dac/UUniConnection.h"
#include "database/UDBDictionary.h"
#include "database/UDBObjectFactory.h"
#include "database/USqlExecutor.h"
#include "platform/UStrings.h"
#include "schema/UTableCreator.h"
#include "ui/UCreateTableDlg.h"
#include "ui/UNewTableCreator.h"
#include "ui/UUserInteraction.h"

namespace {

// Captions of the two folders under the root; TablesNode and ViewsNode rely on their order, tables
// first, views second.
constexpr const char* TablesCaption = "Tables";
constexpr const char* ViewsCaption = "Views";

// The owner parents the action; the hint serves as both the tooltip and the status tip.
QAction* NewAction(QObject* owner, const char* name, const char* caption, const char* hint) {
  auto* action = new QAction(caption, owner);
  action->setObjectName(name);
  action->setToolTip(hint);
  action->setStatusTip(hint);
  return action;
}

// The cursor is overridden for the whole application and restored at scope exit, also when an
// exception leaves the scope.
class TWaitCursor {
 public:
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

// Works on widgets it is given rather than creating them. It adds the context menu, its actions
// and the signal wiring, then starts cleared with every action disabled.
TDBObjectView::TDBObjectView(QLabel* schemaLabel, QComboBox* schemas, QTreeWidget* tree,
                             QObject* parent)
    : QObject(parent), FSchemaLabel(schemaLabel), FSchemas(schemas), FTree(tree) {
  FTree->setHeaderHidden(true);
  FTree->setContextMenuPolicy(Qt::CustomContextMenu);
  FMenu = new QMenu(FTree);
  FMenu->setObjectName(FTree->objectName() + "Menu");
  actRefresh = NewAction(this, "actRefresh", "&Refresh", "Refresh Object Tree");
  actCreateTable = NewAction(this, "actCreateTable", "&Create Table", "Create New Table");
  actDropTable = NewAction(this, "actDropTable", "&Drop Table", "Drop Table");
  actViewTableStruct =
      NewAction(this, "actViewTableStruct", "View Table &Struct", "View Table Struct");
  actViewTableData = NewAction(this, "actViewTableData", "View Table D&ata", "View Table Data");
  actRefresh->setShortcut(QKeySequence(Qt::Key_F5));
  // F5 refreshes only while the tree itself has focus.
  actRefresh->setShortcutContext(Qt::WidgetShortcut);
  FTree->addAction(actRefresh);
  FMenu->addActions(
      {actRefresh, actCreateTable, actDropTable, actViewTableStruct, actViewTableData});
  FMenu->setToolTipsVisible(true);

  // Every command runs through Guarded, so an exception becomes an error box instead of leaving
  // the slot.
  connect(actRefresh, &QAction::triggered, this, [this] { Guarded([this] { Refresh(); }); });
  connect(actCreateTable, &QAction::triggered, this,
          [this] { Guarded([this] { CreateTable(); }); });
  connect(actDropTable, &QAction::triggered, this, [this] { Guarded([this] { DropTable(); }); });
  connect(actViewTableStruct, &QAction::triggered, this,
          [this] { Guarded([this] { ViewTableStruct(); }); });
  connect(actViewTableData, &QAction::triggered, this, [this] {
    // Showing the data is left to the owner's OnViewTableData; without it the action does nothing.
    if (OnViewTableData) Guarded(OnViewTableData);
  });
  connect(FSchemas, &QComboBox::activated, this, [this] {
    // Ignored while the schema list is being filled in code.
    if (!FFilling) Guarded([this] { SchemaChanged(); });
  });
  connect(FTree, &QTreeWidget::currentItemChanged, this, [this] { SelectionChanged(); });
  connect(FTree, &QTreeWidget::itemActivated, this,
          [this](QTreeWidgetItem* item) { ItemActivated(item); });
  connect(FTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    // A right-click on an item first makes it current so the menu acts on it; on empty space the
    // current item is kept.
    if (QTreeWidgetItem* item = FTree->itemAt(pos)) FTree->setCurrentItem(item);
    FMenu->popup(FTree->viewport()->mapToGlobal(pos));
  });
  Clear();
}

TDBObjectView::~TDBObjectView() = default;

// Error and message boxes are parented to the tree's top-level window.
QWidget* TDBObjectView::Owner() const { return FTree->window(); }

void TDBObjectView::Guarded(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& e) {
    ShowError(Owner(), e.what());
  }
}

void TDBObjectView::AddMenuActions(const QList<QAction*>& actions) {
  // Extra actions go below the built-in ones, after a separator.
  FMenu->addSeparator();
  FMenu->addActions(actions);
}

void TDBObjectView::Clear() {
  // The factory is forgotten first, so handlers reached while clearing see none; FFilling shields
  // the schema handler while the list empties.
  FFactory = nullptr;
  FFilling = true;
  FSchemas->clear();
  FFilling = false;
  FSchemas->setEnabled(false);
  FTree->clear();
  for (QAction* action :
       {actRefresh, actCreateTable, actDropTable, actViewTableStruct, actViewTableData})
    action->setEnabled(false);
}

void TDBObjectView::SetFactory(TDBObjectFactory* factory) {
  // Passing nullptr leaves the view cleared with every action disabled.
  Clear();
  FFactory = factory;
  if (FFactory == nullptr) return;
  TDBDictionary& dictionary = FFactory->GetDBDictionary();
  // The schema selector appears only for server databases; otherwise the list stays empty and
  // SelectedSchema returns empty.
  bool showSchemas = dictionary.IsServerDatabase();
  FSchemaLabel->setVisible(showSchemas);
  FSchemas->setVisible(showSchemas);
  if (showSchemas) {
    // The dictionary's current schema is preferred, else its default. System schemas are left out,
    // so a preferred system schema or an unknown name finds -1 and nothing is selected.
    std::string current = dictionary.CurrentSchemaName.empty() ? dictionary.GetDefaultSchema()
                                                               : dictionary.CurrentSchemaName;
    FFilling = true;
    for (const std::string& schema : dictionary.GetSchemas())
      if (!dictionary.IsSystemSchema(schema)) FSchemas->addItem(QString::fromStdString(schema));
    FSchemas->setCurrentIndex(FSchemas->findText(QString::fromStdString(current),
                                                 Qt::MatchFixedString | Qt::MatchCaseSensitive));
    FFilling = false;
    FSchemas->setEnabled(true);
    // The dictionary keeps whatever the list ended up showing, empty when nothing matched.
    dictionary.CurrentSchemaName = FSchemas->currentText().toStdString();
  }
  auto* root =
      new QTreeWidgetItem(FTree, {QString::fromStdString(FFactory->GetConnection().GetDatabase())});
  for (const char* caption : {TablesCaption, ViewsCaption}) {
    auto* folder = new QTreeWidgetItem(root, {caption});
    // The indicator shows even on an empty folder, so it still looks expandable.
    folder->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  }
  Refresh();
  // Drop Table and View Table Struct stay off until SelectionChanged finds a table selected.
  for (QAction* action : {actRefresh, actCreateTable, actViewTableData}) action->setEnabled(true);
  SelectionChanged();
}

QTreeWidgetItem* TDBObjectView::TablesNode() const {
  QTreeWidgetItem* root = FTree->topLevelItem(0);
  // Relies on the fixed layout of one root whose child 0 is Tables and child 1 is Views; nullptr
  // before SetFactory has built it.
  return root != nullptr ? root->child(0) : nullptr;
}

QTreeWidgetItem* TDBObjectView::ViewsNode() const {
  QTreeWidgetItem* root = FTree->topLevelItem(0);
  return root != nullptr ? root->child(1) : nullptr;
}

std::string TDBObjectView::SelectedSchema() const {
  return FSchemas->count() > 0 ? FSchemas->currentText().toStdString() : std::string();
}

void TDBObjectView::Refresh() {
  if (FFactory == nullptr) return;
  TWaitCursor wait;
  TDBDictionary& dictionary = FFactory->GetDBDictionary();
  std::string schema = SelectedSchema();
  std::vector<std::string> tables = dictionary.GetTables(schema);
  std::vector<std::string> views = dictionary.GetViews(schema);
  // Each folder's old children are deleted and rebuilt from the dictionary's lists; a missing
  // folder is skipped.
  for (auto [node, names] : {std::pair{TablesNode(), &tables}, std::pair{ViewsNode(), &views}}) {
    if (node == nullptr) continue;
    qDeleteAll(node->takeChildren());
    for (const std::string& name : *names)
      new QTreeWidgetItem(node, {QString::fromStdString(name)});
  }
  FTree->expandItem(FTree->topLevelItem(0));
  if (QTreeWidgetItem* tables = TablesNode()) FTree->expandItem(tables);
  FTree->scrollToTop();
  // The rebuilt items replace the previous current one, so the table actions are checked again.
  SelectionChanged();
}

void TDBObjectView::SchemaChanged() {
  if (FFactory == nullptr) return;
  QString schema = FSchemas->currentText();
  if (QTreeWidgetItem* root = FTree->topLevelItem(0)) root->setText(0, schema);
  Refresh();
  // The dictionary's schema changes only after Refresh returned; if listing throws, it keeps the
  // previous one.
  FFactory->GetDBDictionary().CurrentSchemaName = schema.toStdString();
}

std::string TDBObjectView::SelectedTable() const {
  QTreeWidgetItem* item = FTree->currentItem();
  // Only direct children of Tables count; views, folders and the root give an empty name.
  if (item == nullptr || item->parent() == nullptr || item->parent() != TablesNode()) return {};
  return item->text(0).toStdString();
}

std::string TDBObjectView::SelectedTableOrView() const {
  QTreeWidgetItem* item = FTree->currentItem();
  if (item == nullptr || item->parent() == nullptr) return {};
  // Direct children of either folder count; folders and the root give an empty name.
  if (item->parent() != TablesNode() && item->parent() != ViewsNode()) return {};
  return item->text(0).toStdString();
}

void TDBObjectView::SelectionChanged() {
  std::string table = SelectedTable();
  bool tableSelected = FFactory != nullptr && !table.empty();
  actDropTable->setEnabled(tableSelected);
  actViewTableStruct->setEnabled(tableSelected);
  // A selected table becomes the dictionary's current table; selecting anything else leaves the
  // previous name in place.
  if (tableSelected) FFactory->GetDBDictionary().CurrentTableName = table;
}

void TDBObjectView::ItemActivated(QTreeWidgetItem* item) {
  // Activating a folder opens or closes it; activating a table or a view shows its data.
  if (item == nullptr || item->parent() == nullptr || item->childCount() > 0) return;
  if (item->parent() != TablesNode() && item->parent() != ViewsNode()) return;
  if (OnViewTableData) Guarded(OnViewTableData);
}

void TDBObjectView::DropTable() {
  if (FFactory == nullptr) return;
  std::string table = SelectedTable();
  if (table.empty()) {
    ShowMessage(Owner(), "Please select a table.");
    return;
  }
  if (!Confirm(Owner(), "Drop table " + table + "?")) return;
  TDBDictionary& dictionary = FFactory->GetDBDictionary();
  // The drop statement comes from the dictionary for the selected schema, and the tree is reloaded
  // so the table disappears from it.
  FFactory->GetSqlExecutor().Execute(dictionary.GetDropTableSql(SelectedSchema(), table));
  Refresh();
}

void TDBObjectView::ViewTableStruct() {
  if (FFactory == nullptr) return;
  std::string table = SelectedTable();
  if (table.empty()) {
    ShowMessage(Owner(), "Please select a table.");
    return;
  }
  TDBDictionary& dictionary = FFactory->GetDBDictionary();
  std::unique_ptr<TTableInfo> info = dictionary.GetTableInfo(SelectedSchema(), table);
  std::unique_ptr<TTableCreator> creator = TDBObjectFactory::NewTableCreator(FFactory->GetDBType());
  // The dialog is created once and reused. The creator lives only during this call, so it is
  // detached again after Execute.
  if (!FStructDialog) FStructDialog = std::make_unique<TCreateTableDlg>(Owner());
  FStructDialog->SetTableCreator(creator.get());
  FStructDialog->SetDictionary(&dictionary);
  FStructDialog->SetViewOnly(true);
  FStructDialog->ShowTableInfo(*info);
  FStructDialog->Execute();
  FStructDialog->SetTableCreator(nullptr);
}

void TDBObjectView::CreateTable() {
  if (FFactory == nullptr) return;
  TNewTableCreator creator;
  // The new-table flow runs on this view's factory, and the tree is reloaded whenever that flow
  // returns without throwing.
  creator.Execute(*FFactory, Owner());
  Refresh();
}
