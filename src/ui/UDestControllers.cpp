// The destination page controllers.
#include "ui/UDestControllers.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>

#include "database/UDBDictionary.h"
#include "database/UDBFactoryStore.h"
#include "database/UDBObjectFactory.h"
#include "platform/UPlatformError.h"
#include "platform/UStrings.h"
#include "schema/UDBFieldTypeMap.h"
#include "schema/UTableStyle.h"
#include "sessions/UDBSideAccess.h"
#include "sessions/UDestSetContainOptions.h"
#include "sessions/UDestSetOptions.h"
#include "sessions/USourceSetOptions.h"
#include "sessions/UTableDestOptions.h"
#include "sessions/UTableSourceOptions.h"
#include "ui/UDestTableCreator.h"
#include "ui/UQString.h"
#include "ui/UWizardGrids.h"

namespace {

// The result may be null; each caller checks it before use.
TDBDictionary* TargetDictionary() { return ConnectedDictionary(TargetDBFactory()); }

int IndexOfText(const QComboBox& list, const std::string& text) {
  // Qt::MatchFixedString compares whole texts without regard to case; the result is -1 when no
  // item matches.
  return list.findText(Q(text), Qt::MatchFixedString);
}

// What the table creator needs to know of the session's source.
class TSourceOptionsTableSource : public TDestTableSource {
 public:
  // Only a reference is kept; CreateNewTable builds this object on the stack around the session's
  // source, which outlives it.
  explicit TSourceOptionsTableSource(TSourceOptions& source) : FSource(source) {}
  // Only TTableSourceOptions count as a database table; for any other source the schema and table
  // answers are empty.
  bool IsDBTable() const override {
    return dynamic_cast<TTableSourceOptions*>(&FSource) != nullptr;
  }
  std::string SourceSchema() const override {
    auto* table = dynamic_cast<TTableSourceOptions*>(&FSource);
    return table != nullptr ? table->GetSchema() : std::string();
  }
  std::string SourceTable() const override {
    auto* table = dynamic_cast<TTableSourceOptions*>(&FSource);
    return table != nullptr ? table->GetTable() : std::string();
  }
  std::string ItemName() const override { return FSource.ItemTitle; }
  // Reading the columns can change the session: the sample may be read, and every column may be
  // selected.
  TNameValueList ReadColumns() override {
    // A source whose columns were never chosen offers all of them.
    if (FSource.SelectedColumns.empty()) {
      if (FSource.AllColumnNames.empty()) FSource.ReadSample();
      FSource.SelectAllColumns();
    }
    FSource.UpdateStruct();
    return FSource.SourceFieldTypes();
  }

 private:
  TSourceOptions& FSource;
};

}  // namespace

void TDestSchemaUIPackage::Bind(QWidget* page) {
  Page = page;
  SchemaLabel = Require<QLabel>(page, "lblDestSchema");
  Schema = Require<QComboBox>(page, "cbbDestSchema");
  // The table grid may be absent; FillTables checks for null.
  Tables = Optional<QTableWidget>(page, "grdTableList");
}

void TTableDestUIPackage::Bind(QWidget* page) {
  TDestSchemaUIPackage::Bind(page);
  Table = Require<QComboBox>(page, "cbbDestTable");
  NewTable = Require<QToolButton>(page, "btnNewTable");
  RefreshTables = Require<QToolButton>(page, "btnRefreshTables");
  LoadType = Require<QComboBox>(page, "cbbLoadType");
  UpdateKeyLabel = Require<QLabel>(page, "lblUpdateKey");
  UpdateKey = Require<QComboBox>(page, "cbbUpdateKey");
}

void TSchemaContainUIPackage::Bind(QWidget* page) {
  TDestSchemaUIPackage::Bind(page);
  ConvertType = Require<QGroupBox>(page, "rgConvertType");
  TableStyleLabel = Optional<QLabel>(page, "lblTableStyle");
  TableStyle = Optional<QComboBox>(page, "cbbTableStyle");
}

