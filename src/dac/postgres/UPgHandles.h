// Owning handles for libpq objects, so that every connection and result is released on every path.
#pragma once

#include <libpq-fe.h>

#include <memory>

struct TPgResultDeleter {
  void operator()(PGresult* result) const { PQclear(result); }
};
using TPgResult = std::unique_ptr<PGresult, TPgResultDeleter>;

struct TPgConnDeleter {
  void operator()(PGconn* conn) const { PQfinish(conn); }
};
using TPgConn = std::unique_ptr<PGconn, TPgConnDeleter>;
