// Halving a refused batch.
#include "writers/URefusedRowSearch.h"

#include <exception>

#include "writers/UWriteFault.h"

namespace {

struct TSearch {
  const std::function<void(size_t, size_t)>& SendRows;
  const std::function<void(size_t)>& SendRow;
  const std::function<void(size_t, const std::string&)>& Refused;

  // Sends the rows; false when they were refused (a single row is then reported).
  bool Send(size_t first, size_t count) {
    try {
      if (count == 1)
        SendRow(first);
      else
        SendRows(first, count);
      return true;
    } catch (const EWriteFault&) {
      throw;
    } catch (const std::exception& e) {
      if (count == 1) Refused(first, e.what());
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
    if (!Send(first, half) && half > 1) Split(first, half);
    if (!Send(first + half, count - half) && count - half > 1) Split(first + half, count - half);
  }
};

}  // namespace

void SearchRefusedRows(size_t count, const std::function<void(size_t, size_t)>& sendRows,
                       const std::function<void(size_t)>& sendRow,
                       const std::function<void(size_t, const std::string&)>& refused) {
  if (count == 0) return;
  TSearch{sendRows, sendRow, refused}.Split(0, count);
}
