// Splits a PostgreSQL script into statements at every ";" outside string literals (including E''
// strings), quoted names, dollar-quoted bodies and comments. Blank statements are dropped.
#pragma once

#include <string>
#include <vector>

#include "dac/UDacConnection.h"

std::vector<TScriptStatement> SplitPostgreSQLScript(const std::string& text);
