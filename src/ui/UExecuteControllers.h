// Running the session from the conversion page: the execution controllers own the outputer that
// draws on the page, the session executor, and (for several items) the batch outputer over the
// items' progress bar. The Qt controls reach the engine through its small display interfaces.
#pragma once

#include <memory>
#include <string>

#include "engine/UProgressDisplay.h"
#include "ui/UDataConvertController.h"
#include "ui/UUIPackage.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TConvertSession;
class TConvertSessionExecutor;
class TProgressBatchOutputer;
class TProgressConvertOutputer;

class TQtProgressBar : public TProgressBarControl {
 public:
  explicit TQtProgressBar(QProgressBar* bar) : FBar(bar) {}
  void SetMax(int max) override;
  int Max() const override;
  void SetPosition(int position) override;
  int Position() const override;
  void Repaint() override;

 private:
  QProgressBar* FBar;
};

class TQtLabel : public TLabelControl {
 public:
  explicit TQtLabel(QLabel* label) : FLabel(label) {}
  void SetText(const std::string& text) override;
  std::string Text() const override;
  void SetHint(const std::string& hint) override;
  void SetTextColor(uint32_t rgb) override;
  void Repaint() override;

 private:
  QLabel* FLabel;
};

class TQtTextView : public TTextViewControl {
 public:
  explicit TQtTextView(QPlainTextEdit* edit) : FEdit(edit) {}
  void AppendLine(const std::string& line) override;
  void Clear() override;

 private:
  QPlainTextEdit* FEdit;
};

struct TOutputUIPackage : TUIPackage {
  void Bind(QWidget* page) override;
  QProgressBar* Convert = nullptr;
  QLabel* Message = nullptr;
  QLabel* Notify = nullptr;
  QLabel* Percent = nullptr;
  QPlainTextEdit* Output = nullptr;
};

struct TProgressBatchOutputUIPackage : TUIPackage {
  void Bind(QWidget* page) override;
  QProgressBar* Batch = nullptr;
  QLabel* Message = nullptr;
  QLabel* Percent = nullptr;
  QLabel* Notify = nullptr;
};

struct TConvertExecuteUIPackage : TUIPackage {
  void Bind(QWidget* page) override;
  TOutputUIPackage OutputPackage;
  QPushButton* ViewTarget = nullptr;
  // The several-items pages also report the items.
  bool WithBatch = false;
  TProgressBatchOutputUIPackage BatchPackage;
};

class TConvertSessionExecuteController : public TDataConvertController {
 public:
  TConvertSessionExecuteController();
  ~TConvertSessionExecuteController() override;

  void CreateView() override;
  std::string ClassName() const override { return "TConvertSessionExecuteController"; }

  // The session is the model of this controller (it is no option object).
  void SetSession(TConvertSession* session) { FSession = session; }

  // Checks both logons, then runs the session; false when nothing ran or the run failed.
  bool Execute();
  void Stop();
  // Adds a line to the output text (and the run's log file).
  void Output(const std::string& text);

  TConvertSessionExecutor& Executor() const { return *FExecutor; }

 protected:
  TConvertExecuteUIPackage& UI() const { return static_cast<TConvertExecuteUIPackage&>(*Package); }
  TConvertSession& Session() const;

  std::unique_ptr<TProgressConvertOutputer> FOutputer;
  std::unique_ptr<TConvertSessionExecutor> FExecutor;
  TConvertSession* FSession = nullptr;  // not owned

 private:
  std::unique_ptr<TQtProgressBar> FBar;
  std::unique_ptr<TQtLabel> FMessage;
  std::unique_ptr<TQtLabel> FPercent;
  std::unique_ptr<TQtLabel> FNotify;
  std::unique_ptr<TQtTextView> FText;
};

class TNItemConvertSessionExecuteController : public TConvertSessionExecuteController {
 public:
  TNItemConvertSessionExecuteController();
  ~TNItemConvertSessionExecuteController() override;
  void CreateView() override;
  std::string ClassName() const override { return "TNItemConvertSessionExecuteController"; }

 private:
  std::unique_ptr<TProgressBatchOutputer> FBatchOutputer;
  std::unique_ptr<TQtProgressBar> FBatchBar;
  std::unique_ptr<TQtLabel> FBatchMessage;
  std::unique_ptr<TQtLabel> FBatchPercent;
  std::unique_ptr<TQtLabel> FBatchNotify;
};