void FillDestSchemas(TDestSchemaUIPackage& ui, const std::string& schema) {
  ui.Schema->clear();
  TDBDictionary* dictionary = TargetDictionary();
  // Only server databases show schemas; otherwise the list stays empty and hidden, and its
  // currentText is empty.
  bool hasSchemas = dictionary != nullptr && dictionary->IsServerDatabase();
  ui.SchemaLabel->setVisible(hasSchemas);
  ui.Schema->setVisible(hasSchemas);
  if (!hasSchemas) return;
  for (const std::string& name : dictionary->GetSchemas()) ui.Schema->addItem(Q(name));
  std::string wanted = schema.empty() ? dictionary->GetDefaultSchema() : schema;
  int index = IndexOfText(*ui.Schema, wanted);
  // A wanted schema that is not found falls back to the first item; with items dbo and hr and the
  // wanted schema sales, dbo is selected.
  ui.Schema->setCurrentIndex(index < 0 && ui.Schema->count() > 0 ? 0 : index);
}

// --- one destination table -----------------------------------------------------------------

void T1ItemDestSetController::SetModel(TDataConvertModel* model) {
  // The model must be a TDestSetOptions whose Dest is a TTableDestOptions; otherwise the reference
  // dynamic_cast throws std::bad_cast.
  FDest = &dynamic_cast<TTableDestOptions&>(static_cast<TDestSetOptions&>(*model).Dest());
  // The table options are the model: hearing of a change they refresh the table's structure.
  TDataConvertController::SetModel(FDest);
}

void T1ItemDestSetController::CreateView() {
  TDataConvertController::CreateView();
  TTableDestUIPackage& ui = UI();
  // Registered controls have their signals blocked while the events are off, so program filling
  // does not reach these handlers.
  for (QObject* control : {static_cast<QObject*>(ui.Schema), static_cast<QObject*>(ui.Table),
                           static_cast<QObject*>(ui.LoadType), static_cast<QObject*>(ui.UpdateKey)})
    View->RegisterEvent(control, "OnChange");
  QObject::connect(ui.Schema, &QComboBox::currentIndexChanged, ui.Page, [this] {
    // The typed table is read before FillTables clears the list, so a table of the same name in
    // the new schema stays selected.
    std::string typed = UI().Table->currentText().toStdString();
    {
      TEventsOff off(View.get());
      Dest().SetSchema(UI().Schema->currentText().toStdString());
      FillTables(typed);
      FillUpdateKeys();
    }
    // Changed is called after the guard ends, because it does nothing while the events are off.
    View->Changed();
  });
  QObject::connect(ui.Table, &QComboBox::currentIndexChanged, ui.Page, [this] {
    {
      TEventsOff off(View.get());
      Dest().SetTable(UI().Table->currentText().toStdString());
      FillUpdateKeys();
    }
    View->Changed();
  });
  // The load type and the key change how rows are written, not where: they are stored without
  // telling the field map, which would otherwise map the columns afresh over the user's choices.
  QObject::connect(ui.LoadType, &QComboBox::currentIndexChanged, ui.Page, [this] {
    // These changes call StoreModel directly, not Changed, so OnChange is not raised for them.
    ShowUpdateKey();
    if (!View->EventsDisabled()) StoreModel();
  });
  QObject::connect(ui.UpdateKey, &QComboBox::currentIndexChanged, ui.Page, [this] {
    if (!View->EventsDisabled()) StoreModel();
  });
  QObject::connect(ui.RefreshTables, &QToolButton::clicked, ui.Page, [this] {
    TEventsOff off(View.get());
    // The list is refilled with the current name kept; the model is not told.
    FillTables(UI().Table->currentText().toStdString());
  });
  QObject::connect(ui.NewTable, &QToolButton::clicked, ui.Page, [this] { CreateNewTable(); });
}

void T1ItemDestSetController::FillTables(const std::string& keep) {
  TTableDestUIPackage& ui = UI();
  ui.Table->clear();
  if (TDBDictionary* dictionary = TargetDictionary())
    for (const std::string& name : dictionary->GetTables(ui.Schema->currentText().toStdString()))
      ui.Table->addItem(Q(name));
  // A name that is not in the list leaves no table selected.
  ui.Table->setCurrentIndex(IndexOfText(*ui.Table, keep));
}

void T1ItemDestSetController::FillUpdateKeys() {
  TTableDestUIPackage& ui = UI();
  std::string keep = ui.UpdateKey->currentText().toStdString();
  ui.UpdateKey->clear();
  TDBDictionary* dictionary = TargetDictionary();
  std::string table = ui.Table->currentText().toStdString();
  if (dictionary == nullptr || table.empty()) return;
  std::string schema = ui.Schema->currentText().toStdString();
  // The unique-key columns come first, then the remaining field names, with each name added once
  // regardless of case; keys ID and fields ID, NAME give ID, NAME.
  for (const std::string& key : dictionary->GetUniqueKeyColumns(schema, table))
    if (IndexOfText(*ui.UpdateKey, key) < 0) ui.UpdateKey->addItem(Q(key));
  for (const std::string& column : dictionary->GetFieldNames(schema, table))
    if (IndexOfText(*ui.UpdateKey, column) < 0) ui.UpdateKey->addItem(Q(column));
  ui.UpdateKey->setCurrentIndex(IndexOfText(*ui.UpdateKey, keep));
}

