// The record converter over a reader, a writer and a bad-record file.
#include "engine/UGridDataConverter.h"

#include <algorithm>
#include <stdexcept>

#include "engine/UBadFileCreator.h"
#include "engine/UConvertItem.h"
#include "logging/ULogger.h"
#include "platform/UPlatformError.h"
#include "platform/UStrings.h"
#include "platform/UTextFile.h"
#include "readers/UDataReader.h"
#include "writers/UDataWriter.h"
#include "writers/URefusedRows.h"
#include "writers/UWriteFault.h"

namespace {

TLogger& Log() { return TLog::Global(); }

std::string ValueForMessage(const TValueText& value) { return value ? *value : "NULL"; }

// "Write Data Error, at: " + position + a line per column with its value, trimmed, and length.
template <typename TValueOf>
std::string WriteFailureText(const std::string& position, int columns, TValueOf valueOf) {
  std::string text = "Write Data Error, at: " + position + "\r\n";
  for (int i = 0; i < columns; ++i) {
    std::string shown;
    size_t length = 0;
    try {
      TValueText value = valueOf(i);
      shown = value ? TrimBlanks(*value) : "NULL";
      length = value ? Utf8Length(shown) : 0;
    } catch (const std::exception& e) {
      shown = std::string("(unreadable: ") + e.what() + ")";
    }
    text += "Col: " + std::to_string(i) + "  Value: " + shown +
            "  Length: " + std::to_string(length) + "\r\n";
  }
  return text;
}

}  // namespace

void TGridDataConverter::Init() {
  if (Item == nullptr) throw std::logic_error("TGridDataConverter.Init: no conversion item");
  // Nothing of the previous item may be finished again when this one fails to prepare.
  Reader = nullptr;
  Writer = nullptr;
  BadFileCreator = nullptr;
  FWriting = false;
  RollbackNote.clear();
  Log().Debug("TGridDataConverter.Init ConvertItem.Prepare");
  Item->Prepare();
  Log().Debug("TGridDataConverter.Init DataReader");
  Reader = Item->Reader;
  Log().Debug("TGridDataConverter.Init DataWriter");
  Writer = Item->Writer;
  if (Reader == nullptr || Writer == nullptr)
    throw std::logic_error("TGridDataConverter.Init: the item prepared no reader or no writer");
  Log().Debug("TGridDataConverter.Init BadFileCreator");
  BadFileCreator = Item->BadFileCreator.get();
  MaxErrors = Item->ErrorsToAllow();
  Status.SourceDesc = Reader->GetDesc();
  Status.DestDesc = Writer->GetDesc();
  Log().Debug("TGridDataConverter.SetupNeedDebugOnRecordLevel: -1");
  Log().Debug("TGridDataConverter.Init DataReader.Open");
  Reader->Open();
  Log().Debug("TGridDataConverter.Init ConvertItem.DoAfterDataReaderOpen");
  Item->DoAfterDataReaderOpen();
  Log().Debug("TGridDataConverter.Init BadFileCreator.StartCreate");
  if (BadFileCreator != nullptr) BadFileCreator->StartCreate();
  ColCount = Reader->GetFieldCount();
}

void TGridDataConverter::StartConvert() {
  TIterativeConverter::StartConvert();
  FRowsNotWritten.clear();
  try {
    // Every item writes and finishes its own rows, so that they are in the target whatever
    // happens to the items after it; a later item of a shared destination continues it.
    Writer->SetContinuing(Item->ContinuesSharedTarget());
    Log().Debug("TGridDataConverter.StartConvert DataWriter.BeforeWork");
    FWriting = true;
    FBeginsSharedTarget = Item->IsSharedTarget() && !Item->ContinuesSharedTarget();
    Writer->BeforeWork();
    for (const std::string& notice : Writer->TakeNotices()) {
      Log().Info(notice);
      Status.Notice = notice;
      Status.DoNotice();
    }
    Item->SetSharedTargetBegun();
    Log().Debug("TGridDataConverter.StartConvert DataReader.GotoIndex");
    if (!Reader->IsStreaming() && Reader->GetTotalRows() > 0) Reader->GotoIndex(1);
    Log().Debug("TGridDataConverter.StartConvert Done");
  } catch (const std::exception& e) {
    std::string message = e.what();
    ReportFatal(message);
    throw EQuillmoorError(message);
  }
}

