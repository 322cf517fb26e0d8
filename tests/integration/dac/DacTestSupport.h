// Helpers for the data-access integration tests: connections to the test services by provider
// name, the process's peak memory, and a TCP relay that can cut a connection mid-read.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "dac/UUniConnection.h"

// Opens a connection to the test service of the provider ("PostgreSQL" or "SQL Server"); on
// failure the calling test fails and nullptr is returned. A port other than 0 replaces the
// service's port (for the relay).
std::unique_ptr<TUniConnection> OpenTestConnection(const std::string& provider, int port = 0);
int TestServicePort(const std::string& provider);

// Runs the statements, failing the test with the server's message when one fails.
void RunSql(TUniConnection& connection, const std::string& sql);

// Peak resident memory of this process in KB since the last reset.
long PeakRssKb();
void ResetPeakRss();

// Accepts connections on 127.0.0.1 and relays them to the target port until Cut() closes every
// relayed socket at once, as a crashed server would.
class TTcpRelay {
 public:
  explicit TTcpRelay(int targetPort);
  ~TTcpRelay();
  int Port() const { return Port_; }
  void Cut();

 private:
  void Run();
  int TargetPort_;
  int Port_ = 0;
  int ListenFd_ = -1;
  int WakeFds_[2] = {-1, -1};
  std::atomic<bool> Stop_{false};
  std::thread Thread_;
};
