// The table map controller and the "Map Fields" dialog's owner.
#include "ui/UItemMapControllers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>
#include <map>

#include "database/UDBDictionary.h"
#include "database/UDBFactoryStore.h"
#include "database/UDBObjectFactory.h"
#include "platform/UStrings.h"
#include "schema/UNativeNames.h"
#include "schema/UTableCreator.h"
#include "sessions/UDestSetContainOptions.h"
#include "sessions/UDestSetOptions.h"
#include "sessions/UItemMapColumnOptions.h"
#include "sessions/UItemMapOptions.h"
#include "sessions/USourceSchemaOptions.h"
#include "sessions/USourceSetChoiceOptions.h"
#include "sessions/USourceSetOptions.h"
#include "sessions/UTableDestOptions.h"
#include "sessions/UTableMapsText.h"
#include "ui/UFieldMapController.h"
#include "ui/UItemMapDlg.h"
#include "ui/UQString.h"
#include "ui/USqlMessageForm.h"
#include "ui/UUserInteraction.h"
#include "ui/UViewDataForm.h"
#include "ui/UWizardGrids.h"

namespace {

// The choice for a table the run is to create; FillChoices always adds it at the end of the list.
constexpr const char* ToBeCreated = TNToNItemMapOptions::ToBeCreated;

// These helpers assume the session's source set, destination contain options and destination
// columns are these concrete types.
TNItemSourceSetOptions& Sources(TNToNItemMapOptions& options) {
  return static_cast<TNItemSourceSetOptions&>(*options.SourceSet);
}

TSchemaContainOptions& Container(TNToNItemMapOptions& options) {
  return static_cast<TSchemaContainOptions&>(
      *static_cast<TNItemDestSetOptions&>(*options.DestSet).ContainOptions);
}

TTableItemMapDestColumnOptions& DestColumns(TNToNItemMapOptions& options) {
  return static_cast<TTableItemMapDestColumnOptions&>(*options.DestColumns);
}

}  // namespace

void TItemMapUIPackage::Bind(QWidget* page) {
  Page = page;
  Tables = Require<QTableWidget>(page, "grdTables");
}

// --- Map Fields ----------------------------------------------------------------------------

TFieldsMapper::TFieldsMapper(TNToNItemMapOptions& options, QWidget* owner)
    : FDialog(std::make_unique<TMapFieldsDlg>(owner)),
      FPackage(std::make_unique<TFieldMapUIPackage>()),
      FController(std::make_unique<TTableFieldMapController>()) {
  // The dynamic_cast to a reference throws std::bad_cast if the destination is not table options.
  // The options go in before the UI is bound, and the package is bound to the dialog's own
  // widgets.
  FController->SetOptions(&options.SourceSet->Source(),
                          &dynamic_cast<TTableDestOptions&>(options.DestSet->Dest()));
  FPackage->Bind(FDialog.get());
  FController->BindUI(FPackage.get());
}

TFieldsMapper::~TFieldsMapper() = default;

// A stored map that is not blank is restored as it stands; otherwise the grid is rebuilt and
// auto-mapped from the pair chosen before.
void TFieldsMapper::Prepare(const std::string& storedText) {
  if (!TrimBlanks(storedText).empty())
    FController->FromText(storedText);
  else
    FController->DestChanged();
}

// Gives the auto-mapped field map of the currently selected pair, so SelectPair must come first.
std::string TFieldsMapper::DefaultText() {
  FController->DestChanged();
  return FController->ToText();
}

// text is written only when the dialog is accepted.
bool TFieldsMapper::Execute(std::string& text) {
  if (ExecModal(*FDialog) != QDialog::Accepted) return false;
  text = FController->ToText();
  return true;
}

// --- table map -----------------------------------------------------------------------------

TNToNItemMapController::TNToNItemMapController() = default;
TNToNItemMapController::~TNToNItemMapController() = default;

void TNToNItemMapController::SetOptions(TNToNItemMapOptions* options) {
  FOptions = options;
  SetModel(options);
}

