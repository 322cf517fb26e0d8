// The conversion item.
#include "engine/UConvertItem.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "logging/ULogger.h"
#include "platform/UPlatformError.h"
#include "readers/UDataReader.h"
#include "readers/UPartRowDataReader.h"
#include "readers/UTableStruct.h"
#include "sessions/UConvertMiscOptions.h"
#include "sessions/UConvertRowsSelectOptions.h"
#include "sessions/UConvertTypeOptions.h"
#include "sessions/UDestOptions.h"
#include "sessions/USourceOptions.h"
#include "writers/UDataWriter.h"

namespace {

void Step(const std::string& text) { TLog::Global().Debug(text); }

}  // namespace

// One bad-file creator is made here and reused for every item the session configures.
TConvertItem::TConvertItem() : BadFileCreator(std::make_unique<TBadFileCreator>()) {}

TConvertItem::~TConvertItem() = default;

bool TConvertItem::NeedConvert() const { return DestOptions->WritesData(); }

// MiscOptions must already be set by the session, because it is not null-checked here.
int TConvertItem::ErrorsToAllow() const { return MiscOptions->ErrorsToAllow; }

bool TConvertItem::IsSharedTarget() const {
  return DestOptions != nullptr && DestOptions->IsSharedTarget;
}

bool TConvertItem::IsFirstSharedItem() const {
  // An item without destination options counts as the first, so it prepares its destination
  // itself.
  return DestOptions == nullptr || DestOptions->IsFirstItem;
}

void TConvertItem::Prepare() {
  if (SourceOptions == nullptr || DestOptions == nullptr)
    throw std::logic_error("TConvertItem.Prepare: the item is not configured");
  // State left by the previous item is cleared first. Resetting FRowWindow destroys that item's
  // window, which Reader may still point to.
  Reader = nullptr;
  ReadColumnCount = 0;
  FRowWindow.reset();
  // The first item of a shared destination clears the flag, so a flag left by an earlier run
  // cannot make it skip preparing the writer.
  if (IsSharedTarget() && IsFirstSharedItem()) ResetSharedTarget();
  Step("SourceOptions.PrepareConvert");
  TLog::GetLogger("cmdline").Debug("SourceOptions.PrepareConvert");
  SourceOptions->PrepareConvert();
  Step("SourceOptions.DataReader");
  Reader = SourceOptions->GetReader();
  // Until an item began the shared destination (an earlier one may have failed before it wrote),
  // each item prepares it afresh; after that the writer it began is used on.
  if (!ContinuesSharedTarget()) {
    Step("DestOptions.PrepareConvert");
    DestOptions->AfterLoad();
    DestOptions->PrepareWriter();
    Step("DestOptions.DataWriter");
    Writer = DestOptions->Writer;
    // Refused here, before anything is written (a Replace empties the table first).
    if (Writer != nullptr && DestOptions->WritesData()) Writer->CheckWritable();
  }
  // When the shared destination is continued, Writer is still the one kept from the item that
  // began it.
  if (Reader == nullptr || Writer == nullptr)
    throw std::logic_error("TConvertItem.Prepare: no reader or no writer for the item");
  Step("ConfigDataReaderWithConvertRowsSelectOptions");
  // The row window is applied before the writer reads its sample, so Reader may now be the window
  // instead of the source's reader.
  ConfigDataReaderWithConvertRowsSelectOptions();
  if (Writer->NeedInitBySourceTableStruct()) {
    Step("FDataWriter.InitBySourceTableStruct");
    Writer->InitBySourceTableStruct(*SourceOptions->TableStruct);
  }
  // The writer samples the source only for multi-item sessions or a Table destination.
  if ((IsMultiItem || ConvertTypeOptions->DestType == "Table") && Writer->NeedSourceSample()) {
    Step("FDataWriter.ReadSourceSample");
    Writer->ReadSourceSample(SourceOptions->SelectedSampleRows());
  }
  Step(SourceOptions->Describe());
  Step(DestOptions->Describe());
  Step(Reader->GetInfo());
  Step(Writer->GetInfo());
  if (OnPrepared) OnPrepared();
}

long long TConvertItem::CountSourceRows() {
  if (SourceOptions == nullptr) throw EQuillmoorError("TConvertItem: the item is not configured");
  SourceOptions->PrepareConvert();
  TDataReader* reader = SourceOptions->GetReader();
  if (reader == nullptr) throw EQuillmoorError("TConvertItem: the source has no reader");
  // Example: 100 rows with skip 10 and load 50 gives min(90, 50) = 50. A skip of 120 gives 0,
  // never a negative count.
  long long total = reader->CountRowsBeforeOpen();
  if (RowsSelectOptions != nullptr && RowsSelectOptions->IsPart()) {
    total = std::max(0LL, total - RowsSelectOptions->SkipRows);
    if (RowsSelectOptions->LoadRows > 0)
      total = std::min<long long>(total, RowsSelectOptions->LoadRows);
  }
  return total;
}

void TConvertItem::ConfigDataReaderWithConvertRowsSelectOptions() {
  if (RowsSelectOptions == nullptr || !RowsSelectOptions->IsPart()) return;
  // A reader closed after sampling no longer knows its total: count, so that a skip past the
  // end fails here, before a Replace empties the target, rather than converting nothing.
  int total = Reader->GetTotalRows();
  // A total of 0 is taken as unknown, so the rows are counted again.
  if (total == 0) total = Reader->CountRowsBeforeOpen();
  int skip = RowsSelectOptions->SkipRows;
  // Example: with total 10, skip 10 throws because 10 < 11, while skip 9 leaves one row. A total
  // that is still not positive skips the check.
  if (total > 0 && total < skip + 1)
    throw EQuillmoorError("Error: Skip rows (" + std::to_string(skip) + ") >= Total rows (" +
                          std::to_string(total) + ")");
  // The first row kept is numbered skip + 1, so skip 3 starts at row 4. The window wraps the
  // source's reader, which it does not own.
  FRowWindow = std::make_unique<TPartRowDataReader>(Reader, skip + 1, RowsSelectOptions->LoadRows);
  Reader = FRowWindow.get();
}

void TConvertItem::DoAfterDataReaderOpen() {
  // The bad-record file takes the reader's file name and column names now that it has opened.
  BadFileCreator->BindReader(Reader);
  int read = Reader->GetFieldCount();
  ReadColumnCount = read;
  int write = static_cast<int>(Writer->GetFieldNames().size());
  // Only a writer with fewer fields than the columns read is an error; extra writer fields pass.
  if (write < read) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "ReadColumnCount: %d > WriteColumnCount: %d, SourceOptions.SelectedColumnCount: "
                  "%d, SourceOptions.OriginColumnCount: %d. ",
                  read, write, static_cast<int>(SourceOptions->SelectedColumns.size()),
                  static_cast<int>(SourceOptions->AllColumnNames.size()));
    throw EQuillmoorError(text);
  }
}
