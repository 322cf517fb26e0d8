// Building and wiring the controllers of a wizard.
#include "ui/UConvertSessionViewConfiguration.h"

#include <QApplication>

#include "database/UDBDictionary.h"
#include "database/UDBFactoryStore.h"
#include "database/UDBObjectFactory.h"
#include "engine/UConvertSession.h"
#include "logging/ULogger.h"
#include "sessions/UConvertMiscOptions.h"
#include "sessions/UConvertRowsSelectOptions.h"
#include "sessions/UConvertTypeOptions.h"
#include "sessions/UDestSetOptions.h"
#include "sessions/UItemMapOptions.h"
#include "sessions/USourceSetOptions.h"
#include "sessions/UTableDestOptions.h"
#include "ui/UConvertSessionSaveLoadAgent.h"
#include "ui/UDestControllers.h"
#include "ui/UExecuteControllers.h"
#include "ui/UFieldMapController.h"
#include "ui/UItemMapControllers.h"
#include "ui/USourceControllers.h"
#include "ui/USqlForm.h"
#include "ui/USummaryControllers.h"
#include "ui/UUIPackage.h"

// Defined here, where TUIPackage is complete, so the unique_ptr members can be destroyed.
TConvertUIPackage::TConvertUIPackage() = default;
TConvertUIPackage::~TConvertUIPackage() = default;

TConvertSessionViewConfiguration::TConvertSessionViewConfiguration(TConvertSession& session,
                                                                   TConvertUIPackage& packages)
    : FSession(session) {
  const TConvertTypeOptions& types = session.ConvertTypeOptions();
  TSourceOptions& source = session.SourceSetOptions()->Source();
  // Null when the destination is not a table destination; the field map controller then receives a
  // null table destination.
  auto* tableDest = dynamic_cast<TTableDestOptions*>(&session.DestSetOptions()->Dest());

  // Controllers by shape.
  if (types.Is1To1())
    FSourceSet = std::make_unique<T1ItemSourceSetController>(types.SourceType);
  else
    FSourceSet = std::make_unique<TNItemSourceSetController>();
  // N-to-N gets set controllers, an item map and null field map and preview controllers. Every
  // other shape gets a single destination with a field map and grid preview, and the execute
  // controller depends on whether the shape is 1-to-1.
  if (types.IsNToN()) {
    FDestSet = std::make_unique<TNItemDestSetController>();
    FItemMap = std::make_unique<TNToNItemMapController>();
    FFieldMap = std::make_unique<TNullFieldMapController>();
    FPreview = std::make_unique<TNullPreviewController>();
    FExecute = std::make_unique<TNItemConvertSessionExecuteController>();
  } else {
    FDestSet = std::make_unique<T1ItemDestSetController>();
    FItemMap = std::make_unique<TNullItemMapController>();
    FFieldMap = std::make_unique<TTableFieldMapController>();
    FPreview = std::make_unique<TGridPreviewController>();
    if (types.Is1To1())
      FExecute = std::make_unique<TConvertSessionExecuteController>();
    else
      FExecute = std::make_unique<TNItemConvertSessionExecuteController>();
  }
  FRowsSelect = std::make_unique<TConvertRowsSelectController>();
  FMisc = std::make_unique<TConvertMiscController>();
  // This order is the order that ShowOptions, CollectOptions and ValidateAll use: source first,
  // misc last, so a source problem is reported before any destination problem.
  for (auto* controller : {FSourceSet.get(), FDestSet.get(), FItemMap.get(), FFieldMap.get(),
                           FPreview.get(), FRowsSelect.get(), FExecute.get(), FMisc.get()})
    FMapper.Add(controller);
  // FMapper is declared before FAgent, so the agent is destroyed before the mapper it refers to.
  FAgent = std::make_unique<TConvertSessionSaveLoadAgent>(session, FMapper);

  // Models.
  FSourceSet->SetModel(session.SourceSetOptions());
  FDestSet->SetModel(session.DestSetOptions());
  // Each dynamic_cast applies a step only to the controller kind that needs it; other kinds skip
  // it.
  if (auto* dest = dynamic_cast<T1ItemDestSetController*>(FDestSet.get()))
    dest->SetSourceSet(session.SourceSetOptions());
  if (auto* map = dynamic_cast<TNToNItemMapController*>(FItemMap.get()))
    map->SetOptions(static_cast<TNToNItemMapOptions*>(session.ItemMapOptions()));
  if (auto* fields = dynamic_cast<TTableFieldMapController*>(FFieldMap.get()))
    fields->SetOptions(&source, tableDest);
  if (auto* preview = dynamic_cast<TGridPreviewController*>(FPreview.get()))
    preview->SetOptions(&source, &session.DestSetOptions()->Dest());
  FRowsSelect->SetModel(session.RowsSelectOptions());
  // ExecuteController casts FExecute to TConvertSessionExecuteController, so both execute kinds
  // chosen above must be of that type.
  ExecuteController().SetSession(&session);
  FMisc->SetModel(session.MiscOptions());

  // Page parts.
  FSourceSet->BindUI(packages.SourceArea.get());
  FDestSet->BindUI(packages.DestArea.get());
  FItemMap->BindUI(packages.ItemMap.get());
  FFieldMap->BindUI(packages.FieldMap.get());
  FPreview->BindUI(packages.Preview.get());
  FRowsSelect->BindUI(packages.RowsSelect.get());
  FExecute->BindUI(packages.Execute.get());
  FMisc->BindUI(packages.Misc.get());

  // Change wiring.
  FSourceSet->OnChange = [this] {
    FDestSet->SourceChanged();
    FItemMap->SourceChanged();
    FFieldMap->SourceChanged();
    FPreview->SourceChanged();
  };
  // A destination change updates only the item map and the field map.
  FDestSet->OnChange = [this] {
    FItemMap->DestChanged();
    FFieldMap->DestChanged();
  };
  // Only a grid preview refreshes its headers; the null preview ignores field map changes.
  FFieldMap->OnChange = [this] {
    if (auto* preview = dynamic_cast<TGridPreviewController*>(FPreview.get()))
      preview->RefreshHeaders();
  };
}

