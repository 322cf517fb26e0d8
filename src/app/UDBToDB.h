// The database-to-database program: its session kinds and its main window. The windows live in
// the user-interface library, which installs the function that runs them.
#pragma once

#include <functional>

#include "app/UDBConvertApp.h"

class TDBToDB : public TDBConvertApp {
 public:
  using TWindowedRunner = std::function<int()>;

  // The factory of the four database-to-database session kinds.
  void CreateSessionObjectFactory() override;
  int RunWindowed() override;
  bool UseStandardDateTimeText() const override { return true; }

  // Installed by the program entry when it links the windows.
  static void SetWindowedRunner(TWindowedRunner runner);
};
