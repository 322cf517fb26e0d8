// Helpers of the date parsing tests (unit and integration): a decoded value as the UTC text the
// samples give, and locale facts of a German and an English setup.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>

#include "platform/UDateTimeParts.h"
#include "platform/ULocaleFacts.h"

// "yyyy-mm-dd hh:mm:ss.uuuuuu" of the instant in UTC, or only the time part.
inline std::string UtcText(const TDateTimeParts& parts, bool timeOnly) {
  std::tm tm{};
  tm.tm_year = parts.Year - 1900;
  tm.tm_mon = parts.Month - 1;
  tm.tm_mday = parts.Day;
  tm.tm_hour = parts.Hour;
  tm.tm_min = parts.Minute;
  tm.tm_sec = parts.Second;
  time_t seconds = timegm(&tm) - (parts.HasOffset ? parts.OffsetMinutes * 60 : 0);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%06d", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                parts.Nanosecond / 1000);
  return timeOnly ? std::string(text + 11) : std::string(text);
}

inline TLocaleFacts GermanLocale() {
  TLocaleFacts facts;
  facts.DecimalSeparator = ",";
  facts.ShortMonthNames = {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun",
                           "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
  facts.LongMonthNames = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                          "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
  facts.TimeAMString = "vorm.";
  facts.TimePMString = "nachm.";
  return facts;
}

inline TLocaleFacts EnglishLocale() {
  TLocaleFacts facts;
  facts.DecimalSeparator = ".";
  facts.ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  facts.LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                          "July",    "August",   "September", "October", "November", "December"};
  facts.TimeAMString = "AM";
  facts.TimePMString = "PM";
  return facts;
}
