// A fault that ends an item's writing at once: the connection to the destination was lost, or the
// destination can no longer tell what it kept (a savepoint or the commit refused). Unlike a refused
// row it is never counted and retried: the item fails and its transaction is rolled back.
#pragma once

#include <string>

#include "platform/UPlatformError.h"

class EWriteFault : public EQuillmoorError {
 public:
  explicit EWriteFault(const std::string& message) : EQuillmoorError(message) {}
};
