// The five time fields of a crontab line (minute, hour, day of month, month, day of week) and
// their validation as cron reads them: "*", numbers in the field's range, lists ("1,15"), ranges
// ("1-5"), steps ("*/10", "1-30/5"), and for month and day of week one three-letter name.
#pragma once

#include <array>
#include <string>

struct TCronSchedule {
  static constexpr int FieldCount = 5;
  enum TField { Minute, Hour, DayOfMonth, Month, DayOfWeek };
  // The names the messages and the schedule dialog use, in field order.
  static const std::array<const char*, FieldCount>& FieldNames();

  // Daily at 02:00.
  std::array<std::string, FieldCount> Fields = {"0", "2", "*", "*", "*"};

  // The fields separated by single blanks ("0 2 * * *").
  std::string Text() const;
  // The first invalid field (its index, message set) or -1 when all are valid.
  int InvalidField(std::string& message) const;
};

// One field checked alone.
bool IsValidCronField(TCronSchedule::TField field, const std::string& text);
