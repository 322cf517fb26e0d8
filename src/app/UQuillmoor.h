// This program: SQL Server to PostgreSQL.
#pragma once

#include <memory>

#include "app/UDBToDB.h"

class TQuillmoor : public TDBToDB {
 public:
  std::string ConversionName() const override { return "SqlToPG"; }

  // Creates the single application object on first use (and runs its construction steps).
  static TQuillmoor& CreateInstance();
  // Destroys it; later calls of Instance raise "TApp not create.".
  static void DestroyInstance();

 private:
  static std::unique_ptr<TQuillmoor> FOwned;
};
