// Facts of the user's locale (from the process environment, LANG / LC_*), read without changing
// the process locale: number formatting in the program always uses "." and the C conventions.
// In the C locale the facts are "." and the English names.
#pragma once

#include <array>
#include <string>

struct TLocaleFacts {
  std::string DecimalSeparator;
  std::string ThousandSeparator;
  std::array<std::string, 12> ShortMonthNames;
  std::array<std::string, 12> LongMonthNames;
  std::array<std::string, 7> ShortDayNames;  // Sunday first
  std::array<std::string, 7> LongDayNames;
  std::string TimeAMString;
  std::string TimePMString;
  std::string LanguageName;  // such as "en_US" or "C"
};

// The facts of the user's default locale, read once.
const TLocaleFacts& UserLocaleFacts();

// The facts of a named locale (such as "de_DE.UTF-8"); the C facts when it is not installed.
TLocaleFacts LocaleFactsOf(const std::string& localeName);

// The operating system's description, such as "Debian GNU/Linux 12 (bookworm), Linux 6.1.0 x86_64".
std::string OperatingSystemText();