void TNToNItemMapController::CreateView() {
  TDataConvertController::CreateView();
  QTableWidget& grid = *UI().Tables;
  // Every row is included and results show on the conversion page.
  for (int column : {colInclude, colResult, colRows}) grid.setColumnHidden(column, true);
  grid.setColumnWidth(colSource, 220);
  grid.setColumnWidth(colDest, 220);
  // A click in the Fields column opens Map Fields for that row.
  QObject::connect(&grid, &QTableWidget::cellClicked, UI().Page, [this](int row, int column) {
    if (column == colFields) ConfigFields(row);
  });
}

// The container's table list is refreshed before it is copied.
void TNToNItemMapController::FillChoices() {
  Container(*FOptions).RefreshTables();
  FChoices = Container(*FOptions).Tables;
  FChoices.push_back(ToBeCreated);
}

// A row without a combo box reads as "".
std::string TNToNItemMapController::RowDest(int row) const {
  auto* box = static_cast<QComboBox*>(UI().Tables->cellWidget(row, colDest));
  return box != nullptr ? box->currentText().toStdString() : std::string();
}

// MatchFixedString matches case-insensitively, and an unknown name falls back to the ToBeCreated
// entry.
void TNToNItemMapController::SetRowDest(int row, const std::string& dest) {
  auto* box = static_cast<QComboBox*>(UI().Tables->cellWidget(row, colDest));
  int index = box->findText(Q(dest), Qt::MatchFixedString);
  box->setCurrentIndex(index >= 0 ? index : box->findText(ToBeCreated));
}

// Makes one row per source item, with the row captured by value in each handler.
void TNToNItemMapController::FillRows() {
  TEventsOff off(View.get());
  QTableWidget& grid = *UI().Tables;
  std::vector<std::string> sources = Sources(*FOptions).Items();
  grid.setRowCount(static_cast<int>(sources.size()));
  for (int row = 0; row < grid.rowCount(); ++row) {
    SetCheckCell(grid, row, colInclude, true);
    auto* cell = new QWidget;
    cell->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(2, 0, 0, 0);
    auto* name = new QLabel(Q(sources[row]), cell);
    name->setObjectName("lblSourceItem");
    layout->addWidget(name, 1);
    auto* view = new QToolButton(cell);
    view->setObjectName("btnViewSource");
    view->setText("...");
    layout->addWidget(view);
    QObject::connect(view, &QToolButton::clicked, UI().Page, [this, row] { ViewSource(row); });
    grid.setCellWidget(row, colSource, cell);
    // The source name is also written as the cell's text under the label widget, which is what
    // CellText reads back.
    SetTextCell(grid, row, colSource, sources[row]);
    auto* dest = new QComboBox;
    dest->setObjectName(QString("cbbDestItem%1").arg(row));
    for (const std::string& choice : FChoices) dest->addItem(Q(choice));
    // This handler does not check whether events are off, so SetRowDest calls keep the View SQL
    // button in step too.
    QObject::connect(dest, &QComboBox::currentIndexChanged, UI().Page, [this, row] {
      UpdateSqlButton(row);
      View->Changed();
    });
    grid.setCellWidget(row, colDest, dest);
    SetTextCell(grid, row, colFields, "...");
    auto* sql = new QToolButton;
    sql->setObjectName(QString("btnViewSql%1").arg(row));
    sql->setText("View SQL");
    sql->setToolTip("The CREATE TABLE the run will make this table with");
    QObject::connect(sql, &QToolButton::clicked, UI().Page,
                     [this, row] { ViewCreateTableSql(row); });
    grid.setCellWidget(row, colSql, sql);
    // Each new combo starts at its first choice, which is ToBeCreated when the schema has no
    // tables.
    UpdateSqlButton(row);
  }
}

// Only a row whose table is still to be created has CREATE TABLE SQL to show.
void TNToNItemMapController::UpdateSqlButton(int row) {
  auto* button = static_cast<QToolButton*>(UI().Tables->cellWidget(row, colSql));
  if (button != nullptr) button->setEnabled(SameText(RowDest(row), ToBeCreated));
}

