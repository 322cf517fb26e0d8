// Builds the tokens of a server response: LOGINACK, ENVCHANGE, INFO/ERROR, COLMETADATA, ROW,
// DONE/DONEPROC/DONEINPROC, RETURNSTATUS and RETURNVALUE, as the negotiated level wants them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ResultSink.h"
#include "TdsBytes.h"
#include "TdsTypeCodec.h"

namespace tds {

// One-byte codes that open each response token. TokenWriter::Done takes its token as a plain byte,
// so kTokenDone, kTokenDoneProc and kTokenDoneInProc all pass through that one method.
enum TokenType : uint8_t {
  kTokenColMetadata = 0x81,
  kTokenError = 0xAA,
  kTokenInfo = 0xAB,
  kTokenLoginAck = 0xAD,
  kTokenRow = 0xD1,
  kTokenNbcRow = 0xD2,
  kTokenEnvChange = 0xE3,
  kTokenDone = 0xFD,
  kTokenDoneProc = 0xFE,
  kTokenDoneInProc = 0xFF,
  kTokenReturnStatus = 0x79,
  kTokenReturnValue = 0xAC,
};

// Appends tokens to a string owned by the caller. The level given at construction decides the
// width of several fields, such as row counts, line numbers and user types.
class TokenWriter {
 public:
  // out must outlive the writer because every write lands in it through w_. The level is copied
  // and stays fixed for the writer's life.
  TokenWriter(std::string& out, TdsLevel level) : w_(out), level_(level) {}

  void LoginAck(const std::string& programName);
  void EnvChange(EnvChange kind, const std::string& newValue, const std::string& oldValue);
  void CollationChange();
  void TransactionChange(::tds::EnvChange kind, uint64_t descriptor);
  void Message(bool error, int number, int state, int severity, const std::string& text, int line);
  void Done(uint8_t token, uint16_t status, uint16_t command, int64_t count);
  void ColMetadata(const std::vector<ResultColumn>& columns, const std::vector<SqlType>& wireTypes);
  void ReturnStatus(int32_t status);
  void ReturnValue(uint16_t ordinal, const std::string& name, const SqlType& type, const Value& value);

 private:
  ByteWriter w_;
  TdsLevel level_;
};

}  // namespace tds