void TGridDataConverter::EndConvert() {
  // A batch writer sends its last records only now. Records of it that the target refused are
  // failed records like any other; anything else that keeps the records from the target fails
  // the item, after the notice about the records already in the bad-record file. The bad-record
  // file is complete on disk before the writer keeps the rows: a row is never in neither place.
  std::exception_ptr failure;
  auto lastBatchRefused = [this](const ERowsRefused& refused) {
    HandleRefusedRows(refused);
    int converted = Status.Converted - static_cast<int>(refused.Rows().size()) - refused.LeftOut();
    Status.Converted = converted < 0 ? 0 : converted;
    if (BadFileCreator != nullptr) BadFileCreator->Flush();
    // The last batch's refusals reached the limit: said as the loop says it.
    ErrorLimitExceeded();
  };
  try {
    Log().Debug("TGridDataConverter.EndConvert DataWriter.AfterWork");
    Writer->SetRefusalsAllowed(RefusalsAllowed());
    try {
      Writer->FinishWork();
    } catch (const ERowsRefused& refused) {
      lastBatchRefused(refused);
    }
    if (BadFileCreator != nullptr) BadFileCreator->Flush();
    try {
      Writer->AfterWork();
    } catch (const ERowsRefused& refused) {
      // A writer that finishes its last batch only here (it keeps nothing it could undo).
      lastBatchRefused(refused);
    }
    FWriting = false;
  } catch (...) {
    failure = std::current_exception();
  }
  Log().Debug("TGridDataConverter.EndConvert Done");
  if (BadFileCreator != nullptr && BadFileCreator->HasData())
    ReportFatal("Please see the Bad File: " + BadFileCreator->FileName() + ".");
  if (failure) std::rethrow_exception(failure);
  TIterativeConverter::EndConvert();
}

void TGridDataConverter::FinishConvert() {
  if (FWriting) {
    // The item failed: what it wrote goes, so that the target is as it was before the item.
    FWriting = false;
    if (Writer->AbortWork()) {
      RollbackNote = "Rolled back: " + Writer->GetDesc() +
                     " holds the rows it had before this item; none of its rows were kept.";
      // Its emptying of the shared destination went too: the next item begins it again.
      if (FBeginsSharedTarget) Item->ResetSharedTarget();
    }
  }
  // A large value of this item keeps no memory for the next one.
  for (TValueSlot& slot : FValues) slot.ReleaseAbove(64 * 1024);
  if (BadFileCreator != nullptr) BadFileCreator->EndCreate();
  if (Reader != nullptr) Reader->Close();
}

bool TGridDataConverter::HasNext() { return Reader->HasNext(); }

void TGridDataConverter::Next() {
  try {
    Reader->Next();
  } catch (const std::exception& e) {
    // The reader cannot tell where it stands: going on would convert a row twice or skip one.
    ReportFatal("Read Data Error, at: " + Reader->GetPositionText() + "\r\n" + e.what());
    throw EQuillmoorError(std::string("Read Data Error: ") + e.what());
  }
}

bool TGridDataConverter::IsTotalUnknown() { return Reader != nullptr && Reader->IsStreaming(); }

void TGridDataConverter::CalcTotalRows() {
  Status.Total = Reader->GetTotalRows();
  Log().Debug("CalcTotalRows: " + std::to_string(Status.Total));
}

int TGridDataConverter::GetCurrentIndex() { return Reader != nullptr ? Reader->GetRecNo() : 0; }