// Returns either the SQL or one "--" line that explains why there is none; a thrown exception
// becomes such a line. The item is selected in the source set first, then the SQL is asked for.
std::string TNToNItemMapController::CreateTableSql(int row) {
  std::string source = CellText(*UI().Tables, row, colSource);
  TNItemSourceSetOptions& sources = Sources(*FOptions);
  int index = sources.IndexOfItem(source);
  if (index < 0) return "-- " + source + " is not among the chosen tables.";
  try {
    sources.SelectItem(index);
    return DestColumns(*FOptions).CreateTableSqlFor(source);
  } catch (const std::exception& e) {
    return "-- The table for " + source + " can not be created: " + TrimBlanks(e.what());
  }
}

void TNToNItemMapController::ViewCreateTableSql(int row) {
  std::string sql = CreateTableSql(row);
  TSqlMessageForm form(UI().Page);
  bool native = DestColumns(*FOptions).NativeStyle();
  form.SetMessage(Q("CREATE TABLE for " + CellText(*UI().Tables, row, colSource) + " (" +
                    (native ? "native" : "classic") + " style)"),
                  sql.rfind("--", 0) == 0);
  form.SetSqlText(Q(sql));
  ExecModal(form);
}

// Strips any folder and the last extension, so "data/Order Lines.csv" becomes "Order Lines" and
// "a.b.c" becomes "a.b".
std::string TNToNItemMapController::ProposeDest(const std::string& sourceName) const {
  std::string name = sourceName.substr(
      sourceName.find_last_of("/\\") == std::string::npos ? 0 : sourceName.find_last_of("/\\") + 1);
  if (size_t dot = name.rfind('.'); dot != std::string::npos) name = name.substr(0, dot);
  // The first listed table whose name matches, case-insensitively, wins.
  for (const std::string& choice : FChoices)
    if (SameText(choice, name) && choice != ToBeCreated) return choice;
  if (TargetDBFactory() != nullptr) {
    // The name the run would create the table under ("Order Lines" becomes order_lines): a table
    // of that name is the one to write to, not a second one to create.
    std::string converted =
        TDBObjectFactory::NewTableCreator(TargetDBFactory()->GetDBType())->CleanTableName(name);
    for (const std::string& choice : FChoices)
      if (SameText(choice, converted) && choice != ToBeCreated) return choice;
    // In the native style the table is made under its native name ("Order-Lines", order_lines).
    if (DestColumns(*FOptions).NativeStyle())
      for (const std::string& choice : FChoices)
        if (choice == NativeName(name)) return choice;
  }
  // When no table matches in any of the ways, the table is to be created.
  return ToBeCreated;
}

void TNToNItemMapController::ProposeAll() {
  TEventsOff off(View.get());
  for (int row = 0; row < UI().Tables->rowCount(); ++row)
    SetRowDest(row, ProposeDest(CellText(*UI().Tables, row, colSource)));
}

// A blank name or ToBeCreated means no table exists yet.
bool TNToNItemMapController::IsExistingDest(const std::string& dest) const {
  return !dest.empty() && !SameText(dest, ToBeCreated);
}

// Points the source set and the destination set at this row's pair, which TFieldsMapper then
// reads; a source item that is not found leaves the source selection unchanged.
void TNToNItemMapController::SelectPair(int row) {
  TNItemSourceSetOptions& sources = Sources(*FOptions);
  int index = sources.IndexOfItem(CellText(*UI().Tables, row, colSource));
  if (index >= 0) sources.SelectItem(index);
  FOptions->DestSet->ApplyItem(TReferableItems{RowDest(row), {}});
}

