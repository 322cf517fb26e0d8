// The row window's total.
#include "readers/UPartRowDataReader.h"

#include <algorithm>

int TPartRowDataReader::GetTotalRows() {
  int inner = FInner->GetTotalRows();
  // An inner reader that could not count its rows still gets its window: the window's size is the
  // bound, so the record loop skips to the first row and stops after count rows (or earlier at
  // the end of the data). Reporting 0 here would convert nothing at all.
  if (inner < 0) return std::max(0, FCount);
  return std::max(0, std::min(inner + 1 - FStart, FCount));
}

bool TPartRowDataReader::HasNext() {
  if (GetTotalRows() == 0) return false;
  while (GetRecNo() < 1 && FInner->HasNext()) FInner->Next();
  return GetRecNo() <= FCount && FInner->HasNext();
}
