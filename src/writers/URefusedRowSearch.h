// Finding the rows of a refused batch that the destination refuses on their own: the batch is sent
// again in halves, a refused half in halves again, down to single rows, so that a refused row
// costs about 2 * log2(batch) statements rather than one statement for every row of the batch.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// sendRows(first, count) sends rows [first, first + count) of the batch and raises when the
// destination refuses them (an EWriteFault is a fault of the item and passes through).
// sendRow(row) sends one row the same way (a single row may be sent by a statement of its own,
// whose message shows its values). refused(row, message) is told each row that fails alone, in
// the order of the batch. The batch as a whole is known to have failed: it is not sent again.
// stop (optional), asked after each refused row: true ends the search there, as one statement
// per row would stop at that row; no row after it has been kept then. Returns the rows after the
// last refused one that were left unsent that way (0 when the search went through the batch).
size_t SearchRefusedRows(size_t count, const std::function<void(size_t, size_t)>& sendRows,
                         const std::function<void(size_t)>& sendRow,
                         const std::function<void(size_t, const std::string&)>& refused,
                         const std::function<bool()>& stop = {});