TConvertSessionViewConfiguration::~TConvertSessionViewConfiguration() = default;

TConvertSessionExecuteController& TConvertSessionViewConfiguration::ExecuteController() const {
  // Valid only because FExecute always holds one of the two execute controller kinds made in the
  // constructor.
  return static_cast<TConvertSessionExecuteController&>(*FExecute);
}

void TConvertSessionViewConfiguration::SetDialogOwner(QWidget* owner) {
  FAgent->DialogOwner = owner;
}

void TConvertSessionViewConfiguration::LoadSession(const std::string& fileName) {
  FAgent->Load(fileName);
}

void TConvertSessionViewConfiguration::CollectOptions() { FMapper.CollectOptions(); }

bool TConvertSessionViewConfiguration::Execute() { return ExecuteController().Execute(); }

void TConvertSessionViewConfiguration::Stop() { ExecuteController().Stop(); }

bool TConvertSessionViewConfiguration::SaveOnClose() { return FAgent->SaveOnClose(); }

bool TConvertSessionViewConfiguration::Save() { return FAgent->Save(); }

void TConvertSessionViewConfiguration::AfterRun() { FItemMap->AfterRun(); }

// Returns without a word when there is no target factory, the destination is not a table, or no
// table name is set yet.
void TConvertSessionViewConfiguration::ViewTarget(QWidget* owner) {
  TDBObjectFactory* target = TargetDBFactory();
  auto* dest = dynamic_cast<TTableDestOptions*>(&FSession.DestSetOptions()->Dest());
  if (target == nullptr || dest == nullptr || dest->GetTable().empty()) return;
  // The statement comes from the target database's dictionary, and the window title shows the
  // database kind with that statement.
  std::string sql = target->GetDBDictionary().GetSelectAllSql(dest->GetSchema(), dest->GetTable());
  TSqlForm form;
  form.SetFactory(target);
  form.SetSqlText(sql);
  form.setWindowTitle(QString::fromStdString("Target " + target->GetDBType() + ": " + sql));
  form.ShowAsDialog(owner);
}
