// The field map: one grid row per source column with "Include", the source column, the
// destination field, the date format and the NULLIF text. Auto-mapping pairs columns with fields
// by name, by the name with ".", ":", "\" and "/" made "_", or by position.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/UDataConvertController.h"
#include "ui/UUIPackage.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QTableWidget;
class TDateFormatMatcher;
class TSourceOptions;
class TTableDestOptions;

// For each source column the position of the destination field it maps to, or -1. Runs only when
// there are fields, columns, and at least as many source columns as rows.
std::vector<int> AutoMapFields(const std::vector<std::string>& sourceColumns,
                               const std::vector<std::string>& destFields);

struct TFieldMapUIPackage : TUIPackage {
  void Bind(QWidget* page) override;
  QCheckBox* MapColumns = nullptr;  // optional
  QTableWidget* Fields = nullptr;
  QPushButton* SelectAll = nullptr;
  QPushButton* SelectNone = nullptr;
};

class TTableFieldMapController : public TDataConvertController {
 public:
  enum { colInclude, colSource, colDest, colFormat, colNullIf };

  TTableFieldMapController();
  ~TTableFieldMapController() override;

  void SetOptions(TSourceOptions* source, TTableDestOptions* dest);
  void CreateView() override;
  void StoreModel() override;
  void ShowModel() override;
  bool ValidateOwn() override;
  void SourceChanged() override;
  void DestChanged() override;
  std::string ClassName() const override { return "TTableFieldMapController"; }

  void FillRows();
  void FillDestList();
  void AutoMap();
  // The grid as a field-map text and back.
  std::string ToText() const;
  void FromText(const std::string& text);

  // Row accessors (tests and the table map read them).
  std::string RowDest(int row) const;
  std::string RowFormat(int row) const;
  void SetRowDest(int row, const std::string& field);

 private:
  TFieldMapUIPackage& UI() const { return static_cast<TFieldMapUIPackage&>(*Package); }
  bool MappingOn() const;
  void SetRow(int row, bool include, const std::string& dest, const std::string& format,
              const std::string& nullIf);
  // The cells of a new row and their change wiring.
  void SetUpRow(int row, const std::string& sourceColumn);
  void MatchFormat(int row);
  void ApplyColumnVisibility();
  QComboBox* DestBox(int row) const;
  QComboBox* FormatBox(int row) const;

  TSourceOptions* FSource = nullptr;   // not owned
  TTableDestOptions* FDest = nullptr;  // not owned
  std::vector<std::string> FDestFields;
  std::vector<std::string> FFormats;
  std::unique_ptr<TDateFormatMatcher> FMatcher;
};

// The field map part of sessions that have none on their destination page.
class TNullFieldMapController : public TDataConvertController {
 public:
  std::string ClassName() const override { return "TNullFieldMapController"; }
};
