// Locale facts through nl_langinfo_l on a locale object of its own.
#include "platform/ULocaleFacts.h"

#include <langinfo.h>
#include <locale.h>
#include <sys/utsname.h>

#include <cstdlib>

#include "platform/UIniFile.h"
#include "platform/UPlatformError.h"
#include "platform/UStrings.h"
#include "platform/UTextFile.h"

namespace {

std::string Info(nl_item item, locale_t locale) {
  const char* text = nl_langinfo_l(item, locale);
  // A null answer becomes the empty text.
  return text != nullptr ? std::string(text) : std::string();
}

std::string DefaultLocaleName() {
  // The first variable set to something non-empty wins, in this order; with none set the C locale
  // is used.
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

}  // namespace

TLocaleFacts LocaleFactsOf(const std::string& localeName) {
  locale_t locale = newlocale(LC_ALL_MASK, localeName.c_str(), static_cast<locale_t>(nullptr));
  std::string name = localeName;
  // newlocale returns a null locale when the name is not installed. The C locale is then used, and
  // "C" is reported as the name.
  if (locale == static_cast<locale_t>(nullptr)) {
    locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    name = "C";
  }
  TLocaleFacts facts;
  facts.DecimalSeparator = Info(RADIXCHAR, locale);
  // The separator is never empty; "." stands in when the locale gives none.
  if (facts.DecimalSeparator.empty()) facts.DecimalSeparator = ".";
  facts.ThousandSeparator = Info(THOUSEP, locale);
  for (int m = 0; m < 12; ++m) {
    // Items are taken as consecutive from ABMON_1 and MON_1, index 0 being January; the day items
    // likewise start at Sunday.
    facts.ShortMonthNames[m] = Info(static_cast<nl_item>(ABMON_1 + m), locale);
    facts.LongMonthNames[m] = Info(static_cast<nl_item>(MON_1 + m), locale);
  }
  for (int d = 0; d < 7; ++d) {
    facts.ShortDayNames[d] = Info(static_cast<nl_item>(ABDAY_1 + d), locale);
    facts.LongDayNames[d] = Info(static_cast<nl_item>(DAY_1 + d), locale);
  }
  facts.TimeAMString = Info(AM_STR, locale);
  facts.TimePMString = Info(PM_STR, locale);
  // The name up to its ".", so "de_DE.UTF-8" gives "de_DE".
  facts.LanguageName = TextBefore(name, ".");
  // Freed only after every text has been copied into a std::string, because nl_langinfo_l's
  // results belong to the locale.
  freelocale(locale);
  return facts;
}

const TLocaleFacts& UserLocaleFacts() {
  // Read on the first call only. Later changes to the environment are not seen.
  static const TLocaleFacts facts = LocaleFactsOf(DefaultLocaleName());
  return facts;
}

std::string OperatingSystemText() {
  std::string distribution;
  try {
    // A missing or unreadable os-release file leaves the distribution empty. The last PRETTY_NAME
    // line wins, with its quotes dropped by CleanIniValue; 12 is the length of "PRETTY_NAME=".
    for (const auto& line : SplitText(ReadTextFile("/etc/os-release"), "\n"))
      if (StartsText("PRETTY_NAME=", line)) distribution = CleanIniValue(line.substr(12));
  } catch (const EInOutError&) {
  }
  utsname system{};
  std::string kernel;
  if (uname(&system) == 0)
    kernel = std::string(system.sysname) + " " + system.release + " " + system.machine;
  if (distribution.empty()) return kernel;
  // Either part alone when the other is empty, otherwise both joined by ", ".
  return kernel.empty() ? distribution : distribution + ", " + kernel;
}
