// TDS packet framing: reads whole client messages (packets up to the end-of-message flag) from a
// socket and writes server messages split into packets of the negotiated size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tds {

enum class PacketType : uint8_t {
  SqlBatch = 1,
  PreTds7Login = 2,
  Rpc = 3,
  TabularResult = 4,
  Attention = 6,
  BulkLoad = 7,
  TransactionManager = 14,
  Login7 = 16,
  Sspi = 17,
  PreLogin = 18,
};

constexpr size_t kPacketHeaderSize = 8;
constexpr uint8_t kStatusEndOfMessage = 0x01;
constexpr uint8_t kStatusResetConnection = 0x08;
constexpr uint8_t kStatusResetConnectionSkipTran = 0x10;

// The peer broke the framing rules or went away; the connection cannot go on.
class ProtocolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Message {
  PacketType Type = PacketType::SqlBatch;
  bool ResetConnection = false;
  std::string Payload;
};

class PacketChannel {
 public:
  explicit PacketChannel(int socketFd);

  // Reads one complete message. Returns false when the peer closed the connection cleanly
  // before a new message began; throws ProtocolError on malformed or truncated input.
  bool ReadMessage(Message& message);

  // True when the peer has sent an attention packet that is waiting to be read (it is read), or
  // has closed the connection. Other pending input is left alone.
  bool PollAttention();
  // The attention seen by PollAttention has been answered.
  void ClearAttention() { pendingAttention_ = false; }

  // Outgoing message: Begin, Append..., End. Full packets are sent as the buffer fills, so a
  // large result never sits whole in memory.
  void Begin(PacketType type);
  void Append(const void* data, size_t size);
  void Append(std::string_view bytes) { Append(bytes.data(), bytes.size()); }
  void End();
  // Abandons the message being written (used after attention): ends it as written so far.
  bool InMessage() const { return inMessage_; }

  void SetPacketSize(size_t size);
  size_t PacketSize() const { return packetSize_; }
  // Largest message the server accepts; anything longer is refused as absurd.
  static constexpr size_t kMaxMessageSize = 256u * 1024u * 1024u;

 private:
  void ReadExact(void* buffer, size_t size, bool allowCleanEof, bool& eof);
  void EmitPacket(bool last);
  void FlushOutput();

  int fd_;
  size_t packetSize_ = 4096;
  PacketType outType_ = PacketType::TabularResult;
  bool inMessage_ = false;
  uint8_t nextPacketId_ = 1;
  std::string packet_;  // payload of the packet being filled
  std::string output_;  // complete packets waiting to be written
  bool pendingAttention_ = false;
};

}  // namespace tds
