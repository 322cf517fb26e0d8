"""A bare TDS 7.4 client over a socket: enough of PRELOGIN, LOGIN7, SQL batches and attention
to drive the server below what client libraries allow (cancelling, malformed packets)."""

import socket
import struct


def packet(kind, payload, status=1, length=None):
    size = len(payload) + 8 if length is None else length
    return struct.pack(">BBHHBB", kind, status, size & 0xFFFF, 0, 1, 0) + payload


def prelogin_payload():
    options = [(0, b"\x0f\x00\x07\xd0\x00\x00"), (1, b"\x02")]
    header_len = 5 * len(options) + 1
    head, body, offset = b"", b"", header_len
    for token, data in options:
        head += struct.pack(">BHH", token, offset, len(data))
        body += data
        offset += len(data)
    return head + b"\xff" + body


def login7_payload(user, password, database=""):
    def enc_password(p):
        out = bytearray()
        for b in p.encode("utf-16-le"):
            b = ((b << 4) & 0xF0) | (b >> 4)
            out.append(b ^ 0xA5)
        return bytes(out)
    fields = [("host", "raw".encode("utf-16-le")), ("user", user.encode("utf-16-le")), ("pw", enc_password(password)),
              ("app", "raw_tds".encode("utf-16-le")), ("server", b""), ("ext", b""), ("lib", "raw".encode("utf-16-le")),
              ("lang", b""), ("db", database.encode("utf-16-le"))]
    fixed = 36 + 9 * 4 + 6 + 3 * 4 + 4
    offset = fixed
    offsets, data = b"", b""
    for name, value in fields:
        offsets += struct.pack("<HH", offset, len(value) // 2 if name != "ext" else 0)
        data += value
        offset += len(value)
        if name == "db":
            offsets += b"\x00" * 6 + struct.pack("<HH", offset, 0) + struct.pack("<HH", offset, 0) + \
                       struct.pack("<HH", offset, 0) + struct.pack("<I", 0)
    head = struct.pack("<IIIIII", fixed + len(data), 0x74000004, 4096, 7, 0, 0) + bytes([0xE0, 0x03, 0, 0]) + \
        struct.pack("<iI", 0, 0x409)
    return head + offsets + data


def batch_payload(sql):
    headers = struct.pack("<IIHQI", 22, 18, 2, 0, 1)
    return headers + sql.encode("utf-16-le")


def rpc_executesql_payload(*statements):
    """sp_executesql calls by procedure id, one per statement, in one request."""
    body = struct.pack("<IIHQI", 22, 18, 2, 0, 1)
    for k, sql in enumerate(statements):
        if k:
            body += b"\xff"  # batch separator between calls
        text = sql.encode("utf-16-le")
        body += struct.pack("<HHH", 0xFFFF, 10, 0)
        body += b"\x00\x00" + b"\xe7" + struct.pack("<H", 8000) + b"\x09\x04\xd0\x00\x34" + struct.pack("<H", len(text)) + text
    return body


class RawClient:
    def __init__(self, port, timeout=10):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=timeout)

    def close(self):
        self.sock.close()

    def send(self, data):
        self.sock.sendall(data)

    def read_message(self):
        """Reads packets up to the end-of-message flag; returns (type, payload) or None on close."""
        payload, kind = b"", None
        while True:
            header = self._read(8)
            if header is None:
                return None
            kind, status, length = header[0], header[1], struct.unpack(">H", header[2:4])[0]
            body = self._read(length - 8)
            if body is None:
                return None
            payload += body
            if status & 1:
                return kind, payload

    def _read(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                return None
            data += chunk
        return data

    def login(self, user, password, database=""):
        self.send(packet(18, prelogin_payload()))
        if self.read_message() is None:
            return None
        self.send(packet(16, login7_payload(user, password, database)))
        return self.read_message()

    def batch(self, sql):
        self.send(packet(1, batch_payload(sql)))

    def attention(self):
        self.send(packet(6, b""))


def done_tokens(payload):
    """The status words of the DONE tokens at the end of a response (scanning backwards is enough
    for responses that end in DONE tokens of 13 bytes)."""
    statuses = []
    pos = len(payload) - 13
    while pos >= 0 and payload[pos] in (0xFD, 0xFE, 0xFF):
        statuses.insert(0, struct.unpack("<H", payload[pos + 1:pos + 3])[0])
        pos -= 13
    return statuses
