// The controllers of one wizard's session, made for the session's shape, bound to their option
// objects and page parts, and wired so that a change of the source reaches the destination, the
// maps and the preview. It also runs, stops, saves and shows the result of the session.
#pragma once

#include <memory>
#include <string>

#include "ui/UConvertSessionFormMapper.h"

class QWidget;
class TConvertSession;
class TConvertSessionExecuteController;
class TConvertSessionSaveLoadAgent;
class TDataConvertController;
class TUIPackage;

// The page-part packages of a wizard, in the order the controllers bind to them.
struct TConvertUIPackage {
  TConvertUIPackage();
  ~TConvertUIPackage();
  std::unique_ptr<TUIPackage> SourceArea;
  std::unique_ptr<TUIPackage> DestArea;
  std::unique_ptr<TUIPackage> ItemMap;
  std::unique_ptr<TUIPackage> FieldMap;
  std::unique_ptr<TUIPackage> Preview;
  std::unique_ptr<TUIPackage> RowsSelect;
  std::unique_ptr<TUIPackage> Execute;
  std::unique_ptr<TUIPackage> Misc;
};

class TConvertSessionViewConfiguration {
 public:
  TConvertSessionViewConfiguration(TConvertSession& session, TConvertUIPackage& packages);
  ~TConvertSessionViewConfiguration();

  // The window the save dialog and its questions are shown over.
  void SetDialogOwner(QWidget* owner);
  void LoadSession(const std::string& fileName);
  void CollectOptions();
  bool Execute();
  void Stop();
  bool SaveOnClose();
  bool Save();
  // The current destination table's rows in a query window on the target database.
  void ViewTarget(QWidget* owner);
  // After every run: the table map shows the tables the run created.
  void AfterRun();

  TDataConvertController& SourceSet() const { return *FSourceSet; }
  TDataConvertController& DestSet() const { return *FDestSet; }
  TDataConvertController& ItemMap() const { return *FItemMap; }
  TDataConvertController& FieldMap() const { return *FFieldMap; }
  TDataConvertController& Preview() const { return *FPreview; }
  TConvertSessionExecuteController& ExecuteController() const;
  TConvertSessionFormMapper& Mapper() { return FMapper; }

 private:
  TConvertSession& FSession;
  std::unique_ptr<TDataConvertController> FSourceSet;
  std::unique_ptr<TDataConvertController> FDestSet;
  std::unique_ptr<TDataConvertController> FItemMap;
  std::unique_ptr<TDataConvertController> FFieldMap;
  std::unique_ptr<TDataConvertController> FPreview;
  std::unique_ptr<TDataConvertController> FRowsSelect;
  std::unique_ptr<TDataConvertController> FExecute;
  std::unique_ptr<TDataConvertController> FMisc;
  TConvertSessionFormMapper FMapper;
  std::unique_ptr<TConvertSessionSaveLoadAgent> FAgent;
};
