// Proposing and creating a conversion's destination table.
#include "ui/UDestTableCreator.h"

#include <stdexcept>

#include "database/UDBDictionary.h"
#include "database/UDBObjectFactory.h"
#include "platform/UPlatformError.h"
#include "schema/UDBFieldTypeMap.h"
#include "schema/UNativeNames.h"
#include "schema/UNativeTableMapper.h"
#include "schema/UTableCreateHelper.h"
#include "schema/UTableCreator.h"
#include "schema/UTableCreatorClasses.h"
#include "schema/UTableInfoMapper.h"
#include "ui/UCreateTableCommand.h"
#include "ui/UCreateTableDlg.h"
#include "ui/UUserInteraction.h"

// The command gets the destination's dictionary and the shared helper once. UseStyle then builds
// the first creator in the classic style, so FCreator and the command's table creator are set
// before Execute runs.
TDestTableCreator::TDestTableCreator(TDBObjectFactory& sourceFactory, TDBObjectFactory& destFactory,
                                     QWidget* owner)
    : FSourceFactory(sourceFactory),
      FDestFactory(destFactory),
      FCommand(std::make_unique<TCreateTableCommand>(owner)),
      FHelper(std::make_unique<TTableCreateHelper>()) {
  FCommand->SetDictionary(&FDestFactory.GetDBDictionary());
  FCommand->SetCreateHelper(FHelper.get());
  // The destination kind is read once; every later style switch builds its creator for this kind.
  FDBType = FDestFactory.GetDBType();
  UseStyle(TTableStyle::Classic);
}

TDestTableCreator::~TDestTableCreator() = default;

// Assigning FCreator destroys the previous creator, so the command is pointed at the new one in
// the same call. Calling this with the current style still builds a fresh creator.
void TDestTableCreator::UseStyle(TTableStyle style) {
  FStyle = style;
  FCreator = NewStyledTableCreator(FDBType, style);
  FCreator->SetSqlExecutor(&FDestFactory.GetSqlExecutor());
  FCommand->SetTableCreator(FCreator.get());
}

// The native path puts the schema's existing relation names and the new table's native name into
// one name set, and the mapper's warnings become the notes. The classic path maps a copy of
// FSourceInfo, so the source description stays intact for a later proposal in the other style.
std::unique_ptr<TTableInfo> TDestTableCreator::Proposal(std::vector<std::string>& notes) const {
  notes.clear();
  if (FStyle == TTableStyle::Native) {
    TNativeNameSet names;
    for (const std::string& name : FDestFactory.GetDBDictionary().GetRelationNames(DestSchema))
      names.Add(name);
    std::string table = NativeName(FSource->ItemName());
    names.Add(table);
    TNativeTable mapped = TNativeTableMapper::Map(*FSourceInfo, DestSchema, table, names);
    notes = mapped.Warnings;
    return std::move(mapped.Info);
  }
  TTableInfoMapper mapper(&FSourceFactory, &FDestFactory);
  return mapper.MapTableInfo(std::make_unique<TTableInfo>(*FSourceInfo), FSourceFactory.GetDBType(),
                             FDBType, DestSchema, FSource->ItemName());
}

// When the proposal fails in the chosen style, the previous style is restored both in the creator
// and in the dialog's choice. Without a source description (a query source), the dialog is
// refilled from the helper's columns, typed with the new creator's default field type.
void TDestTableCreator::StyleChosen(TTableStyle style) {
  TTableStyle previous = FStyle;
  TCreateTableDlg& dialog = FCommand->Dialog();
  try {
    UseStyle(style);
    if (FSourceInfo) {
      std::vector<std::string> notes;
      std::unique_ptr<TTableInfo> info = Proposal(notes);
      dialog.SetProposalNotes(notes);
      dialog.ShowTableInfo(*info);
    } else {
      dialog.SetColumns(FHelper->ProposedColumns(FCreator->GetDefaultFieldType()));
      dialog.SetTableName(FHelper->TableName);
      dialog.FillFromColumns();
    }
  } catch (const std::exception& e) {
    // The proposal cannot be made in that style (a column type without a faithful form).
    UseStyle(previous);
    dialog.SelectTableStyle(previous);
    ShowError(&dialog, e.what());
  }
}

// FSourceInfo is reset and reloaded before UseStyle, so every proposal uses this run's source. If
// the wanted style (the configured default on PostgreSQL, classic otherwise) fails, the error is
// shown and the classic proposal is used. A classic failure is not caught here and leaves Execute.
bool TDestTableCreator::Execute() {
  if (FSource == nullptr) throw std::logic_error("TDestTableCreator: no source options");
  bool postgres = DBTypeSelector(FDBType) == "postgres";
  TTableStyle wanted = postgres ? TTableStyleSetting::Default() : TTableStyle::Classic;
  FSourceInfo.reset();
  if (FSource->IsDBTable())
    FSourceInfo = FSourceFactory.GetDBDictionary().GetTableInfo(FSource->SourceSchema(),
                                                                FSource->SourceTable());
  UseStyle(wanted);
  std::vector<std::string> notes;
  std::unique_ptr<TTableInfo> info;
  if (FSourceInfo) {
    try {
      info = Proposal(notes);
    } catch (const std::exception& e) {
      ShowError(&FCommand->Dialog(), e.what());
      UseStyle(TTableStyle::Classic);
      info = Proposal(notes);
    }
  }
  // Only PostgreSQL destinations get the style choice, with StyleChosen as the callback that
  // refills the dialog.
  if (postgres)
    FCommand->Dialog().SetTableStyleChoice(FStyle,
                                           [this](TTableStyle style) { StyleChosen(style); });
  FCommand->Dialog().SetProposalNotes(notes);
  // A table source shows its mapped description. A query source has no FSourceInfo, so its columns
  // are read and mapped through the helper, named after ItemName in DestSchema.
  if (info) return FCommand->ShowForTableInfo(*info);
  FHelper->Schema = DestSchema;
  FHelper->TableName = FSource->ItemName();
  FHelper->MapFieldTypes(FSource->ReadColumns(), FDBType);
  return FCommand->ShowForColumns();
}

std::string TDestTableCreator::GetCreatedTableName() const {
  return FCommand->GetCreatedTableName();
}
