// A connection of a window's own, with the logon parameters of a side's open connection (through
// the side's SSH tunnel when it has one: the side's connection then points at the tunnel's local
// end, and so does the copy).
#pragma once

#include <memory>

class TUniConnection;

std::unique_ptr<TUniConnection> NewConnectionLike(const TUniConnection& connection);
