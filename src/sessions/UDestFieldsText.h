// The "DestFields" value of a session file: one record per destination field, records joined with
// "|", fields with ";": name; database type (as the destination table reports it); date format;
// NULLIF text. A field holding ";", "|" or a double quote is written in double quotes (see
// UDelimitedText). Earlier versions wrote "," "#" or "*" between the fields of a record.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sessions/UDestOptions.h"

// typeOf gives a field's database type text (empty when unknown).
std::string DestFieldsText(const TDestOptions& options,
                           const std::function<std::string(const std::string&)>& typeOf);

// The records of a value. A record of fewer than 3 fields raises
// "TTableDestOptions.LoadFromFile, Parse Fields Error.".
std::vector<TDestItemInfo> ParseDestFields(const std::string& value);