// Writes an auto-mapped field map for each row whose destination table already exists. A row that
// has a map keeps it when keep(row) is true; rows whose table is still to be created get none. One
// mapper serves all rows, and DefaultText rebuilds its grid for each pair.
void TNToNItemMapController::BuildDefaultMaps(const std::function<bool(int row)>& keep) {
  TFieldsMapper mapper(*FOptions, UI().Page);
  for (int row = 0; row < UI().Tables->rowCount(); ++row) {
    std::string source = CellText(*UI().Tables, row, colSource);
    if (!IsExistingDest(RowDest(row))) continue;
    if (DestColumns(*FOptions).FieldsMaps().IndexOf(source) >= 0 && keep(row)) continue;
    SelectPair(row);
    DestColumns(*FOptions).SetFieldsMap(source, mapper.DefaultText());
  }
}

void TNToNItemMapController::Refresh() {
  // What the rows showed before: a row whose pair is still the same keeps its destination and its
  // field map (edited in "Map Fields"); going through the pages again must not replace them.
  std::map<std::string, std::string> before;
  // Keys are lower-cased source names, so a case change in a name still finds its old destination.
  for (int row = 0; row < UI().Tables->rowCount(); ++row)
    before[LowerCase(CellText(*UI().Tables, row, colSource))] = RowDest(row);
  std::string schema = Container(*FOptions).GetDestSchema();
  // After a change of destination schema, earlier destinations count for nothing.
  bool sameSchema = SameText(schema, FMappedSchema);
  FillChoices();
  FillRows();
  auto previous = [&](int row) {
    auto found = before.find(LowerCase(CellText(*UI().Tables, row, colSource)));
    return sameSchema && found != before.end() ? found->second : std::string();
  };
  {
    TEventsOff off(View.get());
    for (int row = 0; row < UI().Tables->rowCount(); ++row) {
      std::string kept = previous(row);
      bool offered = false;
      for (const std::string& choice : FChoices) offered = offered || SameText(choice, kept);
      // A kept destination is used only while it is still offered; otherwise the row gets a fresh
      // proposal.
      SetRowDest(row, offered ? kept : ProposeDest(CellText(*UI().Tables, row, colSource)));
    }
  }
  // A map is kept only where the row's destination is unchanged. A row that moved from ToBeCreated
  // to "orders" gets a new default map that replaces any old one.
  BuildDefaultMaps([&](int row) { return SameText(previous(row), RowDest(row)); });
  // Recorded last, so the next Refresh compares against the schema these rows were mapped in.
  FMappedSchema = schema;
}

void TNToNItemMapController::SourceChanged() { Refresh(); }

void TNToNItemMapController::DestChanged() { Refresh(); }

void TNToNItemMapController::ShowModel() {
  FillChoices();
  FillRows();
  QTableWidget& grid = *UI().Tables;
  for (int row = 0; row < grid.rowCount(); ++row) {
    std::string source = CellText(grid, row, colSource);
    const TItemMapItem* item = nullptr;
    // No break: when two stored items match, the later one wins.
    for (const TItemMapItem& candidate : FOptions->Items)
      if (SameText(candidate.SourceItem, source)) item = &candidate;
    if (item == nullptr) {
      SetCheckCell(grid, row, colInclude, false);
      SetRowDest(row, ProposeDest(source));
      continue;
    }
    SetCheckCell(grid, row, colInclude, item->Include);
    std::string dest = item->DestItem;
    // A stored ToBeCreated becomes an existing table when one now matches its name, for example
    // one made by an earlier run.
    if (SameText(dest, ToBeCreated) && IsExistingDest(ProposeDest(source)))
      dest = ProposeDest(source);
    SetRowDest(row, dest);
  }
  // Stored maps are never replaced here; only existing-table rows without one get a default.
  BuildDefaultMaps([](int) { return true; });
  FMappedSchema = Container(*FOptions).GetDestSchema();
}

void TNToNItemMapController::StoreModel() {
  QTableWidget& grid = *UI().Tables;
  // Items are rebuilt from every row, ticked or not.
  FOptions->Items.clear();
  for (int row = 0; row < grid.rowCount(); ++row)
    FOptions->Items.push_back(TItemMapItem{IsCellChecked(grid, row, colInclude),
                                           CellText(grid, row, colSource), RowDest(row)});
}

