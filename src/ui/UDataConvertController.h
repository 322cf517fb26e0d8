// The base of the wizard controllers: one controller connects one view (over a UI package) with
// one option object, copies values both ways, validates, and tells its owner about user changes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/UDataConvertView.h"

class TDataConvertModel;
class TUIPackage;
class QWidget;

class TDataConvertController {
 public:
  virtual ~TDataConvertController();

  // Copies view values into the model.
  virtual void StoreModel() {}
  // Copies model values into the view (called with the view's events switched off).
  virtual void ShowModel() {}
  // Makes the view from the UI package.
  virtual void CreateView();
  // Gives sub-controllers their parts of the UI; a controller with sub-controllers overrides it.
  virtual void InitUIForSubControllers();
  virtual bool ValidateOwn() { return true; }
  virtual void SetModel(TDataConvertModel* model) { Model = model; }
  virtual std::string ClassName() const = 0;

  // Change notifications routed by the view configuration.
  virtual void SourceChanged() {}
  virtual void DestChanged() {}
  // After every run of the session (also a failed one).
  virtual void AfterRun() {}

  void BindUI(TUIPackage* package);
  void OnViewChanged();
  void NotifyChanged();
  // ShowModel, then every sub-controller; errors become "Can not load session".
  void LoadSessionOptions();
  // Every sub-controller, then StoreModel; errors become "Can not save session".
  void SaveSessionOptions();
  bool Validate();
  void Commit();
  // ShowModel with the view's events switched off.
  void ShowOptions();

  TUIPackage* Package = nullptr;       // not owned
  TDataConvertModel* Model = nullptr;  // not owned
  std::unique_ptr<TDataConvertView> View;
  std::vector<TDataConvertController*> SubControllers;  // not owned
  std::function<void()> OnChange;

 protected:
  // The page the controller's controls live on, for messages.
  QWidget* PageWidget() const;
  // Shows a check's message and answers false.
  bool Fail(const std::string& message) const;
};
