// The source page controllers.
#include "ui/USourceControllers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>

#include "database/UDBDictionary.h"
#include "database/UDBFactoryStore.h"
#include "platform/ULineBreaks.h"
#include "platform/UStrings.h"
#include "sessions/UDBSideAccess.h"
#include "sessions/UQuerySourceOptions.h"
#include "sessions/USourceItemsOptions.h"
#include "sessions/USourceSchemaOptions.h"
#include "sessions/USourceSetChoiceOptions.h"
#include "sessions/USourceSetOptions.h"
#include "sessions/USourceTableOptions.h"
#include "sessions/UTableSourceOptions.h"
#include "ui/UQString.h"
#include "ui/UUserInteraction.h"
#include "ui/UWizardGrids.h"

namespace {

// Callers treat a null result as having no source dictionary and skip the listing.
TDBDictionary* SourceDictionary() { return ConnectedDictionary(SourceDBFactory()); }

int IndexOfText(const QComboBox& list, const std::string& text) {
  // MatchFixedString matches the whole text without regard to case; the result is -1 when there is
  // no match.
  return list.findText(Q(text), Qt::MatchFixedString);
}

}  // namespace

// Require is used for widgets every schema page has, Optional where a page may lack the widget,
// which leaves the pointer null.
void TSourceSchemaUIPackage::Bind(QWidget* page) {
  Page = page;
  SchemaLabel = Require<QLabel>(page, "lblSourceSchema");
  Schema = Require<QComboBox>(page, "cbbSourceSchema");
  ShowViews = Require<QCheckBox>(page, "chkShowViews");
}

void TTableSourceUIPackage::Bind(QWidget* page) {
  TSourceSchemaUIPackage::Bind(page);
  TableLabel = Require<QLabel>(page, "lblSourceTable");
  Table = Require<QComboBox>(page, "cbbSourceTable");
  // The sample grid is optional; DataGrid then gives null and FillDataGrid does nothing.
  Data = Optional<QTableWidget>(page, "grdData");
}

void TQuerySourceUIPackage::Bind(QWidget* page) {
  Page = page;
  Sql = Require<QPlainTextEdit>(page, "edtSql");
  GetFields = Optional<QPushButton>(page, "btnGetFields");
  Data = Optional<QTableWidget>(page, "grdData");
}

void TSchemaChoiceUIPackage::Bind(QWidget* page) {
  TSourceSchemaUIPackage::Bind(page);
  Items = Optional<QTableWidget>(page, "grdTableList");
  // The item grid is looked up under the table list name first and the collection list name
  // second.
  if (Items == nullptr) Items = Require<QTableWidget>(page, "grdCollectionList");
  SelectAll = Require<QPushButton>(page, "btnSelectAll");
  SelectNone = Require<QPushButton>(page, "btnSelectNone");
}

void FillSourceSchemas(TSourceSchemaUIPackage& ui, const std::string& schema, bool warnMissing) {
  // The schema widgets are shown only for a server database; otherwise they are hidden and the
  // list stays empty.
  ui.Schema->clear();
  TDBDictionary* dictionary = SourceDictionary();
  bool hasSchemas = dictionary != nullptr && dictionary->IsServerDatabase();
  ui.SchemaLabel->setVisible(hasSchemas);
  ui.Schema->setVisible(hasSchemas);
  if (!hasSchemas) return;
  for (const std::string& name : dictionary->GetSchemas()) ui.Schema->addItem(Q(name));
  int index = IndexOfText(*ui.Schema, schema);
  // An index of -1 leaves no schema selected. The warning appears only when the caller asks for it
  // and a saved name was not found.
  ui.Schema->setCurrentIndex(index);
  if (index < 0 && warnMissing && !schema.empty())
    ShowMessage(ui.Page, "Source DB Schema: \"" + schema + "\" not exists.");
}

