// The stop flag and the SIGINT/SIGTERM handlers that set it.
#include "platform/UStopRequest.h"

#include <atomic>
#include <csignal>
#include <cstring>

namespace {

// Read from any thread and written from a signal handler: it must not take a lock.
std::atomic<int> RequestedSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the stop flag must be lock-free");

extern "C" void OnStopSignal(int signal) {
  int none = 0;
  if (RequestedSignal.compare_exchange_strong(none, signal)) return;
  // A second signal: the user wants it over now. Only async-signal-safe calls here.
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  raise(signal);
}

}  // namespace

void TStopRequest::InstallSignalHandlers() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls restart: the stop is noticed by polling, not by failed reads.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool TStopRequest::Requested() noexcept { return RequestedSignal.load() != 0; }

int TStopRequest::Signal() noexcept { return RequestedSignal.load(); }

std::string TStopRequest::SignalName() {
  int signal = Signal();
  if (signal == SIGINT) return "SIGINT";
  if (signal == SIGTERM) return "SIGTERM";
  return "signal " + std::to_string(signal);
}

int TStopRequest::ExitCode() noexcept { return 128 + Signal(); }

void TStopRequest::Request(int signal) noexcept {
  int none = 0;
  RequestedSignal.compare_exchange_strong(none, signal);
}

void TStopRequest::Reset() noexcept { RequestedSignal.store(0); }
