// Values per second of the per-value parsing work of a conversion: PrepareDateText for the date
// texts the database reader produces (and a few shapes from text columns), ConvertNumberText for
// the number texts, each over a million realistic values. Run: build/bench/parsing/bench_parsing
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "parsing/UDateTimeText.h"
#include "parsing/UNumberFormatParser.h"
#include "parsing/UPostgresDateFormatParser.h"

namespace {

// Each generated list holds this many texts, and each benchmark iteration goes through the whole
// list, so one iteration is a million conversions.
constexpr size_t kValues = 1000000;

// A million reader texts of one column type, with random dates, times and fractions.
std::vector<std::string> ReaderDates(TFieldType type, int digits) {
  // A fixed seed gives the same texts on every run, so timings of different builds can be
  // compared.
  std::mt19937 random(42);
  std::vector<std::string> texts;
  texts.reserve(kValues);
  for (size_t i = 0; i < kValues; ++i) {
    TDateTimeParts v;
    v.Year = 1990 + static_cast<int>(random() % 40);
    v.Month = 1 + static_cast<int>(random() % 12);
    v.Day = 1 + static_cast<int>(random() % 28);
    v.Hour = static_cast<int>(random() % 24);
    v.Minute = static_cast<int>(random() % 60);
    v.Second = static_cast<int>(random() % 60);
    int unit = 1;
    // unit is 10 to the power (9 - digits) and cuts the nanoseconds to that many fraction digits.
    // With 3 digits, unit is 1000000 and 123456789 becomes 123000000; with 0 digits the fraction
    // is always 0.
    for (int d = digits; d < 9; ++d) unit *= 10;
    v.Nanosecond = static_cast<int>(random() % 1000000000) / unit * unit;
    v.FractionDigits = digits;
    v.HasOffset = type == ftTimeStampOffset;
    // Offsets are made only for the offset type: random() % 57 - 28 gives -28 to 28 half hours,
    // that is -840 to 840 minutes.
    v.OffsetMinutes = v.HasOffset ? (static_cast<int>(random() % 57) - 28) * 30 : 0;
    texts.push_back(FormatFieldDateTime(type, v));
  }
  return texts;
}

// Texts of a text column in one of the table's other shapes.
std::vector<std::string> TextDates(const char* shape) {
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::mt19937 random(7);
  std::vector<std::string> texts;
  texts.reserve(kValues);
  char buffer[64];
  for (size_t i = 0; i < kValues; ++i) {
    // The month is an index 0 to 11. Days stop at 28 so every month/day pair exists, and hours run
    // 1 to 12 for the AM/PM shape.
    int month = static_cast<int>(random() % 12);
    int day = 1 + static_cast<int>(random() % 28);
    int hour = 1 + static_cast<int>(random() % 12);
    int minute = static_cast<int>(random() % 60);
    // "mon" gives a month name, a space-padded day, the year and an hour with AM or PM. Any other
    // shape gives a two-digit month/day/year.
    if (std::string(shape) == "mon")
      std::snprintf(buffer, sizeof buffer, "%s %2d 2024 %d:%02d%s", months[month], day, hour,
                    minute, random() % 2 ? "AM" : "PM");
    else
      std::snprintf(buffer, sizeof buffer, "%02d/%02d/2024", month + 1, day);
    texts.emplace_back(buffer);
  }
  return texts;
}

void PrepareDates(benchmark::State& state, const std::vector<std::string>& texts) {
  TPostgresDateFormatParser parser;
  // The format is detected once, from the first three texts, which must exist. It is reused for
  // every value, so only PrepareDateText is inside the timed loop.
  std::string format =
      parser.DetectColumnFormat(TSampleRows{{texts[0]}, {texts[1]}, {texts[2]}}, 0);
  state.SetLabel(format);
  for (auto _ : state) {
    // DoNotOptimize keeps the compiler from dropping the otherwise unused results.
    for (const std::string& text : texts)
      benchmark::DoNotOptimize(parser.PrepareDateText(text, format));
  }
  // Items processed is iterations times texts, which the library turns into a values-per-second
  // figure.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * texts.size()));
}

void BM_PrepareDate_DateTime(benchmark::State& state) {
  // The static list is made on the first call only and outside the timed loop, so later
  // repetitions reuse it.
  static const auto texts = ReaderDates(ftDateTime, 3);
  PrepareDates(state, texts);
}
void BM_PrepareDate_Date(benchmark::State& state) {
  static const auto texts = ReaderDates(ftDate, 0);
  PrepareDates(state, texts);
}
void BM_PrepareDate_DateTime2_7(benchmark::State& state) {
  static const auto texts = ReaderDates(ftTimeStamp, 7);
  PrepareDates(state, texts);
}
void BM_PrepareDate_DateTimeOffset(benchmark::State& state) {
  static const auto texts = ReaderDates(ftTimeStampOffset, 7);
  PrepareDates(state, texts);
}
void BM_PrepareDate_MonthNameAmPm(benchmark::State& state) {
  static const auto texts = TextDates("mon");
  PrepareDates(state, texts);
}
// Unlike the others, no format is detected here. Every value is passed with the format text
// "detect per record", and no label is set.
void BM_PrepareDate_DetectPerRecord(benchmark::State& state) {
  static const auto texts = TextDates("mdy");
  TPostgresDateFormatParser parser;
  for (auto _ : state) {
    for (const std::string& text : texts)
      benchmark::DoNotOptimize(parser.PrepareDateText(text, "detect per record"));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * texts.size()));
}

