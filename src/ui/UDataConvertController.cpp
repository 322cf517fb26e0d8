// Copying, validating and change notification of the wizard controllers.
#include "ui/UDataConvertController.h"

#include <stdexcept>

#include "logging/ULogger.h"
#include "platform/UPlatformError.h"
#include "sessions/UDataConvertModel.h"
#include "ui/UUIPackage.h"
#include "ui/UUserInteraction.h"

TDataConvertController::~TDataConvertController() = default;

// The base view registers no controls; controllers with controls override this and register them
// after calling it.
void TDataConvertController::CreateView() { View = std::make_unique<TDataConvertView>(); }

void TDataConvertController::InitUIForSubControllers() {
  // A controller that has sub-controllers must override this to hand them their UI; the base
  // throws rather than leave them unbound.
  if (!SubControllers.empty())
    throw std::logic_error("Should inherited InitUIForSubControllers for " + ClassName());
}

void TDataConvertController::BindUI(TUIPackage* package) {
  Package = package;
  CreateView();
  // This guards against an override of CreateView that makes no view, so the code that uses View
  // afterwards always finds one.
  if (!View) View = std::make_unique<TDataConvertView>();
  // User edits flow view → Changed → OnViewChanged, which stores the view into the model and then
  // notifies the owner.
  View->OnChanged = [this] { OnViewChanged(); };
  InitUIForSubControllers();
}

void TDataConvertController::OnViewChanged() {
  StoreModel();
  NotifyChanged();
}

void TDataConvertController::NotifyChanged() {
  // Without a listener nothing happens, not even the model's AfterLoad; with one, AfterLoad runs
  // before the listener is called.
  if (!OnChange) return;
  if (Model != nullptr) Model->AfterLoad();
  OnChange();
}

void TDataConvertController::ShowOptions() {
  // The events are switched off while ShowModel fills the controls, so the program's own filling
  // does not come back through Changed as a user edit.
  TEventsOff off(View.get());
  ShowModel();
}

void TDataConvertController::LoadSessionOptions() {
  try {
    ShowOptions();
    // Loading goes from parent to sub-controllers; saving goes the other way: sub-controllers
    // first, then this controller's StoreModel.
    for (TDataConvertController* sub : SubControllers) sub->LoadSessionOptions();
  } catch (const std::exception& e) {
    TLog::Global().Error("Class: " + ClassName() + ".LoadSessionOptions, " + e.what());
    // The original message goes only to the log; the caller gets a generic EQuillmoorError. Only
    // std::exception is caught here.
    throw EQuillmoorError("Can not load session");
  }
}

void TDataConvertController::SaveSessionOptions() {
  try {
    for (TDataConvertController* sub : SubControllers) sub->SaveSessionOptions();
    StoreModel();
  } catch (const std::exception& e) {
    TLog::Global().Error("Class: " + ClassName() + ".SaveSessionOptions, " + e.what());
    throw EQuillmoorError("Can not save session");
  }
}

bool TDataConvertController::Validate() {
  // The checks run in order: the view, then this controller, then each sub-controller. The first
  // failure stops the rest.
  if (View && !View->ValidateView()) return false;
  if (!ValidateOwn()) return false;
  for (TDataConvertController* sub : SubControllers)
    if (!sub->Validate()) return false;
  return true;
}

void TDataConvertController::Commit() {
  SaveSessionOptions();
  NotifyChanged();
}

QWidget* TDataConvertController::PageWidget() const {
  // The result is null until BindUI has been given a package, so Fail then shows its message
  // without a parent.
  return Package != nullptr ? Package->Page : nullptr;
}

bool TDataConvertController::Fail(const std::string& message) const {
  ShowMessage(PageWidget(), message);
  return false;
}
