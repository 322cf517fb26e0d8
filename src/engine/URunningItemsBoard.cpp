// The terminal line of the items running at once.
#include "engine/URunningItemsBoard.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/UTextFile.h"

namespace {
// The terminal sequence that erases to the end of the line: when a shorter line is drawn over a
// longer one, the old tail would otherwise stay visible.
constexpr const char* ClearToEnd = "\x1b[K";
}  // namespace

// A null console falls back to stderr, so FConsole is never null when fileno and fwrite use it
// later.
TRunningItemsBoard::TRunningItemsBoard(std::FILE* console, std::string prefix, double interval,
                                       std::function<double()> clock)
    : FConsole(console != nullptr ? console : stderr),
      FPrefix(std::move(prefix)),
      FInterval(interval),
      FClock(std::move(clock)) {}

std::string TRunningItemsBoard::Compose(
    const std::vector<std::pair<std::string, std::string>>& entries, size_t width) {
  std::string line;
  // Entries are joined by " | " in start order; only each entry's text is shown, never the item
  // name it is kept under.
  for (const auto& [item, text] : entries) line += (line.empty() ? "" : " | ") + text;
  if (Utf8Length(line) <= width) return line;
  // Cut at a character boundary, leaving room for the mark that says more follows.
  size_t keep = width > 3 ? width - 3 : 0;
  size_t counted = 0, end = 0;
  // Example: width 10 gives keep 7; end moves past 7 characters, skipping UTF-8 continuation bytes
  // so that no multi-byte character is split, and 7 characters plus "..." make 10.
  while (end < line.size() && counted < keep) {
    ++end;
    while (end < line.size() && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) ++end;
    ++counted;
  }
  return line.substr(0, end) + "...";
}

size_t TRunningItemsBoard::Width() const {
  winsize size{};
  size_t columns = 80;
  // The width falls back to 80 columns when the console is not a terminal (the ioctl fails) or
  // when it reports zero columns.
  if (ioctl(fileno(FConsole), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) columns = size.ws_col;
  // The line must not wrap, or "\r" redraws only its last part.
  size_t used = Utf8Length(FPrefix) + 1;
  // The prefix and one column are taken off, for example 80 columns with a 6-character prefix
  // leave 73; a terminal too narrow for that gets 10.
  return columns > used + 10 ? columns - used : 10;
}

void TRunningItemsBoard::Write(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), FConsole);
  // Each write is flushed so that a redraw appears at once, not when the stream's buffer fills.
  std::fflush(FConsole);
}

void TRunningItemsBoard::ClearShown() {
  // FShown says whether the terminal now shows the board line, so a line that is already cleared
  // is not cleared again.
  if (!FShown) return;
  Write(std::string("\r") + ClearToEnd);
  FShown = false;
}

void TRunningItemsBoard::Draw(double now) {
  // The time is noted even when nothing is drawn, so Update's interval counts from this call.
  FLastDraw = now;
  if (FEntries.empty()) {
    ClearShown();
    return;
  }
  Write("\r" + FPrefix + Compose(FEntries, Width()) + ClearToEnd);
  FShown = true;
}

void TRunningItemsBoard::Update(const std::string& item, const std::string& text) {
  std::lock_guard<std::mutex> guard(FLock);
  bool known = false;
  // Every entry under this name gets the new text; an item not seen before goes last, which keeps
  // the start order.
  for (auto& [name, shown] : FEntries) {
    if (name != item) continue;
    shown = text;
    known = true;
  }
  if (!known) FEntries.emplace_back(item, text);
  double now = FClock();
  // An update inside the interval only stores its text; the next draw by a later Update or by
  // Finish shows it.
  if (now - FLastDraw >= FInterval) Draw(now);
}

void TRunningItemsBoard::Finish(const std::string& item, const std::string& line) {
  std::lock_guard<std::mutex> guard(FLock);
  std::erase_if(FEntries, [&](const auto& entry) { return entry.first == item; });
  // The board line is cleared first, so the closing line replaces it; Draw then puts the remaining
  // entries back underneath, whatever the interval.
  ClearShown();
  if (!line.empty()) Write(FPrefix + line + "\n");
  Draw(FClock());
}

// This goes through Finish with an empty item name, so the line is written and the board redrawn
// under the same lock.
void TRunningItemsBoard::WriteLine(const std::string& line) { Finish({}, line); }

void TRunningItemsBoard::Close() {
  std::lock_guard<std::mutex> guard(FLock);
  FEntries.clear();
  // No redraw follows, so the line stays blank until an Update draws it again.
  ClearShown();
}
