// Small in-memory readers, writers, bad-record files, items and sessions that drive the engine.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/UConvertItem.h"
#include "engine/UConvertSession.h"
#include "engine/UOutputer.h"
#include "readers/UDataReader.h"
#include "sessions/UConvertTypeOptions.h"
#include "writers/UDataWriter.h"
#include "writers/URefusedRows.h"

// Rows in memory. FailFilteredAt holds (row, column) pairs whose FilteredValue raises.
class TMemoryReader : public TDataReader {
 public:
  // Column names; GetFieldCount and GetFieldName come from these.
  std::vector<std::string> Names;
  // One entry per record, indexed by record number minus one; a value can be empty, as the
  // value_or calls below allow.
  std::vector<std::vector<TValueText>> Rows;
  int ReportedTotal = -2;  // -2: report the real row count
  // A pair whose row is -1 fails that column in every row.
  std::set<std::pair<int, int>> FailFilteredAt;
  // Record numbers whose Next throws when leaving them.
  std::set<int> FailNextAt;
  // Counts jumps made through GotoIndex, whatever their distance.
  int GotoCalls = 0;
  bool Opened = false;
  bool Closed = false;

  // Records are numbered from 1, so Open puts the reader on the first one.
  void Open() override {
    Opened = true;
    FRecNo = 1;
  }
  void Close() override { Closed = true; }
  // The jump walks through Next, so a FailNextAt number on the way still throws; a target at or
  // before the current record moves nothing.
  void GotoIndex(int rowIndex) override {
    ++GotoCalls;
    while (FRecNo < rowIndex) Next();
  }
  // True while a current record exists, i.e. the record number lies from 1 to the row count; after
  // the last Next it is one past the end.
  bool HasNext() override { return FRecNo >= 1 && FRecNo <= static_cast<int>(Rows.size()); }
  void Next() override {
    // The number is advanced before the check, so even when this throws the reader has already
    // moved on.
    int row = FRecNo++;
    if (FailNextAt.count(row))
      throw std::runtime_error("cannot move past row " + std::to_string(row));
  }
  std::string GetFieldName(int column) const override { return Names.at(column); }
  // at() throws std::out_of_range for a record or column that is not there, e.g. after the rows
  // have been cleared.
  TValueText GetFieldValue(int column) override { return Rows.at(FRecNo - 1).at(column); }
  TValueText FilteredValue(int column) override {
    if (FailFilteredAt.count({FRecNo, column}) || FailFilteredAt.count({-1, column}))
      throw std::runtime_error("cannot read column " + std::to_string(column));
    return GetFieldValue(column);
  }
  int GetTotalRows() override {
    // Any set value, 0 included, is reported as it stands instead of the real count.
    return ReportedTotal == -2 ? static_cast<int>(Rows.size()) : ReportedTotal;
  }
  int GetFieldCount() const override { return static_cast<int>(Names.size()); }
  std::string GetDesc() const override { return "From Table: memory"; }
  std::string GetBadFileName() const override { return "memory_bad.csv"; }
  std::string ClassName() const override { return "TMemoryReader"; }
};

// Collects records; a write fails when FailWrite says so for the record's first value.
class TMemoryWriter : public TDataWriter {
 public:
  // Every record that was written and not refused, in order.
  std::vector<std::vector<TValueText>> Records;
  // The record being built; BeginRecord empties it and SetValue fills it.
  std::vector<TValueText> Current;
  // Judges the whole record at Write; a true result refuses it.
  std::function<bool(const std::vector<TValueText>&)> FailWrite;
  // Judges one value by its field index; a true result makes SetValue throw.
  std::function<bool(int, const TValueText&)> FailSetValue;
  int SetValueCalls = 0;
  int BeforeWorkCalls = 0;
  int AfterWorkCalls = 0;
  bool BatchText = false;
  bool FailAfterWork = false;
  bool UndoesOnAbort = false;  // AbortWork undoes the work (a transaction)
  int AbortWorkCalls = 0;