void TGridDataConverter::ConvertOneRecord() {
  Writer->BeginRecord();
  if (FValues.size() != static_cast<size_t>(ColCount)) FValues.resize(ColCount);
  for (int i = 0; i < ColCount; ++i) {
    TValueSlot& slot = FValues[i];
    try {
      Reader->ReadFilteredValue(i, slot);
    } catch (const std::exception& e) {
      Log().Debug("TGridDataConverter.ConvertOneRecord DataReader.FilteredValue(" +
                  std::to_string(i) + ")");
      FRowsNotWritten.push_back(GetCurrentIndex());
      HandleReadFailure(e.what());
      return;
    }
    try {
      Writer->SetValue(i, slot.Value());
    } catch (const std::exception& e) {
      Log().Debug("TGridDataConverter.ConvertOneRecord DataWriter.SetValue(" + std::to_string(i) +
                  ")");
      FRowsNotWritten.push_back(GetCurrentIndex());
      HandleSetValueFailure(i, slot.Value(), e.what());
      return;
    }
  }
  try {
    Writer->SetRefusalsAllowed(RefusalsAllowed());
    Writer->Write();
  } catch (const ERowsRefused& refused) {
    HandleRefusedRows(refused);
  } catch (const EWriteFault&) {
    throw;
  } catch (const std::exception& e) {
    LogWriteFailure(Reader->GetPositionText(), e.what());
    HandleWriteFailure(e.what());
  }
}

void TGridDataConverter::LogWriteFailure(const std::string& position, const std::string& message) {
  if (Status.ErrorCount < 20)
    Log().Debug("TGridDataConverter.ConvertOneRecord DataWriter.Write " + position + ": " +
                message);
  else if (Status.ErrorCount == 20)
    Log().Debug("TGridDataConverter.ConvertOneRecord DataWriter.Write Error Count>20");
}

int TGridDataConverter::RowOfRecord(int recordIndex) const {
  int row = recordIndex + 1;
  for (int skipped : FRowsNotWritten) {
    if (skipped > row) break;
    ++row;
  }
  return row;
}

void TGridDataConverter::HandleReadFailure(const std::string& message) {
  ++Status.ErrorCount;
  ReportError("Read Data Error, at: " + Reader->GetPositionText(), message);
}

void TGridDataConverter::HandleSetValueFailure(int column, const TValueText& value,
                                               const std::string& message) {
  ++Status.ErrorCount;
  if (BadFileCreator != nullptr) BadFileCreator->WriteCurrentRow();
  ReportError("Set Value Error, at " + Reader->GetPositionText() +
                  ", Col: " + std::to_string(column) + " [" + Reader->GetFieldName(column) + "]" +
                  ", Value: " + ValueForMessage(value),
              message);
}

void TGridDataConverter::HandleWriteFailure(const std::string& message) {
  ++Status.ErrorCount;
  std::string text = WriteFailureText(Reader->GetPositionText(), ColCount,
                                      [this](int i) { return Reader->GetFieldValue(i); });
  if (BadFileCreator != nullptr) {
    if (Writer->HasFailedRowText())
      BadFileCreator->AppendLine(Writer->GetFailedRowText());
    else
      BadFileCreator->WriteCurrentRow();
  }
  ReportError(text, message);
}

int TGridDataConverter::RefusalsAllowed() const {
  return MaxErrors > 0 ? std::max(0, MaxErrors - Status.ErrorCount) : -1;
}

void TGridDataConverter::HandleRefusedRows(const ERowsRefused& refused) {
  RowsLeftOut += refused.LeftOut();
  // The batch's failed-rows text holds the refused records' values: the bad-record file takes it
  // once for all of them.
  if (BadFileCreator != nullptr && !refused.Rows().empty())
    BadFileCreator->AppendLine(Writer->GetFailedRowText());
  for (const TRefusedRow& row : refused.Rows()) {
    std::string position = " Row " + std::to_string(RowOfRecord(row.RecordIndex));
    LogWriteFailure(position, row.Message);
    ++Status.ErrorCount;
    int columns = std::min(ColCount, static_cast<int>(row.Values.size()));
    ReportError(WriteFailureText(position, columns, [&row](int i) { return row.Values[i]; }),
                row.Message);
  }
}