void T1ItemDestSetController::ShowUpdateKey() {
  std::string loadType = UI().LoadType->currentText().toStdString();
  // Only the Update and Upsert load types need a key, so only they show the key list.
  bool keyed = SameText(loadType, "Update") || SameText(loadType, "Upsert");
  UI().UpdateKeyLabel->setVisible(keyed);
  UI().UpdateKey->setVisible(keyed);
}

void T1ItemDestSetController::ShowModel() {
  TTableDestUIPackage& ui = UI();
  FillDestSchemas(ui, Dest().GetSchema());
  // The schema is written back because FillDestSchemas may have picked the default schema, the
  // first schema, or none.
  Dest().SetSchema(ui.Schema->currentText().toStdString());
  FillTables(Dest().GetTable());
  FillUpdateKeys();
  int loadType = IndexOfText(*ui.LoadType, Dest().GetLoadType());
  // An unknown stored load type falls back to the first entry.
  ui.LoadType->setCurrentIndex(loadType < 0 ? 0 : loadType);
  ui.UpdateKey->setCurrentIndex(IndexOfText(*ui.UpdateKey, Dest().GetUpdateKey()));
  ShowUpdateKey();
}

void T1ItemDestSetController::StoreModel() {
  TTableDestUIPackage& ui = UI();
  Dest().SetSchema(ui.Schema->currentText().toStdString());
  Dest().SetTable(ui.Table->currentText().toStdString());
  Dest().SetLoadType(ui.LoadType->currentText().toStdString());
  // A hidden key is stored as empty, so changing to a load type without a key drops the saved key.
  Dest().SetUpdateKey(ui.UpdateKey->isVisibleTo(ui.Page) ? ui.UpdateKey->currentText().toStdString()
                                                         : std::string());
}

bool T1ItemDestSetController::ValidateOwn() {
  TTableDestUIPackage& ui = UI();
  // Each failed check moves the focus to the control at fault before showing its message.
  if (TrimBlanks(ui.Table->currentText().toStdString()).empty()) {
    ui.Table->setFocus();
    return Fail("select table name");
  }
  std::string loadType = TrimBlanks(ui.LoadType->currentText().toStdString());
  if (loadType.empty()) {
    ui.LoadType->setFocus();
    return Fail("select load type");
  }
  if ((SameText(loadType, "Update") || SameText(loadType, "Upsert")) &&
      TrimBlanks(ui.UpdateKey->currentText().toStdString()).empty()) {
    ui.UpdateKey->setFocus();
    return Fail("select update key");
  }
  return true;
}

void T1ItemDestSetController::SourceChanged() {
  if (FSourceSet == nullptr) return;
  std::string title = FSourceSet->Source().ItemTitle;
  int index;
  {
    TEventsOff off(View.get());
    // The destination table named like the source item is chosen; when there is none, the
    // selection and the model's table become empty.
    index = IndexOfText(*UI().Table, title);
    UI().Table->setCurrentIndex(index);
    Dest().SetTable(UI().Table->currentText().toStdString());
    FillUpdateKeys();
  }
  // The owner is told only when a matching table was found.
  if (index >= 0) OnViewChanged();
}

bool T1ItemDestSetController::CreateNewTable() {
  if (FSourceSet == nullptr || SourceDBFactory() == nullptr || TargetDBFactory() == nullptr)
    throw EQuillmoorError("Please log on to both databases first.");
  TSourceOptionsTableSource source(FSourceSet->Source());
  TDestTableCreator creator(*SourceDBFactory(), *TargetDBFactory(), UI().Page);
  creator.SetSourceOptions(&source);
  creator.DestSchema = UI().Schema->currentText().toStdString();
  // When the dialog is cancelled, nothing on the page or in the model changes.
  if (!creator.Execute()) return false;
  {
    TEventsOff off(View.get());
    FillTables(creator.GetCreatedTableName());
    Dest().SetTable(UI().Table->currentText().toStdString());
    FillUpdateKeys();
  }
  // The new table was set inside the guard, so the store and notify are done here by hand.
  OnViewChanged();
  return true;
}

