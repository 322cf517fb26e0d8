// Proleptic Gregorian calendar arithmetic for date values: day numbers, month lengths and checks.
#pragma once

#include <cstdint>

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
// True for years 1 to 9999 with a valid month and day.
bool IsValidDate(int year, int month, int day);
bool IsValidTime(int hour, int minute, int second);

// Days since 1970-01-01 of a civil date, and back.
int64_t DaysFromCivil(int year, int month, int day);
void CivilFromDays(int64_t days, int& year, int& month, int& day);