// Column 0 holds row numbers, and the grid keeps at least 2 columns and 2 rows even with no data:
// 3 column names and 1 sample row give 4 columns and 2 rows. Values past the last named column are
// dropped, and missing values show as empty cells.
void FillSampleGrid(QTableWidget& grid, const TSourceOptions& source) {
  grid.clear();
  size_t columns = source.AllColumnNames.size();
  grid.setColumnCount(std::max<int>(2, static_cast<int>(columns) + 1));
  grid.setRowCount(std::max<int>(2, static_cast<int>(source.SampleRows.size())));
  QStringList headers{""};
  for (const std::string& name : source.AllColumnNames) headers << Q(name);
  grid.setHorizontalHeaderLabels(headers);
  grid.setColumnWidth(0, 30);
  for (size_t c = 0; c < columns; ++c)
    FitColumnToText(grid, static_cast<int>(c) + 1, Q(source.AllColumnNames[c]));
  for (size_t r = 0; r < source.SampleRows.size(); ++r) {
    SetTextCell(grid, static_cast<int>(r), 0, std::to_string(r + 1));
    const auto& values = source.SampleRows[r];
    for (size_t c = 0; c < values.size() && c < columns; ++c) {
      QString text = values[c] ? Q(*values[c]) : QString();
      SetTextCell(grid, static_cast<int>(r), static_cast<int>(c) + 1, text.toStdString());
      // The column is fitted again for each value, so it ends up fitted to the header and every
      // value.
      FitColumnToText(grid, static_cast<int>(c) + 1, text);
    }
  }
}

// --- table ---------------------------------------------------------------------------------

TTableSourceOptions& TTableSourceController::Options() const {
  // Assumes that the model set on this controller is table source options.
  return static_cast<TTableSourceOptions&>(*Model);
}

void TTableSourceController::CreateView() {
  TDataConvertController::CreateView();
  TTableSourceUIPackage& ui = UI();
  View->RegisterEvent(ui.Schema, "OnChange");
  View->RegisterEvent(ui.ShowViews, "OnClick");
  View->RegisterEvent(ui.Table, "OnChange");
  // The typed table text is kept so the rebuilt list can select it again. Events are off while the
  // options and the table list change, so no intermediate change reaches TableChanged.
  // TableChanged runs once afterwards, with events back on.
  auto refill = [this] {
    TTableSourceUIPackage& ui = UI();
    std::string typed = ui.Table->currentText().toStdString();
    {
      TEventsOff off(View.get());
      Options().SetSchema(ui.Schema->currentText().toStdString());
      Options().SchemaOptions().ShowViews = ui.ShowViews->isChecked();
      Options().TableOptions().ShowViews = ui.ShowViews->isChecked();
      FillTables(typed);
    }
    TableChanged();
  };
  // A schema or views change rebuilds the table list; a table change only reports the new table.
  QObject::connect(ui.Schema, &QComboBox::currentIndexChanged, ui.Page, refill);
  QObject::connect(ui.ShowViews, &QCheckBox::toggled, ui.Page, refill);
  QObject::connect(ui.Table, &QComboBox::currentIndexChanged, ui.Page, [this] { TableChanged(); });
}

void TTableSourceController::TableChanged() {
  // This ignores changes made while events are off, such as the table list rebuild in refill.
  if (View->EventsDisabled()) return;
  // With a table named, the view is told of the change. With none, the source is stored, its
  // columns and samples are cleared, and OnChange is called directly, so the following pages still
  // hear of it.
  if (!TrimBlanks(UI().Table->currentText().toStdString()).empty()) {
    View->Changed();
    return;
  }
  // No table chosen: nothing to sample, but the pages that follow the source still hear of it.
  StoreModel();
  Options().AllColumnNames.clear();
  Options().SampleRows.clear();
  if (OnChange) OnChange();
}

// Tables are listed first, then views when the box is ticked, and keep is selected again, or
// nothing is when it is gone. Without a dictionary the list stays empty.
void TTableSourceController::FillTables(const std::string& keep) {
  TTableSourceUIPackage& ui = UI();
  ui.Table->clear();
  TDBDictionary* dictionary = SourceDictionary();
  if (dictionary == nullptr) return;
  std::string schema = ui.Schema->currentText().toStdString();
  for (const std::string& name : dictionary->GetTables(schema)) ui.Table->addItem(Q(name));
  if (ui.ShowViews->isChecked())
    for (const std::string& name : dictionary->GetViews(schema)) ui.Table->addItem(Q(name));
  ui.Table->setCurrentIndex(IndexOfText(*ui.Table, keep));
}

void TTableSourceController::ShowModel() {
  TTableSourceUIPackage& ui = UI();
  // Schemas and the views box are set before FillTables, which reads both.
  FillSourceSchemas(ui, Options().GetSchema(), true);
  ui.ShowViews->setChecked(Options().SchemaOptions().ShowViews);
  FillTables(Options().GetTable());
  if (ui.Table->currentIndex() < 0 && !Options().GetTable().empty())
    ShowMessage(ui.Page, "Source DB Table: \"" + Options().GetTable() + "\" not exists.");
}