// Number texts as the reader gives them (plain decimals and integers), and text-column shapes.
std::vector<std::string> Numbers(const char* shape) {
  std::mt19937 random(3);
  std::vector<std::string> texts;
  texts.reserve(kValues);
  char buffer[64];
  for (size_t i = 0; i < kValues; ++i) {
    // whole runs from -5000000 to 4999999, and cents from 0 to 99.
    long long whole = static_cast<long long>(random() % 10000000) - 5000000;
    int cents = static_cast<int>(random() % 100);
    // The comma shape writes the absolute value as thousands, a dot, the last three digits, a
    // comma and the cents, with "-" at the end for negatives. For example, whole -1234567 with
    // cents 5 gives "1234.567,05-".
    if (std::string(shape) == "decimal")
      std::snprintf(buffer, sizeof buffer, "%lld.%02d", whole, cents);
    else if (std::string(shape) == "integer")
      std::snprintf(buffer, sizeof buffer, "%lld", whole);
    else  // decimal comma with thousands dots and a trailing minus
      std::snprintf(buffer, sizeof buffer, "%lld.%03lld,%02d%s",
                    (whole < 0 ? -whole : whole) / 1000, (whole < 0 ? -whole : whole) % 1000, cents,
                    whole < 0 ? "-" : "");
    texts.emplace_back(buffer);
  }
  return texts;
}

void ConvertNumbers(benchmark::State& state, const std::vector<std::string>& texts,
                    const char* target) {
  TNumberFormatParser parser;
  // The kind is detected from the first text only and applied to all texts, since each list holds
  // one shape.
  TNumberFormat kind = parser.DetectNumberFormat(texts[0]);
  state.SetLabel(NumberFormatName(kind) + " " + target);
  for (auto _ : state) {
    for (const std::string& text : texts)
      benchmark::DoNotOptimize(parser.ConvertNumberText(text, kind, target));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * texts.size()));
}

void BM_ConvertNumber_Decimal(benchmark::State& state) {
  static const auto texts = Numbers("decimal");
  ConvertNumbers(state, texts, "DB");
}
void BM_ConvertNumber_Integer(benchmark::State& state) {
  static const auto texts = Numbers("integer");
  ConvertNumbers(state, texts, "SQL");
}
void BM_ConvertNumber_DecimalComma(benchmark::State& state) {
  static const auto texts = Numbers("comma");
  ConvertNumbers(state, texts, "DB");
}

}  // namespace

// Times are reported in milliseconds per iteration, one iteration being a full pass over the
// million texts.
BENCHMARK(BM_PrepareDate_DateTime)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareDate_Date)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareDate_DateTime2_7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareDate_DateTimeOffset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareDate_MonthNameAmPm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareDate_DetectPerRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertNumber_Decimal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertNumber_Integer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertNumber_DecimalComma)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
