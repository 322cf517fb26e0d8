// The create-table dialog.
#include "ui/UCreateTableDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "database/UDBDictionary.h"
#include "database/UTableInfo.h"
#include "platform/UStrings.h"
#include "schema/UTableCreator.h"
#include "ui/USqlHighlighter.h"
#include "ui/USqlMessageForm.h"
#include "ui/UUniqueColumnNames.h"
#include "ui/UUserInteraction.h"

namespace {

// Index 0 of the field-type mode list. Choosing it puts back each row's proposed type instead of
// one type for every row.
constexpr const char* AutoDetect = "Auto Detect";
// Grid column positions. They follow the header labels in BuildDesignPanel, where the grids get 6
// and 3 columns, and AddColumnRow relies on the three check columns coming last in this order.
enum TColumnGridColumn { colName, colType, colDefault, colNotNull, colPrimaryKey, colIdentity };
enum TIndexGridColumn { idxName, idxColumns, idxType };

// A cell edited by choosing from a list (editable: a type may also be typed).
class TChoiceDelegate : public QStyledItemDelegate {
 public:
  // The item list is built by the callable each time an editor opens, so the type list always
  // follows the creator set at that moment.
  TChoiceDelegate(std::function<QStringList()> items, bool editable, QObject* parent)
      : QStyledItemDelegate(parent), FItems(std::move(items)), FEditable(editable) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex&) const override {
    auto* box = new QComboBox(parent);
    box->setEditable(FEditable);
    box->addItems(FItems());
    return box;
  }
  // The match ignores case. An editable box shows text that is not in the list as typed; a fixed
  // box keeps its first item selected.
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* box = static_cast<QComboBox*>(editor);
    QString text = index.data(Qt::EditRole).toString();
    int found = box->findText(text, Qt::MatchFixedString);
    if (found >= 0)
      box->setCurrentIndex(found);
    else if (FEditable)
      box->setEditText(text);
  }
  // The box's current text is written back, so a type name typed into the editable type column is
  // kept even when the creator does not list it.
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
  }

 private:
  std::function<QStringList()> FItems;
  bool FEditable;
};

QStringList ToQStringList(const std::vector<std::string>& items) {
  QStringList list;
  for (const std::string& item : items) list << QString::fromStdString(item);
  return list;
}

// An auto-raised tool button with a standard style icon. The object name lets findChild reach it
// by name.
QToolButton* SmallButton(QWidget* parent, const char* name, const char* hint,
                         QStyle::StandardPixmap icon) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setToolTip(hint);
  button->setIcon(parent->style()->standardIcon(icon));
  button->setAutoRaise(true);
  return button;
}

}  // namespace

// The design form and a read-only, highlighted SQL view share a stack. The SQL view only ever
// shows text that ViewSql generates, and the dialog opens on the design form.
TCreateTableDlg::TCreateTableDlg(QWidget* parent)
    : QDialog(parent), FSqlMessageForm(std::make_unique<TSqlMessageForm>(this)) {
  setObjectName("CreateTableDlg");
  setWindowTitle("Create Table");
  FPanels = new QStackedWidget(this);
  pnlDesign = new QWidget(FPanels);
  pnlDesign->setObjectName("pnlDesign");
  pnlSql = new QWidget(FPanels);
  pnlSql->setObjectName("pnlSql");
  BuildDesignPanel(pnlDesign);
  synSql = new QPlainTextEdit(pnlSql);
  synSql->setObjectName("synSql");
  synSql->setReadOnly(true);
  QFont editorFont("Courier New", 10);
  editorFont.setStyleHint(QFont::TypeWriter);
  synSql->setFont(editorFont);
  new TSqlHighlighter(synSql->document());
  auto* sqlLayout = new QVBoxLayout(pnlSql);
  sqlLayout->setContentsMargins(0, 0, 0, 0);
  sqlLayout->addWidget(synSql);
  FPanels->addWidget(pnlDesign);
  FPanels->addWidget(pnlSql);
  FPanels->setCurrentWidget(pnlDesign);

  // A split button: its main part toggles between the two panels, while its menu entries and their
  // Ctrl+Shift+S / Ctrl+Shift+F shortcuts pick a panel directly.
  btnChangeView = new QToolButton(this);
  btnChangeView->setObjectName("btnChangeView");
  btnChangeView->setText("View Form");
  btnChangeView->setPopupMode(QToolButton::MenuButtonPopup);
  btnChangeView->setToolButtonStyle(Qt::ToolButtonTextOnly);
  btnChangeView->setMinimumWidth(100);
  pmChangeView = new QMenu(btnChangeView);
  pmChangeView->setObjectName("pmChangeView");
  QAction* viewSql = pmChangeView->addAction("View &SQL");
  viewSql->setObjectName("actViewSql");
  viewSql->setShortcut(QKeySequence("Ctrl+Shift+S"));
  QAction* viewForm = pmChangeView->addAction("View &Form");
  viewForm->setObjectName("actViewForm");
  viewForm->setShortcut(QKeySequence("Ctrl+Shift+F"));
  // The actions are also added to the dialog itself, so their shortcuts work while the menu is
  // closed.
  addActions({viewSql, viewForm});
  btnChangeView->setMenu(pmChangeView);
  connect(viewSql, &QAction::triggered, this, [this] { ViewSql(); });
  connect(viewForm, &QAction::triggered, this, [this] { ViewForm(); });
  connect(btnChangeView, &QToolButton::clicked, this, [this] {
    if (FPanels->currentWidget() == pnlDesign)
      ViewSql();
    else
      ViewForm();
  });

  // OK is the default button, so Enter in the table name runs OkClicked. Cancel is kept from
  // becoming the default when it has focus.
  OKBtn = new QPushButton("OK", this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  CancelBtn->setAutoDefault(false);
  connect(OKBtn, &QPushButton::clicked, this, [this] { OkClicked(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelClicked(); });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnChangeView);
  buttons->addStretch(1);
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FPanels, 1);
  layout->addLayout(buttons);
  setFixedSize(760, 520);
}

