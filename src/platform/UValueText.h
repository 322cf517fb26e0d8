// A value as it travels from reader to writer: a text, or no value at all (SQL NULL).
// An empty text is a value; only std::nullopt is NULL.
#pragma once

#include <optional>
#include <string>

using TValueText = std::optional<std::string>;

#include <vector>

// A sample of source rows: each row holds the values in source-column order.
using TSampleRow = std::vector<TValueText>;
using TSampleRows = std::vector<TSampleRow>;
