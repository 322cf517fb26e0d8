// Turns a date text that matched a format of the table into its date/time parts.
#pragma once

#include "parsing/UDateFormatTable.h"
#include "parsing/UDateLocaleTranslator.h"
#include "parsing/URegex.h"
#include "platform/UDateTimeParts.h"

// Reads the groups of the match by their roles. Parts the format lacks default to 1 January 1900,
// 00:00:00. A two-digit year is read as the destination database reads one: 00 to 69 are
// 2000 to 2069, 70 to 99 are 1970 to 1999. Fraction digits are fractions of a second whatever
// their count. With a morning/afternoon word, 12 AM is midnight and 12 PM noon. A format with a
// literal Z, UTC or GMT has offset +00:00 unless it gives one. Fails with EConvertError for an
// impossible date or time, an unknown month name or an unknown morning/afternoon word.
TDateTimeParts DecodeMatchedDate(const TDateFormatEntry& entry, const TRegexMatch& match,
                                 const TDateLocaleTranslator& translator);
