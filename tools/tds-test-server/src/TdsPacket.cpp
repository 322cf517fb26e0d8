// TDS packet framing over a blocking socket.
#include "TdsPacket.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace tds {

// Reserves one default-sized packet so that Append rarely reallocates.
PacketChannel::PacketChannel(int socketFd) : fd_(socketFd) { packet_.reserve(packetSize_); }

// Out-of-range sizes are pulled into range. For example, 65536 becomes 32767 and 0 becomes 512.
void PacketChannel::SetPacketSize(size_t size) { packetSize_ = std::clamp<size_t>(size, 512, 32767); }

// Loops over recv until exactly size bytes arrive and retries on EINTR. End of stream is reported
// through eof only when nothing was read yet and allowCleanEof is set. End of stream in any other
// case is a ProtocolError.
void PacketChannel::ReadExact(void* buffer, size_t size, bool allowCleanEof, bool& eof) {
  auto* out = static_cast<char*>(buffer);
  size_t done = 0;
  eof = false;
  while (done < size) {
    ssize_t n = ::recv(fd_, out + done, size - done, 0);
    if (n == 0) {
      if (done == 0 && allowCleanEof) {
        eof = true;
        return;
      }
      throw ProtocolError("connection closed in the middle of a packet");
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      throw ProtocolError(std::string("read failed: ") + std::strerror(errno));
    }
    done += static_cast<size_t>(n);
  }
}

// An attention already consumed by PollAttention is returned first, without touching the socket.
// Otherwise packet bodies are concatenated until one carries the end-of-message bit.
bool PacketChannel::ReadMessage(Message& message) {
  message.Payload.clear();
  message.ResetConnection = false;
  if (pendingAttention_) {
    pendingAttention_ = false;
    message.Type = PacketType::Attention;
    return true;
  }
  bool first = true;
  for (;;) {
    unsigned char header[kPacketHeaderSize];
    bool eof = false;
    // A clean close is accepted only before the first header of a message, never between its
    // packets.
    ReadExact(header, sizeof header, first, eof);
    if (eof) return false;
    auto type = static_cast<PacketType>(header[0]);
    uint8_t status = header[1];
    // The length is big-endian and includes the 8-byte header. Bytes 0x10 0x00 give 4096, leaving
    // a 4088-byte body.
    size_t length = (size_t(header[2]) << 8) | header[3];
    if (length < kPacketHeaderSize) throw ProtocolError("packet length below header size");
    if (first) {
      message.Type = type;
      message.ResetConnection = (status & (kStatusResetConnection | kStatusResetConnectionSkipTran)) != 0;
    } else if (type != message.Type) {
      // An attention may interrupt a message the client stopped sending.
      if (type == PacketType::Attention) {
        // The partial message is dropped, and the attention's own body is read so that the stream
        // stays aligned on packet boundaries.
        message.Type = PacketType::Attention;
        message.Payload.clear();
        size_t rest = length - kPacketHeaderSize;
        std::string skip(rest, '\0');
        if (rest) ReadExact(skip.data(), rest, false, eof);
        return true;
      }
      throw ProtocolError("packet type changed inside a message");
    }
    size_t body = length - kPacketHeaderSize;
    // The limit is checked before resize, so an oversized length never causes the allocation.
    if (message.Payload.size() + body > kMaxMessageSize) throw ProtocolError("message too large");
    size_t old = message.Payload.size();
    message.Payload.resize(old + body);
    if (body) ReadExact(message.Payload.data() + old, body, false, eof);
    first = false;
    if (status & kStatusEndOfMessage) return true;
  }
}

// Polls with a zero timeout, then peeks at the header without consuming it. A short peek or a
// packet of another type is left for ReadMessage. An attention packet is read whole, since its
// length counts the header. A closed or failing socket also counts as an attention.
bool PacketChannel::PollAttention() {
  if (pendingAttention_) return true;
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return false;
  unsigned char header[kPacketHeaderSize];
  ssize_t n = ::recv(fd_, header, sizeof header, MSG_PEEK | MSG_DONTWAIT);
  if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
    // The client is gone: whatever runs for it can stop.
    pendingAttention_ = true;
    return true;
  }
  if (n < static_cast<ssize_t>(kPacketHeaderSize)) return false;
  if (header[0] != static_cast<uint8_t>(PacketType::Attention)) return false;
  size_t length = (size_t(header[2]) << 8) | header[3];
  if (length < kPacketHeaderSize) throw ProtocolError("packet length below header size");
  std::string whole(length, '\0');
  bool eof = false;
  ReadExact(whole.data(), length, false, eof);
  pendingAttention_ = true;
  return true;
}

// Restarts packet numbering at 1 and drops any unsent partial payload.
void PacketChannel::Begin(PacketType type) {
  outType_ = type;
  inMessage_ = true;
  nextPacketId_ = 1;
  packet_.clear();
}

// A full packet is emitted only when more data arrives, so the final packet is still open for End
// to mark. With size 4096, appending 5000 bytes sends one 4088-byte packet and keeps 912 bytes.
void PacketChannel::Append(const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  size_t room = packetSize_ - kPacketHeaderSize;
  while (size > 0) {
    if (packet_.size() == room) EmitPacket(false);
    size_t take = std::min(size, room - packet_.size());
    packet_.append(p, take);
    p += take;
    size -= take;
  }
}

void PacketChannel::End() {
  EmitPacket(true);
  inMessage_ = false;
  FlushOutput();
}

void PacketChannel::EmitPacket(bool last) {
  size_t length = packet_.size() + kPacketHeaderSize;
  // Packet ids are a uint8_t and wrap after 255.
  char header[kPacketHeaderSize] = {static_cast<char>(outType_),
                                    static_cast<char>(last ? kStatusEndOfMessage : 0),
                                    static_cast<char>(length >> 8),
                                    static_cast<char>(length & 0xFF),
                                    0,
                                    0,
                                    static_cast<char>(nextPacketId_++),
                                    0};
  output_.append(header, sizeof header);
  output_.append(packet_);
  packet_.clear();
  // Completed packets are batched and written once 64 KiB accumulate, so a long result streams
  // instead of growing output_ without bound.
  if (output_.size() >= 64 * 1024) FlushOutput();
}

void PacketChannel::FlushOutput() {
  size_t done = 0;
  while (done < output_.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE.
    ssize_t n = ::send(fd_, output_.data() + done, output_.size() - done, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The buffer is dropped before throwing so the failed bytes are never retried.
      output_.clear();
      throw ProtocolError(std::string("write failed: ") + std::strerror(errno));
    }
    done += static_cast<size_t>(n);
  }
  output_.clear();
}

}  // namespace tds
