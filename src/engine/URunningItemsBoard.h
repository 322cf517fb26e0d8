// The terminal's progress line while several items run at once: one short entry per running item
// ("dbo.Orders 42% 12,345 rows/s"), shown together on one line at most once per interval and cut
// to the terminal's width; an item's closing line and a failure are written above it as lines of
// their own. Any thread may call it.
#pragma once

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class TRunningItemsBoard {
 public:
  // console: where it draws (stderr when null); prefix: what each line starts with.
  TRunningItemsBoard(std::FILE* console, std::string prefix, double interval,
                     std::function<double()> clock);

  // The item's entry is now text; the line is drawn when the interval passed since the last time.
  void Update(const std::string& item, const std::string& text);
  // The item ended: its entry goes and line is written above the board.
  void Finish(const std::string& item, const std::string& line);
  // A line above the board (text without the prefix, without a line end).
  void WriteLine(const std::string& line);
  // Clears the board's line (the run is over).
  void Close();

  // The drawn line's text for the entries (without the prefix), cut to width characters.
  static std::string Compose(const std::vector<std::pair<std::string, std::string>>& entries,
                             size_t width);

 private:
  void Draw(double now);
  void ClearShown();
  void Write(const std::string& text);
  size_t Width() const;

  std::FILE* FConsole;
  std::string FPrefix;
  double FInterval;
  std::function<double()> FClock;
  std::mutex FLock;
  std::vector<std::pair<std::string, std::string>> FEntries;  // item -> text, by start
  double FLastDraw = -1e18;
  bool FShown = false;
};
