// Runs the copy and the checks over all controllers of a wizard, in their order.
#pragma once

#include <vector>

class TDataConvertController;

class TConvertSessionFormMapper {
 public:
  void Add(TDataConvertController* controller) { FControllers.push_back(controller); }
  // Every controller shows its options.
  void ShowOptions();
  // Every controller stores its view into its options.
  void CollectOptions();
  // Stops at the first failing controller (which has shown its message).
  bool ValidateAll();

 private:
  std::vector<TDataConvertController*> FControllers;  // not owned
};
