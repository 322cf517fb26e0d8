// The form mapper of the wizards.
#include "ui/UConvertSessionFormMapper.h"

#include "ui/UDataConvertController.h"

void TConvertSessionFormMapper::ShowOptions() {
  // Controllers are visited in the order they were added, and every one is visited.
  for (TDataConvertController* controller : FControllers) controller->LoadSessionOptions();
}

void TConvertSessionFormMapper::CollectOptions() {
  for (TDataConvertController* controller : FControllers) controller->SaveSessionOptions();
}

// Controllers after the first failing one are not validated.
bool TConvertSessionFormMapper::ValidateAll() {
  for (TDataConvertController* controller : FControllers)
    if (!controller->Validate()) return false;
  return true;
}