void TTableSourceController::StoreModel() {
  TTableSourceUIPackage& ui = UI();
  Options().SetSchema(ui.Schema->currentText().toStdString());
  Options().SchemaOptions().ShowViews = ui.ShowViews->isChecked();
  // Both the schema options and the table options receive the views setting.
  Options().TableOptions().ShowViews = ui.ShowViews->isChecked();
  Options().SetItemName(ui.Table->currentText().toStdString());
}

bool TTableSourceController::ValidateOwn() {
  TTableSourceUIPackage& ui = UI();
  // A schema is required only when the list has entries and none is selected; hidden and empty
  // means a database without schemas.
  if (ui.Schema->isVisible() || ui.Schema->count() > 0) {
    if (ui.Schema->count() > 0 && ui.Schema->currentIndex() < 0) {
      ui.Schema->setFocus();
      return Fail("choice or input schema name");
    }
  }
  // Typed text is accepted even when it is not in the list.
  if (TrimBlanks(ui.Table->currentText().toStdString()).empty()) {
    ui.Table->setFocus();
    return Fail("choice or input table name");
  }
  return true;
}

// --- query ---------------------------------------------------------------------------------

void TQuerySourceController::CreateView() {
  TDataConvertController::CreateView();
  TQuerySourceUIPackage& ui = UI();
  // The fields button is optional; a click only reports a change to the view.
  if (ui.GetFields != nullptr)
    QObject::connect(ui.GetFields, &QPushButton::clicked, ui.Page, [this] { View->Changed(); });
}

void TQuerySourceController::ShowModel() {
  UI().Sql->setPlainText(Q(static_cast<TQuerySourceOptions&>(*Model).GetSql()));
}

void TQuerySourceController::StoreModel() {
  static_cast<TQuerySourceOptions&>(*Model).SetSql(UI().Sql->toPlainText().toStdString());
}

bool TQuerySourceController::ValidateOwn() {
  if (TrimBlanks(UI().Sql->toPlainText().toStdString()).empty()) {
    UI().Sql->setFocus();
    return Fail("Please input query.");
  }
  // A query typed but never shown: the pages that follow still need its columns.
  if (UnifyLineBreaks(UI().Sql->toPlainText().toStdString()) !=
      UnifyLineBreaks(static_cast<TQuerySourceOptions&>(*Model).GetSql()))
    View->Changed();
  return true;
}

// --- one source ----------------------------------------------------------------------------

T1ItemSourceSetController::T1ItemSourceSetController(const std::string& sourceType)
    : FSourceType(sourceType) {
  // "Query" gives a query source; any other type gives a table source.
  if (sourceType == "Query")
    FSource = std::make_unique<TQuerySourceController>();
  else
    FSource = std::make_unique<TTableSourceController>();
  // The unique_ptr owns the sub-controller; SubControllers holds only its raw pointer.
  SubControllers.push_back(FSource.get());
}

T1ItemSourceSetController::~T1ItemSourceSetController() = default;

void T1ItemSourceSetController::SetModel(TDataConvertModel* model) {
  TDataConvertController::SetModel(model);
  // The sub-controller works on the source part of the set options, so it is given that part after
  // the base class has taken the model.
  FSource->SetModel(&Source());
}

TSourceOptions& T1ItemSourceSetController::Source() const {
  return static_cast<TSourceSetOptions&>(*Model).Source();
}

void T1ItemSourceSetController::CreateView() { TDataConvertController::CreateView(); }

void T1ItemSourceSetController::InitUIForSubControllers() {
  FSource->BindUI(Package);
  // The source's options sample themselves when they hear of the change (their AfterLoad).
  FSource->OnChange = [this] {
    FillDataGrid();
    NotifyChanged();
  };
}

QTableWidget* T1ItemSourceSetController::DataGrid() const {
  // The grid is found by the package's type; the result is null for any other package or a page
  // without a grid.
  if (auto* table = dynamic_cast<TTableSourceUIPackage*>(Package)) return table->Data;
  if (auto* query = dynamic_cast<TQuerySourceUIPackage*>(Package)) return query->Data;
  return nullptr;
}

void T1ItemSourceSetController::FillDataGrid() {
  if (QTableWidget* grid = DataGrid()) FillSampleGrid(*grid, Source());
}

void T1ItemSourceSetController::ShowModel() { FillDataGrid(); }

// --- several tables ------------------------------------------------------------------------

