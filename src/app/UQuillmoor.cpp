// Creation and destruction of the single application object.
#include "app/UQuillmoor.h"

std::unique_ptr<TQuillmoor> TQuillmoor::FOwned;

TQuillmoor& TQuillmoor::CreateInstance() {
  if (FOwned) return *FOwned;
  auto app = std::unique_ptr<TQuillmoor>(new TQuillmoor());
  app->Initialize();
  FOwned = std::move(app);
  return *FOwned;
}

void TQuillmoor::DestroyInstance() { FOwned.reset(); }