TCreateTableDlg::~TCreateTableDlg() = default;

void TCreateTableDlg::BuildDesignPanel(QWidget* panel) {
  // Each label's & letter together with setBuddy makes Alt plus that letter move focus to the
  // paired field.
  lbl1 = new QLabel("&Table Name", panel);
  lbl1->setObjectName("lbl1");
  edtTableName = new QLineEdit(panel);
  edtTableName->setObjectName("edtTableName");
  lbl1->setBuddy(edtTableName);
  lblSchema = new QLabel("Sc&hema", panel);
  lblSchema->setObjectName("lblSchema");
  cbbSchema = new QComboBox(panel);
  cbbSchema->setObjectName("cbbSchema");
  cbbSchema->setMinimumWidth(160);
  lblSchema->setBuddy(cbbSchema);
  lblFieldTypeMode = new QLabel("Field T&ype ", panel);
  lblFieldTypeMode->setObjectName("lblFieldTypeMode");
  cbbFieldTypeMode = new QComboBox(panel);
  cbbFieldTypeMode->setObjectName("cbbFieldTypeMode");
  cbbFieldTypeMode->setMinimumWidth(160);
  // Only Auto Detect is listed until SetTableCreator adds the creator's modes after it.
  cbbFieldTypeMode->addItem(AutoDetect);
  lblFieldTypeMode->setBuddy(cbbFieldTypeMode);
  // activated fires only on the user's choice. The setCurrentIndex(0) calls in FillFromColumns and
  // ShowTableInfo therefore do not retype the rows.
  connect(cbbFieldTypeMode, &QComboBox::activated, this, [this] { FieldTypeModeChanged(); });
  lblTableStyle = new QLabel("Table &Style", panel);
  lblTableStyle->setObjectName("lblTableStyle");
  cbbTableStyle = new QComboBox(panel);
  cbbTableStyle->setObjectName("cbbTableStyle");
  cbbTableStyle->addItems({"classic", "native"});
  lblTableStyle->setBuddy(cbbTableStyle);
  // The table-style row stays hidden until SetTableStyleChoice shows it.
  lblTableStyle->setVisible(false);
  cbbTableStyle->setVisible(false);
  // Reports only a choice the user makes; SelectTableStyle changes the box without calling
  // FOnTableStyle.
  connect(cbbTableStyle, &QComboBox::activated, this, [this] {
    if (FOnTableStyle) FOnTableStyle(TableStyle());
  });

  pcTable = new QTabWidget(panel);
  pcTable->setObjectName("pcTable");
  // The tab pages are created without a parent; addTab reparents them to the tab widget.
  tsColumns = new QWidget;
  tsColumns->setObjectName("tsColumns");
  tsIndexes = new QWidget;
  tsIndexes->setObjectName("tsIndexes");
  pcTable->addTab(tsColumns, "&Columns");
  pcTable->addTab(tsIndexes, "&Indexes");

  btnInsertColumn =
      SmallButton(tsColumns, "btnInsertColumn", "Insert Column", QStyle::SP_FileDialogNewFolder);
  btnDeleteColumn =
      SmallButton(tsColumns, "btnDeleteColumn", "Delete Column", QStyle::SP_TrashIcon);
  grdColumns = new QTableWidget(0, 6, tsColumns);
  grdColumns->setObjectName("grdColumns");
  grdColumns->setHorizontalHeaderLabels(
      {"Field Name", "Data Type", "Default ", "Not Null", "Primary Key", "Auto Increament"});
  grdColumns->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdColumns->setSelectionMode(QAbstractItemView::SingleSelection);
  // The type editor is an editable list of the creator's type names. With no creator the list is
  // empty and the name is typed.
  grdColumns->setItemDelegateForColumn(
      colType,
      new TChoiceDelegate(
          [this] { return FCreator ? ToQStringList(FCreator->GetTypeNames()) : QStringList(); },
          true, grdColumns));
  grdColumns->setColumnWidth(colName, 190);
  grdColumns->setColumnWidth(colType, 150);
  grdColumns->setColumnWidth(colDefault, 120);
  grdColumns->horizontalHeader()->setStretchLastSection(true);
  // itemChanged fires for every cell edit, check toggles included. AddColumnRow blocks signals, so
  // filling or inserting rows never reaches ColumnCheckChanged.
  connect(grdColumns, &QTableWidget::itemChanged, this,
          [this](QTableWidgetItem* item) { ColumnCheckChanged(item->row(), item->column()); });
  connect(btnInsertColumn, &QToolButton::clicked, this, [this] { InsertColumn(); });
  connect(btnDeleteColumn, &QToolButton::clicked, this, [this] { DeleteColumn(); });
  auto* columnButtons = new QVBoxLayout;
  columnButtons->addWidget(btnInsertColumn);
  columnButtons->addWidget(btnDeleteColumn);
  columnButtons->addStretch(1);
  auto* columnsLayout = new QHBoxLayout(tsColumns);
  columnsLayout->addLayout(columnButtons);
  columnsLayout->addWidget(grdColumns, 1);

  btnInsertIndex =
      SmallButton(tsIndexes, "btnInsertIndex", "Insert Column", QStyle::SP_FileDialogNewFolder);
  btnDeleteIndex = SmallButton(tsIndexes, "btnDeleteIndex", "Delete Column", QStyle::SP_TrashIcon);
  grdIndexes = new QTableWidget(0, 3, tsIndexes);
  grdIndexes->setObjectName("grdIndexes");
  grdIndexes->setHorizontalHeaderLabels({"Index Name", "Columns", "Index Type"});
  grdIndexes->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdIndexes->setSelectionMode(QAbstractItemView::SingleSelection);
  // The index type is a fixed choice between the only two kinds that CollectTableInfo writes.
  grdIndexes->setItemDelegateForColumn(idxType, new TChoiceDelegate(
                                                    [] {
                                                      return QStringList{"UNIQUE", "NON_UNIQUE"};
                                                    },
                                                    false, grdIndexes));
  grdIndexes->setColumnWidth(idxName, 200);
  grdIndexes->setColumnWidth(idxColumns, 260);
  grdIndexes->horizontalHeader()->setStretchLastSection(true);
  connect(btnInsertIndex, &QToolButton::clicked, this, [this] { InsertIndex(); });
  connect(btnDeleteIndex, &QToolButton::clicked, this, [this] { DeleteIndex(); });
  auto* indexButtons = new QVBoxLayout;
  indexButtons->addWidget(btnInsertIndex);
  indexButtons->addWidget(btnDeleteIndex);
  indexButtons->addStretch(1);
  auto* indexesLayout = new QHBoxLayout(tsIndexes);
  indexesLayout->addLayout(indexButtons);
  indexesLayout->addWidget(grdIndexes, 1);

  // Keyboard: Insert and Delete keys on the grids' buttons.
  btnInsertColumn->setShortcut(QKeySequence("Ctrl+Ins"));
  btnDeleteColumn->setShortcut(QKeySequence("Ctrl+Del"));

  auto* top = new QGridLayout;
  top->addWidget(lbl1, 0, 0);
  top->addWidget(edtTableName, 0, 1);
  top->addWidget(lblSchema, 0, 2);
  top->addWidget(cbbSchema, 0, 3);
  top->addWidget(lblTableStyle, 1, 0);
  top->addWidget(cbbTableStyle, 1, 1, Qt::AlignLeft);
  top->addWidget(lblFieldTypeMode, 1, 2);
  top->addWidget(cbbFieldTypeMode, 1, 3);
  top->setColumnStretch(1, 1);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(top);
  layout->addWidget(pcTable, 1);
}

