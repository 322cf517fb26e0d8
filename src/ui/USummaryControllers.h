// The controllers of the summary page: which rows are converted ("All" or "Part" with the rows
// to convert and to skip), the error limit and the log file (with its writability check), and the
// preview of the sample rows under their destination field names.
#pragma once

#include <string>

#include "ui/UDataConvertController.h"
#include "ui/UUIPackage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;
class QToolButton;
class TSourceOptions;
class TDestOptions;

struct TConvertRowsSelectUIPackage : TUIPackage {
  void Bind(QWidget* page) override;
  QComboBox* ConvertRows = nullptr;
  QSpinBox* Rows = nullptr;
  QSpinBox* SkipRows = nullptr;
  QLabel* SkipRowsLabel = nullptr;
};

struct TConvertMiscUIPackage : TUIPackage {
  void Bind(QWidget* page) override;
  QSpinBox* ErrorsToAllow = nullptr;
  QLineEdit* LogFile = nullptr;
  QToolButton* ChooseLogFile = nullptr;  // optional
  QCheckBox* Verify = nullptr;           // optional
};

struct TGridPreviewUIPackage : TUIPackage {
  void Bind(QWidget* page) override;
  QTableWidget* Preview = nullptr;
};

class TConvertRowsSelectController : public TDataConvertController {
 public:
  void CreateView() override;
  void StoreModel() override;
  void ShowModel() override;
  std::string ClassName() const override { return "TConvertRowsSelectController"; }

 private:
  TConvertRowsSelectUIPackage& UI() const {
    return static_cast<TConvertRowsSelectUIPackage&>(*Package);
  }
  void Reset();
  void ShowPartControls(bool shown);
};

class TConvertMiscController : public TDataConvertController {
 public:
  void CreateView() override;
  void StoreModel() override;
  void ShowModel() override;
  std::string ClassName() const override { return "TConvertMiscController"; }

  // The log file of the day: "yyyymmdd.log" in the "Quillmoor" application-data folder.
  static std::string DefaultLogFile();
  // Whether a log file can be created and written without touching what it holds; the message
  // to show when it cannot.
  static bool CheckLogFile(const std::string& fileName, std::string& message);

 private:
  TConvertMiscUIPackage& UI() const { return static_cast<TConvertMiscUIPackage&>(*Package); }
  void SetLogFile(const std::string& fileName);
};

class TGridPreviewController : public TDataConvertController {
 public:
  void SetOptions(TSourceOptions* source, TDestOptions* dest);
  void ShowModel() override;
  void SourceChanged() override { RefreshRows(); }
  std::string ClassName() const override { return "TGridPreviewController"; }

  void RefreshRows();
  void RefreshHeaders();

 private:
  TGridPreviewUIPackage& UI() const { return static_cast<TGridPreviewUIPackage&>(*Package); }
  void Reset();

  TSourceOptions* FSource = nullptr;  // not owned
  TDestOptions* FDest = nullptr;      // not owned
};

class TNullPreviewController : public TDataConvertController {
 public:
  std::string ClassName() const override { return "TNullPreviewController"; }
};