// --- destination schema --------------------------------------------------------------------

void TNItemDestSetController::SetModel(TDataConvertModel* model) {
  TDataConvertController::SetModel(model);
  // Unlike the one-table controller, the whole set is the model here; its ContainOptions must be
  // TSchemaContainOptions, or std::bad_cast is thrown.
  FContain = &dynamic_cast<TSchemaContainOptions&>(
      *static_cast<TNItemDestSetOptions&>(*model).ContainOptions);
}

void TNItemDestSetController::CreateView() {
  TDataConvertController::CreateView();
  TSchemaContainUIPackage& ui = UI();
  View->RegisterEvent(ui.Schema, "OnChange");
  QObject::connect(ui.Schema, &QComboBox::currentIndexChanged, ui.Page, [this] {
    {
      TEventsOff off(View.get());
      FContain->SetDestSchema(UI().Schema->currentText().toStdString());
      // A wait cursor shows while the tables of the new schema are read.
      QApplication::setOverrideCursor(Qt::WaitCursor);
      FContain->RefreshTables();
      FillTables();
      QApplication::restoreOverrideCursor();
    }
    View->Changed();
  });
  for (QRadioButton* radio : ui.ConvertType->findChildren<QRadioButton*>()) {
    View->RegisterEvent(radio, "OnClick");
    QObject::connect(radio, &QRadioButton::toggled, ui.Page, [this](bool on) {
      // Each radio switch emits toggled twice; only the radio turned on reports, so one click
      // gives one change.
      if (on) View->Changed();
    });
  }
  if (ui.TableStyle != nullptr) {
    View->RegisterEvent(ui.TableStyle, "OnChange");
    QObject::connect(ui.TableStyle, &QComboBox::currentIndexChanged, ui.Page, [this] {
      if (View->EventsDisabled()) return;
      FContain->SetTableStyle(UI().TableStyle->currentText().toStdString());
      View->Changed();
    });
  }
}

void TNItemDestSetController::FillTables() {
  QTableWidget* grid = UI().Tables;
  if (grid == nullptr) return;
  // Column 0 of one row per table holds the table names.
  grid->setRowCount(static_cast<int>(FContain->Tables.size()));
  for (int row = 0; row < grid->rowCount(); ++row)
    SetTextCell(*grid, row, 0, FContain->Tables[row]);
}

void TNItemDestSetController::ShowModel() {
  FillDestSchemas(UI(), FContain->GetDestSchema());
  FContain->SetDestSchema(UI().Schema->currentText().toStdString());
  FContain->RefreshTables();
  FillTables();
  for (QRadioButton* radio : UI().ConvertType->findChildren<QRadioButton*>())
    radio->setChecked(radio->text().toStdString() == FContain->GetLoadType());
  if (UI().TableStyle != nullptr) {
    // Only PostgreSQL has the native style; a session that names none starts with config.ini's.
    TDBObjectFactory* target = TargetDBFactory();
    // Only PostgreSQL shows the style list and its label.
    bool postgres = target != nullptr && DBTypeSelector(target->GetDBType()) == "postgres";
    UI().TableStyle->setVisible(postgres);
    if (UI().TableStyleLabel != nullptr) UI().TableStyleLabel->setVisible(postgres);
    // A style that is empty or cannot be parsed gives nullopt, and the configured default is
    // shown.
    std::optional<TTableStyle> style = ParseTableStyle(FContain->GetTableStyle());
    TEventsOff off(View.get());
    UI().TableStyle->setCurrentText(
        QString::fromStdString(TableStyleName(style.value_or(TTableStyleSetting::Default()))));
  }
}

void TNItemDestSetController::StoreModel() {
  FContain->SetDestSchema(UI().Schema->currentText().toStdString());
  for (QRadioButton* radio : UI().ConvertType->findChildren<QRadioButton*>())
    if (radio->isChecked()) FContain->SetLoadType(radio->text().toStdString());
  // The style is stored only while the list shows, which means for a PostgreSQL target.
  if (UI().TableStyle != nullptr && UI().TableStyle->isVisibleTo(UI().Page))
    FContain->SetTableStyle(UI().TableStyle->currentText().toStdString());
  // The table list is refreshed from the schema that was just stored.
  FContain->RefreshTables();
}