// Messages count rows from 1. Rows whose table is to be created need no field map; every other
// ticked row needs one, and each included record in it needs both a source column and a field.
bool TNToNItemMapController::ValidateOwn() {
  QTableWidget& grid = *UI().Tables;
  if (grid.rowCount() == 0) {
    grid.setFocus();
    return Fail("please select items");
  }
  bool anyTicked = false;
  for (int row = 0; row < grid.rowCount(); ++row) {
    if (!IsCellChecked(grid, row, colInclude)) continue;
    anyTicked = true;
    if (TrimBlanks(RowDest(row)).empty()) {
      grid.setCurrentCell(row, colDest);
      return Fail("please config dest table #" + std::to_string(row + 1));
    }
  }
  if (!anyTicked) return Fail("please select tables");
  for (int row = 0; row < grid.rowCount(); ++row) {
    if (!IsCellChecked(grid, row, colInclude) || !IsExistingDest(RowDest(row))) continue;
    std::string source = CellText(grid, row, colSource);
    std::string prefix = "please config table #" + std::to_string(row + 1) + " " + source;
    const TNameValueList& maps = DestColumns(*FOptions).FieldsMaps();
    if (maps.IndexOf(source) < 0) {
      grid.setCurrentCell(row, colFields);
      return Fail(prefix + " fields");
    }
    std::vector<TFieldMapRecord> records = ParseFieldMap(maps.Value(source));
    for (size_t k = 0; k < records.size(); ++k)
      if (records[k].Include && (TrimBlanks(records[k].SourceColumn).empty() ||
                                 TrimBlanks(records[k].DestField).empty())) {
        grid.setCurrentCell(row, colFields);
        return Fail(prefix + " field #" + std::to_string(k + 1) + " " + records[k].SourceColumn);
      }
  }
  return true;
}

void TNToNItemMapController::ConfigFields(int row) {
  if (!IsExistingDest(RowDest(row))) {
    ShowMessage(UI().Page, "You need choice a destination item before config fields.");
    return;
  }
  // The pair must be selected before the mapper is built and prepared, so the dialog shows this
  // row's tables.
  SelectPair(row);
  std::string source = CellText(*UI().Tables, row, colSource);
  TFieldsMapper mapper(*FOptions, UI().Page);
  const TNameValueList& maps = DestColumns(*FOptions).FieldsMaps();
  mapper.Prepare(maps.IndexOf(source) >= 0 ? maps.Value(source) : std::string());
  std::string text;
  if (mapper.Execute(text)) {
    // The map is stored and a change reported only when the dialog is accepted.
    DestColumns(*FOptions).SetFieldsMap(source, text);
    View->Changed();
  }
}

void TNToNItemMapController::ViewSource(int row) {
  TDBObjectFactory* source = SourceDBFactory();
  // Without a source connection factory the button does nothing.
  if (source == nullptr) return;
  TViewDataForm form(UI().Page);
  form.Open(*source, source->GetDBDictionary().GetSelectAllSql(
                         static_cast<TSchemaChoiceOptions&>(*Sources(*FOptions).ChoiceOptions)
                             .SchemaOptions()
                             .SourceSchema,
                         CellText(*UI().Tables, row, colSource)));
  ExecModal(form);
}

// Clearing a box and adding items fires its index handler, which refreshes the View SQL button and
// reports a change.
void TNToNItemMapController::AfterRun() {
  // Rows that waited for their table show it once the run has created it.
  FillChoices();
  TEventsOff off(View.get());
  for (int row = 0; row < UI().Tables->rowCount(); ++row) {
    std::string dest = RowDest(row);
    auto* box = static_cast<QComboBox*>(UI().Tables->cellWidget(row, colDest));
    box->clear();
    for (const std::string& choice : FChoices) box->addItem(Q(choice));
    // Rows still waiting on ToBeCreated are proposed again, which now finds the created table if
    // its name matches; other rows return to their previous choice.
    if (SameText(dest, ToBeCreated)) dest = ProposeDest(CellText(*UI().Tables, row, colSource));
    SetRowDest(row, dest);
  }
}