  // Always two fields, so three columns read against it exceed its count.
  std::vector<std::string> GetFieldNames() const override { return {"a", "b"}; }
  void BeforeWork() override { ++BeforeWorkCalls; }
  // The call is counted before the failure, so a failing flush still shows in AfterWorkCalls.
  void AfterWork() override {
    ++AfterWorkCalls;
    if (FailAfterWork) throw std::runtime_error("flush failed");
  }
  // The return value tells the caller whether aborting undid the work.
  bool AbortWork() override {
    ++AbortWorkCalls;
    return UndoesOnAbort;
  }
  void BeginRecord() override { Current.clear(); }
  // Counted before the failure check, so refused values count too; the record grows to fit, e.g.
  // SetValue(3, x) on an empty record gives four values with the first three unset.
  void SetValue(int index, const TValueText& value) override {
    ++SetValueCalls;
    if (FailSetValue && FailSetValue(index, value)) throw std::runtime_error("bad value");
    if (static_cast<int>(Current.size()) <= index) Current.resize(index + 1);
    Current[index] = value;
  }
  // A refused record is not kept, and Current is left as it was.
  void Write() override {
    if (FailWrite && FailWrite(Current)) throw std::runtime_error("target refused the row");
    Records.push_back(Current);
  }
  // Whether the failed-row text is reported is up to BatchText; the text itself is fixed.
  bool HasFailedRowText() const override { return BatchText; }
  std::string GetFailedRowText() const override { return "failed batch text"; }
  std::string GetDesc() const override { return "To Table: memory"; }
  std::string ClassName() const override { return "TMemoryWriter"; }
};

// Keeps records until a batch is full or the work ends, then "sends" them: the records FailWrite
// picks are refused, named with their record index, the rest kept. Continuing and the calls of
// BeforeWork and AfterWork are recorded.
class TBatchMemoryWriter : public TMemoryWriter {
 public:
  // Records sent together; a partial batch is sent only by AfterWork.
  size_t BatchSize = 3;
  std::vector<std::vector<TValueText>> Pending;
  std::vector<int> PendingIndexes;
  // One entry per BeforeWork, holding whether that work continued an earlier one.
  std::vector<bool> ContinuingAtStart;
  // Record indexes restart at 0 for each work, so refused rows are named within it.
  int Counter = 0;
  std::string FailedText;

  void BeforeWork() override {
    TMemoryWriter::BeforeWork();
    ContinuingAtStart.push_back(Continuing());
    Counter = 0;
  }
  // The base AfterWork is not called, so the count and the failure are repeated here; a failing
  // flush throws before Send and leaves the pending records unsent.
  void AfterWork() override {
    ++AfterWorkCalls;
    if (FailAfterWork) throw std::runtime_error("flush failed");
    Send();
  }
  // FailWrite is not applied here; with BatchSize 3 the third write sends records 0, 1 and 2
  // together.
  void Write() override {
    Pending.push_back(Current);
    PendingIndexes.push_back(Counter++);
    if (Pending.size() == BatchSize) Send();
  }
  bool HasFailedRowText() const override { return true; }
  std::string GetFailedRowText() const override { return FailedText; }

 private:
  // Refused records are named by their first values joined with "|", empty ones as "NULL", so "2"
  // and an empty value give "2|NULL"; kept ones go to Records at once.
  void Send() {
    std::vector<TRefusedRow> refused;
    FailedText.clear();
    for (size_t i = 0; i < Pending.size(); ++i) {
      if (FailWrite && FailWrite(Pending[i])) {
        FailedText += (FailedText.empty() ? "" : "|") + Pending[i][0].value_or("NULL");
        refused.push_back({PendingIndexes[i], Pending[i], "refused " + Pending[i][0].value_or("")});
      } else {
        Records.push_back(Pending[i]);
      }
    }
    // Pending is emptied before the throw, so a refused batch is never sent twice.
    Pending.clear();
    PendingIndexes.clear();
    if (!refused.empty()) throw ERowsRefused(std::move(refused));
  }
};

// Writes no file and only records the calls made on it, in order.
class TRecordingBadFile : public TBadFileCreator {
 public:
  std::vector<std::string> Events;
  bool Data = false;
  void BindReader(TDataReader*) override { Events.push_back("BindReader"); }
  // Each start forgets any data of the previous one.
  void StartCreate() override {
    Data = false;
    Events.push_back("StartCreate");
  }
  void WriteCurrentRow() override {
    Data = true;
    Events.push_back("WriteCurrentRow");
  }
  void AppendLine(const std::string& text) override {
    Data = true;
    Events.push_back("AppendLine:" + text);
  }
  bool HasData() const override { return Data; }
  // A fixed name, whatever reader is bound.
  std::string FileName() const override { return "/tmp/memory_bad.csv"; }
  void EndCreate() override { Events.push_back("EndCreate"); }
};

// Skips all options: Prepare only binds the memory reader and a writer, and the settings below
// answer the engine's questions directly.
class TMemoryItem : public TConvertItem {
 public:
  TMemoryReader MemoryReader;
  TMemoryWriter MemoryWriter;
  // Returned by ErrorsToAllow as it stands.
  int Errors = 50;
  bool WritesData = true;
  bool FailPrepare = false;
  bool Shared = false, First = true;
  // When set, Prepare uses this writer, such as a batch writer, instead of MemoryWriter.
  TDataWriter* UseWriter = nullptr;  // instead of MemoryWriter

