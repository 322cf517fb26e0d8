// Halving a refused batch.
#include "writers/URefusedRowSearch.h"

#include <exception>

#include "writers/UWriteFault.h"

namespace {

// Holds references to the caller's callbacks, so it lives only inside one SearchRefusedRows call.
struct TSearch {
  const std::function<void(size_t, size_t)>& SendRows;
  const std::function<void(size_t)>& SendRow;
  const std::function<void(size_t, const std::string&)>& Refused;
  const std::function<bool()>& Stop;
  size_t Count = 0;
  bool Stopped = false;
  size_t LeftOut = 0;

  // Sends the rows; false when they were refused (a single row is then reported).
  bool Send(size_t first, size_t count) {
    try {
      if (count == 1)
        SendRow(first);
      else
        SendRows(first, count);
      return true;
    } catch (const EWriteFault&) {
      // A fault of the item passes through and ends the whole search instead of marking rows
      // refused.
      throw;
    } catch (const std::exception& e) {
      // A refused group of several rows is never reported; only a single row reaches Refused.
      if (count == 1) {
        Refused(first, e.what());
        if (Stop && Stop()) {
          Stopped = true;
          // With Count 10 and the stop at row 3, rows 4 to 9 are left out: 10 - 3 - 1 = 6.
          LeftOut = Count - first - 1;
        }
      }
      return false;
    }
  }

  // The rows are known to hold a refused one.
  void Split(size_t first, size_t count) {
    if (count == 1) {
      Send(first, 1);
      return;
    }
    size_t half = count / 2;
    // A half that is taken is written and needs no more search; a refused half of one row was
    // already reported by Send.
    if (!Send(first, half) && half > 1) Split(first, half);
    // A stop in the first half skips the second half entirely.
    if (Stopped) return;
    if (!Send(first + half, count - half) && count - half > 1) Split(first + half, count - half);
  }
};

}  // namespace

size_t SearchRefusedRows(size_t count, const std::function<void(size_t, size_t)>& sendRows,
                         const std::function<void(size_t)>& sendRow,
                         const std::function<void(size_t, const std::string&)>& refused,
                         const std::function<bool()>& stop) {
  if (count == 0) return 0;
  // Split starts on the halves, not on the whole batch, which is known to have failed.
  TSearch search{sendRows, sendRow, refused, stop, count};
  search.Split(0, count);
  return search.LeftOut;
}
