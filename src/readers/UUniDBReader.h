// The database reader: runs the source statement (a table select or the user's query, possibly a
// script whose last statement gives the rows) through the data-access layer and hands the rows on
// forward only, every value as text. Binary values come as upper-case hexadecimal, date/time
// values as the canonical texts of their field types, NULL as no value.
#pragma once

#include <memory>
#include <string>

#include "readers/UDBReader.h"

class TUniConnection;
class TUniQuery;
class TUniScript;
class TDBHelper;

class TUniDBReader : public TDBReader {
 public:
  TUniDBReader();
  ~TUniDBReader() override;

  void Open() override;
  void Close() override;
  // Sampling: a table statement is limited to rowCount rows for good; a query opens in full.
  void OpenFirst(int rowCount) override;
  // Moves forward to the row; never backwards. Raises "Query is nil", "Query is not active" or
  // "Query is end" when asked for the first row of a reader that cannot give it.
  void GotoIndex(int rowIndex) override;
  bool HasNext() override;
  void Next() override;
  std::string GetFieldName(int column) const override;
  TValueText GetFieldValue(int column) override;
  TValueText FilteredValue(int column) override;
  // The text written into the slot in place.
  void ReadFilteredValue(int column, TValueSlot& slot) override;
  std::string ClassName() const override { return "TUniDBReader"; }
  void SetReadBuffer(int rows) override;
  int GetReadBuffer() const override;

  // The row count: the data-access layer's count of the statement, else a count query wrapped
  // around it; -1 when neither works.
  virtual void CalcTotalRows();
  // The query and the script take the connection; the dialect helper of its kind is created.
  virtual void SetConnection(TUniConnection* connection);

  // The current result (for the options tests look at).
  const TUniQuery& Query() const { return *FQuery; }

  // Runs the count statement over the current statement; the total stays until the reader opens.
  int CountRowsBeforeOpen() override;

 private:
  TValueText FieldText(int column) const;
  void FieldTextInto(int column, TValueSlot& slot) const;
  void FillFieldNames();
  // Whether the data-access layer counts the rows of the statement (its last statement is a
  // select) before reading them.
  bool IsCountableByLayer() const;
  // Counts the rows with a count query wrapped around the statement; -1 when it fails.
  void RunCountQuery();

  std::unique_ptr<TUniQuery> FQuery;
  std::unique_ptr<TUniScript> FScript;
  std::unique_ptr<TDBHelper> FDBHelper;
  bool FCountedBeforeOpen = false;
};
