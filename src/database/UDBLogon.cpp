// Logging on to one database, directly or through the SSH tunnel.
#include "database/UDBLogon.h"

#include <mutex>

#include "dac/UUniConnection.h"
#include "dac/UUniProvider.h"
#include "dac/UUniQuery.h"
#include "database/UDBHelper.h"
#include "database/UDBLogonOption.h"
#include "database/UDBObjectFactory.h"
#include "database/USSHConnection.h"
#include "logging/ULogger.h"
#include "platform/UPlatformError.h"

namespace {

std::mutex& MessageBoxLock() {
  // Function-local statics are built on first use, thread-safely since C++11, so the lock and hook
  // exist whenever they are first called.
  static std::mutex lock;
  return lock;
}

TDBLogon::TMessageBox& MessageBoxHook() {
  static TDBLogon::TMessageBox hook;
  return hook;
}

void ShowMessageBox(const std::string& text) {
  TDBLogon::TMessageBox show;
  {
    std::lock_guard<std::mutex> guard(MessageBoxLock());
    // The hook is copied under the lock and called outside it, so a message box that waits for the
    // user does not block SetMessageBox.
    show = MessageBoxHook();
  }
  if (show) show(text);
}

}  // namespace

void TDBLogon::SetMessageBox(TMessageBox show) {
  std::lock_guard<std::mutex> guard(MessageBoxLock());
  MessageBoxHook() = std::move(show);
}

TDBLogon::TDBLogon(const std::string& kind) : FDBType(kind) {
  FProvider = TDBObjectFactory::NewProvider(kind);
  FConnection = TDBObjectFactory::NewConnection(kind);
  FTunnel = std::make_unique<TSSHConnection>();
  // The logon dialog (windowed run) is made by the user interface and shares the tunnel and the
  // logon options through GetTunnel and GetLogonOption.
  FLogonOption = TDBObjectFactory::NewDBLogonOption(kind);
  // The options prepare the connection before any logon writes settings to it.
  FLogonOption->PrepareConnection(*FConnection);
}

TDBLogon::~TDBLogon() {
  // The database session ends before the tunnel that carries it.
  FConnection->Close();
  FTunnel->Disconnect();
}

void TDBLogon::ConnectTunnel() {
  // This must run after WriteTo: the connection's port, still the database's, becomes the tunnel's
  // destination before it is replaced by the tunnel's local port.
  FTunnel->DestPort = FConnection->GetPort();
  FTunnel->Connect();
  FConnection->SetServer("127.0.0.1");
  FConnection->SetPort(FTunnel->LocalPort);
}

bool TDBLogon::OpenConnection(const std::string& failurePrefix) {
  try {
    FConnection->Open();
  } catch (const std::exception& e) {
    // The tunnel is torn down so a failed logon leaves nothing open.
    FTunnel->Disconnect();
    throw EQuillmoorError(failurePrefix + e.what());
  }
  bool connected = FConnection->Connected();
  // The after-connect step runs even when Connected reports false.
  FLogonOption->AfterConnect(*FConnection);
  return connected;
}

bool TDBLogon::LogonFromIni(const std::string& fileName, const std::string& section) {
  // A logon replaces any earlier one of this object.
  Disconnect();
  FLogonOption->LoadFromIni(fileName, section);
  FLogonOption->WriteTo(*FConnection, *FTunnel);
  std::string prefix = "Can not via ini login database " + FConnection->GetDatabase() + ". ";
  if (FLogonOption->UseSSH) {
    try {
      ConnectTunnel();
    } catch (const std::exception& e) {
      // The tunnel is disconnected in case Connect left it half open.
      FTunnel->Disconnect();
      throw EQuillmoorError(prefix + "At SSH connect: " + e.what());
    }
  }
  return OpenConnection(prefix);
}

bool TDBLogon::LogonFromCommandLine(const TNameValueList& params) {
  Disconnect();
  FLogonOption->LoadFromCommandLine(params);
  FLogonOption->WriteTo(*FConnection, *FTunnel);
  return OpenConnection("Can not via cmd login database " + FConnection->GetDatabase() + ". ");
}

bool TDBLogon::LogonLike(TDBLogon& other) {
  Disconnect();
  // The settings carry the other's server and port, so when the other logon uses a tunnel this
  // connection goes to the same local end while this object's own tunnel stays closed.
  FConnection->SetSettings(other.GetConnection().Settings());
  FLogonOption->UseUnicode = other.GetLogonOption().UseUnicode;
  return OpenConnection("Can not login database " + FConnection->GetDatabase() + " again. ");
}

bool TDBLogon::CheckConnection() {
  bool alive = false;
  try {
    std::string probe =
        TDBObjectFactory::NewDBHelper(FConnection->GetProviderName())->GetCurrentTimeQuery();
    if (!probe.empty()) {
      TUniQuery query(FConnection.get());
      query.SetParamCheck(false);
      query.SetSQL(probe);
      query.Open();
      query.Close();
      alive = true;
    } else {
      alive = FConnection->Connected();
    }
  } catch (const std::exception&) {
    // Any failure of the probe counts as a dead connection and leads to a reopen.
    alive = false;
  }
  if (alive) return true;
  try {
    // A session that failed may still look open; start a fresh one.
    FConnection->Close();
    FConnection->Open();
  } catch (const std::exception& e) {
    TLog::Global().Error(e.what());
    ShowMessageBox(e.what());
  }
  // This reports the state after the reopen attempt, so it is false when reopening failed.
  return FConnection->Connected();
}

std::string TDBLogon::GetConnectionName() const {
  return FLogonOption->GetConnectionName(*FConnection);
}

void TDBLogon::Disconnect() {
  FConnection->Close();
  FTunnel->Disconnect();
}

bool TDBLogon::IsConnected() const { return FConnection->Connected(); }

void TDBLogon::ChangeDatabase(const std::string& name) {
  // The provider name must match "MySQL" exactly.
  if (FConnection->GetProviderName() == "MySQL") FConnection->SetDatabase(name);
}
