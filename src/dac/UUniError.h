// The failure every data-access operation raises: the server's own message text, SQL Server's error
// number, PostgreSQL's SQLSTATE, and whether the connection to the server was lost.
#pragma once

#include <string>

#include "platform/UPlatformError.h"

class EUniError : public EQuillmoorError {
 public:
  explicit EUniError(const std::string& message, int errorCode = 0, std::string sqlState = {},
                     bool connectionLost = false)
      : EQuillmoorError(message),
        ErrorCode(errorCode),
        SqlState(std::move(sqlState)),
        ConnectionLost(connectionLost) {}

  int ErrorCode;          // SQL Server's message number (0 when the server gave none)
  std::string SqlState;   // PostgreSQL's five-character SQLSTATE (empty when none)
  bool ConnectionLost;    // the connection is gone; it must be reopened before further use
  std::string Statement;  // the statement that failed, when the failure came from running one
};

// A value a loader cannot send in the format of its load (binary), though the server might take
// it in text: the load fails on the client, before the server saw the value.
class ELoaderFormatError : public EUniError {
 public:
  using EUniError::EUniError;
};