TNItemSourceSetOptions& TNItemSourceSetController::Options() const {
  return static_cast<TNItemSourceSetOptions&>(*Model);
}

namespace {
// Assumes that ChoiceOptions holds schema choice options.
TSchemaChoiceOptions& Choice(TNItemSourceSetOptions& options) {
  return static_cast<TSchemaChoiceOptions&>(*options.ChoiceOptions);
}
}  // namespace

void TNItemSourceSetController::CreateView() {
  TDataConvertController::CreateView();
  TSchemaChoiceUIPackage& ui = UI();
  // The item grid has two columns: column 0 is the tick and column 1 the table name.
  ui.Items->setColumnCount(2);
  View->RegisterEvent(ui.Schema, "OnChange");
  View->RegisterEvent(ui.ShowViews, "OnClick");
  View->RegisterEvent(ui.Items, "OnCellChange");
  // A schema or views change reloads the schema's tables and ticks every one of them (FillItems
  // with nullptr), with events off. A single Changed follows.
  auto refill = [this] {
    TSchemaChoiceUIPackage& ui = UI();
    {
      TEventsOff off(View.get());
      TSourceSchemaOptions& schema = Choice(Options()).SchemaOptions();
      schema.SourceSchema = ui.Schema->currentText().toStdString();
      schema.ShowViews = ui.ShowViews->isChecked();
      schema.RefreshTables();
      FillItems(nullptr);
    }
    View->Changed();
  };
  QObject::connect(ui.Schema, &QComboBox::currentIndexChanged, ui.Page, refill);
  QObject::connect(ui.ShowViews, &QCheckBox::toggled, ui.Page, refill);
  // Every row is ticked or cleared with events off, so the view hears one change instead of one
  // for each row.
  auto tickAll = [this](bool on) {
    {
      TEventsOff off(View.get());
      for (int row = 0; row < UI().Items->rowCount(); ++row) SetCheckCell(*UI().Items, row, 0, on);
    }
    View->Changed();
  };
  QObject::connect(ui.SelectAll, &QPushButton::clicked, ui.Page, [tickAll] { tickAll(true); });
  QObject::connect(ui.SelectNone, &QPushButton::clicked, ui.Page, [tickAll] { tickAll(false); });
}

void TNItemSourceSetController::FillItems(const std::vector<std::string>* ticked) {
  QTableWidget& grid = *UI().Items;
  const std::vector<std::string>& tables = Choice(Options()).SchemaOptions().Tables;
  grid.setRowCount(static_cast<int>(tables.size()));
  for (int row = 0; row < static_cast<int>(tables.size()); ++row) {
    // With no list every table is ticked; otherwise a table is ticked when some saved name matches
    // it under SameText.
    bool on = ticked == nullptr ||
              std::any_of(ticked->begin(), ticked->end(),
                          [&](const std::string& name) { return SameText(name, tables[row]); });
    SetCheckCell(grid, row, 0, on);
    SetTextCell(grid, row, 1, tables[row]);
  }
}

void TNItemSourceSetController::ShowModel() {
  TSchemaChoiceOptions& choice = Choice(Options());
  FillSourceSchemas(UI(), choice.SchemaOptions().SourceSchema, true);
  UI().ShowViews->setChecked(choice.SchemaOptions().ShowViews);
  // The tables are reloaded before the grid is filled, so the grid shows the schema as it is now,
  // with the saved selection ticked.
  choice.SchemaOptions().RefreshTables();
  FillItems(&choice.ItemsOptions().SelectedItems);
}

void TNItemSourceSetController::StoreModel() {
  TSchemaChoiceOptions& choice = Choice(Options());
  choice.SchemaOptions().SourceSchema = UI().Schema->currentText().toStdString();
  choice.SchemaOptions().ShowViews = UI().ShowViews->isChecked();
  std::vector<std::string> items;
  // Only the names in ticked rows are kept, in grid order.
  for (int row = 0; row < UI().Items->rowCount(); ++row)
    if (IsCellChecked(*UI().Items, row, 0)) items.push_back(CellText(*UI().Items, row, 1));
  choice.ItemsOptions().SelectedItems = items;
}

bool TNItemSourceSetController::ValidateOwn() {
  // At least one ticked row is required.
  for (int row = 0; row < UI().Items->rowCount(); ++row)
    if (IsCellChecked(*UI().Items, row, 0)) return true;
  UI().Items->setFocus();
  return Fail("Please select items.");
}
