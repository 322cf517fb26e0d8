// Copying a connection's logon parameters.
#include "ui/UQueryConnection.h"

#include "dac/UUniConnection.h"

std::unique_ptr<TUniConnection> NewConnectionLike(const TUniConnection& connection) {
  auto copy = std::make_unique<TUniConnection>(connection.GetProviderName());
  copy->SetServer(connection.GetServer());
  copy->SetPort(connection.GetPort());
  copy->SetDatabase(connection.GetDatabase());
  copy->SetUsername(connection.GetUsername());
  copy->SetPassword(connection.GetPassword());
  // The provider-specific options are copied as a whole.
  copy->SpecificOptions() = connection.SpecificOptions();
  // Login prompting is switched off, so opening the copy uses the copied credentials without
  // asking.
  copy->SetLoginPrompt(false);
  return copy;
}