  TMemoryItem() { BadFileCreator = std::make_unique<TRecordingBadFile>(); }
  // The cast holds only while BadFileCreator still holds the object the constructor made.
  TRecordingBadFile& BadFile() { return static_cast<TRecordingBadFile&>(*BadFileCreator); }
  void Prepare() override {
    if (FailPrepare) throw std::runtime_error("source table is gone");
    Reader = &MemoryReader;
    Writer = UseWriter != nullptr ? UseWriter : &MemoryWriter;
  }
  // Only binds the reader to the bad-record file; no column counts are checked.
  void DoAfterDataReaderOpen() override { BadFileCreator->BindReader(Reader); }
  bool NeedConvert() const override { return WritesData; }
  int ErrorsToAllow() const override { return Errors; }
  bool IsSharedTarget() const override { return Shared; }
  bool IsFirstSharedItem() const override { return First; }
};

// A session of several items over one item object; hooks let a test fail or stop an item.
class TMemorySession : public TConvertSession {
 public:
  // What one item of the session reads, how it fails and whether it writes.
  struct TItemSpec {
    std::string Name;
    std::vector<std::vector<TValueText>> Rows;
    bool FailConfig = false;
    bool FailPrepare = false;
    bool WritesData = true;
    std::function<bool(const std::vector<TValueText>&)> FailWrite;
  };
  std::vector<TItemSpec> Items;
  std::string Source = "TableSet";
  TMemoryItem MemoryItem;
  // No item has been configured while this is -1; SourceName then returns empty.
  int Current = -1;
  std::vector<std::string> Succeeded;
  bool SucceededGiven = false;

  TMemorySession()
      : TConvertSession(TConvertTypeOptions::CreateFromConvertType("TableSetToTableSet")) {}

  int ItemCount() override { return static_cast<int>(Items.size()); }
  // The index is stored before the failure check, so a failing item is still the one named; the
  // reader and writer are replaced whole, dropping the counts and records of the item before.
  void ConfigOne(int index) override {
    Current = index;
    const auto& spec = Items.at(index);
    if (spec.FailConfig) throw std::runtime_error("cannot configure " + spec.Name);
    MemoryItem.MemoryReader = TMemoryReader();
    MemoryItem.MemoryReader.Names = {"a", "b"};
    MemoryItem.MemoryReader.Rows = spec.Rows;
    MemoryItem.MemoryWriter = TMemoryWriter();
    MemoryItem.MemoryWriter.FailWrite = spec.FailWrite;
    MemoryItem.FailPrepare = spec.FailPrepare;
    MemoryItem.WritesData = spec.WritesData;
  }
  bool NeedConvert() override { return MemoryItem.NeedConvert(); }
  void AfterConvertOne(int) override {}
  std::string DescribeSource() override { return Items.at(Current).Name; }
  std::string SourceName() override { return Current >= 0 ? Items.at(Current).Name : ""; }
  std::string TargetName() override { return "target"; }
  // The flag tells an empty list apart from no call at all.
  void SetSucceededItems(const std::vector<std::string>& names) override {
    Succeeded = names;
    SucceededGiven = true;
  }
  void SaveContent(const std::string&) override {}
  std::string DefaultExt() const override { return "ula"; }
  std::string SourceType() const override { return Source; }
  // Every item of the session runs through this one object, reconfigured by ConfigOne.
  TConvertItem* Item() override { return &MemoryItem; }
};

// Keeps every text given to Output and every status event.
class TRecordingOutputer : public TConvertOutputer {
 public:
  // Each text given to Output, in order.
  std::vector<std::string> Lines;
  // Status events by name, in the order they occurred.
  std::vector<std::string> Events;
  void Output(const std::string& text) override { Lines.push_back(text); }
  void DoError() override { Events.push_back("Error"); }
  void DoStop() override { Events.push_back("Stop"); }
  void DoStart() override { Events.push_back("Start"); }
  void DoEnd() override { Events.push_back("End"); }
  void DoProgress() override { Events.push_back("Progress"); }
};

// Two columns per row, e.g. NumberedRows(2) gives {"1","v1"} and {"2","v2"}.
inline std::vector<std::vector<TValueText>> NumberedRows(int count) {
  std::vector<std::vector<TValueText>> rows;
  for (int i = 1; i <= count; ++i) rows.push_back({std::to_string(i), "v" + std::to_string(i)});
  return rows;
}
