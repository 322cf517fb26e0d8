// Spreadsheet serial dates: a number of days since 30 December 1899, the fraction being the time
// of day, as spreadsheets store dates and as they arrive when a sheet was loaded into a table.
#pragma once

#include <string_view>

#include "platform/UDateTimeParts.h"

// Reads a serial number ("45000", "45000.5", "0.25"; "," accepted for the decimal point).
// Fails with EConvertError for a text that is not a number and for a number outside the years
// 1 to 9999. The time is rounded to the millisecond.
TDateTimeParts SpreadsheetSerialToParts(std::string_view text);
