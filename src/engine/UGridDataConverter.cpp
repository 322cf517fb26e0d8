// The record converter over a reader, a writer and a bad-record file.
#include "engine/UGridDataConverter.h"

#include "engine/UBadFileCreator.h"
#include "engine/UConvertItem.h"
#include "logging/ULogger.h"
#include "platform/UPlatformError.h"
#include "platform/UStrings.h"
#include "platform/UTextFile.h"
#include "readers/UDataReader.h"
#include "writers/UDataWriter.h"

namespace {

TLogger& Log() { return TLog::Global(); }

std::string ValueForMessage(const TValueText& value) { return value ? *value : "NULL"; }

}  // namespace

void TGridDataConverter::Init() {
  if (Item == nullptr) throw EQuillmoorError("TGridDataConverter.Init: no conversion item");
  // Nothing of the previous item may be finished again when this one fails to prepare.
  Reader = nullptr;
  Writer = nullptr;
  BadFileCreator = nullptr;
  Log().Debug("TGridDataConverter.Init ConvertItem.Prepare");
  Item->Prepare();
  Log().Debug("TGridDataConverter.Init DataReader");
  Reader = Item->Reader;
  Log().Debug("TGridDataConverter.Init DataWriter");
  Writer = Item->Writer;
  if (Reader == nullptr || Writer == nullptr)
    throw EQuillmoorError("TGridDataConverter.Init: the item prepared no reader or no writer");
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

bool TGridDataConverter::SkipsBeforeWork() const {
  return Item->IsSharedTarget() && !Item->IsFirstSharedItem();
}

bool TGridDataConverter::SkipsAfterWork() const {
  return Item->IsSharedTarget() && !Item->IsLastSharedItem();
}

void TGridDataConverter::StartConvert() {
  TIterativeConverter::StartConvert();
  try {
    if (!SkipsBeforeWork()) {
      Log().Debug("TGridDataConverter.StartConvert DataWriter.BeforeWork");
      Writer->BeforeWork();
    }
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
  try {
    if (!SkipsAfterWork()) {
      Log().Debug("TGridDataConverter.EndConvert DataWriter.AfterWork");
      Writer->AfterWork();
    }
    Log().Debug("TGridDataConverter.EndConvert Done");
    if (BadFileCreator != nullptr && BadFileCreator->HasData())
      ReportFatal("Please see the Bad File: " + BadFileCreator->FileName() + ".");
  } catch (const std::exception& e) {
    // A batch writer sends its last rows only now; rows of that batch the target refused are
    // failed records like any other and belong in the bad-record file.
    bool lastBatchFailed = Writer->HasFailedRowText() && !Writer->GetFailedRowText().empty();
    if (lastBatchFailed) {
      ++Status.ErrorCount;
      if (BadFileCreator != nullptr) {
        try {
          BadFileCreator->AppendLine(Writer->GetFailedRowText());
        } catch (const std::exception& append) {
          ReportFatal(append.what());
        }
      }
    }
    ReportFatal(e.what());
    if (lastBatchFailed && BadFileCreator != nullptr && BadFileCreator->HasData())
      ReportFatal("Please see the Bad File: " + BadFileCreator->FileName() + ".");
    return;
  }
  TIterativeConverter::EndConvert();
}

void TGridDataConverter::FinishConvert() {
  if (BadFileCreator != nullptr) BadFileCreator->EndCreate();
  if (Reader != nullptr) Reader->Close();
}

bool TGridDataConverter::HasNext() { return Reader->HasNext(); }

void TGridDataConverter::Next() {
  try {
    Reader->Next();
  } catch (const std::exception& e) {
    HandleReadFailure(e.what());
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
  for (int i = 0; i < ColCount; ++i) {
    TValueText value;
    try {
      value = Reader->FilteredValue(i);
    } catch (const std::exception& e) {
      Log().Debug("TGridDataConverter.ConvertOneRecord DataReader.FilteredValue(" +
                  std::to_string(i) + ")");
      HandleReadFailure(e.what());
      return;
    }
    try {
      Writer->SetValue(i, value);
    } catch (const std::exception& e) {
      Log().Debug("TGridDataConverter.ConvertOneRecord DataWriter.SetValue(" + std::to_string(i) +
                  ")");
      HandleSetValueFailure(i, value, e.what());
      return;
    }
  }
  try {
    Writer->Write();
  } catch (const std::exception& e) {
    if (Status.ErrorCount < 20)
      Log().Debug("TGridDataConverter.ConvertOneRecord DataWriter.Write " +
                  Reader->GetPositionText() + ": " + e.what());
    else if (Status.ErrorCount == 20)
      Log().Debug("TGridDataConverter.ConvertOneRecord DataWriter.Write Error Count>20");
    HandleWriteFailure(e.what());
  }
}

void TGridDataConverter::HandleReadFailure(const std::string& message) {
  ++Status.ErrorCount;
  ReportError("Read Data Error, at: " + Reader->GetPositionText(), message);
}

void TGridDataConverter::HandleSetValueFailure(int column, const TValueText& value,
                                               const std::string& message) {
  ++Status.ErrorCount;
  if (BadFileCreator != nullptr) BadFileCreator->WriteCurrentRow();
  ReportError("Set Value Error, at " + Reader->GetPositionText() + ", Col: " +
                  std::to_string(column) + " [" + Reader->GetFieldName(column) + "]" +
                  ", Value: " + ValueForMessage(value),
              message);
}

void TGridDataConverter::HandleWriteFailure(const std::string& message) {
  ++Status.ErrorCount;
  std::string text = "Write Data Error, at: " + Reader->GetPositionText() + "\r\n";
  for (int i = 0; i < ColCount; ++i) {
    std::string shown;
    size_t length = 0;
    try {
      TValueText value = Reader->GetFieldValue(i);
      shown = value ? TrimBlanks(*value) : "NULL";
      length = value ? Utf8Length(shown) : 0;
    } catch (const std::exception& e) {
      shown = std::string("(unreadable: ") + e.what() + ")";
    }
    text += "Col: " + std::to_string(i) + "  Value: " + shown +
            "  Length: " + std::to_string(length) + "\r\n";
  }
  if (BadFileCreator != nullptr) {
    if (Writer->HasFailedRowText())
      BadFileCreator->AppendLine(Writer->GetFailedRowText());
    else
      BadFileCreator->WriteCurrentRow();
  }
  ReportError(text, message);
}