// A null creator leaves the columns, tabs and modes as they were. Otherwise the grid columns and
// the Indexes tab follow the creator's capabilities, and the mode list is rebuilt with Auto Detect
// back at index 0.
void TCreateTableDlg::SetTableCreator(TTableCreator* creator) {
  FCreator = creator;
  if (FCreator == nullptr) return;
  grdColumns->setColumnHidden(colIdentity, !FCreator->SupportsIdentity());
  grdColumns->setColumnHidden(colDefault, !FCreator->SupportsDefault());
  grdColumns->setColumnHidden(colNotNull, !FCreator->SupportsNotNull());
  pcTable->setTabVisible(pcTable->indexOf(tsIndexes), FCreator->SupportsIndexes());
  cbbFieldTypeMode->clear();
  cbbFieldTypeMode->addItem(AutoDetect);
  cbbFieldTypeMode->addItems(ToQStringList(FCreator->GetFieldTypeModes()));
}

void TCreateTableDlg::SetDictionary(TDBDictionary* dictionary) {
  FDictionary = dictionary;
  // The schema row is shown only for a server database, and the list is cleared on every call. The
  // current schema name is chosen, or the default schema when that name is empty; if findText
  // finds neither, index -1 leaves nothing selected.
  bool server = FDictionary != nullptr && FDictionary->IsServerDatabase();
  lblSchema->setVisible(server);
  cbbSchema->setVisible(server);
  cbbSchema->clear();
  if (!server) return;
  cbbSchema->addItems(ToQStringList(FDictionary->GetSchemas()));
  std::string current = !FDictionary->CurrentSchemaName.empty() ? FDictionary->CurrentSchemaName
                                                                : FDictionary->GetDefaultSchema();
  cbbSchema->setCurrentIndex(cbbSchema->findText(QString::fromStdString(current),
                                                 Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

void TCreateTableDlg::SetTableName(const std::string& name) {
  // With a creator the name shown is the cleaned name; without one it is the name as given.
  edtTableName->setText(QString::fromStdString(FCreator ? FCreator->CleanTableName(name) : name));
}

std::string TCreateTableDlg::GetTableName() const { return edtTableName->text().toStdString(); }

// The columns are only stored here; the grid changes when FillFromColumns runs.
void TCreateTableDlg::SetColumns(const TNameValueList& columns) { FColumns = columns; }

// View-only hides the insert and delete buttons and blocks editing. Check boxes become read-only
// only for rows added afterwards, because AddColumnRow reads FViewOnly when it sets their flags.
void TCreateTableDlg::SetViewOnly(bool viewOnly) {
  FViewOnly = viewOnly;
  for (QToolButton* button : {btnInsertColumn, btnDeleteColumn, btnInsertIndex, btnDeleteIndex})
    button->setVisible(!viewOnly);
  QAbstractItemView::EditTriggers triggers =
      viewOnly ? QAbstractItemView::NoEditTriggers
               : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                     QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked;
  grdColumns->setEditTriggers(triggers);
  grdIndexes->setEditTriggers(triggers);
  edtTableName->setReadOnly(viewOnly);
  cbbFieldTypeMode->setEnabled(!viewOnly);
}

// onChange is called only when the user picks a style in the box, not for the style chosen here.
void TCreateTableDlg::SetTableStyleChoice(TTableStyle style,
                                          std::function<void(TTableStyle)> onChange) {
  FOnTableStyle = std::move(onChange);
  SelectTableStyle(style);
  lblTableStyle->setVisible(true);
  cbbTableStyle->setVisible(true);
}

void TCreateTableDlg::SelectTableStyle(TTableStyle style) {
  // Index 1 is "native" and 0 is "classic", in the order the items were added in BuildDesignPanel.
  cbbTableStyle->setCurrentIndex(style == TTableStyle::Native ? 1 : 0);
}

TTableStyle TCreateTableDlg::TableStyle() const {
  return cbbTableStyle->currentIndex() == 1 ? TTableStyle::Native : TTableStyle::Classic;
}

// The proposed types are cleared along with the rows, so Auto Detect only gives back types from
// the latest fill.
void TCreateTableDlg::ClearGrids() {
  grdColumns->setRowCount(0);
  grdIndexes->setRowCount(0);
  FProposedTypes.Clear();
}

void TCreateTableDlg::AddColumnRow(int row, const std::string& name, const std::string& type,
                                   const std::string& defaultValue, bool notNull, bool primaryKey,
                                   bool identity) {
  // Blocking keeps the new items from reaching ColumnCheckChanged through itemChanged.
  QSignalBlocker block(grdColumns);
  grdColumns->insertRow(row);
  grdColumns->setItem(row, colName, new QTableWidgetItem(QString::fromStdString(name)));
  grdColumns->setItem(row, colType, new QTableWidgetItem(QString::fromStdString(type)));
  grdColumns->setItem(row, colDefault, new QTableWidgetItem(QString::fromStdString(defaultValue)));
  // The three check cells fill colNotNull, colPrimaryKey and colIdentity in turn, following the
  // enum order.
  int column = colNotNull;
  for (bool ticked : {notNull, primaryKey, identity}) {
    auto* box = new QTableWidgetItem;
    // Without ItemIsUserCheckable a view-only row still shows its tick but cannot toggle it.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!FViewOnly) flags |= Qt::ItemIsUserCheckable;
    box->setFlags(flags);
    box->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    grdColumns->setItem(row, column++, box);
  }
}

void TCreateTableDlg::AddIndexRow(int row, const std::string& name, const std::string& columns,
                                  const std::string& kind) {
  grdIndexes->insertRow(row);
  grdIndexes->setItem(row, idxName, new QTableWidgetItem(QString::fromStdString(name)));
  grdIndexes->setItem(row, idxColumns, new QTableWidgetItem(QString::fromStdString(columns)));
  grdIndexes->setItem(row, idxType, new QTableWidgetItem(QString::fromStdString(kind)));
}

// Clearing FShownInfo stops CollectTableInfo from carrying seeds, index details or CHECK
// constraints over from a description shown earlier. Each name goes through UniqueColumnName with
// the names already taken, and an empty type becomes the creator's default. The type is stored
// under the final name, which is the name the cell shows.
void TCreateTableDlg::FillFromColumns() {
  ClearGrids();
  FShownInfo.reset();
  std::vector<std::string> used;
  for (const auto& [columnName, columnType] : FColumns) {
    std::string name = FCreator ? UniqueColumnName(*FCreator, columnName, used) : columnName;
    used.push_back(name);
    std::string type =
        columnType.empty() && FCreator ? FCreator->GetDefaultFieldType() : columnType;
    AddColumnRow(grdColumns->rowCount(), name, type, "", false, false, false);
    FProposedTypes.SetValue(name, type);
  }
  // The rows now hold their proposed types, so the mode goes back to Auto Detect to match.
  cbbFieldTypeMode->setCurrentIndex(0);
  pcTable->setCurrentWidget(tsColumns);
}

// The copy is kept so CollectTableInfo can carry over what the grid cannot show. The schema must
// match exactly, case included; a missing one leaves no schema selected.
void TCreateTableDlg::ShowTableInfo(const TTableInfo& info) {
  FShownInfo = std::make_unique<TTableInfo>(info);
  cbbSchema->setCurrentIndex(cbbSchema->findText(QString::fromStdString(info.Schema),
                                                 Qt::MatchFixedString | Qt::MatchCaseSensitive));
  SetTableName(info.TableName);
  ClearGrids();
  // Exactly one name is pushed per field, so used[i] is the row name of info.FieldNames[i];
  // IndexColumnsOfRows depends on that.
  std::vector<std::string> used;
  for (const std::string& field : info.FieldNames) {
    std::string name = FCreator ? UniqueColumnName(*FCreator, field, used) : field;
    used.push_back(name);
    // The type is looked up by the source field name but stored under the cleaned row name, which
    // is the name FieldTypeModeChanged looks up.
    std::string type = info.FieldTypes.Contains(field) ? info.FieldTypes.Value(field)
                       : FCreator                      ? FCreator->GetDefaultFieldType()
                                                       : std::string();
    FProposedTypes.SetValue(name, type);
    AddColumnRow(grdColumns->rowCount(), name, type, info.Defaults.Value(field),
                 info.NotNull.BoolValue(field), info.PrimaryKey.BoolValue(field),
                 info.Identity.BoolValue(field));
  }
  cbbFieldTypeMode->setCurrentIndex(0);
  for (const auto& [indexName, columns] : info.IndexColumns) {
    // Any kind other than exactly "UNIQUE" is shown as NON_UNIQUE.
    std::string kind = info.IndexKinds.Value(indexName) == "UNIQUE" ? "UNIQUE" : "NON_UNIQUE";
    AddIndexRow(grdIndexes->rowCount(), indexName,
                IndexColumnsOfRows(info.FieldNames, used, columns), kind);
  }
  pcTable->setCurrentWidget(tsColumns);
}

// An index of a description lists the description's column names; the grid shows each column
// under the name it was cleaned to, and so does the index, or it would name a column the table
// does not have.
std::string TCreateTableDlg::IndexColumnsOfRows(const std::vector<std::string>& fieldNames,
                                                const std::vector<std::string>& rowNames,
                                                const std::string& columns) const {
  std::vector<std::string> shown;
  // Blank pieces are skipped. For example "A, ,B" yields two entries, and a column found at
  // position 1 of fieldNames is shown as rowNames[1].
  for (const std::string& column : SplitText(columns, ",")) {
    if (TrimBlanks(column).empty()) continue;
    int position = FCreator ? FCreator->FindIndexColumn(fieldNames, column) : -1;
    if (position >= 0)
      shown.push_back(rowNames[position]);
    else
      shown.push_back(FCreator ? FCreator->CleanFieldName(column) : TrimBlanks(column));
  }
  return JoinText(shown, ",");
}

// A chosen mode sets every row's type to that mode. Auto Detect looks each row's current name up
// in FProposedTypes, so a row the user renamed or inserted is not found under its new name.
void TCreateTableDlg::FieldTypeModeChanged() {
  QString mode = cbbFieldTypeMode->currentText();
  for (int row = 0; row < grdColumns->rowCount(); ++row) {
    QString type =
        mode != AutoDetect
            ? mode
            : QString::fromStdString(FProposedTypes.Value(CellText(grdColumns, row, colName)));
    grdColumns->item(row, colType)->setText(type);
  }
}

// A cell with no item reads as empty text.
std::string TCreateTableDlg::CellText(QTableWidget* grid, int row, int column) const {
  QTableWidgetItem* item = grid->item(row, column);
  return item != nullptr ? item->text().toStdString() : std::string();
}

// A missing item counts as unticked.
bool TCreateTableDlg::CellChecked(int row, int column) const {
  QTableWidgetItem* item = grdColumns->item(row, column);
  return item != nullptr && item->checkState() == Qt::Checked;
}

void TCreateTableDlg::ColumnCheckChanged(int row, int column) {
  // Only unticking Not Null has an effect. Ticking a key or identity does not tick Not Null.
  if (column != colNotNull || CellChecked(row, colNotNull)) return;
  // A column that accepts NULL can be neither a key nor an identity.
  QSignalBlocker block(grdColumns);
  grdColumns->item(row, colPrimaryKey)->setCheckState(Qt::Unchecked);
  grdColumns->item(row, colIdentity)->setCheckState(Qt::Unchecked);
}

// The new row goes just below the current one, or at the top when nothing is selected. For
// example, with 3 rows and row 1 current it returns 2; with 0 rows it returns 0.
int TCreateTableDlg::InsertPosition(QTableWidget* grid) const {
  int selected = grid->currentRow();
  if (grid->rowCount() == 0 || selected < 0) return 0;
  return std::min(selected, grid->rowCount() - 1) + 1;
}

void TCreateTableDlg::InsertColumn() {
  int row = InsertPosition(grdColumns);
  // The new row gets the creator's default type, and editing starts on its name cell.
  AddColumnRow(row, "", FCreator ? FCreator->GetDefaultFieldType() : "", "", false, false, false);
  grdColumns->setCurrentCell(row, colName);
  grdColumns->setFocus();
}

void TCreateTableDlg::DeleteColumn() {
  // An empty grid does nothing. Rows with no current row bring up a prompt instead.
  if (grdColumns->rowCount() == 0) return;
  int row = grdColumns->currentRow();
  if (row < 0) {
    ShowMessage(this, "Please select the COLUMN you want to delete.");
    return;
  }
  grdColumns->removeRow(row);
}

void TCreateTableDlg::InsertIndex() {
  int row = InsertPosition(grdIndexes);
  // A new index starts as NON_UNIQUE with no name or columns, which Validate rejects until they
  // are filled in.
  AddIndexRow(row, "", "", "NON_UNIQUE");
  grdIndexes->setCurrentCell(row, idxName);
  grdIndexes->setFocus();
}

void TCreateTableDlg::DeleteIndex() {
  if (grdIndexes->rowCount() == 0) return;
  int row = grdIndexes->currentRow();
  if (row < 0) {
    ShowMessage(this, "Please select the INDEX you want to delete.");
    return;
  }
  grdIndexes->removeRow(row);
}

// The info is rebuilt from the grids with trimmed names and values. The schema is the box text,
// which is empty while the schema row is hidden, because SetDictionary cleared the box.
std::unique_ptr<TTableInfo> TCreateTableDlg::CollectTableInfo() const {
  auto info = std::make_unique<TTableInfo>();
  info->Schema = cbbSchema->currentText().toStdString();
  info->TableName = TrimBlanks(edtTableName->text().toStdString());
  for (int row = 0; row < grdColumns->rowCount(); ++row) {
    std::string name = TrimBlanks(CellText(grdColumns, row, colName));
    info->FieldNames.push_back(name);
    info->FieldTypes.SetValue(name, TrimBlanks(CellText(grdColumns, row, colType)));
    info->NotNull.SetBoolValue(name, CellChecked(row, colNotNull));
    info->PrimaryKey.SetBoolValue(name, CellChecked(row, colPrimaryKey));
    info->Identity.SetBoolValue(name, CellChecked(row, colIdentity));
    info->Defaults.SetValue(name, TrimBlanks(CellText(grdColumns, row, colDefault)));
  }
  for (int row = 0; row < grdIndexes->rowCount(); ++row) {
    std::string name = TrimBlanks(CellText(grdIndexes, row, idxName));
    info->IndexColumns.SetValue(name, TrimBlanks(CellText(grdIndexes, row, idxColumns)));
    info->IndexKinds.SetValue(
        name, CellText(grdIndexes, row, idxType) == "UNIQUE" ? "UNIQUE" : "NON_UNIQUE");
  }
  // What the grid cannot show is copied from the shown description under the same names. Key
  // orders are kept only when the index still lists the same columns; includes and filters are
  // kept whenever the index name still exists.
  if (FShownInfo) {
    const TTableInfo& shown = *FShownInfo;
    for (const std::string& name : info->FieldNames) {
      // A seed or increment is kept only when both the grid and the source mark the column as
      // identity. For example, a source seed on "id" is dropped if the user unticks Identity on
      // that row.
      if (!info->Identity.BoolValue(name) || !shown.Identity.BoolValue(name)) continue;
      if (shown.IdentitySeed.Contains(name))
        info->IdentitySeed.SetValue(name, shown.IdentitySeed.Value(name));
      if (shown.IdentityIncrement.Contains(name))
        info->IdentityIncrement.SetValue(name, shown.IdentityIncrement.Value(name));
    }
    for (const auto& [index, columns] : info->IndexColumns) {
      if (!shown.IndexColumns.Contains(index)) continue;
      if (SameText(shown.IndexColumns.Value(index), columns) &&
          shown.IndexKeyOrders.Contains(index))
        info->IndexKeyOrders.SetValue(index, shown.IndexKeyOrders.Value(index));
      if (shown.IndexIncludes.Contains(index))
        info->IndexIncludes.SetValue(index, shown.IndexIncludes.Value(index));
      if (shown.IndexFilters.Contains(index))
        info->IndexFilters.SetValue(index, shown.IndexFilters.Value(index));
    }
    // The CHECK constraints are written over the proposed columns: they come along while those
    // columns are there under their names.
    bool columnsKept = true;
    // Each source field name must appear exactly among the row names. Renaming a single column
    // therefore drops every CHECK constraint, and OkClicked adds a note saying so.
    for (const std::string& name : shown.FieldNames)
      columnsKept = columnsKept && std::find(info->FieldNames.begin(), info->FieldNames.end(),
                                             name) != info->FieldNames.end();
    if (columnsKept) info->CheckConstraints = shown.CheckConstraints;
  }
  return info;
}

// The warning is shown, then the failing tab, cell and field are brought forward on the design
// panel. The return value is always false, so callers can write return Fail(...).
bool TCreateTableDlg::Fail(const std::string& message, QWidget* focus, int row, int column) {
  ShowWarning(this, message);
  if (focus == grdColumns) pcTable->setCurrentWidget(tsColumns);
  if (focus == grdIndexes) pcTable->setCurrentWidget(tsIndexes);
  if (auto* grid = qobject_cast<QTableWidget*>(focus); grid != nullptr && row >= 0)
    grid->setCurrentCell(row, column);
  FPanels->setCurrentWidget(pnlDesign);
  btnChangeView->setText("View Form");
  focus->setFocus();
  return false;
}

// Checks run in order: table name, at least one row, then each column row, then each index row.
// The first problem stops the check. Row numbers in messages count from 1, so grid row 0 is
// reported as "Row: 1".
bool TCreateTableDlg::Validate() {
  std::string tableName = TrimBlanks(edtTableName->text().toStdString());
  if (tableName.empty()) return Fail("Please input Table Name", edtTableName);
  if (FCreator != nullptr) {
    std::string error = FCreator->ValidateTableName(tableName);
    if (!error.empty()) return Fail(error, edtTableName);
  }
  if (grdColumns->rowCount() == 0) return Fail("No Field, Please add", grdColumns);
  std::vector<std::string> names;
  for (int row = 0; row < grdColumns->rowCount(); ++row) {
    std::string number = std::to_string(row + 1);
    std::string name = TrimBlanks(CellText(grdColumns, row, colName));
    if (name.empty())
      return Fail("Please input Field Name, Row: " + number, grdColumns, row, colName);
    if (FCreator != nullptr) {
      std::string error = FCreator->ValidateFieldName(name);
      if (!error.empty()) return Fail(error + " Row: " + number, grdColumns, row, colName);
    }
    std::string type = CellText(grdColumns, row, colType);
    if (TrimBlanks(type).empty())
      return Fail("Please select Data Type, Row: " + number, grdColumns, row, colType);
    // A key is refused on any type the creator lists as unusable for keys.
    if (CellChecked(row, colPrimaryKey) && FCreator != nullptr &&
        IndexOfText(FCreator->GetNonKeyTypes(), TrimBlanks(type)) >= 0)
      return Fail("can not set primary key to data type " + TrimBlanks(type), grdColumns, row,
                  colPrimaryKey);
    // Names are compared exactly, so names differing only in case pass here. The message names
    // both rows, for example "at row 2 and row 5".
    for (size_t earlier = 0; earlier < names.size(); ++earlier)
      if (names[earlier] == name)
        return Fail("Duplicate column name \"" + name + "\" at row " + std::to_string(earlier + 1) +
                        " and row " + number,
                    grdColumns, row, colName);
    names.push_back(name);
  }
  std::vector<std::string> indexNames;
  for (int row = 0; row < grdIndexes->rowCount(); ++row) {
    std::string number = std::to_string(row + 1);
    std::string name = TrimBlanks(CellText(grdIndexes, row, idxName));
    if (name.empty())
      return Fail("Please input Index Name, Row: " + number, grdIndexes, row, idxName);
    if (FCreator != nullptr) {
      std::string error = FCreator->ValidateIndexName(name);
      if (!error.empty()) return Fail(error + " Row: " + number, grdIndexes, row, idxName);
    }
    std::string columns = CellText(grdIndexes, row, idxColumns);
    if (TrimBlanks(columns).empty())
      return Fail("Please input Columns, Row: " + number, grdIndexes, row, idxColumns);
    // An index on a column the table will not have would fail after the table is created.
    if (FCreator != nullptr)
      for (const std::string& column : SplitText(columns, ","))
        if (!TrimBlanks(column).empty() && FCreator->FindIndexColumn(names, column) < 0)
          return Fail("Index column \"" + TrimBlanks(column) +
                          "\" is not a column of the table, Row: " + number,
                      grdIndexes, row, idxColumns);
    // As with columns, the duplicate message names the earlier row and the current row.
    for (size_t earlier = 0; earlier < indexNames.size(); ++earlier)
      if (indexNames[earlier] == name)
        return Fail("Duplicate index name \"" + name + "\" at row " + std::to_string(earlier + 1) +
                        " and row " + number,
                    grdIndexes, row, idxName);
    indexNames.push_back(name);
  }
  return true;
}

// The panel switches even with no creator, in which case the SQL view keeps its old text. No
// Validate runs, so half-filled rows may throw, and the error is shown.
void TCreateTableDlg::ViewSql() {
  btnChangeView->setText("View SQL");
  FPanels->setCurrentWidget(pnlSql);
  if (FCreator == nullptr) return;
  try {
    std::unique_ptr<TTableInfo> info = CollectTableInfo();
    // The creator holds a pointer to the local info only while it builds the SQL. It is cleared on
    // both the success and the error path before info is freed.
    FCreator->SetTableInfo(info.get());
    FCreator->BuildSql();
    // Left-out notes are appended to the SQL as comment lines.
    synSql->setPlainText(DisplayText(FCreator->GetSqlText() + LeftOutComments()));
    FCreator->SetTableInfo(nullptr);
  } catch (const std::exception& e) {
    FCreator->SetTableInfo(nullptr);
    synSql->clear();
    ShowError(this, e.what());
  }
}

void TCreateTableDlg::ViewForm() {
  btnChangeView->setText("View Form");
  FPanels->setCurrentWidget(pnlDesign);
}

void TCreateTableDlg::OkClicked() {
  // View-only mode just closes the dialog; Execute has already set FCreated to false.
  if (FViewOnly) {
    accept();
    return;
  }
  FCreated = false;
  // An invalid form, or a missing creator, keeps the dialog open with nothing done.
  if (!Validate() || FCreator == nullptr) return;
  std::unique_ptr<TTableInfo> info = CollectTableInfo();
  FCreator->SetTableInfo(info.get());
  bool created = false;
  try {
    // If CREATE TABLE throws, the error is shown and the dialog stays open for another try.
    created = FCreator->CreateTableOnly();
  } catch (const std::exception& e) {
    FCreator->SetTableInfo(nullptr);
    ShowError(this, e.what());
    return;
  }
  // The table stands once CREATE TABLE ran: an index the database refuses is said by name, the
  // other indexes are still made, and the dialog answers that the table was created (so OK is not
  // pressed again into "already exists").
  std::vector<std::string> notes = FProposalNotes;
  for (const std::string& note : FCreator->GetLeftOutNotes()) notes.push_back(note);
  // Each index and CHECK statement runs on its own only after the table was created; each failure
  // becomes a note instead of stopping the rest.
  if (created)
    for (size_t i = 0; i < FCreator->GetIndexSqls().size(); ++i) {
      try {
        FCreator->ExecuteIndexSql(i);
      } catch (const std::exception& e) {
        notes.push_back("Index " + FCreator->GetIndexNames()[i] + " was not created: " + e.what());
      }
    }
  if (created)
    for (size_t i = 0; i < FCreator->GetCheckSqls().size(); ++i) {
      try {
        FCreator->ExecuteCheckSql(i);
      } catch (const std::exception& e) {
        notes.push_back("CHECK constraint " + FCreator->GetCheckNames()[i] +
                        " was not created: " + e.what());
      }
    }
  if (FShownInfo && !FShownInfo->CheckConstraints.empty() && info->CheckConstraints.empty())
    notes.push_back(
        "The CHECK constraints of the source are left out: the columns they name were changed.");
  std::string message = created ? "Table created." : "Table create failed.";
  for (const std::string& note : notes) message += "\n" + note;
  // The second argument is true whenever there are notes.
  FSqlMessageForm->SetMessage(DisplayText(message), !notes.empty());
  FSqlMessageForm->SetSqlText(DisplayText(FCreator->GetSqlText()));
  // Cleared before the modal form runs, because info is freed when this method returns.
  FCreator->SetTableInfo(nullptr);
  ExecModal(*FSqlMessageForm);
  // Only a created table closes the dialog. A failed create leaves it open with FCreated false.
  FCreated = created;
  if (FCreated) accept();
}

// Each note becomes a "-- " comment line ending in CRLF. FCreator must be set; ViewSql only calls
// this after checking it.
std::string TCreateTableDlg::LeftOutComments() const {
  std::string comments;
  for (const std::string& note : FProposalNotes) comments += "-- " + note + "\r\n";
  for (const std::string& note : FCreator->GetLeftOutNotes()) comments += "-- " + note + "\r\n";
  return comments;
}

// Cancel, like closing the window, ends Execute with false.
void TCreateTableDlg::CancelClicked() {
  FCreated = false;
  reject();
}

// Every run starts on the design panel with the flag false. Only a successful create in OkClicked
// turns the flag true before the modal loop ends.
bool TCreateTableDlg::Execute() {
  FCreated = false;
  FPanels->setCurrentWidget(pnlDesign);
  btnChangeView->setText("View Form");
  edtTableName->setFocus();
  ExecModal(*this);
  return FCreated;
}
